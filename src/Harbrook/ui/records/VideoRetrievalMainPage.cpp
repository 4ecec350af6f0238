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
#include <QUrl>

#include <cstring>
#include <memory>
#include <vector>

namespace {

const char* const kIconFolder = ":/Tapestra/Harbrook/Images/Harbrook/icon/";
// Player.exe's exit status when it finds no player for the file.
const int kNoPlayerExit = 3;

// "yyyyMMddhhmmss" as "yyyy-MM-dd hh:mm:ss"; any other length gives "".
QString storedTimeText(const QString& digits)
{
    if (digits.size() != 14)
        return QString();
    QString text = digits;
    text.insert(12, QLatin1Char(':'));
    text.insert(10, QLatin1Char(':'));
    text.insert(8, QLatin1Char(' '));
    text.insert(6, QLatin1Char('-'));
    text.insert(4, QLatin1Char('-'));
    return text;
}

// Whole megabytes, as every size is shown.
QString sizeInMegabytes(qint64 bytes)
{
    return QString::number(wholeUnits(bytes, kBytesPerMB));
}

// The roots ("D:/") of the drives that are present and readable, as one text.
QString presentDriveRoots()
{
    QString roots;
    for (const qrm::Drive& drive : qrm::listDrives()) {
        const QStorageInfo info(QString::fromStdString(drive.folder));
        if (!info.isValid() || !info.isReady())
            continue;
        roots += QLatin1Char(drive.letter) + QStringLiteral(":/");
    }
    return roots;
}

// The name under which the backup stores a channel: address, port, camera.
QString channelKey(const DEVICE_INFO& device, const CHANNEL_INFO& channel)
{
    return QString::fromLatin1(device.DeviceIP, static_cast<int>(strnlen(device.DeviceIP, sizeof device.DeviceIP)))
        + QLatin1Char('_') + QString::number(device.Port) + QLatin1Char('_')
        + QString::number(channel.CameraIndex);
}

} // namespace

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
    initUi();
    initConnection();
}

VideoRetrievalMainPage::~VideoRetrievalMainPage()
{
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
    m_treeModel = new QStandardItemModel(0, 1, m_treeView);
    m_treeView->setModel(m_treeModel);
    m_treeView->setIconSize(QSize(24, 24));
    initChannelTree();

    initResultTable();

    m_exportThread = new ExportFileThread(this);
}

void VideoRetrievalMainPage::initResultTable()
{
    m_resultModel = new QStandardItemModel(0, ResultColumnCount, this);
    const char* const headers[] = {"",
                                   QT_TR_NOOP("ID"),
                                   QT_TR_NOOP("Channel Name"),
                                   QT_TR_NOOP("OSD Channel Name"),
                                   QT_TR_NOOP("File Start Time"),
                                   QT_TR_NOOP("File End Time"),
                                   QT_TR_NOOP("File Size (MB)"),
                                   QT_TR_NOOP("Operator")};
    for (int column = 0; column < ResultColumnCount; ++column) {
        const QString text = column == CheckColumn ? QString() : tr(headers[column]);
        m_resultModel->setHeaderData(column, Qt::Horizontal, text);
        const bool left = column == CheckColumn || column == OperatorColumn;
        m_resultModel->setHeaderData(column, Qt::Horizontal,
                                     int(left ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter),
                                     Qt::TextAlignmentRole);
    }
    m_resultModel->setHeaderData(CheckColumn, Qt::Horizontal, QString(), Qt::CheckStateRole);
    m_resultModel->setHeaderData(CheckColumn, Qt::Horizontal, true, velui::HeaderCheckBoxRole);

    m_resultView = new RetrievalResultView(m_ui->retrievalResultWidget);
    m_resultView->setObjectName(QStringLiteral("retrievalResultView"));
    m_ui->retrievalResultLayout->addWidget(m_resultView, 0, 0);
    m_resultView->setModel(m_resultModel);
    const int widths[ResultColumnCount] = {50, 50, 180, 150, 150, 150, 110, 130};
    for (int column = 0; column < ResultColumnCount; ++column)
        m_resultView->setColumnWidth(column, widths[column]);
}

void VideoRetrievalMainPage::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->searchBtn, &QPushButton::clicked, this, [this] { checkSearch(); }));
    HARBROOK_CHECK_CONNECT(connect(m_treeModel, &QStandardItemModel::itemChanged, this,
                                   [this](QStandardItem* item) { onChannelItemChanged(item); }));
    HARBROOK_CHECK_CONNECT(connect(m_resultView, &RetrievalResultView::signalClicked, this,
                                   [this](QModelIndex index, int role) { onResultClicked(index, role); }));
    HARBROOK_CHECK_CONNECT(
        connect(m_ui->m_exportBtn, &QPushButton::clicked, this, [this] { exportCheckedRows(); }));
    HARBROOK_CHECK_CONNECT(connect(m_exportThread, &ExportFileThread::signalCopyOver, this,
                                   [this](bool ok) { onExportOver(ok); }));
    HARBROOK_CHECK_CONNECT(connect(m_resultModel, &QStandardItemModel::itemChanged, this,
                                   [this](QStandardItem*) { updateExportButton(); }));
}

QString VideoRetrievalMainPage::icon(const QString& name) const
{
    return m_icons.value(name);
}

void VideoRetrievalMainPage::showTip(const QString& iconName, const QString& text)
{
    velui::UiSingleton<velui::LightTipDialogManager>::Instance()->showLightTipInfo(icon(iconName), text,
                                                                                  this);
}

// ---------------------------------------------------------------- the tree

void VideoRetrievalMainPage::initChannelTree()
{
    m_treeModel->clear();
    m_treeModel->setColumnCount(1);
    std::vector<DEVICE_INFO> devices;
    g_dataCenter->usedDevices(devices);
    for (const DEVICE_INFO& device : devices) {
        auto* deviceItem = new QStandardItem(QIcon(icon(QStringLiteral("device"))),
                                             velui::ConvertToUnicode(QByteArray(
                                                 device.DeviceName,
                                                 static_cast<int>(strnlen(device.DeviceName, sizeof device.DeviceName)))));
        deviceItem->setCheckable(true);
        deviceItem->setAutoTristate(true);
        deviceItem->setEditable(false);
        m_treeModel->appendRow(deviceItem);
        for (const CHANNEL_INFO& channel : device.Channels) {
            if (channel.DeviceID < 0)
                continue;
            auto* cameraItem = new QStandardItem(QIcon(icon(QStringLiteral("camera"))),
                                                 g_dataCenter->channelName(device.DeviceID, channel.CameraIndex));
            cameraItem->setCheckable(true);
            cameraItem->setEditable(false);
            cameraItem->setData(channelKey(device, channel), ChannelKeyRole);
            cameraItem->setData(g_dataCenter->osdChannelName(device.DeviceID, channel.CameraIndex), OsdNameRole);
            deviceItem->appendRow(cameraItem);
        }
    }
    m_treeView->expandAll();
}

void VideoRetrievalMainPage::onChannelItemChanged(QStandardItem* item)
{
    if (!item || !item->isCheckable())
        return;
    if (item->isAutoTristate()) {
        const Qt::CheckState state = item->checkState();
        if (state == Qt::PartiallyChecked)
            return;
        for (int row = 0; row < item->rowCount(); ++row) {
            if (QStandardItem* child = item->child(row))
                child->setCheckState(state);
        }
        return;
    }
    QStandardItem* parent = item->parent();
    if (!parent)
        return;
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
    if (parent->checkState() != parentState)
        parent->setCheckState(parentState);
}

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
    for (const QChar letter : letters) {
        if (!roots.contains(letter)) {
            showTip(QStringLiteral("alarm"), tr("Cannot find disk '%1'.").arg(letter));
            return;
        }
    }

    m_ui->m_exportBtn->setEnabled(false);
    search();
}

void VideoRetrievalMainPage::search()
{
    // Holding a reference keeps the object, and with it the result lists,
    // alive until the rows are made.
    const std::shared_ptr<CellarixStorage> storage = g_storage.get();
    if (!storage)
        return;

    m_resultModel->removeRows(0, m_resultModel->rowCount());

    QDateTime start;
    QDateTime end;
    m_ui->m_dateEdit->getDateTimeRange(start, end);
    STORAGE_SEARCH_COND cond;
    std::memset(&cond, 0, sizeof cond);
    cond.struStartTime = toStorageTime(start);
    cond.struStopTime = toStorageTime(end);

    for (int row = 0; row < m_treeModel->rowCount(); ++row) {
        const QStandardItem* device = m_treeModel->item(row);
        for (int child = 0; device && child < device->rowCount(); ++child) {
            const QStandardItem* camera = device->child(child);
            const int type = fileType();
            const QByteArray key = camera ? camera->data(ChannelKeyRole).toString().toLatin1() : QByteArray();
            if (key.isEmpty() || camera->checkState() != Qt::Checked)
                continue;
            std::memset(cond.szChannelKey, 0, sizeof cond.szChannelKey);
            std::memcpy(cond.szChannelKey, key.constData(),
                        std::min<size_t>(static_cast<size_t>(key.size()), sizeof cond.szChannelKey - 1));

            std::vector<int> codes{type};
            if (type == 2 || type == 3)
                codes = {type, 4, 5};
            for (const int code : codes) {
                cond.dwFileType = static_cast<uint32_t>(code);
                STORAGE_RESULT_NODE* head = nullptr;
                if (storage->search(&cond, &head) != 0)
                    addResultRows(head, camera->text(), camera->data(OsdNameRole).toString());
            }
        }
    }

    const int rows = m_resultModel->rowCount();
    m_ui->currentVideoNumLabel->setText(QString::number(rows));
    if (rows == 0)
        showTip(QStringLiteral("alarm"), tr("The retrival result is empty."));
}

// ---------------------------------------------------------------- results

void VideoRetrievalMainPage::addResultRows(const STORAGE_RESULT_NODE* head, const QString& channelName,
                                           const QString& osdChannelName)
{
    if (!head)
        return;
    for (const STORAGE_RESULT_NODE* node = head->pNext; node && node != head; node = node->pNext) {
        const QString path = QString::fromUtf8(node->szFilePath,
                                               static_cast<int>(strnlen(node->szFilePath, sizeof node->szFilePath)));
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        const QStringList parts = name.split(QLatin1Char('_'));
        if (parts.size() != 3)
            return;
        const QFileInfo info(path);
        if (!info.isFile())
            continue;

        QList<QStandardItem*> row;
        auto* check = new QStandardItem;
        check->setCheckable(true);
        check->setCheckState(Qt::Unchecked);
        check->setEditable(false);
        row << check;
        const QString texts[] = {QString::asprintf("%04d", m_resultModel->rowCount() + 1),
                                 channelName,
                                 osdChannelName,
                                 storedTimeText(parts.at(0)),
                                 storedTimeText(parts.at(1)),
                                 sizeInMegabytes(info.size())};
        for (const QString& text : texts) {
            auto* cell = new QStandardItem(text);
            cell->setEditable(false);
            cell->setTextAlignment(Qt::AlignCenter);
            row << cell;
        }
        auto* actions = new QStandardItem;
        actions->setEditable(false);
        actions->setData(QPixmap(icon(QStringLiteral("playback"))), velui::FirstPixmapRole);
        actions->setData(QPixmap(icon(QStringLiteral("list"))), velui::SecondPixmapRole);
        actions->setData(QPixmap(icon(QStringLiteral("export"))), velui::ThirdPixmapRole);
        actions->setData(tr("playback"), velui::FirstPixmapTipRole);
        actions->setData(tr("list"), velui::SecondPixmapTipRole);
        actions->setData(tr("export"), velui::ThirdPixmapTipRole);
        actions->setData(path, velui::PixmapDataRole);
        row << actions;
        m_resultModel->appendRow(row);
    }
}

void VideoRetrievalMainPage::onResultClicked(const QModelIndex& index, int role)
{
    if (index.column() != OperatorColumn)
        return;
    const QString path = index.data(velui::PixmapDataRole).toString();
    switch (role) {
    case velui::FirstPixmapRole:
        playFile(path);
        break;
    case velui::SecondPixmapRole: {
        const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
            showTip(QStringLiteral("alarm"),
                    tr("No file manager found (xdg-open). The recording is in %1").arg(QDir::toNativeSeparators(folder)));
        break;
    }
    case velui::ThirdPixmapRole:
        exportFiles(QStringList{path});
        break;
    default:
        break;
    }
}

void VideoRetrievalMainPage::playFile(const QString& path)
{
    if (path.isEmpty())
        return;
    auto* player = new QProcess(this);
    // The launcher hands the file to the player and ends; it is not waited
    // for. When it cannot play the file, a tip says why and where the file is.
    const QString folder = QDir::toNativeSeparators(path.left(path.lastIndexOf(QLatin1Char('/')) + 1));
    QPointer<VideoRetrievalMainPage> page(this);
    connect(player, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), player,
            [page, player, folder](int code, QProcess::ExitStatus status) {
                player->deleteLater();
                if (!page || (status == QProcess::NormalExit && code == 0))
                    return;
                if (status == QProcess::NormalExit && code == kNoPlayerExit)
                    page->showTip(QStringLiteral("alarm"),
                                  tr("No video player found (ffplay or xdg-open). The recording is in %1").arg(folder));
                else
                    page->showTip(QStringLiteral("alarm"),
                                  tr("The recording could not be played. It is in %1").arg(folder));
            });
    connect(player, &QProcess::errorOccurred, player, [page, player, folder](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        player->deleteLater();
        if (page)
            page->showTip(QStringLiteral("alarm"),
                          tr("Player.exe is missing from the program folder. The recording is in %1").arg(folder));
    });
    player->start(UiUtils::appDirPath() + QStringLiteral("Player.exe"), QStringList{path}, QIODevice::ReadWrite);
}

void VideoRetrievalMainPage::updateExportButton()
{
    bool anyChecked = false;
    for (int row = 0; row < m_resultModel->rowCount() && !anyChecked; ++row) {
        const QStandardItem* check = m_resultModel->item(row, CheckColumn);
        anyChecked = check && check->checkState() == Qt::Checked;
    }
    m_ui->m_exportBtn->setEnabled(anyChecked);
}

void VideoRetrievalMainPage::exportCheckedRows()
{
    QStringList paths;
    for (int row = 0; row < m_resultModel->rowCount(); ++row) {
        const QStandardItem* check = m_resultModel->item(row, CheckColumn);
        const QStandardItem* actions = m_resultModel->item(row, OperatorColumn);
        if (check && actions && check->checkState() == Qt::Checked)
            paths << actions->data(velui::PixmapDataRole).toString();
    }
    exportFiles(paths);
}

void VideoRetrievalMainPage::exportFiles(const QStringList& paths)
{
    if (paths.isEmpty()) {
        showTip(QStringLiteral("alarm"), tr("Please select the list first."));
        return;
    }
    if (m_exportThread->isRunning())
        return;
    QString folder = velui::FileDialog::getExistingDirectory(nullptr, tr("Export Path"), FileDialogFolder::start());
    if (folder.isEmpty())
        return;
    FileDialogFolder::rememberFolder(folder);
    folder += QLatin1Char('/');
    m_exportThread->setParam(paths, folder);
    m_exportThread->start(QThread::InheritPriority);

    if (m_chaseDialog)
        return;
    QPointer<velui::ChaseDialog> dialog = new velui::ChaseDialog(
        this, icon(QStringLiteral("waiting")), tr("Copying..."), false, tr("Copying..."));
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
        m_chaseDialog = nullptr;
    }
    if (ok)
        showTip(QStringLiteral("success"), tr("exported."));
    else
        showTip(QStringLiteral("error"), tr("export failed."));
}
