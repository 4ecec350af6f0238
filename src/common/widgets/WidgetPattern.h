#pragma once
// Drawing many like items from one hidden widget (a pattern) instead of a
// widget per item: an item view sets the pattern up as the item would be and
// draws it where the item lies, so items keep the look of the real widgets.

#include <QRect>
#include <QString>
#include <QWidget>

class QPainter;
class QPoint;

namespace WidgetPattern {

// Lays the widget and its children out at the sizes they have now: hidden
// widgets get no layout pass of their own.
void layOut(QWidget* widget);

// Where child lies in ancestor's coordinates.
QRect rectIn(const QWidget* child, const QWidget* ancestor);

// Draws the widget with its children at at, as it would show itself, through
// an image of its own (a widget drawn straight into the painter of a view
// that is itself being rendered, a grab of the window, would lose its place).
void draw(QPainter* painter, QWidget* widget, const QPoint& at, qreal ratio);

// The pattern's child of that object name and class; null when none.
template <class T>
T* part(const QWidget* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

} // namespace WidgetPattern
