/*
 * Sizes a hidden widget tree, then reads positions from it or paints it; layOut goes first, as the
 * others rely on its geometry.
 */
#include "widgets/WidgetPattern.h"

#include <QImage>
#include <QLayout>
#include <QPainter>

namespace WidgetPattern {

void layOut(QWidget* widget)
{
    // Polished first: a style sheet's border moves a frame's content.
    widget->ensurePolished();
    if (QLayout* layout = widget->layout()) {
        layout->setGeometry(widget->testAttribute(Qt::WA_LayoutOnEntireRect) ? widget->rect()
                                                                               : widget->contentsRect());
    }
    // Parents go first: a child's layout divides the size just given to it.
    for (QWidget* child : widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        layOut(child);
    }
}

QRect rectIn(const QWidget* child, const QWidget* ancestor)
{
    return QRect(child->mapTo(ancestor, QPoint(0, 0)), child->size());
}

void draw(QPainter* painter, QWidget* widget, const QPoint& at, qreal ratio)
{
    // A 100x40 widget at ratio 2 gets 200x80 pixels but still covers 100x40 in the painter.
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    painter->drawImage(at, image);
}

} // namespace WidgetPattern
