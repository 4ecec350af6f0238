/*
 * Lets the user tick cameras, search the storage for their recordings in a time range, and play,
 * locate or export what is found. checkSearch tests the ticks and drives, search packs the page's
 * choices into a SearchRequest, a worker thread fills its rows, and onSearchOver moves them into
 * the table on the GUI thread. One search runs at a time; a newer one cancels it and waits in
 * m_pendingSearch. Ticks spread between device and camera rows through onChannelItemChanged, and
 * an export copies on its own thread behind a modal dialog that onExportOver stops.
 */
#include "VideoRetrievalMainPage.h"

#include "records/ExportFileThread.h"
#include "records/RetrievalViews.h"
#include "ui_VideoRetrievalMainPage.h"

#include "datacenter/DataCenter.h"
#include "settings/settings.h"
#include "storage/StorageSetup.h"
#include "utils/utils.h"

#include <qrm_drives.h>
#include <velui.h>
#include <core/velui_core.h>
#include <core/velui_singleton.h>
#include <widgets/ConnectReport.h>
#include <widgets/FileDialogFolder.h>
#include <widgets/NameElide.h>
#include <widgets/UiUtils.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QBoxLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QStandardItemModel>
#include <QStorageInfo>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kIconFolder = ":/Tapestra/Harbrook/Images/Harbrook/icon/";
// Player.exe's exit status when it finds no player for the file.
const int kNoPlayerExit = 3;

// The roots ("D:/") of the drives that are present and readable, as one text.
QString presentDriveRoots()
{
    // Ready drives D and E give "D:/E:/"; checkSearch then looks for single letters in this text.
    QString roots;
    for (const qrm::Drive& drive : qrm::listDrives()) {
        const QStorageInfo info(QString::fromStdString(drive.folder));
        // A drive that is listed but cannot be read is left out, so checkSearch reports its letter
        // as not found.
        if (!info.isValid() || !info.isReady())
            continue;
        roots += QLatin1Char(drive.letter) + QStringLiteral(":/");
    }
    return roots;
}

// The name under which the backup stores a channel: address, port, camera.
QString channelKey(const DEVICE_INFO& device, const CHANNEL_INFO& channel)
{
    // The address array may be full with no terminating zero, so its length is bounded by the
    // array. Address A, port 8000 and camera 33 give "A_8000_33".
    return QString::fromLatin1(device.DeviceIP, static_cast<int>(strnlen(device.DeviceIP, sizeof device.DeviceIP)))
        + QLatin1Char('_') + QString::number(device.Port) + QLatin1Char('_')
        + QString::number(channel.CameraIndex);
}

// A digest of what a device's rows show: its name, address and port, and
// each camera's number, kind and on-screen name (the display names follow
// from these).
quint64 deviceDigest(const DEVICE_INFO& device)
{
    quint64 hash = 14695981039346656037ULL;
    const auto add = [&hash](const void* bytes, size_t size) {
        const auto* p = static_cast<const unsigned char*>(bytes);
        for (size_t i = 0; i < size; ++i) {
            // Each byte is mixed in before the multiplication, so the result depends on the order
            // of the bytes as well as their values. The add calls below must therefore keep one
            // fixed order for digests to be comparable.
            hash ^= p[i];
            hash *= 1099511628211ULL;
        }
    };
    const auto addText = [&add](const char* text, size_t width) {
        const size_t size = strnlen(text, width);
        // The length goes in ahead of the text, so that neighbouring fields cannot run together:
        // "ab" then "c" and "a" then "bc" feed different bytes. Whatever lies behind the
        // terminating zero is left out.
        add(&size, sizeof size);
        add(text, size);
    };
    addText(device.DeviceName, sizeof device.DeviceName);
    addText(device.DeviceIP, sizeof device.DeviceIP);
    add(&device.Port, sizeof device.Port);
    add(&device.StartIP, sizeof device.StartIP);
    add(&device.ChannelCount, sizeof device.ChannelCount);
    for (const CHANNEL_INFO& channel : device.Channels) {
        // A negative DeviceID marks an entry that gets no camera row; fillCameras and the camera
        // count in initChannelTree skip it by the same test.
        if (channel.DeviceID < 0)
            continue;
        add(&channel.CameraIndex, sizeof channel.CameraIndex);
        add(&channel.IsIP, sizeof channel.IsIP);
        addText(channel.OsdChannelName, sizeof channel.OsdChannelName);
    }
    return hash;
}

// The rows of a result list, walked from the sentinel's next node back to the
// sentinel: a name without three "_" parts ends the list, a path with no file
// behind it is skipped. Runs on the search's worker thread too.
QVector<RetrievalResultModel::Row> listedRows(const STORAGE_RESULT_NODE* head, const QString& channelName,
                                              const QString& osdChannelName,
                                              const std::atomic<bool>* cancelled = nullptr)
{
    QVector<RetrievalResultModel::Row> rows;
    if (!head)
        return rows;
    // A list's recordings lie in one folder (one per drive): the folder is
    // opened once and each file looked up in it.
    std::string folder;
    // -1 means that no folder is open, either because none has been met yet or because the last
    // one could not be opened.
    int folderFd = -1;
    for (const STORAGE_RESULT_NODE* node = head->pNext; node && node != head; node = node->pNext) {
        // The rows gathered up to here are still returned.
        if (cancelled && cancelled->load())
            break;
        // A path that fills the whole array has no terminating zero; the bounded length keeps the
        // scan inside the array and lets the test further down recognise such an entry.
        const size_t length = strnlen(node->szFilePath, sizeof node->szFilePath);
        const char* const pathEnd = node->szFilePath + length;
        const char* name = node->szFilePath;
        for (const char* c = node->szFilePath; c != pathEnd; ++c) {
            if (*c == '/')
                name = c + 1;
        }
        // start "_" end "_" rest: exactly two underscores in the name.
        if (std::count(name, pathEnd, '_') != 2)
            break;
        // Without a terminating zero the name cannot be given to the file calls, so this entry is
        // passed over while the walk continues.
        if (length == sizeof node->szFilePath || *name == '\0')
            continue;
        const std::string nodeFolder(node->szFilePath, static_cast<size_t>(name - node->szFilePath));
        // Entries in the same folder reuse the open descriptor. A change of folder closes the old
        // one first, so at most one is open at a time, and the last is closed after the loop.
        if (nodeFolder != folder) {
            if (folderFd >= 0)
                ::close(folderFd);
            folder = nodeFolder;
            folderFd = folder.empty() ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        }
        struct stat status;
        // When the folder could not be opened, or the path has no folder part, the full path is
        // looked up instead, so the file still gets its chance.
        const int found = folderFd >= 0 ? ::fstatat(folderFd, name, &status, 0) : ::stat(node->szFilePath, &status);
        // Besides missing files this drops folders, devices and other entries that are not regular
        // files.
        if (found != 0 || !S_ISREG(status.st_mode))
            continue;
        RetrievalResultModel::Row row;
        row.path = QString::fromUtf8(node->szFilePath, static_cast<int>(length));
        row.channelName = channelName;
        row.osdName = osdChannelName;
        row.bytes = static_cast<qint64>(status.st_size);
        rows.append(row);
    }
    if (folderFd >= 0)
        ::close(folderFd);
    return rows;
}

} // namespace

// What a search asks of the storage, taken from the page when it starts, and
// what it found. The worker thread reads the cameras and the condition and
// writes the rows; the page reads the rows once the thread has ended.
struct VideoRetrievalMainPage::SearchRequest {
    struct Camera {
        QByteArray key;
        QString channelName;
        QString osdName;
    };
    // Shared ownership keeps the storage alive for as long as the worker may be calling it.
    std::shared_ptr<CellarixStorage> storage;
    STORAGE_SEARCH_COND cond;
    // The recording types to look for, one or three of them; together with the cameras they number
    // the result lists in found().
    std::vector<uint32_t> codes;
    std::vector<Camera> cameras;
    quint64 number = 0;
    // The page sets this while the worker is running, hence the atomic. The other members need no
    // lock because the two threads use them at different times.
    std::atomic<bool> cancelled{false};
    QVector<RetrievalResultModel::Row> rows;

    void run()
    {
        // One storage call for all cameras: it looks the backup roots up once,
        // reads the cameras' folders side by side and brings each recording
        // with its size, in the cameras' order.
        std::vector<QByteArray> names;
        // These pointers lead into the byte arrays in names, which must therefore outlive the
        // storage call.
        std::vector<const char*> keys;
        names.reserve(cameras.size());
        keys.reserve(cameras.size());
        for (const Camera& camera : cameras) {
            // Cut so that the key and its terminating zero fit the channel key field of the
            // condition.
            names.push_back(camera.key.left(static_cast<int>(sizeof cond.szChannelKey - 1)));
            keys.push_back(names.back().constData());
        }
        // With no cameras the storage is not asked, and the rows stay empty.
        if (!keys.empty())
            storage->searchKeys(&cond, keys.data(), keys.size(), codes.data(), codes.size(), &SearchRequest::found,
                                this);
    }

private:
    // The list of (camera, type) whose walk ended at a name that is not
    // start_end_rest; the rest of that list is passed over.
    size_t m_ended = SIZE_MAX;

    // Called by the storage for each recording, with the positions of the camera and the type in
    // the arrays that run() passed. It returns 0 once the search is cancelled and 1 otherwise,
    // whether or not the recording became a row.
    static int found(size_t key, size_t type, const char* path, uint64_t bytes, void* user)
    {
        auto* self = static_cast<SearchRequest*>(user);
        if (self->cancelled.load())
            return 0;
        // One number per pair of camera and type. With three codes, camera 1 and type 2 give 1 * 3
        // + 2 = 5, and camera 2 starts at 6.
        const size_t list = key * self->codes.size() + type;
        // Just the latest ended list is remembered, so this relies on the entries of one list
        // arriving together.
        if (list == self->m_ended)
            return 1;
        const size_t length = strnlen(path, sizeof(STORAGE_RESULT_NODE::szFilePath));
        const char* const pathEnd = path + length;
        const char* name = path;
        for (const char* c = path; c != pathEnd; ++c) {
            if (*c == '/')
                name = c + 1;
        }
        // The same rule as in listedRows, but here the storage goes on with the other lists, so
        // the end is noted instead of leaving a loop.
        if (std::count(name, pathEnd, '_') != 2) {
            self->m_ended = list;
            return 1;
        }
        if (length == sizeof(STORAGE_RESULT_NODE::szFilePath) || *name == '\0')
            return 1;
        // run() added one key per camera in the same order, so the key's position is also the
        // camera's.
        const Camera& camera = self->cameras[key];
        RetrievalResultModel::Row row;
        row.path = QString::fromUtf8(path, static_cast<int>(length));
        row.channelName = camera.channelName;
        row.osdName = camera.osdName;
        row.bytes = static_cast<qint64>(bytes);
        self->rows.append(row);
        return 1;
    }
};

// Copies the fields as the date-time shows them, without converting between time zones;
// milliseconds are dropped.
STORAGE_TIME toStorageTime(const QDateTime& dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    STORAGE_TIME t;
    t.wYear = static_cast<uint16_t>(date.year());
    t.byMonth = static_cast<uint8_t>(date.month());
    t.byDay = static_cast<uint8_t>(date.day());
    t.byHour = static_cast<uint8_t>(time.hour());
    t.byMinute = static_cast<uint8_t>(time.minute());
    t.bySecond = static_cast<uint8_t>(time.second());
    t.byReserved = 0;
    return t;
}

VideoRetrievalMainPage::VideoRetrievalMainPage(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::VideoRetrievalMainPage)
{
    m_ui->setupUi(this);
    // The views, models and copy thread are made here, so this has to come before initConnection,
    // which connects to them.
    initUi();
    initConnection();
}

VideoRetrievalMainPage::~VideoRetrievalMainPage()
{
    // A running search stops after the storage call it is in; its rows are
    // not wanted any more.
    if (m_searchThread) {
        // Set before the wait, so that the worker's next callback sees it. A search still waiting
        // in m_pendingSearch is not started, because onSearchOver does not run any more.
        m_runningSearch->cancelled = true;
        m_searchThread->wait();
        delete m_searchThread;
        m_searchThread = nullptr;
    }
    // The copy thread is a child of the page: let it finish before the page's
    // members go.
    delete m_exportThread;
    m_exportThread = nullptr;
    // A player still running is ended with the page's children, after this
    // body: its end must not reach the tip of a page that is half gone.
    for (QProcess* player : findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly))
        player->disconnect();
    delete m_ui;
}

void VideoRetrievalMainPage::initUi()
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

    const char* const icons[][2] = {
        {"camera", "ic_tree_camera_nor.png"}, {"device", "ic_tree_device_nor.png"},
        {"playback", "ic_playback.png"},      {"list", "ic_folder.png"},
        {"export", "ic_export.png"},          {"exportDisable", "ic_export_dis.png"},
        {"waiting", "waiting.gif"},           {"alarm", "alarm.png"},
        {"success", "success.png"},           {"error", "error.png"},
    };
    for (const auto& entry : icons)
        m_icons.insert(QLatin1String(entry[0]), QLatin1String(kIconFolder) + QLatin1String(entry[1]));

    m_ui->m_exportBtn->setData(tr("Export File"), icon(QStringLiteral("export")), QString(), QString());
    m_ui->m_exportBtn->setDisabledStyle(QString(), icon(QStringLiteral("exportDisable")));
    // Nothing is ticked yet; updateExportButton turns it on with the first ticked row.
    m_ui->m_exportBtn->setEnabled(false);
    m_ui->allRBtn->setChecked(true);
    // The left column is too narrow for the two date-times side by side.
    if (auto* range = qobject_cast<QBoxLayout*>(m_ui->m_dateEdit->layout()))
        range->setDirection(QBoxLayout::TopToBottom);

    m_treeView = new DeviceTreeView(m_ui->channelTreeWidget);
    m_treeView->setObjectName(QStringLiteral("deviceTreeView"));
    m_ui->channelTreeLayout->addWidget(m_treeView, 0, 0);
    m_treeView->setHeaderHidden(true);
    // Camera names differ at their end ("..._Camera 02").
    m_treeView->setItemDelegate(new NameElide::ItemDelegate(m_treeView));
    // Device and camera rows are of one height.
    m_treeView->setUniformRowHeights(true);
    m_treeModel = new DeviceTreeModel(0, 1, m_treeView);
    // Must be in place before initChannelTree, which may fill rows at once. fill() clears a row's
    // pending flag even without a filler, and that row would then stay without cameras.
    m_treeModel->setFiller([this](QStandardItem* device) { fillCameras(device); });
    m_treeView->setModel(m_treeModel);
    m_treeView->setIconSize(QSize(24, 24));
    // Loaded before the tree is built, since its items take copies of these icons.
    m_deviceIcon = QIcon(icon(QStringLiteral("device")));
    m_cameraIcon = QIcon(icon(QStringLiteral("camera")));
    initChannelTree();

    initResultTable();

    m_exportThread = new ExportFileThread(this);
}

void VideoRetrievalMainPage::initResultTable()
{
    m_resultModel = new RetrievalResultModel(this);
    // Loaded once; every row shows the same three.
    const QPixmap actions[3] = {QPixmap(icon(QStringLiteral("playback"))), QPixmap(icon(QStringLiteral("list"))),
                                QPixmap(icon(QStringLiteral("export")))};
    m_resultModel->setActions(actions, {tr("playback"), tr("list"), tr("export")});
    // In the order of the Column enum, by which the loop below picks them. QT_TR_NOOP only marks
    // the texts for translation; tr() translates them when the header is set.
    const char* const headers[] = {"",
                                   QT_TR_NOOP("ID"),
                                   QT_TR_NOOP("Channel Name"),
                                   QT_TR_NOOP("OSD Channel Name"),
                                   QT_TR_NOOP("File Start Time"),
                                   QT_TR_NOOP("File End Time"),
                                   QT_TR_NOOP("File Size (MB)"),
                                   QT_TR_NOOP("Operator")};
    for (int column = 0; column < RetrievalResultModel::ColumnCount; ++column) {
        const QString text = column == RetrievalResultModel::CheckColumn ? QString() : tr(headers[column]);
        m_resultModel->setHeaderData(column, Qt::Horizontal, text);
        const bool left = column == RetrievalResultModel::CheckColumn || column == RetrievalResultModel::OperatorColumn;
        // A second entry for the same column under another role, so it stands beside the title and
        // does not replace it.
        m_resultModel->setHeaderData(column, Qt::Horizontal,
                                     int(left ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter),
                                     Qt::TextAlignmentRole);
    }
    m_resultModel->setHeaderData(RetrievalResultModel::CheckColumn, Qt::Horizontal, QString(), Qt::CheckStateRole);
    m_resultModel->setHeaderData(RetrievalResultModel::CheckColumn, Qt::Horizontal, true, velui::HeaderCheckBoxRole);

    m_resultView = new RetrievalResultView(m_ui->retrievalResultWidget);
    m_resultView->setObjectName(QStringLiteral("retrievalResultView"));
    m_ui->retrievalResultLayout->addWidget(m_resultView, 0, 0);
    m_resultView->setModel(m_resultModel);
    // Also in the order of the Column enum. They are applied after setModel because the header has
    // no sections to resize before that.
    const int widths[RetrievalResultModel::ColumnCount] = {50, 50, 180, 150, 150, 150, 110, 130};
    for (int column = 0; column < RetrievalResultModel::ColumnCount; ++column)
        m_resultView->setColumnWidth(column, widths[column]);
}

void VideoRetrievalMainPage::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->searchBtn, &QPushButton::clicked, this, [this] { checkSearch(); }));
    // Fires for ticks set by code as well as by the user, which is how a tick travels between a
    // device and its cameras.
    HARBROOK_CHECK_CONNECT(connect(m_treeModel, &QStandardItemModel::itemChanged, this,
                                   [this](QStandardItem* item) { onChannelItemChanged(item); }));
    HARBROOK_CHECK_CONNECT(connect(m_resultView, &RetrievalResultView::signalClicked, this,
                                   [this](QModelIndex index, int role) { onResultClicked(index, role); }));
    HARBROOK_CHECK_CONNECT(
        connect(m_ui->m_exportBtn, &QPushButton::clicked, this, [this] { exportCheckedRows(); }));
    HARBROOK_CHECK_CONNECT(connect(m_exportThread, &ExportFileThread::signalCopyOver, this,
                                   [this](bool ok) { onExportOver(ok); }));
    // A tick in the table reaches the export button this way. checkSearch turns the button off by
    // itself when the rows are about to go.
    HARBROOK_CHECK_CONNECT(connect(m_resultModel, &RetrievalResultModel::dataChanged, this,
                                   [this] { updateExportButton(); }));
}

QString VideoRetrievalMainPage::icon(const QString& name) const
{
    // A name that is not in the table gives an empty path.
    return m_icons.value(name);
}

void VideoRetrievalMainPage::showTip(const QString& iconName, const QString& text)
{
    velui::UiSingleton<velui::LightTipDialogManager>::Instance()->showLightTipInfo(icon(iconName), text,
                                                                                  this);
}

void VideoRetrievalMainPage::showOpenFailure(const QString& text, const QString& folder)
{
    const QString message = text + QLatin1Char('\n') + QDir::toNativeSeparators(folder);
    QPointer<VideoRetrievalMainPage> page(this);
    // Shown from the event loop, once the mouse or process handler that reported the failure has
    // returned, so the message does not hold up that handler.
    QTimer::singleShot(0, this, [page, message] {
        if (page)
            velui::TipDialogWithButtom::showWarnMessageInfo(page->icon(QStringLiteral("alarm")), message,
                                                             page->window());
    });
}

// ---------------------------------------------------------------- the tree

void VideoRetrievalMainPage::initChannelTree()
{
    // The GUI thread reads the stored devices in place (the thumbnail thread
    // writes only their picture paths).
    QVector<QPair<int, quint64>> devices;
    int cameras = 0;
    for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot) {
        const DEVICE_INFO& device = g_dataCenter->m_devices[slot];
        if (device.IsUsed != 1)
            continue;
        devices.append(qMakePair(slot, deviceDigest(device)));
        for (const CHANNEL_INFO& channel : device.Channels)
            cameras += channel.DeviceID >= 0 ? 1 : 0;
    }

    // Slots and digests must match in number and order. Keeping the items also keeps the camera
    // rows already made and the devices the user has opened. The first call with no stored device
    // ends here too, with nothing to build.
    if (devices == m_treeDevices && m_treeModel->rowCount() == devices.size()) {
        // The same devices: only the ticks go.
        for (int row = 0; row < m_treeModel->rowCount(); ++row) {
            QStandardItem* device = m_treeModel->item(row);
            if (device->checkState() != Qt::Unchecked)
                device->setCheckState(Qt::Unchecked); // its cameras follow
        }
        if (m_openTree)
            m_treeView->expandAll();
        return;
    }

    // Decides between two ways of building: up to this many cameras the rows are all made now and
    // shown open, beyond it each device waits until it is opened or ticked.
    m_openTree = cameras <= kOpenTreeCameras;
    QList<QStandardItem*> items;
    for (const auto& entry : devices) {
        const DEVICE_INFO& device = g_dataCenter->m_devices[entry.first];
        auto* deviceItem = new QStandardItem(
            m_deviceIcon,
            velui::ConvertToUnicode(
                QByteArray(device.DeviceName, static_cast<int>(strnlen(device.DeviceName, sizeof device.DeviceName)))));
        deviceItem->setCheckable(true);
        // This flag is also how onChannelItemChanged tells a device from a camera.
        deviceItem->setAutoTristate(true);
        deviceItem->setEditable(false);
        // Unused slots get no row, so a row number is not a slot number: with slots 0 and 3 in
        // use, row 1 is slot 3. fillCameras reads the slot back from here.
        deviceItem->setData(entry.first, DeviceSlotRole);
        items.append(deviceItem);
    }
    m_treeModel->setDevices(items, QVector<bool>(items.size(), true));
    // Kept for the comparison at the top of the next call.
    m_treeDevices = devices;
    if (m_openTree) {
        for (int row = 0; row < m_treeModel->rowCount(); ++row)
            m_treeModel->fill(row);
        m_treeView->expandAll();
    }
}

void VideoRetrievalMainPage::fillCameras(QStandardItem* deviceItem)
{
    const int slot = deviceItem->data(DeviceSlotRole).toInt();
    std::unique_ptr<DEVICE_INFO> device(new DEVICE_INFO);
    // The device is read when its row is filled, which may be long after the tree was built. If
    // that fails the row gets no cameras, and its pending flag is already cleared.
    if (!g_dataCenter->copyDevice(slot, *device))
        return;
    QList<QStandardItem*> cameras;
    for (const CHANNEL_INFO& channel : device->Channels) {
        if (channel.DeviceID < 0)
            continue;
        auto* cameraItem = new QStandardItem(m_cameraIcon, g_dataCenter->channelName(slot, channel.CameraIndex));
        // New cameras start unticked. When a ticked device caused the filling,
        // onChannelItemChanged ticks them right after this returns.
        cameraItem->setCheckable(true);
        cameraItem->setEditable(false);
        // search() reads this key back to name the camera to the storage; a row without one is
        // left out of the search.
        cameraItem->setData(channelKey(*device, channel), ChannelKeyRole);
        cameraItem->setData(g_dataCenter->osdChannelName(slot, channel.CameraIndex), OsdNameRole);
        cameras.append(cameraItem);
    }
    // One insertion for the device's cameras.
    if (!cameras.isEmpty())
        deviceItem->appendRows(cameras);
}

void VideoRetrievalMainPage::onChannelItemChanged(QStandardItem* item)
{
    if (!item || !item->isCheckable())
        return;
    if (item->isAutoTristate()) {
        const Qt::CheckState state = item->checkState();
        // This state comes from the cameras themselves. Handing it down would overwrite their own
        // ticks.
        if (state == Qt::PartiallyChecked)
            return;
        // A device ticked before it was opened gets its cameras now.
        if (state == Qt::Checked && !item->parent())
            m_treeModel->fill(item->row());
        // Each changed camera comes back into this method and updates the device. Ticking a device
        // with three cameras takes it to partly ticked after the first, and to ticked again after
        // the third. The state taken above is used throughout, so these changes in between do not
        // matter.
        for (int row = 0; row < item->rowCount(); ++row) {
            if (QStandardItem* child = item->child(row))
                child->setCheckState(state);
        }
        return;
    }
    QStandardItem* parent = item->parent();
    if (!parent)
        return;
    // Both start true and each camera can disprove one of them. One ticked and one unticked camera
    // disprove both, which makes the device partly ticked.
    bool all = true;
    bool none = true;
    for (int row = 0; row < parent->rowCount(); ++row) {
        const QStandardItem* child = parent->child(row);
        if (!child)
            continue;
        all = all && child->checkState() == Qt::Checked;
        none = none && child->checkState() == Qt::Unchecked;
    }
    const Qt::CheckState parentState = all ? Qt::Checked : none ? Qt::Unchecked : Qt::PartiallyChecked;
    // Setting only a differing state, together with items that report no change for an equal
    // value, lets the calls between device and cameras come to an end.
    if (parent->checkState() != parentState)
        parent->setCheckState(parentState);
}

// Gives the type code that search() passes to the storage. Codes 2 and 3 are widened there by 4
// and 5; with no button chosen the result is 0, as for all types.
int VideoRetrievalMainPage::fileType() const
{
    if (m_ui->allRBtn->isChecked())
        return 0;
    if (m_ui->fixedTimeRBtn->isChecked())
        return 1;
    if (m_ui->alarmRBtn->isChecked())
        return 3;
    if (m_ui->motionDetectionRBtn->isChecked())
        return 2;
    if (m_ui->manualVideoRBtn->isChecked())
        return 8;
    return 0;
}

// ---------------------------------------------------------------- search

void VideoRetrievalMainPage::checkSearch()
{
    // Camera rows alone are looked at. That covers devices that were never opened, because ticking
    // one makes its cameras; a ticked device without cameras does not count as a choice.
    bool cameraChecked = false;
    for (int row = 0; row < m_treeModel->rowCount() && !cameraChecked; ++row) {
        const QStandardItem* device = m_treeModel->item(row);
        for (int child = 0; device && child < device->rowCount(); ++child) {
            if (device->child(child) && device->child(child)->checkState() == Qt::Checked) {
                cameraChecked = true;
                break;
            }
        }
    }
    if (!cameraChecked) {
        showTip(QStringLiteral("alarm"), tr("Please select camera."));
        return;
    }

    const char* disk = g_systemConfig->config().Disk;
    const QString letters = QString::fromLatin1(disk, static_cast<int>(strnlen(disk, sizeof g_systemConfig->config().Disk)));
    const QString roots = presentDriveRoots();
    // Each character of the setting is one drive that has to be present. For "DE" with only D
    // ready the tip names E, and no search starts, not even on D. The comparison is
    // case-sensitive.
    for (const QChar letter : letters) {
        if (!roots.contains(letter)) {
            showTip(QStringLiteral("alarm"), tr("Cannot find disk '%1'.").arg(letter));
            return;
        }
    }

    // The ticked rows are about to be removed, so there is nothing left to export.
    m_ui->m_exportBtn->setEnabled(false);
    search();
}

void VideoRetrievalMainPage::search()
{
    // Holding a reference keeps the object, and with it the result lists,
    // alive until the rows are read.
    const std::shared_ptr<CellarixStorage> storage = g_storage.get();
    // Leaves the listed rows as they are, since they are cleared only below.
    if (!storage)
        return;

    // Cleared at the start of the search, so the table stays empty while the worker runs and old
    // rows do not mix with new ones.
    m_resultModel->clear();

    auto request = std::make_shared<SearchRequest>();
    request->storage = storage;
    QDateTime start;
    QDateTime end;
    m_ui->m_dateEdit->getDateTimeRange(start, end);
    STORAGE_SEARCH_COND& cond = request->cond;
    // Fields that are not set below reach the storage as zero.
    std::memset(&cond, 0, sizeof cond);
    cond.struStartTime = toStorageTime(start);
    cond.struStopTime = toStorageTime(end);
    const int type = fileType();
    request->codes = {static_cast<uint32_t>(type)};
    // Three codes make three result lists per camera, which found() numbers one after another.
    if (type == 2 || type == 3)
        request->codes = {static_cast<uint32_t>(type), 4, 5};

    for (int row = 0; row < m_treeModel->rowCount(); ++row) {
        const QStandardItem* device = m_treeModel->item(row);
        for (int child = 0; device && child < device->rowCount(); ++child) {
            const QStandardItem* camera = device->child(child);
            const QByteArray key = camera ? camera->data(ChannelKeyRole).toString().toLatin1() : QByteArray();
            // A missing camera item has an empty key, so the key test must come first to keep the
            // tick test from using a null pointer.
            if (key.isEmpty() || camera->checkState() != Qt::Checked)
                continue;
            // The order of the tree becomes the order of the cameras in the request, and so of the
            // rows in the table.
            request->cameras.push_back({key, camera->text(), camera->data(OsdNameRole).toString()});
        }
    }

    request->number = ++m_searchNumber;
    if (m_searchThread) {
        // The storage answers one search at a time: this one starts when the
        // running one, told to stop, has ended.
        m_runningSearch->cancelled = true;
        // There is one waiting place, and a newer request replaces the one in it. If search 1 runs
        // while 2 and then 3 are asked for, 2 is dropped and 3 starts when 1 has ended.
        m_pendingSearch = request;
        return;
    }
    startSearch(request);
}

void VideoRetrievalMainPage::startSearch(std::shared_ptr<SearchRequest> request)
{
    // Set before the thread starts, since onSearchOver, the destructor and a newer search all
    // reach the running request through it.
    m_runningSearch = request;
    // The worker holds the request alone; the page reads its rows only after
    // the thread has ended.
    m_searchThread = QThread::create([request] { request->run(); });
    // The page lives on the GUI thread, so the call is queued there and onSearchOver does not run
    // on the worker.
    HARBROOK_CHECK_CONNECT(connect(m_searchThread, &QThread::finished, this, [this] { onSearchOver(); }));
    m_searchThread->start();
}

void VideoRetrievalMainPage::onSearchOver()
{
    QThread* thread = m_searchThread;
    const std::shared_ptr<SearchRequest> request = m_runningSearch;
    if (!thread || !request)
        return;
    thread->wait(); // it has ended; this returns at once
    // Both members are emptied before a waiting search starts, because startSearch fills them
    // again.
    m_searchThread = nullptr;
    m_runningSearch.reset();
    thread->deleteLater();

    // The ended search was cancelled to make room for this one, so its rows are dropped unread.
    if (m_pendingSearch) {
        startSearch(std::move(m_pendingSearch));
        m_pendingSearch.reset();
        return;
    }
    // Rows are shown just for the newest request, and only if it ran without being cancelled.
    if (request->number != m_searchNumber || request->cancelled)
        return;
    m_resultModel->appendRows(request->rows);
    const int rows = m_resultModel->rowCount();
    // Counts the whole table, which held no rows when this search began.
    m_ui->currentVideoNumLabel->setText(QString::number(rows));
    if (rows == 0)
        showTip(QStringLiteral("alarm"), tr("The retrival result is empty."));
}

// ---------------------------------------------------------------- results

void VideoRetrievalMainPage::addResultRows(const STORAGE_RESULT_NODE* head, const QString& channelName,
                                           const QString& osdChannelName)
{
    // Adds to the rows already listed. The files are looked up on the calling thread, one by one.
    m_resultModel->appendRows(listedRows(head, channelName, osdChannelName));
}

void VideoRetrievalMainPage::onResultClicked(const QModelIndex& index, int role)
{
    // The pixmaps stand in this column; a click elsewhere in the row, such as on its tick, starts
    // no action.
    if (index.column() != RetrievalResultModel::OperatorColumn)
        return;
    const QString path = index.data(velui::PixmapDataRole).toString();
    switch (role) {
    case velui::FirstPixmapRole:
        playFile(path);
        break;
    case velui::SecondPixmapRole: {
        // Keeps the closing slash: "D:/rec/a_b_c.mp4" gives "D:/rec/".
        const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
            showOpenFailure(tr("No file manager found (xdg-open). The recording is in:"), folder);
        break;
    }
    case velui::ThirdPixmapRole:
        exportFiles(QStringList{path});
        break;
    // A click in the column that met no pixmap.
    default:
        break;
    }
}

void VideoRetrievalMainPage::playFile(const QString& path)
{
    if (path.isEmpty())
        return;
    // A child of the page, so that the destructor can find it and cut its connections if it is
    // still running.
    auto* player = new QProcess(this);
    // The launcher hands the file to the player and ends; it is not waited
    // for. When it cannot play the file, a warning says why and where the
    // file is.
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
    QPointer<VideoRetrievalMainPage> page(this);
    // Exit code 0 shows nothing, kNoPlayerExit says that no player was found, and any other code
    // or a crash gives the general message.
    connect(player, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), player,
            [page, player, folder](int code, QProcess::ExitStatus status) {
                // Deleted later, because the process is still in the middle of sending this
                // signal.
                player->deleteLater();
                if (!page || (status == QProcess::NormalExit && code == 0))
                    return;
                if (status == QProcess::NormalExit && code == kNoPlayerExit)
                    page->showOpenFailure(tr("No video player found (ffplay or xdg-open). The recording is in:"),
                                          folder);
                else
                    page->showOpenFailure(tr("The recording could not be played. It is in:"), folder);
            });
    connect(player, &QProcess::errorOccurred, player, [page, player, folder](QProcess::ProcessError error) {
        // A process that did not start sends no finished signal, so it is reported and freed here.
        // After a crash finished does follow, and handling it here as well would warn twice.
        if (error != QProcess::FailedToStart)
            return;
        player->deleteLater();
        if (page)
            page->showOpenFailure(tr("Player.exe is missing from the program folder. The recording is in:"), folder);
    });
    // Started after both connections are made, so that a failed start is not missed. The path goes
    // as one argument without a shell, so blanks in it do no harm.
    player->start(UiUtils::appDirPath() + QStringLiteral("Player.exe"), QStringList{path}, QIODevice::ReadWrite);
}

void VideoRetrievalMainPage::updateExportButton()
{
    // Follows the model's count of ticked rows, so unticking the last one turns the button off
    // again.
    m_ui->m_exportBtn->setEnabled(m_resultModel->checkedCount() > 0);
}

void VideoRetrievalMainPage::exportCheckedRows()
{
    // Collected in table order; with no tick the list is empty and exportFiles shows the tip.
    QStringList paths;
    for (int row = 0; row < m_resultModel->rowCount(); ++row) {
        if (m_resultModel->isChecked(row))
            paths << m_resultModel->path(row);
    }
    exportFiles(paths);
}

void VideoRetrievalMainPage::exportFiles(const QStringList& paths)
{
    if (paths.isEmpty()) {
        showTip(QStringLiteral("alarm"), tr("Please select the list first."));
        return;
    }
    // Tested before the folder is asked for, so a second export during a copy ends without a
    // dialog and leaves the running copy's parameters alone.
    if (m_exportThread->isRunning())
        return;
    QString folder = velui::FileDialog::getExistingDirectory(nullptr, tr("Export Path"), FileDialogFolder::start());
    // The user closed the folder dialog without a choice; nothing is remembered or copied.
    if (folder.isEmpty())
        return;
    FileDialogFolder::rememberFolder(folder);
    folder += QLatin1Char('/');
    // Handed over before the start, while the thread is not running.
    m_exportThread->setParam(paths, folder);
    m_exportThread->start(QThread::InheritPriority);

    if (m_chaseDialog)
        return;
    // Should the dialog be destroyed during its modal run, this pointer becomes null and the
    // delete at the end does nothing.
    QPointer<velui::ChaseDialog> dialog = new velui::ChaseDialog(
        this, icon(QStringLiteral("waiting")), tr("Copying..."), false, tr("Copying..."));
    // Set before exec(), whose own event loop is where onExportOver gets to run and needs the
    // dialog.
    m_chaseDialog = dialog;
    dialog->setTitleVisible(false);
    dialog->exec();
    // The copy's end has stopped the dialog (onExportOver); it goes only now
    // that its modal run has returned.
    delete dialog;
}

void VideoRetrievalMainPage::onExportOver(bool ok)
{
    if (m_chaseDialog) {
        m_chaseDialog->OnImmediatelyStopChase();
        // Forgotten here so that the next export makes a new dialog; the object itself is deleted
        // by exportFiles, which still holds it. The result tip below is shown with or without a
        // dialog.
        m_chaseDialog = nullptr;
    }
    if (ok)
        showTip(QStringLiteral("success"), tr("exported."));
    else
        showTip(QStringLiteral("error"), tr("export failed."));
}
