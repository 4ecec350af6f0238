#include "device/DeviceManagementWidget.h"

#include "database/DeviceDao.h"
#include "device/DeviceFeedback.h"
#include "device/DeviceFields.h"
#include "device/DeviceImporter.h"
#include "device/DeviceManagementMainPage.h"

#include <widgets/ConnectReport.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {
const int kLoginThreads = 30;
}

DeviceManagementWidget::DeviceManagementWidget(QWidget* parent)
    : ToolWidget(parent)
    , m_devices(new DEVICE_INFO[MAX_DEVICE_NUM])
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
    loadStoredDevices();
}

DeviceManagementWidget::~DeviceManagementWidget()
{
    m_importer->stop();
    delete m_importer;
}

void DeviceManagementWidget::loadStoredDevices()
{
    for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot) {
        DEVICE_INFO& device = m_devices[slot];
        const bool read = loadDevice(slot, device);
        if (device.Port != 0 || device.IsUsed != 0) {
            device.IsUsed = 1;
            device.DeviceID = slot;
            m_mainPage->addRow(device);
        } else if (!read) {
            // The slot could not be read: never written over.
            new (&device) DEVICE_INFO;
            device.IsUsed = 1;
        }
    }
}

const DEVICE_INFO* DeviceManagementWidget::deviceInSlot(int slot) const
{
    if (slot < 0 || slot >= MAX_DEVICE_NUM || m_devices[slot].IsUsed == 0)
        return nullptr;
    return &m_devices[slot];
}

int DeviceManagementWidget::firstFreeSlot() const
{
    for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot)
        if (m_devices[slot].IsUsed == 0)
            return slot;
    return -1;
}

bool DeviceManagementWidget::isListed(const DEVICE_INFO& device) const
{
    for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot) {
        const DEVICE_INFO& listed = m_devices[slot];
        if (listed.IsUsed != 0 && listed.Port == device.Port &&
            std::strncmp(listed.DeviceIP, device.DeviceIP, sizeof listed.DeviceIP) == 0)
            return true;
    }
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
    // The importer runs one batch at a time.
    if (isImporting()) {
        showError(tr("Devices are still being added. Please try again later."));
        return;
    }
    if (firstFreeSlot() < 0) {
        showError(tr("Add failed.Device count has up to upper."));
        return;
    }
    QVector<DEVICE_INFO> records;
    records.reserve(devices.size());
    std::unique_ptr<DEVICE_INFO> record(new DEVICE_INFO);
    for (const ADD_DEVICE_INFO& entry : devices) {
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
    if (error != 0 || isListed(deviceInfo))
        return;
    const int slot = firstFreeSlot();
    if (slot < 0) {
        showError(tr("Add failed.Device count has up to upper."));
        return;
    }
    std::unique_ptr<DEVICE_INFO> device(new DEVICE_INFO(deviceInfo));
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
    m_devices[slot] = *device;
    m_mainPage->addRow(*device);
}
