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
// uses. Devices written here reach the data store at the next start. The
// stored devices are read, and the table and the list built, when the page
// is first shown or first asked for a device (a full store holds 1024).
//
// Refusals are shown as tips: an import while one still runs, an import or a
// logged-in device without a free slot, a device the database did not take.
// A device whose login fails is dropped silently.

#include "frame/ToolWidget.h"
#include "records/records.h"

#include <QVector>

#include <memory>
#include <string>
#include <vector>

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
    const DEVICE_INFO* deviceInSlot(int slot);
    // Whether the stored devices were read and listed.
    bool isLoaded() const { return !m_slots.empty(); }

    DeviceManagementMainPage* mainPage() const { return m_mainPage; }
    DeviceImporter* importer() const { return m_importer; }

signals:
    void signalAddDevice();

public slots:
    void onAddDeviceFinished();
    void onDeviceAdded(const DEVICE_INFO& deviceInfo, int error);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Reads and lists the stored devices, once.
    void loadStoredDevices();
    int firstFreeSlot() const;
    bool isListed(const DEVICE_INFO& device) const;
    void showError(const QString& text);

    // What the page keeps of a slot of its device table: whether it is
    // taken, and its device's address and port (a device is listed once).
    struct Slot {
        bool used = false;
        std::string address;
        uint16_t port = 0;
    };
    void takeSlot(int slot, const char* address, uint16_t port);

    DeviceManagementMainPage* m_mainPage = nullptr;
    DeviceImporter* m_importer = nullptr;
    // 1024 slots once loaded.
    std::vector<Slot> m_slots;
    // The whole records: of the devices added in this run, and of stored
    // ones once asked for.
    std::vector<std::unique_ptr<DEVICE_INFO>> m_records;
};
