#pragma once
// Cell painter of the device list: a selected row looks hovered; the
// Operation column shows its three icons.

#include <velui_views.h>

class DeviceListDelegate : public velui::TreeViewWithRightPixmapDelegate
{
    Q_OBJECT
public:
    explicit DeviceListDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QStyle::State ItemPixmapShowStateFlag(const QModelIndex &index) const override;

    // What the device tables' delegates share: a selected cell without icons
    // is painted as hovered, and a grey note is written after the cell's
    // left edge.
    static QStyleOptionViewItem selectionLook(const QStyleOptionViewItem &option, const QModelIndex &index);
    static void drawNote(QPainter *painter, const QStyleOptionViewItem &option, const QString &text);
};
