/*
 * Keeps a table of device slots and fills it from two sides: loadStoredDevices lists what the
 * database holds, and onDeviceAdded stores what the importer reports. A new device passes from
 * importDevice through the importer to onDeviceAdded, which checks for a duplicate, picks a slot
 * and writes the record, and only then marks the slot and adds the row. m_slots and m_records
 * share the slot number as index. The entry points that need the table call loadStoredDevices
 * first, since the helpers rely on it being filled.
 */
#include "device/DeviceManagementWidget.h"

#include "database/DeviceDao.h"
#include "device/DeviceFeedback.h"
#include "device/DeviceFields.h"
#include "device/DeviceImporter.h"
#include "device/DeviceManagementMainPage.h"

#include "utils/utils.h"

#include <core/velui_core.h>
#include <widgets/ConnectReport.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {
const int kLoginThreads = 30;
}

DeviceManagementWidget::DeviceManagementWidget(QWidget* parent)
    : ToolWidget(parent)
{
    m_mainPage = new DeviceManagementMainPage(this);
    m_importer = new DeviceImporter;
    m_importer->setThreadCount(kLoginThreads);
    addMainWidget(m_mainPage);
    setTitle(tr("Device Management"));
    // Devices are written as they are added: the page has nothing to
    // confirm or to cancel.
    hideBottomWidget();

    HARBROOK_CHECK_CONNECT(connect(m_mainPage, SIGNAL(signalAddDevice()), this, SIGNAL(signalAddDevice())));
    HARBROOK_CHECK_CONNECT(connect(m_importer, SIGNAL(signalFinished()), this, SLOT(onAddDeviceFinished())));
    HARBROOK_CHECK_CONNECT(connect(m_importer, SIGNAL(signalDeviceAdd(const DEVICE_INFO&, int)), this,
                                   SLOT(onDeviceAdded(const DEVICE_INFO&, int))));
}

DeviceManagementWidget::~DeviceManagementWidget()
{
    // The logins must have stopped before the importer goes. It was created without a parent, so
    // the page deletes it itself.
    m_importer->stop();
    delete m_importer;
}

void DeviceManagementWidget::showEvent(QShowEvent* event)
{
    loadStoredDevices();
    ToolWidget::showEvent(event);
}

void DeviceManagementWidget::loadStoredDevices()
{
    // A table that is not empty marks the load as done. It is sized before any reading, so the
    // load is tried only once and takeSlot has entries to write to.
    if (!m_slots.empty())
        return;
    m_slots.resize(MAX_DEVICE_NUM);
    m_records.resize(MAX_DEVICE_NUM);
    // One statement for the whole table; the secrets and channels of stored
    // devices are not needed to list them.
    std::vector<DeviceRow> rows;
    // If this fails, whatever rows holds is ignored and the slots are read one at a time below.
    if (selectDeviceRows(rows)) {
        for (const DeviceRow& row : rows) {
            // A row with neither a port nor the used mark is an empty slot: it is not listed, and
            // a new device may take it. Either one is enough to be listed.
            if (row.port == 0 && row.isUsed == 0)
                continue;
            takeSlot(row.slot, row.address, row.port);
            m_mainPage->addRow(velui::ConvertToUnicode(row.name), DeviceFields::latin1(row.address), row.port);
        }
        return;
    }
    // Slot by slot: a slot that cannot be read is never written over.
    const std::unique_ptr<DEVICE_INFO> device(new DEVICE_INFO);
    for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot) {
        // A fresh record is built over the old one, so nothing of the previous slot shows through
        // in this one. No destructor runs in between, which means DEVICE_INFO must not gain
        // members that own memory.
        new (device.get()) DEVICE_INFO;
        const bool read = loadDevice(slot, *device);
        if (device->Port != 0 || device->IsUsed != 0) {
            takeSlot(slot, device->DeviceIP, device->Port);
            device->DeviceID = slot;
            m_mainPage->addRow(*device);
        } else if (!read) {
            // The slot gets no row, address or port; the mark alone makes firstFreeSlot pass over
            // it.
            m_slots[slot].used = true;
        }
    }
}

// The table must be loaded and slot must lie inside it. The address goes through fieldText here as
// in isListed, so that both are in the same form when compared.
void DeviceManagementWidget::takeSlot(int slot, const char* address, uint16_t port)
{
    Slot& taken = m_slots[static_cast<size_t>(slot)];
    taken.used = true;
    taken.address = fieldText(address, sizeof(DEVICE_INFO::DeviceIP));
    taken.port = port;
}

// The page keeps ownership of the record. The pointer stays valid for the page's lifetime, because
// m_records is not resized after the load and a record in a taken slot is not replaced.
const DEVICE_INFO* DeviceManagementWidget::deviceInSlot(int slot)
{
    loadStoredDevices();
    if (slot < 0 || slot >= MAX_DEVICE_NUM || !m_slots[static_cast<size_t>(slot)].used)
        return nullptr;
    std::unique_ptr<DEVICE_INFO>& record = m_records[static_cast<size_t>(slot)];
    if (!record) {
        // A stored device: its whole record is read when asked for.
        record.reset(new DEVICE_INFO);
        loadDevice(slot, *record);
        // These are set after the read, so that the record agrees with the slot table whatever the
        // stored row holds.
        record->IsUsed = 1;
        record->DeviceID = slot;
    }
    return record.get();
}

// The lowest number wins: with 0, 1 and 3 taken the result is 2. A table not loaded yet also gives
// -1, which would read as full.
int DeviceManagementWidget::firstFreeSlot() const
{
    for (int slot = 0; slot < static_cast<int>(m_slots.size()); ++slot)
        if (!m_slots[static_cast<size_t>(slot)].used)
            return slot;
    return -1;
}

// Address and port together identify a device, so the same address with another port counts as a
// different one.
bool DeviceManagementWidget::isListed(const DEVICE_INFO& device) const
{
    const std::string address = fieldText(device.DeviceIP);
    for (const Slot& slot : m_slots)
        if (slot.used && slot.port == device.Port && slot.address == address)
            return true;
    return false;
}

bool DeviceManagementWidget::isImporting() const
{
    return m_importer->taskCount() > 0;
}

void DeviceManagementWidget::showError(const QString& text)
{
    DeviceFeedback::showTip("error.png", text, this);
}

void DeviceManagementWidget::importDevice(const QVector<ADD_DEVICE_INFO>& devices)
{
    loadStoredDevices();
    // The importer runs one batch at a time.
    if (isImporting()) {
        showError(tr("Devices are still being added. Please try again later."));
        return;
    }
    // One free slot is enough to start. Entries that fail to log in or are already listed take
    // none, so the room for each of the others is checked in onDeviceAdded.
    if (firstFreeSlot() < 0) {
        showError(tr("Add failed.Device count has up to upper."));
        return;
    }
    QVector<DEVICE_INFO> records;
    records.reserve(devices.size());
    std::unique_ptr<DEVICE_INFO> record(new DEVICE_INFO);
    for (const ADD_DEVICE_INFO& entry : devices) {
        // The record is rebuilt for each entry, and append takes a copy, so one buffer serves the
        // whole batch.
        new (record.get()) DEVICE_INFO;
        DeviceFields::setLatin1(record->DeviceIP, entry.DeviceIP);
        record->Port = static_cast<uint16_t>(entry.Port);
        DeviceFields::setLatin1(record->Username, entry.Username);
        DeviceFields::setLatin1(record->Password, entry.Password);
        records.append(*record);
    }
    m_importer->importDevices(records);
}

void DeviceManagementWidget::onAddDeviceFinished()
{
}

void DeviceManagementWidget::onDeviceAdded(const DEVICE_INFO& deviceInfo, int error)
{
    loadStoredDevices();
    // The check is made as each result arrives, which also catches a device entered twice in one
    // batch: the first takes a slot, and the second then finds it listed.
    if (error != 0 || isListed(deviceInfo))
        return;
    const int slot = firstFreeSlot();
    if (slot < 0) {
        showError(tr("Add failed.Device count has up to upper."));
        return;
    }
    std::unique_ptr<DEVICE_INFO> device(new DEVICE_INFO(deviceInfo));
    // The slot number goes into the record and its channels before the insert, so that the stored
    // channels name the device they belong to. The channel count is held to the array's range
    // first.
    device->DeviceID = slot;
    const int count = std::min<int>(std::max<int>(device->ChannelCount, 0), MAX_CHANNEL_NUM);
    for (int i = 0; i < count; ++i)
        device->Channels[i].DeviceID = static_cast<int16_t>(slot);

    if (!insertDevice(slot, *device)) {
        // Nothing of the device was stored: the slot stays free.
        showError(tr("Add failed.The device %1 could not be saved.")
                      .arg(DeviceFields::latin1(deviceInfo.DeviceIP)));
        return;
    }
    // The slot is marked only after the insert has succeeded. The record is moved into the table
    // last, because takeSlot and addRow still read it and device is null after the move.
    takeSlot(slot, device->DeviceIP, device->Port);
    m_mainPage->addRow(*device);
    m_records[static_cast<size_t>(slot)] = std::move(device);
}
