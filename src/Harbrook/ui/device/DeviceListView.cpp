/*
 * Passes mouse and hover events on a table's cells to the delegate that draws them, and paints
 * stripes over the empty space below the rows. Each event goes through the base view first; the
 * delegate then gets the cell, its rectangle and the event, and for mouse events answers with the
 * role of the icon that was hit. A release sends that role on in signalClicked, so the receiver
 * needs no knowledge of the icons' positions.
 */
#include "DeviceListView.h"

#include <QHoverEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {
const int kStripeHeight = 35;
}

DeviceListView::DeviceListView(QWidget *parent)
    : velui::TableView(parent)
{
    ShowGridLine(false);
}

// The base class decides the return value, so what the delegate does never changes whether the
// event counts as handled.
bool DeviceListView::viewportEvent(QEvent *event)
{
    const bool result = velui::TableView::viewportEvent(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex index = indexAt(mouse->pos());
        QStyleOptionViewItem option = viewOptions();
        option.rect = visualRect(index);
        // Stays at this value when the delegate is of another type or finds no icon, so the signal
        // always carries a defined role.
        velui::ItemDataRole role = velui::NoPixmapRole;
        if (auto *delegate = qobject_cast<velui::TableDelegate *>(itemDelegate(index))) {
            // The slot is found by name at run time, and the argument types must match its
            // signature as text. The call has to be direct: role is a reference to a local that is
            // read right after it, and the event lives only as long as this handler.
            QMetaObject::invokeMethod(delegate, "OnMouseEvent", Qt::DirectConnection,
                                      Q_ARG(QModelIndex, index), Q_ARG(QStyleOptionViewItem, option),
                                      Q_ARG(QAbstractItemView *, this), Q_ARG(QMouseEvent *, mouse),
                                      Q_ARG(velui::ItemDataRole &, role));
        }
        // Press and double click reach the delegate but send no signal, so one click is reported
        // once. A release outside the rows is reported too, with an invalid index that receivers
        // must reject.
        if (event->type() == QEvent::MouseButtonRelease)
            emit signalClicked(index, role);
        break;
    }
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove: {
        auto *hover = static_cast<QHoverEvent *>(event);
        const QModelIndex index = indexAt(hover->pos());
        QStyleOptionViewItem option = viewOptions();
        option.rect = visualRect(index);
        if (auto *delegate = qobject_cast<velui::TableDelegate *>(itemDelegate(index))) {
            QMetaObject::invokeMethod(delegate, "OnHoverEvent", Qt::DirectConnection,
                                      Q_ARG(QModelIndex, index), Q_ARG(QStyleOptionViewItem, option),
                                      Q_ARG(QAbstractItemView *, this), Q_ARG(QHoverEvent *, hover));
        }
        break;
    }
    default:
        break;
    }
    return result;
}

// The base class paints the rows first; the stripes then start below them and do not cover a cell.
void DeviceListView::paintEvent(QPaintEvent *event)
{
    velui::TableView::paintEvent(event);
    if (!alternatingRowColors() || !model())
        return;
    // The stripes go on from the last row, in the rows' own height.
    const int rows = model()->rowCount(rootIndex());
    const QMargins margins = contentsMargins();
    int stripe = kStripeHeight;
    int top = margins.top();
    if (rows > 0) {
        const QRect last = visualRect(model()->index(rows - 1, 0, rootIndex()));
        // An empty rectangle keeps the default height. A stripe of height 0 would never move top
        // on, and the loop below would not end.
        if (last.height() > 0)
            stripe = last.height();
        // QRect::bottom() is the last pixel inside the rectangle, hence the 1. Three rows of 35
        // from 0 end at pixel 104, so stripes start at 105; in a viewport 200 high they follow at
        // 140 and 175, the last one clipped.
        top = last.bottom() + 1;
    }
    const int bottom = viewport()->height();
    if (top >= bottom)
        return;
    QPainter painter(viewport());
    painter.setPen(Qt::NoPen);
    // Continues the count of the rows: after three rows the next stripe has index 3, which is odd
    // and gets #F7F7F7. With no rows it starts with #FEFEFE.
    bool odd = rows % 2 != 0;
    const int left = margins.left();
    const int width = viewport()->width() - margins.left() - margins.right();
    for (; top < bottom; top += stripe) {
        painter.setBrush(QColor(odd ? QStringLiteral("#F7F7F7") : QStringLiteral("#FEFEFE")));
        painter.drawRect(QRect(left, top, width, stripe));
        odd = !odd;
    }
}
