#pragma once
// Cell painter of the device list: a selected row looks hovered, and the
// Operation column shows the time of the last channel-name refresh beside its
// three icons.

#include <velui_views.h>

class DeviceListDelegate : public velui::TreeViewWithRightPixmapDelegate
{
    Q_OBJECT
public:
    explicit DeviceListDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QStyle::State ItemPixmapShowStateFlag(const QModelIndex &index) const override;
};
