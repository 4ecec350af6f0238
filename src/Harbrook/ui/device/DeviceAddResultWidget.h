#pragma once
// The modal "Add Result" dialog of a batch add: one row per device with its
// name, address, port and whether it was added; a failed row carries an icon
// whose tip gives the reason.

#include "DeviceAddResultModel.h"

#include <velui_dialogs.h>
#include <velui_views.h>

namespace Ui {
class DeviceAddResultWidget;
}

class DeviceAddResultView : public velui::TableView
{
    Q_OBJECT
public:
    explicit DeviceAddResultView(QWidget *parent = nullptr);
};

class DeviceAddResultDelegate : public velui::TreeViewWithRightPixmapDelegate
{
    Q_OBJECT
public:
    explicit DeviceAddResultDelegate(QAbstractItemView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QStyle::State ItemPixmapShowStateFlag(const QModelIndex &index) const override;
};

class DeviceAddResultWidget : public velui::BaseDialog
{
    Q_OBJECT
public:
    explicit DeviceAddResultWidget(QWidget *parent = nullptr);
    ~DeviceAddResultWidget() override;

    void addResult(const DEVICE_INFO &device, int kind, int code);
    void clear();

    DeviceAddResultModel *model() const { return m_model; }
    DeviceAddResultView *view() const { return m_view; }

private:
    Ui::DeviceAddResultWidget *m_ui;
    DeviceAddResultModel *m_model;
    DeviceAddResultView *m_view;
    DeviceAddResultDelegate *m_delegate;
};
