/*
 * Lets the user pick camera channels, on one device's page or in a view of all devices.
 * ChannelPickModel holds the marks; loadDevice builds a page from them when it is first shown, and
 * its cards write clicks back, so both displays and collectSelectedChannels agree. The plans have
 * to be set before initAllState, which reads the devices, queues missing thumbnails and applies
 * the plan rule. Thumbnails go from queuePictures through the loader thread to files on disk,
 * which onLoadPicture looks for on a timer. Hiding the picker releases pages, requests and marks.
 */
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
#include <QElapsedTimer>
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

// Time the GUI thread gives at once to queueing thumbnail requests; the rest
// follows in the next turns of the event loop.
const int kQueueSliceMs = 20;

using FilesOnDisk = QHash<QString, QSet<QString>>;

// A thumbnail that can be taken but is not on disk yet. A device whose
// address cannot name a file never gets one, so it is never waited for. The
// folder is read once into the map: a pass over thousands of channels asks
// the file system once, not once per channel.
bool pictureMissing(FilesOnDisk& folders, const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    // For "pics/a_1.png" the slash is at 4 and cut is 5, which gives the folder "pics/" and the
    // name "a_1.png".
    const int cut = path.lastIndexOf(QLatin1Char('/')) + 1;
    const QString folder = path.left(cut);
    auto found = folders.find(folder);
    if (found == folders.end()) {
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
        found = folders.insert(folder, QSet<QString>(names.cbegin(), names.cend()));
    }
    return !found->contains(path.mid(cut));
}

// Pair of a plan slot that the data store zeroed when it freed the slot:
// it names no channel.
template <class Plan>
bool isFreedPair(const Plan& plan, const PLAN_CHANNEL& pair)
{
    // Device 0 with camera 0 can be a real channel, so the zero pair counts as freed only when the
    // plan's name is empty as well.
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
    // The loader must have ended before its object is deleted along with this widget's children,
    // as destroying a running QThread aborts the program. Requests are dropped first so that the
    // wait does not last for the whole queue.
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
    m_queueTimer = new QTimer(this);
    // queuePictures starts it again for each further turn, so it falls silent by itself when the
    // last row is done.
    m_queueTimer->setSingleShot(true);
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
    // A box layout can take a widget at a given index: the view goes right behind the scroll area,
    // and onShowDeviceChannel shows one of the two at a time.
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
    connect(m_queueTimer, &QTimer::timeout, this, &AddChannelWidget::queuePictures);
}

SingleDeviceChannelWidget* AddChannelWidget::loadDevice(int index)
{
    const DEVICE_INFO device = m_model->record(index);
    auto* page = new SingleDeviceChannelWidget(m_ui->singleDeviceWidget);
    page->setObjectName(DeviceFields::local(device.DeviceName));
    page->setDeviceChannels(device);

    // The marks of this opening, as the plan rule and the clicks left them.
    const ChannelPickModel::Device& marks = m_model->device(index);
    const QVector<ChannelItem*>& cards = page->channelItems();
    // Marks are put on the cards before the signals are connected. They are already part of
    // m_selectedCount, and with onSetChannelNum connected each restored check would be counted a
    // second time.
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
            // index and k are positions in the model the page was built from, so pages must be
            // deleted before the devices are read again or the model is cleared. The bounds test
            // keeps a late signal from reaching past a shorter model.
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
    // Once a page is in this map, setChannelChecked changes its card instead of the mark, so the
    // page may enter it only after its cards are marked and connected.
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

// The array must hold MAX_GROUP_NUM entries, since that many are copied whatever is in use. Null
// keeps the earlier copy. applyPlanRule reads the copy, so the call has no effect on the marks
// until the next initAllState.
void AddChannelWidget::setGroups(const GROUP_INFO* groups)
{
    if (!groups) {
        return;
    }
    m_groups.reset(new GROUP_INFO[MAX_GROUP_NUM]);
    std::copy(groups, groups + MAX_GROUP_NUM, m_groups.get());
}

// Works as setGroups does, for an array of MAX_MANUAL_PLAN_NUM entries.
void AddChannelWidget::setManualPlans(const MANUAL_PLAN_INFO* plans)
{
    if (!plans) {
        return;
    }
    m_manualPlans.reset(new MANUAL_PLAN_INFO[MAX_MANUAL_PLAN_NUM]);
    std::copy(plans, plans + MAX_MANUAL_PLAN_NUM, m_manualPlans.get());
}

// Turning the display off also stops the picture timer, but turning it on does not start it. A
// caller that turns it on has to see to the timer itself, or no tick would ever end the display.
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

// The camera goes into the caller's list, not into m_pending, because queuePictures stores all
// cameras of a device with one insert.
void AddChannelWidget::requestPicture(int row, int position, QVector<int>& requests)
{
    const ChannelPickModel::Device& device = m_model->device(row);
    requests.append(device.channels[position].camera);
    m_loader->addRequest(device.name, m_model->channelRecord(row, position));
}

void AddChannelWidget::resetMarks(bool everyPicture)
{
    // The pages go first, as their cards write into the marks cleared below. The selection count
    // is left alone here; both callers set it to 0 themselves.
    deletePages();
    m_pending.clear();
    m_model->clearMarks();
    // The pictures on disk now decide what is asked for.
    m_filesOnDisk.clear();
    // Row 0 opens the queue. The first slice is worked off within this call, so on return the
    // picture timer already runs if that slice asked for anything.
    m_queueRow = 0;
    m_queueEvery = everyPicture;
    queuePictures();
}

void AddChannelWidget::queuePictures()
{
    // Row -1 means that no queueing is under way.
    if (m_queueRow < 0) {
        return;
    }
    QElapsedTimer slice;
    slice.start();
    // Taken before the loop, so that a last turn which adds nothing still restarts the picture
    // timer for the requests of earlier turns.
    const bool queuedBefore = !m_pending.isEmpty();
    bool queued = false;
    // The clock is read once per device, so the cameras of one device are queued together and a
    // turn can exceed the 20 ms by that device's share. m_queueRow keeps the place for the next
    // turn.
    for (; m_queueRow < m_model->rowCount() && slice.elapsed() < kQueueSliceMs; ++m_queueRow) {
        QVector<int> requests;
        for (int k = 0; k < m_model->channelCount(m_queueRow); ++k) {
            const QString path = m_model->picturePath(m_queueRow, k);
            // A refresh asks for each channel that can have a picture, whatever is on disk; an
            // opening asks just for those without a file.
            if (m_queueEvery ? !path.isEmpty() : pictureMissing(m_filesOnDisk, path)) {
                requestPicture(m_queueRow, k, requests);
            }
        }
        if (!requests.isEmpty()) {
            m_pending.insert(m_model->device(m_queueRow).id, requests);
            queued = true;
        }
    }
    // Restarted after the requests of each turn: the first look comes two
    // seconds after the last one was queued.
    if (queued || (queuedBefore && m_queueRow >= m_model->rowCount())) {
        m_pictureTimer->start(kPictureInterval);
    }
    if (m_queueRow >= m_model->rowCount()) {
        stopQueueing();
    } else {
        m_queueTimer->start(0);
    }
}

void AddChannelWidget::stopQueueing()
{
    m_queueTimer->stop();
    m_queueRow = -1;
    // The listing would miss files that arrive from now on, so it does not outlive the pass it was
    // read for.
    m_filesOnDisk.clear();
}

void AddChannelWidget::initAllState()
{
    // Below -1 the picker stays as it is. An index of -1 is let through and equals no plan's
    // position, so applyPlanRule then treats the channels of all plans it reads as taken.
    if (m_currentPlanIndex < -1) {
        return;
    }
    m_selectedCount = 0;
    // Deleted before the model is read again, because the cards refer to its rows by position.
    deletePages();
    m_model->readDevices();

    // Disconnected while the tree is cleared, so that a selection change caused by clearing cannot
    // build a page.
    disconnect(m_deviceTree, SIGNAL(signalSelectDevice(int)), this, SLOT(onShowDeviceChannel(int)));
    m_deviceTree->clear();
    HARBROOK_CHECK_CONNECT(
        connect(m_deviceTree, SIGNAL(signalSelectDevice(int)), this, SLOT(onShowDeviceChannel(int))));

    // Id -1 makes onShowDeviceChannel show the view of all devices. With a single device it would
    // offer nothing beyond that device's own page, so the entry is left out.
    if (m_model->rowCount() > 1) {
        m_deviceTree->addDevice(-1, tr("All Device"));
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        m_deviceTree->addDevice(m_model->device(row).id, m_model->deviceName(row));
    }
    setLoadingDisplay(true);
    resetMarks(false);
    // Nothing queued: the first tick ends the loading display.
    if (!m_pictureTimer->isActive()) {
        m_pictureTimer->start(kPictureInterval);
    }
    // Has to follow resetMarks, which clears the marks, and precede the first page, since
    // loadDevice copies the marks into the cards.
    applyPlanRule();
    onShowDeviceChannel(m_deviceTree->currentDevice());
}

void AddChannelWidget::applyPlanRule()
{
    // The lambda is generic because manual plans and groups are different types that share the
    // field names used here.
    auto apply = [this](const auto* plans) {
        for (int p = 0; p < MAX_GROUP_NUM; ++p) {
            const auto& plan = plans[p];
            for (const PLAN_CHANNEL& pair : plan.Channels) {
                if (pair.DeviceID == -1 || pair.CameraIndex == -1 || isFreedPair(plan, pair)) {
                    continue;
                }
                const int row = m_model->rowOf(pair.DeviceID);
                if (row < 0) {
                    continue;
                }
                ChannelPickModel::Device& marks = m_model->device(row);
                for (int k = 0; k < marks.channels.size(); ++k) {
                    if (marks.channels[k].camera != pair.CameraIndex) {
                        continue;
                    }
                    // With m_currentPlanIndex 2, a channel listed in plan 2 is checked and
                    // counted, while one listed in plan 0 is disabled and gets that plan's name as
                    // its tip. A single taken channel is enough to clear allEnabled for the whole
                    // device.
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
    // The plan type chooses which copy applies; if that one was never set, no channel is marked.
    if (m_planType == 0 && m_manualPlans) {
        apply(m_manualPlans.get());
    } else if (m_planType == 1 && m_groups) {
        apply(m_groups.get());
    }
}

// Changes one channel by one of two ways. If the device has a page, the card is switched and its
// signals carry the change to the mark and the count; without a page both are updated here. Doing
// both for one channel would count it twice.
void AddChannelWidget::setChannelChecked(int row, int position, bool checked, bool withLook)
{
    if (row < 0 || row >= m_model->rowCount() || position < 0 || position >= m_model->channelCount(row)) {
        return;
    }
    ChannelPickModel::Channel& mark = m_model->device(row).channels[position];
    if (SingleDeviceChannelWidget* page = m_pages.value(m_model->device(row).id)) {
        // The card tells the marks, its page and the count.
        ChannelItem* card = page->channelItems().value(position);
        if (card) {
            // With withLook the card is set even if it already has the value; without it, only
            // when it differs.
            if (withLook) {
                card->setChecked(checked);
            } else if (card->isChecked() != checked) {
                card->setChecked(checked);
            }
        }
        return;
    }
    // An unchanged mark must not reach onSetChannelNum: a channel listed twice in the current plan
    // is thus counted once.
    if (mark.checked == checked) {
        m_model->touch(row);
        return;
    }
    mark.checked = checked;
    m_model->touch(row);
    // 2 and 0 are the values of Qt::Checked and Qt::Unchecked, the form in which the cards'
    // signals deliver a state.
    onSetChannelNum(checked ? 2 : 0);
}

void AddChannelWidget::setAllChecked(int row, bool checked)
{
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    // Channels locked by another plan keep their state. The others go one by one through
    // setChannelChecked, so the count stays right with or without a page.
    for (int k = 0; k < m_model->channelCount(row); ++k) {
        if (m_model->device(row).channels[k].enabled) {
            setChannelChecked(row, k, checked, true);
        }
    }
}

void AddChannelWidget::collectSelectedChannels()
{
    m_selected.clear();
    // Orders the devices by id. emplace keeps the first row of an id, so a repeated device cannot
    // add its channels twice, and rows with a negative id are left out.
    std::map<int, int> rows;
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->device(r).id >= 0) {
            rows.emplace(m_model->device(r).id, r);
        }
    }
    for (const auto& entry : rows) {
        const ChannelPickModel::Device& device = m_model->device(entry.second);
        for (const ChannelPickModel::Channel& channel : device.channels) {
            if (!channel.checked) {
                continue;
            }
            SELECTED_CHANNEL record;
            std::memcpy(record.DeviceName, device.name, sizeof record.DeviceName);
            record.CameraIndex = channel.camera;
            record.DeviceID = channel.deviceId;
            record.Channel = channel.camera;
            m_selected.append(record);
        }
    }
    // Sorts by device and then by camera: the pairs (2,1), (1,5), (1,3) become (1,3), (1,5),
    // (2,1).
    std::stable_sort(m_selected.begin(), m_selected.end(),
                     [](const SELECTED_CHANNEL& a, const SELECTED_CHANNEL& b) {
                         return a.DeviceID != b.DeviceID ? a.DeviceID < b.DeviceID
                                                         : a.CameraIndex < b.CameraIndex;
                     });
}

void AddChannelWidget::onLoadPicture()
{
    // Read once, so that all devices of this tick are judged by the same state even if the loader
    // ends meanwhile.
    const bool loaderRunning = m_loader->isRunning();
    // Requests still to be queued are waited for as well.
    bool pending = m_queueRow >= 0;
    // A new listing for each tick, since files have arrived since the last one; within the tick
    // the devices share it.
    FilesOnDisk files;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (SingleDeviceChannelWidget* page = m_pages.value(it.key())) {
            for (ChannelItem* card : page->channelItems()) {
                card->setLoading(false);
                // A picture is shown as soon as its file exists. The default one waits until the
                // loader has stopped, because before that the file may still come.
                if (QFile::exists(card->picturePath())) {
                    card->setPicture(card->picturePath());
                } else if (!loaderRunning) {
                    card->setDefaultPicture();
                }
            }
        }
        // Once the loader has stopped, files still missing are no longer expected: the entry stays
        // but does not set pending, so a failed capture cannot keep the loading display up.
        if (!loaderRunning) {
            ++it;
            continue;
        }
        // A device that left the store is no longer waited for; the others
        // still are.
        const int row = m_model->rowOf(it.key());
        const int slot = row < 0 ? -1 : g_dataCenter->findDevice(fieldText(m_model->device(row).name).c_str());
        const DEVICE_INFO* device = slot < 0 ? nullptr : g_dataCenter->device(static_cast<unsigned>(slot));
        if (!device) {
            ++it;
            continue;
        }
        const QVector<int>& cameras = it.value();
        const bool missing = std::any_of(cameras.cbegin(), cameras.cend(), [device, &files](int camera) {
            return pictureMissing(files, SingleDeviceChannelWidget::picturePath(*device, camera));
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
    // This also stops the timer that called this slot, so the polling ends with the display.
    if (!pending) {
        setLoadingDisplay(false);
    }
}

void AddChannelWidget::onBtnRefresh()
{
    // The selection is taken down before resetMarks clears the marks, and the loop further down
    // checks the same channels again.
    collectSelectedChannels();
    const std::string folder = getExeDir();
    // With an empty folder the path would be relative, and the removal would hit a ChannelPicture
    // folder in the current directory.
    if (!folder.empty()) {
        // The program folder's own 8-bit form, as getExeDir gives it.
        removeDirRecursive((folder + kPictureFolder).c_str());
    }
    m_allView->releasePictures();
    m_selectedCount = 0;
    m_deviceTree->setChannelNum(0);

    resetMarks(true);
    // The timer is started even if nothing was queued, because its tick is what ends the loading
    // display.
    if (m_model->rowCount() > 0) {
        m_pictureTimer->start(kPictureInterval);
        setLoadingDisplay(true);
    }

    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->device(row).id < 0) {
            continue;
        }
        for (int k = 0; k < m_model->channelCount(row); ++k) {
            const ChannelPickModel::Channel& channel = m_model->device(row).channels[k];
            // A kept channel is matched by camera and device id, not by row, and goes through
            // setChannelChecked, which builds the count up again from 0.
            const bool kept = std::any_of(m_selected.cbegin(), m_selected.cend(), [&](const SELECTED_CHANNEL& r) {
                return r.CameraIndex == channel.camera && r.DeviceID == channel.deviceId;
            });
            if (kept) {
                setChannelChecked(row, k, true, true);
            }
        }
    }

    if (m_deviceTree->currentDevice() == -2) {
        m_deviceTree->selectFirst();
    }
    // resetMarks deleted the pages, so the one in view has to be built again from the restored
    // marks.
    onShowDeviceChannel(m_deviceTree->currentDevice());
}

// Counts changes, not channels: any state above 0 adds one and the rest take one away, down to 0
// at the least. It must therefore be called exactly once for each real change.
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
    // An id without a row leaves the scroll area empty.
    if (row < 0) {
        return;
    }
    // A page is built when its device is first shown and then kept hidden until deletePages, so
    // devices never opened cost no widgets.
    SingleDeviceChannelWidget* page = m_pages.value(id);
    if (!page) {
        page = loadDevice(row);
    }
    page->show();
    m_ui->deviceScrollArea->verticalScrollBar()->setValue(0);
}

// Ends the loading but keeps pages and marks, unlike release. Queueing stops first, so that no
// turn can add requests after they were cleared, and the loader has ended when this returns.
void AddChannelWidget::stopLoading()
{
    stopQueueing();
    m_pictureTimer->stop();
    m_loader->clearRequests();
    // The thread ends at once: it lets go of a capture in hand.
    m_loader->wait();
    setLoadingDisplay(false);
    m_pending.clear();
}

void AddChannelWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window keeps its panel; a closed panel lets go.
    if (!event->spontaneous()) {
        // This clears the marks, so the selection has to be collected before the picker is hidden;
        // the list in m_selected is not touched.
        release();
    }
}

void AddChannelWidget::release()
{
    // Nothing runs for a hidden picker: no requests queued or taken, no
    // timer, no animation.
    stopQueueing();
    // There is no wait here, so hiding does not block on a request in hand; the destructor waits
    // for the thread.
    m_loader->clearRequests();
    m_pending.clear();
    setLoadingDisplay(false);
    // The pages go before the model is cleared, since their cards refer to its rows.
    deletePages();
    m_allView->releasePictures();
    m_model->clear();
}
