#pragma once
// The content of the device page: the device count, Add and Delete, and the
// device list whose Operation column offers Modify, Delete and Refresh OSD
// per row.

#include "records/records.h"

#include <QModelIndex>
#include <QWidget>

class DeviceListDelegate;
class DeviceListModel;
class DeviceListView;
class QStandardItem;

namespace Ui {
class DeviceManagementMainPage;
}

class DeviceManagementMainPage : public QWidget
{
    Q_OBJECT
public:
    explicit DeviceManagementMainPage(QWidget *parent = nullptr);
    ~DeviceManagementMainPage() override;

    void appendDevice(const DEVICE_INFO &device);
    // A row has that name, compared in the stored form (cut to the field).
    bool hasName(const QString &name) const;
    // A row has that address (in DeviceIP) and port, in the stored form.
    bool hasAddress(const QString &address, int port) const;
    // The last row named as the old record gets the new record's values.
    void replaceDevice(const DEVICE_INFO &old, const DEVICE_INFO &record);
    void clearDevices();
    int deviceCount() const;
    void setLayoutFrameVisible(bool visible);

    DeviceListModel *model() const { return m_model; }
    DeviceListView *view() const;

signals:
    void signalAddDevice();
    void signalDelDevice(const QString &deviceName);
    void signalModifyDevice(const DEVICE_INFO &deviceInfo);
    void signalUpdateOsd(const DEVICE_INFO &deviceInfo);

private slots:
    void onDelDevice();
    void onViewClicked(const QModelIndex &index, int enumTypeRole);
    void onItemCheckChanged(QStandardItem *item = nullptr);

private:
    void initUi();
    void initConnection();
    void updateCount();
    bool confirmDelete();

    Ui::DeviceManagementMainPage *m_ui;
    DeviceListModel *m_model = nullptr;
    DeviceListDelegate *m_delegate = nullptr;
};
