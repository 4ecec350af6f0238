#pragma once
// The earlier "Device Management" page: it lists devices and adds them. Each
// device entered in the add-device panel is visited by a login task on a
// pool of 30 threads; a device that logs in and is not listed yet takes the
// first free slot of the page's device table, is written with its channels
// to the database and gets a row. Devices get no name; there is no modify,
// delete or refresh.
//
// The page's device table starts with the devices stored in the database
// (listed as well), so new devices never take a slot that a stored device
// uses. Devices written here reach the data store at the next start.
//
// Refusals are shown as tips: an import while one still runs, an import or a
// logged-in device without a free slot, a device the database did not take.
// A device whose login fails is dropped silently.

#include "frame/ToolWidget.h"
#include "records/records.h"

#include <QVector>

#include <memory>

class DeviceImporter;
class DeviceManagementMainPage;

class DeviceManagementWidget : public ToolWidget {
    Q_OBJECT
public:
    explicit DeviceManagementWidget(QWidget* parent = nullptr);
    // Stops the importer (waits for the logins that run) and deletes it.
    ~DeviceManagementWidget() override;

    // Visits the entries (address, port, user name, password) and adds those
    // that log in.
    void importDevice(const QVector<ADD_DEVICE_INFO>& devices);
    // True while the logins of an import run or wait to be reported.
    bool isImporting() const;

    // The page's device table: the record in slot (0..1023), null for a free
    // slot or one out of range.
    const DEVICE_INFO* deviceInSlot(int slot) const;

    DeviceManagementMainPage* mainPage() const { return m_mainPage; }
    DeviceImporter* importer() const { return m_importer; }

signals:
    void signalAddDevice();

public slots:
    void onAddDeviceFinished();
    void onDeviceAdded(const DEVICE_INFO& deviceInfo, int error);

private:
    void loadStoredDevices();
    int firstFreeSlot() const;
    bool isListed(const DEVICE_INFO& device) const;
    void showError(const QString& text);

    DeviceManagementMainPage* m_mainPage = nullptr;
    DeviceImporter* m_importer = nullptr;
    std::unique_ptr<DEVICE_INFO[]> m_devices;
};
