/*
 * Shows the device list with its count and turns clicks into signals; it does not touch the store
 * itself. Rows come in through appendDevice, replaceDevice and clearDevices, and go when the user
 * confirms a deletion. Name and address lookups compare the bytes a record would hold, so they
 * agree with the stored data even for text that is too long. Adding or removing rows must be
 * followed by updateCount, and removal also by onItemCheckChanged, since the label and the Delete
 * button do not follow the model by themselves.
 */
#include "DeviceManagementMainPage.h"

#include "DeviceFeedback.h"
#include "DeviceFields.h"
#include "DeviceListDelegate.h"
#include "DeviceListModel.h"
#include "ui_DeviceManagementMainPage.h"

#include <velui.h>
#include <widgets/ConnectReport.h>

#include <cstring>
#include <memory>

using DeviceFeedback::icon;

DeviceManagementMainPage::DeviceManagementMainPage(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::DeviceManagementMainPage)
{
    m_ui->setupUi(this);
    // Creates the model that initConnection connects to, so the order of these two calls matters.
    initUi();
    initConnection();
}

DeviceManagementMainPage::~DeviceManagementMainPage()
{
    delete m_ui;
}

DeviceListView *DeviceManagementMainPage::view() const
{
    return m_ui->treeView;
}

void DeviceManagementMainPage::initUi()
{
    m_ui->m_addBtn->setData(tr("Add"), icon("add_nor.png"), QString(), QString());
    m_ui->m_detelBtn->setData(tr("Delete"), icon("ic_empty.png"), QString(), QString());
    m_ui->m_detelBtn->setDisabledStyle(QStringLiteral("#f4f4f4"), icon("ic_empty_dis.png"));
    m_ui->m_detelBtn->setToolTip(tr("Delete"));

    m_model = new DeviceListModel(this);
    m_delegate = new DeviceListDelegate(m_ui->treeView);
    m_ui->treeView->setModel(m_model);
    m_ui->treeView->setItemDelegate(m_delegate);
    m_ui->treeView->setAlternativeParams(35, QColor(QStringLiteral("#F7F7F7")), QColor(QStringLiteral("#FEFEFE")));
    m_ui->treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ui->treeView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ui->m_detelBtn->setEnabled(false);
    m_ui->treeView->setSortingEnabled(true);
    // Sorting by the padded row number keeps the rows in the order in which they were added.
    m_ui->treeView->sortByColumn(DeviceListModel::IdColumn, Qt::AscendingOrder);
    QHeaderView *header = m_ui->treeView->header();
    header->setStretchLastSection(true);
    // The sections exist only once the model is set; a resize before that would be ignored. The
    // six fixed widths come to 720 pixels, and the Operation column, being the last, stretches
    // over what is left.
    header->resizeSection(DeviceListModel::CheckColumn, 40);
    header->resizeSection(DeviceListModel::IdColumn, 80);
    header->resizeSection(DeviceListModel::NameColumn, 200);
    header->resizeSection(DeviceListModel::AddressColumn, 160);
    header->resizeSection(DeviceListModel::PortColumn, 90);
    header->resizeSection(DeviceListModel::FlowColumn, 150);
    m_ui->layoutFrame->hide();
}

void DeviceManagementMainPage::initConnection()
{
    // The signatures are matched as text at run time: a renamed signal or slot still compiles, and
    // connect just returns false. This one passes the click straight on as a signal.
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_addBtn, SIGNAL(clicked()), this, SIGNAL(signalAddDevice())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->m_detelBtn, SIGNAL(clicked()), this, SLOT(onDelDevice())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->treeView, SIGNAL(signalClicked(QModelIndex, int)), this,
                                   SLOT(onViewClicked(QModelIndex, int))));
    // itemChanged comes for any changed item, a text as well as a tick, which is why the slot
    // looks at all rows and ignores its argument.
    HARBROOK_CHECK_CONNECT(connect(m_model, SIGNAL(itemChanged(QStandardItem*)), this,
                                   SLOT(onItemCheckChanged(QStandardItem*))));
}

void DeviceManagementMainPage::appendDevice(const DEVICE_INFO &device)
{
    m_model->addDevice(device);
    updateCount();
}

// Two long names that differ only past the end of the name field count as the same, since the
// store could not tell them apart.
bool DeviceManagementMainPage::hasName(const QString &name) const
{
    const QByteArray stored = DeviceFields::localBytes(name, sizeof(DEVICE_INFO::DeviceName));
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->storedName(r) == stored)
            return true;
    return false;
}

bool DeviceManagementMainPage::hasAddress(const QString &address, int port) const
{
    const QByteArray stored = DeviceFields::latin1Bytes(address, sizeof(DEVICE_INFO::DeviceIP));
    // Narrowed just as storedPort narrows the cell text, so both sides wrap alike: 65616 becomes
    // 80.
    const uint16_t storedPort = static_cast<uint16_t>(port);
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->storedPort(r) == storedPort && m_model->storedAddress(r) == stored)
            return true;
    return false;
}

void DeviceManagementMainPage::replaceDevice(const DEVICE_INFO &old, const DEVICE_INFO &record)
{
    // The length is bounded by the field, as a name that fills it has no terminating zero.
    const QByteArray oldName(old.DeviceName, static_cast<int>(strnlen(old.DeviceName, sizeof(old.DeviceName))));
    // Searches from the end and stops at the first match. When no row has the old name, the list
    // stays unchanged.
    for (int r = m_model->rowCount() - 1; r >= 0; --r) {
        if (m_model->storedName(r) == oldName) {
            m_model->setDevice(r, record);
            return;
        }
    }
}

void DeviceManagementMainPage::clearDevices()
{
    m_model->clearDevices();
    updateCount();
    // Removing rows sends no itemChanged, so the Delete button would stay enabled with nothing
    // left to delete.
    onItemCheckChanged();
}

int DeviceManagementMainPage::deviceCount() const
{
    return m_model->rowCount();
}

void DeviceManagementMainPage::setLayoutFrameVisible(bool visible)
{
    m_ui->layoutFrame->setVisible(visible);
}

void DeviceManagementMainPage::updateCount()
{
    m_ui->m_deviceNumLabel->setText(QString::number(m_model->rowCount()));
}

// Enables Delete while at least one row is ticked; the loop ends at the first tick it finds.
void DeviceManagementMainPage::onItemCheckChanged(QStandardItem *)
{
    bool ticked = false;
    for (int r = 0; r < m_model->rowCount() && !ticked; ++r)
        ticked = m_model->item(r, DeviceListModel::CheckColumn)->checkState() == Qt::Checked;
    m_ui->m_detelBtn->setEnabled(ticked);
}

bool DeviceManagementMainPage::confirmDelete()
{
    // Anything but 1 counts as a refusal, including a dialog that is merely closed.
    return velui::TipDialogWithButtom::showMessageInfo(icon("confrim.png"), tr("Do you want to delete device?"),
                                                       this)
        == 1;
}

void DeviceManagementMainPage::onDelDevice()
{
    if (confirmDelete()) {
        // Names first: the receivers of signalDelDevice may rebuild the list.
        QStringList names;
        for (int r = m_model->rowCount() - 1; r >= 0; --r)
            if (m_model->item(r, DeviceListModel::CheckColumn)->checkState() == Qt::Checked)
                names << m_model->item(r, DeviceListModel::NameColumn)->text();
        // Each receiver deletes its device from the store during the emit. A row goes even when
        // that failed; the owner then rebuilds the list from the store, which brings the device
        // back.
        for (const QString &name : qAsConst(names))
            emit signalDelDevice(name);
        // The rows named, not the rows ticked now: the deletes' stops process
        // events, and a box ticked meanwhile was not confirmed.
        for (int r = m_model->rowCount() - 1; r >= 0; --r)
            if (names.contains(m_model->item(r, DeviceListModel::NameColumn)->text()))
                m_model->removeDevice(r);
    }
    updateCount();
    onItemCheckChanged();
}

void DeviceManagementMainPage::onViewClicked(const QModelIndex &index, int enumTypeRole)
{
    // The view reports clicks in any column and outside the rows; the icons with an action are in
    // the Operation column alone.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_model->rowCount()
        || index.column() != DeviceListModel::OperationColumn)
        return;
    const int row = index.row();
    switch (enumTypeRole) {
    case velui::FirstPixmapRole: {
        // The record is a copy, so it stays valid if a receiver runs an event loop or rebuilds the
        // rows during the signal.
        std::unique_ptr<DEVICE_INFO> record(new DEVICE_INFO(m_model->device(row)));
        emit signalModifyDevice(*record);
        break;
    }
    case velui::SecondPixmapRole: {
        if (!confirmDelete())
            return;
        // The name is copied before the row and its items are deleted. The row goes before the
        // signal is sent, because a receiver may rebuild the list, after which this row number
        // could belong to another device.
        const QString name = m_model->item(row, DeviceListModel::NameColumn)->text();
        m_model->removeDevice(row);
        updateCount();
        onItemCheckChanged();
        emit signalDelDevice(name);
        break;
    }
    case velui::ThirdPixmapRole: {
        std::unique_ptr<DEVICE_INFO> record(new DEVICE_INFO(m_model->device(row)));
        emit signalUpdateOsd(*record);
        break;
    }
    default:
        break;
    }
}
