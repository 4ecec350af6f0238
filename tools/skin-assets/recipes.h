#pragma once

#include <QHash>
#include <QPainter>
#include <QSize>
#include <QString>

#include <functional>

namespace skin {

// How one picture of the skin is made. A still picture has one frame; an
// animation has several, shown `delayMs` apart and repeated for ever.
struct Recipe
{
    QSize size;
    int frames = 1;
    int delayMs = 0;
    // Draws frame `frame` on a transparent canvas of `size` pixels.
    std::function<void(QPainter &, int frame)> draw;
};

// Every picture the skin ships, by its path below the asset folder (the
// plain-ASCII name the resource list points at).
const QHash<QString, Recipe> &recipes();

} // namespace skin
