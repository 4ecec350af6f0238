#include "device/AddChannelWidget.h"

#include "ui_AddChannelWidget.h"

#include "datacenter/DataCenter.h"
#include "device/ChannelItem.h"
#include "device/DeviceFields.h"
#include "device/DeviceListWidget.h"
#include "device/SingleDeviceChannelWidget.h"
#include "utils/utils.h"

#include <velui_controls.h>
#include <widgets/ConnectReport.h>

#include <QFile>
#include <QMovie>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

const int kPictureInterval = 2000;
const char kPictureFolder[] = "ChannelPicture";
const char kIconFolder[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/";

QString icon(const char* name)
{
    return QString::fromLatin1(kIconFolder) + QString::fromLatin1(name);
}

int channelCount(const DEVICE_INFO& device)
{
    return std::min<int>(std::max<int>(device.ChannelCount, 0), MAX_CHANNEL_NUM);
}

// A thumbnail that can be taken but is not on disk yet. A device whose
// address cannot name a file never gets one, so it is never waited for.
bool pictureMissing(const QString& path)
{
    return !path.isEmpty() && !QFile::exists(path);
}

// Pair of a plan slot that the data store zeroed when it freed the slot:
// it names no channel.
template <class Plan>
bool isFreedPair(const Plan& plan, const PLAN_CHANNEL& pair)
{
    return plan.GroupName[0] == '\0' && pair.DeviceID == 0 && pair.CameraIndex == 0;
}

} // namespace

AddChannelWidget::AddChannelWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::AddChannelWidget)
{
    m_ui->setupUi(this);
    g_dataCenter->usedDevices(m_devices);
    initUi();
    initConnect();
    m_deviceTree->selectFirst();
}

AddChannelWidget::~AddChannelWidget()
{
    m_pictureTimer->stop();
    if (m_loader) {
        m_loader->clearRequests();
        m_loader->wait();
    }
    delete m_ui;
}

void AddChannelWidget::initUi()
{
    m_pictureTimer = new QTimer(this);
    m_pictureTimer->setInterval(kPictureInterval);
    m_loader = new CLoadPicThread(this);

    m_deviceTree = new DeviceListWidget(m_ui->deviceList);
    auto* treeLayout = new QVBoxLayout(m_ui->deviceList);
    treeLayout->setContentsMargins(1, 1, 1, 1);
    treeLayout->setSpacing(0);
    treeLayout->addWidget(m_deviceTree);

    m_pageLayout = new QVBoxLayout(m_ui->singleDeviceWidget);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setSpacing(12);
    m_pageLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    addDeviceRows();

    m_ui->refreshPushButton->setData(tr("Refresh"), icon("ic_refresh nor.png"), QString(), QString());
    m_movie = new QMovie(icon("refreshWating.gif"), QByteArray(), this);
    m_ui->m_gifLabel->setMovie(m_movie);
    m_ui->m_gifLabel->hide();
    m_ui->m_loadingLabel->hide();

    m_ui->deviceScrollArea->setVerticalScrollBar(new velui::VerScrollBar(m_ui->deviceScrollArea));
    m_ui->deviceScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void AddChannelWidget::initConnect()
{
    HARBROOK_CHECK_CONNECT(connect(m_pictureTimer, SIGNAL(timeout()), this, SLOT(onLoadPicture())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->refreshPushButton, SIGNAL(clicked()), this, SLOT(onBtnRefresh())));
    HARBROOK_CHECK_CONNECT(
        connect(m_deviceTree, SIGNAL(signalSelectDevice(int)), this, SLOT(onShowDeviceChannel(int))));
}

void AddChannelWidget::addDeviceRows()
{
    for (int i = 0; i < static_cast<int>(m_devices.size()); ++i) {
        m_deviceTree->addDevice(m_devices[i].DeviceID, DeviceFields::local(m_devices[i].DeviceName));
        loadDevice(i);
    }
}

void AddChannelWidget::loadDevice(int index)
{
    const DEVICE_INFO& device = m_devices[index];
    auto* page = new SingleDeviceChannelWidget(m_ui->singleDeviceWidget);
    page->setObjectName(DeviceFields::local(device.DeviceName));
    page->setDeviceChannels(device);
    HARBROOK_CHECK_CONNECT(connect(page, SIGNAL(signalCheckChannel(int)), this, SLOT(onSetChannelNum(int))));
    m_pages.insert(device.DeviceID, page);
    m_pageLayout->addWidget(page);
}

void AddChannelWidget::deletePage(SingleDeviceChannelWidget* page)
{
    page->hide();
    m_pageLayout->removeWidget(page);
    delete page;
}

void AddChannelWidget::setGroups(const GROUP_INFO* groups)
{
    if (!groups) {
        return;
    }
    m_groups.reset(new GROUP_INFO[MAX_GROUP_NUM]);
    std::copy(groups, groups + MAX_GROUP_NUM, m_groups.get());
}

void AddChannelWidget::setManualPlans(const MANUAL_PLAN_INFO* plans)
{
    if (!plans) {
        return;
    }
    m_manualPlans.reset(new MANUAL_PLAN_INFO[MAX_MANUAL_PLAN_NUM]);
    std::copy(plans, plans + MAX_MANUAL_PLAN_NUM, m_manualPlans.get());
}

void AddChannelWidget::setLoadingDisplay(bool on)
{
    if (on) {
        m_movie->start();
    } else {
        m_pictureTimer->stop();
        m_movie->stop();
    }
    m_ui->m_gifLabel->setVisible(on);
    m_ui->m_loadingLabel->setVisible(on);
    m_ui->refreshPushButton->setVisible(!on);
}

void AddChannelWidget::requestPicture(const DEVICE_INFO& device, const CHANNEL_INFO& channel,
                                      QList<PICTURE_REQUEST>& requests)
{
    PICTURE_REQUEST request;
    std::memcpy(request.DeviceName, device.DeviceName, sizeof request.DeviceName);
    request.Channel = channel;
    requests.append(request);
    m_loader->addRequest(request.DeviceName, request.Channel);
    m_pictureTimer->start(kPictureInterval);
}

void AddChannelWidget::buildPages(bool withRows, bool everyPicture)
{
    for (SingleDeviceChannelWidget* page : m_pages) {
        deletePage(page);
    }
    m_pages.clear();
    m_pending.clear();
    for (int i = 0; i < static_cast<int>(m_devices.size()); ++i) {
        const DEVICE_INFO& device = m_devices[i];
        if (withRows) {
            m_deviceTree->addDevice(device.DeviceID, DeviceFields::local(device.DeviceName));
        }
        loadDevice(i);
        QList<PICTURE_REQUEST> requests;
        for (int c = 0; c < channelCount(device); ++c) {
            const CHANNEL_INFO& channel = device.Channels[c];
            const QString path = SingleDeviceChannelWidget::picturePath(device, channel.CameraIndex);
            if (everyPicture ? !path.isEmpty() : pictureMissing(path)) {
                requestPicture(device, channel, requests);
            }
        }
        if (!requests.isEmpty()) {
            m_pending.insert(device.DeviceID, requests);
        }
    }
}

const DEVICE_INFO* AddChannelWidget::copiedDevice(int deviceId) const
{
    const auto found = std::find_if(m_devices.cbegin(), m_devices.cend(),
                                    [deviceId](const DEVICE_INFO& d) { return d.DeviceID == deviceId; });
    return found == m_devices.cend() ? nullptr : &*found;
}

void AddChannelWidget::initAllState()
{
    if (m_currentPlanIndex < -1) {
        return;
    }
    m_selectedCount = 0;
    m_devices.clear();
    g_dataCenter->usedDevices(m_devices);

    disconnect(m_deviceTree, SIGNAL(signalSelectDevice(int)), this, SLOT(onShowDeviceChannel(int)));
    m_deviceTree->clear();
    HARBROOK_CHECK_CONNECT(
        connect(m_deviceTree, SIGNAL(signalSelectDevice(int)), this, SLOT(onShowDeviceChannel(int))));

    if (m_devices.size() > 1) {
        m_deviceTree->addDevice(-1, tr("All Device"));
    }
    setLoadingDisplay(true);
    buildPages(true, false);
    // Nothing queued: the first tick ends the loading display.
    if (!m_pictureTimer->isActive()) {
        m_pictureTimer->start(kPictureInterval);
    }
    applyPlanRule();
}

void AddChannelWidget::applyPlanRule()
{
    auto apply = [this](const auto* plans) {
        for (int p = 0; p < MAX_GROUP_NUM; ++p) {
            const auto& plan = plans[p];
            for (const PLAN_CHANNEL& pair : plan.Channels) {
                if (pair.DeviceID == -1 || pair.CameraIndex == -1 || isFreedPair(plan, pair)) {
                    continue;
                }
                SingleDeviceChannelWidget* page = m_pages.value(pair.DeviceID);
                if (!page) {
                    continue;
                }
                for (ChannelItem* card : page->channelItems()) {
                    if (card->channelId() != pair.CameraIndex) {
                        continue;
                    }
                    if (p == m_currentPlanIndex) {
                        card->setChecked(true);
                    } else {
                        page->setAllCheckBtnState(false);
                        card->setCheckBoxEnabled(false);
                        card->setTips(tr("this channel have been add to plan %1")
                                          .arg(DeviceFields::local(plan.GroupName)));
                    }
                }
            }
        }
    };
    if (m_planType == 0 && m_manualPlans) {
        apply(m_manualPlans.get());
    } else if (m_planType == 1 && m_groups) {
        apply(m_groups.get());
    }
}

void AddChannelWidget::forEachCard(
    const std::function<void(const DEVICE_INFO&, const CHANNEL_INFO&, ChannelItem*)>& visit)
{
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        const DEVICE_INFO* device = it.key() < 0 || !it.value() ? nullptr : copiedDevice(it.key());
        if (!device) {
            continue;
        }
        const QVector<ChannelItem*>& cards = it.value()->channelItems();
        for (int i = 0; i < cards.size() && i < MAX_CHANNEL_NUM; ++i) {
            visit(*device, device->Channels[i], cards[i]);
        }
    }
}

void AddChannelWidget::collectSelectedChannels()
{
    m_selected.clear();
    forEachCard([this](const DEVICE_INFO& device, const CHANNEL_INFO& channel, ChannelItem* card) {
        if (!card->isChecked()) {
            return;
        }
        SELECTED_CHANNEL record;
        std::memcpy(record.DeviceName, device.DeviceName, sizeof record.DeviceName);
        record.CameraIndex = channel.CameraIndex;
        record.DeviceID = channel.DeviceID;
        record.Channel = channel.CameraIndex;
        m_selected.append(record);
    });
    std::stable_sort(m_selected.begin(), m_selected.end(),
                     [](const SELECTED_CHANNEL& a, const SELECTED_CHANNEL& b) {
                         return a.DeviceID != b.DeviceID ? a.DeviceID < b.DeviceID
                                                         : a.CameraIndex < b.CameraIndex;
                     });
}

void AddChannelWidget::onLoadPicture()
{
    const bool loaderRunning = m_loader->isRunning();
    bool pending = false;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (SingleDeviceChannelWidget* page = m_pages.value(it.key())) {
            for (ChannelItem* card : page->channelItems()) {
                card->setLoading(false);
                if (QFile::exists(card->picturePath())) {
                    card->setPicture(card->picturePath());
                } else if (!loaderRunning) {
                    card->setDefaultPicture();
                }
            }
        }
        if (!loaderRunning) {
            ++it;
            continue;
        }
        // A device that left the store is no longer waited for; the others
        // still are.
        const QList<PICTURE_REQUEST>& requests = it.value();
        const int slot = g_dataCenter->findDevice(requests.first().DeviceName);
        const DEVICE_INFO* device = slot < 0 ? nullptr : g_dataCenter->device(static_cast<unsigned>(slot));
        if (!device) {
            ++it;
            continue;
        }
        const bool missing = std::any_of(requests.cbegin(), requests.cend(), [device](const PICTURE_REQUEST& r) {
            return pictureMissing(SingleDeviceChannelWidget::picturePath(*device, r.Channel.CameraIndex));
        });
        if (missing) {
            pending = true;
            ++it;
        } else {
            it = m_pending.erase(it);
        }
    }
    if (!pending) {
        setLoadingDisplay(false);
    }
}

void AddChannelWidget::onBtnRefresh()
{
    collectSelectedChannels();
    const std::string folder = getExeDir();
    if (!folder.empty()) {
        // The program folder's own 8-bit form, as getExeDir gives it.
        removeDirRecursive((folder + kPictureFolder).c_str());
    }
    m_selectedCount = 0;
    m_deviceTree->setChannelNum(0);

    buildPages(false, true);
    if (!m_devices.empty()) {
        m_pictureTimer->start(kPictureInterval);
        setLoadingDisplay(true);
    }

    forEachCard([this](const DEVICE_INFO&, const CHANNEL_INFO& channel, ChannelItem* card) {
        const bool kept = std::any_of(m_selected.cbegin(), m_selected.cend(), [&](const SELECTED_CHANNEL& r) {
            return r.CameraIndex == card->channelId() && r.DeviceID == channel.DeviceID;
        });
        if (kept) {
            card->setChecked(true);
        }
    });

    if (m_deviceTree->currentDevice() == -2) {
        m_deviceTree->selectFirst();
    }
    onShowDeviceChannel(m_deviceTree->currentDevice());
}

void AddChannelWidget::onSetChannelNum(int state)
{
    if (!m_deviceTree) {
        return;
    }
    if (state > 0) {
        ++m_selectedCount;
    } else if (m_selectedCount > 0) {
        --m_selectedCount;
    }
    m_deviceTree->setChannelNum(m_selectedCount);
}

void AddChannelWidget::onShowDeviceChannel(int id)
{
    for (SingleDeviceChannelWidget* page : m_pages) {
        page->hide();
    }
    if (id == -1) {
        for (SingleDeviceChannelWidget* page : m_pages) {
            page->show();
        }
    } else if (SingleDeviceChannelWidget* page = m_pages.value(id)) {
        page->show();
    }
}

void AddChannelWidget::stopLoading()
{
    m_pictureTimer->stop();
    m_loader->clearRequests();
    // The thread ends after the request in hand.
    m_loader->wait();
    setLoadingDisplay(false);
    m_pending.clear();
}
