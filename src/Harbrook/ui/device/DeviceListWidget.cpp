/*
 * Shows devices as a flat tree and tells the owner which one was clicked. Each row carries an id
 * in kIdRole, and every lookup goes through that id, not through the row number or the name. The
 * first row added after a clear becomes current by itself, but signalSelectDevice follows clicks
 * alone, so code that fills the list must bring up the matching page on its own.
 */
#include "device/DeviceListWidget.h"

#include "ui_DeviceListWidget.h"

#include <velui_views.h>
#include <widgets/ConnectReport.h>
#include <widgets/NameElide.h>

#include <QStandardItem>
#include <QStandardItemModel>

namespace {
const char kDeviceIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/ic_tree_device_nor.png";
const int kMaxChannels = 32;
} // namespace

DeviceListWidget::DeviceListWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::DeviceListWidget)
    , m_model(nullptr)
{
    m_ui->setupUi(this);
    m_ui->treeView->setObjectName(QStringLiteral("Plan_DeviceListWidget_TreeView"));
    initConnect();

    // The tree owns the model and, below, the delegate; setModel and setItemDelegate do not take
    // ownership, so the parents given here are what frees them.
    m_model = new QStandardItemModel(m_ui->treeView);
    m_ui->treeView->setModel(m_model);
    m_ui->treeView->setHeaderHidden(true);
    m_ui->treeView->setIconSize(QSize(26, 26));
    m_ui->treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->treeView->setRootIsDecorated(false);
    m_ui->treeView->setItemDelegate(new NameElide::ItemDelegate(m_ui->treeView));
    setFixedWidth(178);
}

DeviceListWidget::~DeviceListWidget()
{
    // Frees the form object only; the widgets it points to are children of this widget and go with
    // it.
    delete m_ui;
}

void DeviceListWidget::initConnect()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->treeView, SIGNAL(clicked(const QModelIndex&)), this,
                                   SLOT(onSelectionChanged(const QModelIndex&))));
}

velui::TreeView* DeviceListWidget::treeView() const
{
    return m_ui->treeView;
}

void DeviceListWidget::addDevice(int id, QString name)
{
    // One icon for every row: read once, however many devices there are.
    static const QIcon* const icon = new QIcon(QString::fromLatin1(kDeviceIcon));
    auto* item = new QStandardItem(*icon, name);
    item->setData(id, kIdRole);
    m_model->appendRow(item);
    // Making the row current by code sends no clicked signal, so onSelectionChanged does not run
    // here.
    if (m_rowCount == 0) {
        m_ui->treeView->setCurrentIndex(item->index());
    }
    ++m_rowCount;
}

void DeviceListWidget::clear()
{
    // Without this reset the next device added would not become current.
    m_rowCount = 0;
    m_model->removeRows(0, m_model->rowCount());
    setChannelNum(0);
}

int DeviceListWidget::currentDevice() const
{
    const QModelIndex current = m_ui->treeView->currentIndex();
    if (!current.isValid()) {
        // Lies below the ids that onSelectionChanged lets through, which start at -1, so it cannot
        // be taken for a selectable row.
        return -2;
    }
    return current.data(kIdRole).toInt();
}

void DeviceListWidget::selectFirst()
{
    if (m_model->rowCount() > 0) {
        m_ui->treeView->setCurrentIndex(m_model->index(0, 0));
    }
}

void DeviceListWidget::setChannelNum(int n)
{
    m_ui->channelNum->setText(QString::number(n));
    // The limit changes the colour and nothing else: 32 is still grey and 33 turns red, but no
    // channel is refused here.
    m_ui->channelNum->setStyleSheet(n <= kMaxChannels ? QStringLiteral("color: #666666;")
                                                      : QStringLiteral("color: #fa3239;"));
}

void DeviceListWidget::onSelectionChanged(const QModelIndex& index)
{
    // An invalid index has row -1, for which the model returns no item, so the check below covers
    // it.
    const QStandardItem* item = m_model->item(index.row(), index.column());
    if (!item) {
        return;
    }
    // A row without an id would read as 0 and pass for device 0, so every row put into the model
    // must set kIdRole.
    const int id = item->data(kIdRole).toInt();
    if (id < -1) {
        return;
    }
    emit signalSelectDevice(id);
}
