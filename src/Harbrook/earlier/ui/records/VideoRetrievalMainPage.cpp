/*
 * Fills a page with a device and channel tree and an empty result table. Construction prepares the
 * controls and an empty tree model; the first show event then walks the device slots and adds one
 * row per device found, marked with its slot instead of holding channel rows. The model turns such
 * a mark into channel rows when the view opens the row, or at once for every row when the total is
 * small. The mark is cleared as the rows are made, so a device is read for its channels a single
 * time.
 */
#include "VideoRetrievalMainPage.h"

#include "datacenter/DataCenter.h"
#include "ui_VideoRetrievalMainPage.h"
#include "utils/utils.h"

#include <velui_controls.h>

#include <QBoxLayout>
#include <QStandardItemModel>

#include <algorithm>
#include <memory>

namespace {

// Under a device row whose channel rows are not made yet: its slot.
const int kPendingSlotRole = Qt::UserRole + 2;

// The channel rows of the device in that slot, under its row.
void addChannelRows(QStandardItem* deviceItem, const DEVICE_INFO& device)
{
    // The count comes from the record, so it is capped to keep the loop inside the Channels array.
    const int count = std::min<int>(device.ChannelCount, MAX_CHANNEL_NUM);
    for (int i = 0; i < count; ++i) {
        const CHANNEL_INFO& channel = device.Channels[i];
        auto* channelItem = new QStandardItem(g_dataCenter->channelName(device.DeviceID, channel.CameraIndex));
        channelItem->setCheckable(true);
        channelItem->setCheckState(Qt::Unchecked);
        channelItem->setEditable(false);
        // The key uses the camera index, not the loop position: port 8000 and camera index 3 end
        // in "_8000_3" wherever the channel stands in the array.
        const QString key = QString::asprintf("%s_%d_%d", fieldText(device.DeviceIP).c_str(), int(device.Port),
                                              int(channel.CameraIndex));
        channelItem->setData(key, VideoRetrievalMainPage::ChannelKeyRole);
        deviceItem->setChild(i, channelItem);
    }
}

// The tree's model: a device row of a large tree gets its channel rows when
// the view first opens it.
class ChannelTreeModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;

    // Reports children for a marked row that has none yet; without this the view would draw no
    // expander and the row could not be opened.
    bool hasChildren(const QModelIndex& parent) const override
    {
        return pending(parent) || QStandardItemModel::hasChildren(parent);
    }
    bool canFetchMore(const QModelIndex& parent) const override { return pending(parent); }
    void fetchMore(const QModelIndex& parent) override
    {
        if (!pending(parent))
            return;
        QStandardItem* deviceItem = itemFromIndex(parent);
        const int slot = deviceItem->data(kPendingSlotRole).toInt();
        // Cleared before any row is added, because adding rows notifies the view, which may ask
        // canFetchMore again. If copyDevice then fails, the row stays without children and is not
        // tried again.
        deviceItem->setData(QVariant(), kPendingSlotRole);
        const std::unique_ptr<DEVICE_INFO> device(new DEVICE_INFO);
        if (g_dataCenter->copyDevice(slot, *device))
            addChannelRows(deviceItem, *device);
    }

private:
    bool pending(const QModelIndex& parent) const
    {
        // Only valid top-level rows can be pending; the invisible root and the channel rows fall
        // to the base class. The test is for a valid value, so slot 0 counts as a mark.
        return parent.isValid() && !parent.parent().isValid() && parent.data(kPendingSlotRole).isValid();
    }
};

} // namespace

VideoRetrievalMainPage::VideoRetrievalMainPage(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::VideoRetrievalMainPage)
{
    m_ui->setupUi(this);
    initUi();
    connect(m_ui->searchBtn, &QAbstractButton::clicked, this, &VideoRetrievalMainPage::search);
}

VideoRetrievalMainPage::~VideoRetrievalMainPage()
{
    // Frees the table of pointers; the widgets themselves are children of the page and go with it.
    delete m_ui;
}

void VideoRetrievalMainPage::initUi()
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    m_ui->m_exportBtn->setData(tr("Export File"), QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/ic_export.png"),
                               QString(), QString());
    m_ui->allRBtn->setChecked(true);
    // The left column is too narrow for the two date-times side by side.
    if (auto* range = qobject_cast<QBoxLayout*>(m_ui->m_dateEdit->layout())) {
        range->setDirection(QBoxLayout::TopToBottom);
        m_ui->m_dateEdit->setSizePolicy(m_ui->m_dateEdit->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    }
    m_ui->backupChannelTreeView->header()->hide();
    m_treeModel = new ChannelTreeModel(0, 1, m_ui->backupChannelTreeView);
    m_ui->backupChannelTreeView->setModel(m_treeModel);
    initResultTable();
}

void VideoRetrievalMainPage::showEvent(QShowEvent* event)
{
    if (!m_treeBuilt)
        initChannelTree();
    QWidget::showEvent(event);
}

void VideoRetrievalMainPage::initChannelTree()
{
    m_treeBuilt = true;
    m_treeModel->clear();
    // clear() also drops the columns, so the single one is set again.
    m_treeModel->setColumnCount(1);

    // One record at a time: a copy of every device at once would be 18 MB.
    // Every device row starts without its channel rows; a small tree then
    // makes them all and shows expanded.
    const std::unique_ptr<DEVICE_INFO> device(new DEVICE_INFO);
    int cameras = 0;
    for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot) {
        if (!g_dataCenter->copyDevice(slot, *device))
            continue;
        auto* deviceItem = new QStandardItem(QString::fromUtf8(fieldText(device->DeviceName).c_str()));
        deviceItem->setCheckable(true);
        deviceItem->setEditable(false);
        // A device without channels gets no mark and so no expander.
        if (device->ChannelCount > 0) {
            deviceItem->setData(slot, kPendingSlotRole);
            cameras += device->ChannelCount;
        }
        m_treeModel->appendRow(deviceItem);
    }
    // 2048 channels still expand; 2049 leave the devices collapsed and their rows marked.
    if (cameras > kExpandedCameras)
        return;
    // The rows are made first, since expandAll opens existing rows and does not fetch.
    for (int row = 0; row < m_treeModel->rowCount(); ++row)
        m_treeModel->fetchMore(m_treeModel->index(row, 0));
    m_ui->backupChannelTreeView->expandAll();
}

void VideoRetrievalMainPage::initResultTable()
{
    m_resultModel = new QStandardItemModel(0, 8, this);
    const QString headers[8] = {QString(),
                                tr("ID"),
                                tr("Channel Name"),
                                tr("OSD Channel Name"),
                                tr("File Start Time"),
                                tr("File End Time"),
                                tr("File Size (MB)"),
                                tr("Operator")};
    for (int column = 0; column < 8; ++column) {
        m_resultModel->setHeaderData(column, Qt::Horizontal, headers[column], Qt::DisplayRole);
        m_resultModel->setHeaderData(column, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter),
                                     Qt::TextAlignmentRole);
    }
    m_resultModel->setHeaderData(0, Qt::Horizontal, QString(), Qt::CheckStateRole);

    velui::TableView* view = m_ui->queryResultTableView;
    // The column widths below need the model in place, as the header ignores columns it does not
    // have yet.
    view->setModel(m_resultModel);
    view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    const int widths[8] = {30, 60, 120, 120, 150, 150, 150, 130};
    for (int column = 0; column < 8; ++column)
        view->setColumnWidth(column, widths[column]);
    view->setSortingEnabled(false);
}

void VideoRetrievalMainPage::search()
{
    // The earlier program never creates the storage object the recordings
    // would be searched in (see BackupStorage.h): nothing to search.
}
