/*
 * Paints the device list's cells by adjusting the style option and leaving the drawing to the
 * toolkit's delegate; the static helpers keep no state.
 */
#include "DeviceListDelegate.h"

#include "DeviceListModel.h"

#include <QPainter>

DeviceListDelegate::DeviceListDelegate(QAbstractItemView *view)
    : velui::TreeViewWithRightPixmapDelegate(view)
{
}

QStyle::State DeviceListDelegate::ItemPixmapShowStateFlag(const QModelIndex &) const
{
    // The same answer for every cell, so the icons do not vary with the index.
    return QStyle::State_None;
}

QStyleOptionViewItem DeviceListDelegate::selectionLook(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    QStyleOptionViewItem look(option);
    // Cells with a first pixmap keep the selected state; the others trade it for hover.
    if ((look.state & QStyle::State_Selected) && !index.data(velui::FirstPixmapRole).isValid()) {
        look.state &= ~QStyle::State_Selected;
        look.state |= QStyle::State_MouseOver;
    }
    return look;
}

void DeviceListDelegate::drawNote(QPainter *painter, const QStyleOptionViewItem &option, const QString &text)
{
    if (text.isEmpty())
        return;
    painter->save();
    painter->setPen(QColor(QStringLiteral("#797979")));
    // A QPointF sets the text's baseline, not its top: in a row 40 high it lies 26 below the upper
    // edge.
    painter->drawText(QPointF(option.rect.left() + 8, option.rect.top() + option.rect.height() * 0.65), text);
    painter->restore();
}

void DeviceListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    velui::TreeViewWithRightPixmapDelegate::paint(painter, selectionLook(option, index), index);
}
