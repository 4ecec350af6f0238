#include "DeviceListDelegate.h"

#include "DeviceListModel.h"

#include <QPainter>

DeviceListDelegate::DeviceListDelegate(QAbstractItemView *view)
    : velui::TreeViewWithRightPixmapDelegate(view)
{
}

QStyle::State DeviceListDelegate::ItemPixmapShowStateFlag(const QModelIndex &) const
{
    return QStyle::State_None;
}

void DeviceListDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    QStyleOptionViewItem look(option);
    if ((look.state & QStyle::State_Selected) && !index.data(velui::FirstPixmapRole).isValid()) {
        look.state &= ~QStyle::State_Selected;
        look.state |= QStyle::State_MouseOver;
    }
    velui::TreeViewWithRightPixmapDelegate::paint(painter, look, index);
    if (index.column() != DeviceListModel::OperationColumn)
        return;
    const QString time = index.data(Qt::UserRole + 1).toString();
    if (time.isEmpty())
        return;
    painter->save();
    painter->setPen(QColor(QStringLiteral("#797979")));
    painter->drawText(QPointF(option.rect.left() + 8, option.rect.top() + option.rect.height() * 0.65), time);
    painter->restore();
}
