#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QVector>

namespace skin {

// Encodes frames of equal size as a looping GIF89a animation. Pixels are mapped
// to a fixed palette (index 0 transparent, then ramps from white to `tint` and
// from white to grey), which suits flat one-colour drawings. A pixel that is
// nearly clear becomes transparent; the others are laid on white, where the
// animations are shown. The LZW stream resets its table
// often enough that every code stays nine bits wide.
QByteArray encodeGif(const QVector<QImage> &frames, int delayMs, const QColor &tint);

} // namespace skin
