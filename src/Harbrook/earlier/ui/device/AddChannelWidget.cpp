#include "device/AddChannelWidget.h"

#include "ui_AddChannelWidget.h"

#include "datacenter/DataCenter.h"
#include "device/ChannelItem.h"
#include "device/ChannelPictures.h"
#include "device/DeviceListWidget.h"
#include "device/SingleDeviceChannelWidget.h"

#include <core/velui_core.h>
#include <widgets/ConnectReport.h>

#include <QGridLayout>
#include <QHash>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

const int kPictureInterval = 500;

// What the device list shows for a device: its name, or its address and
// port when it has none (the earlier device page stores devices without a
// name).
QString listText(const DEVICE_INFO& device)
{
    if (device.DeviceName[0] != '\0')
        return velui::ConvertToUnicode(device.DeviceName);
    return QString::fromLatin1(device.DeviceIP, static_cast<int>(strnlen(device.DeviceIP, sizeof device.DeviceIP))) +
           QLatin1Char(':') + QString::number(device.Port);
}

qint64 channelKey(int slot, int cameraIndex)
{
    return static_cast<qint64>(slot) * 65536 + cameraIndex;
}

} // namespace

AddChannelWidget::AddChannelWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::AddChannelWidget)
    , m_plans(new GROUP_INFO[MAX_GROUP_NUM])
{
    m_ui->setupUi(this);
    g_dataCenter->usedDevices(m_devices);
    g_dataCenter->copyGroups(m_plans.get());

    m_pictureTimer = new QTimer(this);
    m_pictureThread = new CLoadPicThread(this);
    m_deviceList = new DeviceListWidget(m_ui->deviceList);
    auto* listLayout = new QGridLayout(m_ui->deviceList);
    listLayout->addWidget(m_deviceList);
    // The panels need the column's whole width: three cards a row.
    m_columnLayout = new QVBoxLayout(m_ui->singleDeviceWidget);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_ui->deviceScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    initConnect();
    onBtnRefresh();
}

AddChannelWidget::~AddChannelWidget()
{
    m_pictureTimer->stop();
    m_pictureThread->clearRequests();
    m_pictureThread->wait();
    delete m_ui;
}

void AddChannelWidget::initConnect()
{
    HARBROOK_CHECK_CONNECT(connect(m_pictureTimer, SIGNAL(timeout()), this, SLOT(onLoadPicture())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->refreshPushButton, SIGNAL(clicked()), this, SLOT(onBtnRefresh())));
    HARBROOK_CHECK_CONNECT(
        connect(m_deviceList, SIGNAL(signalSelectDevice(int)), this, SLOT(onShowDeviceChannel(int))));
}

void AddChannelWidget::onBtnRefresh()
{
    ChannelPictures::removePictureFolder();
    m_pending.clear();
    for (SingleDeviceChannelWidget* panel : qAsConst(m_panels)) {
        m_columnLayout->removeWidget(panel);
        delete panel;
    }
    m_panels.clear();

    loadDevices();
    applyPlanRule();
    countTicks();

    const int current = m_deviceList->currentDeviceId();
    if (current >= -1)
        onShowDeviceChannel(current);
}

void AddChannelWidget::loadDevices()
{
    for (int i = 0; i < static_cast<int>(m_devices.size()); ++i)
        loadDevice(m_devices[i], i);
}

void AddChannelWidget::loadDevice(const DEVICE_INFO& device, int deviceIndex)
{
    if (!m_deviceList || !m_pictureTimer)
        return;
    auto* panel = new SingleDeviceChannelWidget(m_ui->singleDeviceWidget);
    panel->hide();
    panel->setObjectName(velui::ConvertToUnicode(device.DeviceName));
    panel->setDeviceChannels(device);
    panel->setTitle(listText(device));
    for (ChannelItem* card : panel->channelItems())
        connect(card, &ChannelItem::toggled, this, &AddChannelWidget::countTicks);
    delete m_panels.value(deviceIndex);
    m_panels.insert(deviceIndex, panel);

    if (!m_deviceList->hasDevice(deviceIndex))
        m_deviceList->addDevice(deviceIndex, listText(device));

    QList<PICTURE_REQUEST> requests;
    ChannelPictures::queueDevicePictures(device, *m_pictureThread, requests);
    if (!requests.isEmpty()) {
        m_pictureTimer->start(kPictureInterval);
        m_pending.insert(deviceIndex, requests);
    }
}

void AddChannelWidget::hideDevicePanels()
{
    for (SingleDeviceChannelWidget* panel : qAsConst(m_panels)) {
        m_columnLayout->removeWidget(panel);
        panel->hide();
    }
}

void AddChannelWidget::onShowDeviceChannel(int deviceIndex)
{
    hideDevicePanels();
    if (m_panels.isEmpty())
        return;
    for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it) {
        if (deviceIndex == -1 || it.key() == deviceIndex) {
            m_columnLayout->addWidget(it.value());
            it.value()->show();
        }
    }
}

void AddChannelWidget::onLoadPicture()
{
    const bool running = m_pictureThread->isRunning();
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        if (SingleDeviceChannelWidget* panel = m_panels.value(it.key()))
            ChannelPictures::updateCards(panel->channelItems(), running);
}

void AddChannelWidget::collectSelectedChannels()
{
    m_selected.clear();
    for (int d = 0; d < m_panels.size() && d < static_cast<int>(m_devices.size()); ++d) {
        const SingleDeviceChannelWidget* panel = m_panels.value(d);
        if (!panel)
            continue;
        const DEVICE_INFO& device = m_devices[d];
        const int slot = ChannelPictures::deviceSlot(device);
        const QVector<ChannelItem*>& cards = panel->channelItems();
        for (int j = 0; j < cards.size() && j < MAX_CHANNEL_NUM; ++j) {
            if (!cards[j]->isChecked())
                continue;
            SELECTED_CHANNEL entry;
            std::memcpy(entry.DeviceName, device.DeviceName, sizeof entry.DeviceName);
            entry.CameraIndex = device.Channels[j].CameraIndex;
            entry.DeviceID = slot;
            entry.Channel = device.Channels[j].CameraIndex;
            m_selected.append(entry);
        }
    }
}

void AddChannelWidget::setPlanData(const GROUP_INFO* plans)
{
    if (plans)
        std::copy(plans, plans + MAX_GROUP_NUM, m_plans.get());
    else
        g_dataCenter->copyGroups(m_plans.get());
    applyPlanRule();
}

void AddChannelWidget::applyPlanRule()
{
    // The plan of each held channel (the first named plan that holds it).
    QHash<qint64, QString> held;
    for (int p = MAX_GROUP_NUM - 1; p >= 0; --p) {
        const GROUP_INFO& plan = m_plans[p];
        if (plan.GroupName[0] == '\0')
            continue;
        const QString name = velui::ConvertToUnicode(
            QByteArray(plan.GroupName, static_cast<int>(strnlen(plan.GroupName, sizeof plan.GroupName))));
        for (const PLAN_CHANNEL& pair : plan.Channels)
            if (pair.DeviceID >= 0 && pair.CameraIndex >= 0)
                held.insert(channelKey(pair.DeviceID, pair.CameraIndex), name);
    }
    for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it) {
        if (it.key() < 0 || it.key() >= static_cast<int>(m_devices.size()))
            continue;
        const DEVICE_INFO& device = m_devices[it.key()];
        const int slot = ChannelPictures::deviceSlot(device);
        const QVector<ChannelItem*>& cards = it.value()->channelItems();
        for (int j = 0; j < cards.size() && j < MAX_CHANNEL_NUM; ++j)
            cards[j]->setHeldByPlan(held.value(channelKey(slot, device.Channels[j].CameraIndex)));
    }
}

void AddChannelWidget::countTicks()
{
    int ticked = 0;
    for (const SingleDeviceChannelWidget* panel : qAsConst(m_panels))
        for (const ChannelItem* card : panel->channelItems())
            ticked += card->isChecked() ? 1 : 0;
    m_deviceList->setSelectedCount(ticked);
}
