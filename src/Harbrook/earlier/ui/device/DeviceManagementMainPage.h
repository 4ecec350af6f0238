#pragma once
// The content of the earlier device page: the device count label (the rows
// listed), "Add" and "Delete" (connected to nothing) and the device list.

#include "records/records.h"

#include <QWidget>

class DeviceListModel;
class DeviceListView;

namespace Ui {
class DeviceManagementMainPage;
}

class DeviceManagementMainPage : public QWidget {
    Q_OBJECT
public:
    explicit DeviceManagementMainPage(QWidget* parent = nullptr);
    ~DeviceManagementMainPage() override;

    // Appends the device's row to the list and counts the rows.
    void addRow(const DEVICE_INFO& device);
    // The same from a stored device's name, address and port.
    void addRow(const QString& name, const QString& address, int port);

    DeviceListModel* model() const { return m_model; }
    DeviceListView* view() const;

signals:
    void signalAddDevice();

private:
    void initConnection();

    Ui::DeviceManagementMainPage* m_ui;
    DeviceListModel* m_model;
};
