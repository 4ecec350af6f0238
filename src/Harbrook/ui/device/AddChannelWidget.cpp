#include "device/AddChannelWidget.h"

#include "ui_AddChannelWidget.h"

#include "datacenter/DataCenter.h"
#include "device/AllDeviceChannelView.h"
#include "device/ChannelItem.h"
#include "device/ChannelPickModel.h"
#include "device/DeviceFields.h"
#include "device/DeviceListWidget.h"
#include "device/SingleDeviceChannelWidget.h"
#include "utils/utils.h"

#include <velui_controls.h>
#include <widgets/ConnectReport.h>

#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHideEvent>
#include <QMovie>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>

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

// The picture files on disk, read once per folder: a pass over thousands of
// channels asks the file system once, not once per channel.
class PictureFiles {
public:
    // A thumbnail that can be taken but is not on disk yet. A device whose
    // address cannot name a file never gets one, so it is never waited for.
    bool missing(const QString& path)
    {
        if (path.isEmpty()) {
            return false;
        }
        const int cut = path.lastIndexOf(QLatin1Char('/')) + 1;
        const QString folder = path.left(cut);
        auto found = m_folders.find(folder);
        if (found == m_folders.end()) {
            const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
            found = m_folders.insert(folder, QSet<QString>(names.cbegin(), names.cend()));
        }
        return !found->contains(path.mid(cut));
    }

private:
    QHash<QString, QSet<QString>> m_folders;
};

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
    // Only the frame is built here; the devices are read, and their rows and
    // pages made, when the picker opens (initAllState).
    m_ui->setupUi(this);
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

    // Every device's page at once is drawn by an item view in the scroll
    // area's place.
    m_model = new ChannelPickModel(this);
    m_allView = new AllDeviceChannelView(m_ui->deviceScrollArea->parentWidget());
    m_allView->setPickModel(m_model);
    m_allView->hide();
    if (auto* box = qobject_cast<QBoxLayout*>(m_ui->deviceScrollArea->parentWidget()->layout())) {
        box->insertWidget(box->indexOf(m_ui->deviceScrollArea) + 1, m_allView);
    }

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
    connect(m_allView, &AllDeviceChannelView::signalCheckChannel, this,
            [this](int row, int position, bool checked) { setChannelChecked(row, position, checked, false); });
    connect(m_allView, &AllDeviceChannelView::signalCheckAll, this, &AddChannelWidget::setAllChecked);
}

SingleDeviceChannelWidget* AddChannelWidget::loadDevice(int index)
{
    const DEVICE_INFO& device = m_devices[static_cast<size_t>(index)];
    auto* page = new SingleDeviceChannelWidget(m_ui->singleDeviceWidget);
    page->setObjectName(DeviceFields::local(device.DeviceName));
    page->setDeviceChannels(device);

    // The marks of this opening, as the plan rule and the clicks left them.
    const ChannelPickModel::Device& marks = m_model->device(index);
    const QVector<ChannelItem*>& cards = page->channelItems();
    for (int k = 0; k < cards.size() && k < marks.channels.size(); ++k) {
        const ChannelPickModel::Channel& mark = marks.channels[k];
        if (mark.checked) {
            cards[k]->setChecked(true);
        }
        if (!mark.enabled) {
            cards[k]->setCheckBoxEnabled(false);
        }
        if (!mark.tip.isEmpty()) {
            cards[k]->setTips(mark.tip);
        }
        // The card tells the marks, so that the result and the "All Device"
        // view follow it.
        connect(cards[k], &ChannelItem::signalChannelCheck, this, [this, index, k](int state) {
            if (index < m_model->rowCount() && k < m_model->channelCount(index)) {
                m_model->device(index).channels[k].checked = state != 0;
                m_model->touch(index);
            }
        });
    }
    if (!marks.allEnabled) {
        page->setAllCheckBtnState(false);
    }
    HARBROOK_CHECK_CONNECT(connect(page, SIGNAL(signalCheckChannel(int)), this, SLOT(onSetChannelNum(int))));
    m_pages.insert(device.DeviceID, page);
    m_pageLayout->addWidget(page);
    return page;
}

void AddChannelWidget::deletePage(SingleDeviceChannelWidget* page)
{
    page->hide();
    m_pageLayout->removeWidget(page);
    delete page;
}

void AddChannelWidget::deletePages()
{
    for (SingleDeviceChannelWidget* page : m_pages) {
        deletePage(page);
    }
    m_pages.clear();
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

void AddChannelWidget::requestPicture(const DEVICE_INFO& device, const CHANNEL_INFO& channel, QVector<int>& requests)
{
    requests.append(channel.CameraIndex);
    m_loader->addRequest(device.DeviceName, channel);
}

void AddChannelWidget::resetMarks(bool everyPicture)
{
    deletePages();
    m_pending.clear();
    m_model->reset(&m_devices);
    PictureFiles files;
    for (const DEVICE_INFO& device : m_devices) {
        QVector<int> requests;
        for (int c = 0; c < channelCount(device); ++c) {
            const CHANNEL_INFO& channel = device.Channels[c];
            const QString path = SingleDeviceChannelWidget::picturePath(device, channel.CameraIndex);
            if (everyPicture ? !path.isEmpty() : files.missing(path)) {
                requestPicture(device, channel, requests);
            }
        }
        if (!requests.isEmpty()) {
            m_pending.insert(device.DeviceID, requests);
        }
    }
    // Restarted once for all the requests: the first look comes two seconds
    // after the last one was queued.
    if (!m_pending.isEmpty()) {
        m_pictureTimer->start(kPictureInterval);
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
    deletePages();
    m_model->reset(nullptr);
    m_devices.clear();
    g_dataCenter->usedDevices(m_devices);

    disconnect(m_deviceTree, SIGNAL(signalSelectDevice(int)), this, SLOT(onShowDeviceChannel(int)));
    m_deviceTree->clear();
    HARBROOK_CHECK_CONNECT(
        connect(m_deviceTree, SIGNAL(signalSelectDevice(int)), this, SLOT(onShowDeviceChannel(int))));

    if (m_devices.size() > 1) {
        m_deviceTree->addDevice(-1, tr("All Device"));
    }
    for (const DEVICE_INFO& device : m_devices) {
        m_deviceTree->addDevice(device.DeviceID, DeviceFields::local(device.DeviceName));
    }
    setLoadingDisplay(true);
    resetMarks(false);
    // Nothing queued: the first tick ends the loading display.
    if (!m_pictureTimer->isActive()) {
        m_pictureTimer->start(kPictureInterval);
    }
    applyPlanRule();
    onShowDeviceChannel(m_deviceTree->currentDevice());
}

void AddChannelWidget::applyPlanRule()
{
    auto apply = [this](const auto* plans) {
        QHash<int, int> rows;
        for (int r = 0; r < m_model->rowCount(); ++r) {
            rows.insert(m_model->device(r).id, r);
        }
        for (int p = 0; p < MAX_GROUP_NUM; ++p) {
            const auto& plan = plans[p];
            for (const PLAN_CHANNEL& pair : plan.Channels) {
                if (pair.DeviceID == -1 || pair.CameraIndex == -1 || isFreedPair(plan, pair)) {
                    continue;
                }
                const int row = rows.value(pair.DeviceID, -1);
                if (row < 0) {
                    continue;
                }
                ChannelPickModel::Device& marks = m_model->device(row);
                const DEVICE_INFO& device = m_model->record(row);
                for (int k = 0; k < marks.channels.size(); ++k) {
                    if (device.Channels[k].CameraIndex != pair.CameraIndex) {
                        continue;
                    }
                    if (p == m_currentPlanIndex) {
                        setChannelChecked(row, k, true, true);
                    } else {
                        marks.allEnabled = false;
                        marks.channels[k].enabled = false;
                        marks.channels[k].tip =
                            tr("this channel have been add to plan %1").arg(DeviceFields::local(plan.GroupName));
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

void AddChannelWidget::setChannelChecked(int row, int position, bool checked, bool withLook)
{
    if (row < 0 || row >= m_model->rowCount() || position < 0 || position >= m_model->channelCount(row)) {
        return;
    }
    ChannelPickModel::Channel& mark = m_model->device(row).channels[position];
    if (withLook) {
        mark.look = checked;
    }
    if (SingleDeviceChannelWidget* page = m_pages.value(m_model->device(row).id)) {
        // The card tells the marks, its page and the count.
        ChannelItem* card = page->channelItems().value(position);
        if (card) {
            if (withLook) {
                card->setChecked(checked);
            } else if (card->isChecked() != checked) {
                card->setChecked(checked);
            }
        }
        return;
    }
    if (mark.checked == checked) {
        m_model->touch(row);
        return;
    }
    mark.checked = checked;
    m_model->touch(row);
    onSetChannelNum(checked ? 2 : 0);
}

void AddChannelWidget::setAllChecked(int row, bool checked)
{
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    for (int k = 0; k < m_model->channelCount(row); ++k) {
        if (m_model->device(row).channels[k].enabled) {
            setChannelChecked(row, k, checked, true);
        }
    }
}

void AddChannelWidget::collectSelectedChannels()
{
    m_selected.clear();
    std::map<int, int> rows;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->device(r).id >= 0) {
            rows.emplace(m_model->device(r).id, r);
        }
    }
    for (const auto& entry : rows) {
        const ChannelPickModel::Device& marks = m_model->device(entry.second);
        const DEVICE_INFO* device = copiedDevice(entry.first);
        if (!device) {
            continue;
        }
        for (int k = 0; k < marks.channels.size() && k < MAX_CHANNEL_NUM; ++k) {
            if (!marks.channels[k].checked) {
                continue;
            }
            const CHANNEL_INFO& channel = device->Channels[k];
            SELECTED_CHANNEL record;
            std::memcpy(record.DeviceName, device->DeviceName, sizeof record.DeviceName);
            record.CameraIndex = channel.CameraIndex;
            record.DeviceID = channel.DeviceID;
            record.Channel = channel.CameraIndex;
            m_selected.append(record);
        }
    }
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
    PictureFiles files;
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
        const DEVICE_INFO* copied = copiedDevice(it.key());
        const int slot = copied ? g_dataCenter->findDevice(copied->DeviceName) : -1;
        const DEVICE_INFO* device = slot < 0 ? nullptr : g_dataCenter->device(static_cast<unsigned>(slot));
        if (!device) {
            ++it;
            continue;
        }
        const QVector<int>& cameras = it.value();
        const bool missing = std::any_of(cameras.cbegin(), cameras.cend(), [device, &files](int camera) {
            return files.missing(SingleDeviceChannelWidget::picturePath(*device, camera));
        });
        if (missing) {
            pending = true;
            ++it;
        } else {
            it = m_pending.erase(it);
        }
    }
    // The "All Device" view draws the pictures that came in.
    if (m_allView->isVisible()) {
        m_allView->viewport()->update();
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
    m_allView->releasePictures();
    m_selectedCount = 0;
    m_deviceTree->setChannelNum(0);

    resetMarks(true);
    if (!m_devices.empty()) {
        m_pictureTimer->start(kPictureInterval);
        setLoadingDisplay(true);
    }

    for (int row = 0; row < m_model->rowCount(); ++row) {
        const DEVICE_INFO& device = m_model->record(row);
        if (device.DeviceID < 0) {
            continue;
        }
        for (int k = 0; k < m_model->channelCount(row); ++k) {
            const CHANNEL_INFO& channel = device.Channels[k];
            const bool kept = std::any_of(m_selected.cbegin(), m_selected.cend(), [&](const SELECTED_CHANNEL& r) {
                return r.CameraIndex == channel.CameraIndex && r.DeviceID == channel.DeviceID;
            });
            if (kept) {
                setChannelChecked(row, k, true, true);
            }
        }
    }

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
        m_ui->deviceScrollArea->hide();
        m_allView->show();
        return;
    }
    m_allView->hide();
    m_ui->deviceScrollArea->show();
    const int row = m_model->rowOf(id);
    if (row < 0) {
        return;
    }
    SingleDeviceChannelWidget* page = m_pages.value(id);
    if (!page) {
        page = loadDevice(row);
    }
    page->show();
    m_ui->deviceScrollArea->verticalScrollBar()->setValue(0);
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

void AddChannelWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window keeps its panel; a closed panel lets go.
    if (!event->spontaneous()) {
        release();
    }
}

void AddChannelWidget::release()
{
    deletePages();
    m_allView->releasePictures();
    m_model->clear();
    std::vector<DEVICE_INFO>().swap(m_devices);
}
