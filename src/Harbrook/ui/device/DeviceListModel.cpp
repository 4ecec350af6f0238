/*
 * Turns DEVICE_INFO records into rows of standard items and back again. A new row is built and
 * filled before it is appended, while a changed row is filled in place; both go through fillItems,
 * so the two cannot drift apart. What the cells do not show, such as the login and the address
 * behind a domain name, lies in item roles, and device() rebuilds a record from texts and roles
 * together. The stored...() readers give single fields in the bytes a record would hold, for
 * comparing without building one.
 */
#include "DeviceListModel.h"

#include "DeviceFeedback.h"
#include "DeviceFields.h"

#include <velui_views.h>

#include <QPixmap>

namespace {

// Turns the zero-based row into a one-based number padded to four digits: row 0 gives "0001", row
// 12 gives "0013". The padding lets the ID column sort as text in number order up to 9999; without
// it "10" would come before "9".
QString rowNumber(int row)
{
    return QString::asprintf("%04d", row + 1);
}

QStandardItem *plainItem(const QString &text = QString())
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

} // namespace

DeviceListModel::DeviceListModel(QObject *parent)
    : QStandardItemModel(parent)
{
    initHeader();
}

void DeviceListModel::initHeader()
{
    // The columns must exist first, because QStandardItemModel refuses header data for a section
    // it does not have.
    setColumnCount(ColumnCount);
    const QString headers[ColumnCount] = {QString(),
                                          tr("ID"),
                                          tr("Device Type"),
                                          tr("IP Address"),
                                          tr("Port"),
                                          tr("Flow control(KB/S)"),
                                          tr("Operation")};
    for (int column = 0; column < ColumnCount; ++column) {
        setHeaderData(column, Qt::Horizontal, headers[column], Qt::DisplayRole);
        setHeaderData(column, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    }
    setHeaderData(CheckColumn, Qt::Horizontal, QString(), Qt::CheckStateRole);
    setHeaderData(CheckColumn, Qt::Horizontal, true, velui::HeaderCheckBoxRole);
}

// Appends the device as the last row, unticked. The items must be listed in the order of the
// Column enum, as fillItems and the readers pick them by that index.
void DeviceListModel::addDevice(const DEVICE_INFO &device)
{
    const int count = rowCount();
    QList<QStandardItem *> items;
    auto *check = plainItem();
    check->setCheckable(true);
    check->setCheckState(Qt::Unchecked);
    items << check;
    auto *id = plainItem(rowNumber(count));
    // Set here and not in fillItems, so that a later setDevice leaves the row's DeviceID as it
    // was.
    id->setData(device.DeviceID, Qt::UserRole + 1);
    items << id;
    items << plainItem();
    auto *address = new velui::IpStandardItem;
    address->setEditable(false);
    items << address;
    items << plainItem() << plainItem() << plainItem();
    // Filled before the row joins the model, so that no view hears of each
    // field on its own.
    QStandardItem *row[ColumnCount];
    for (int column = 0; column < ColumnCount; ++column)
        row[column] = items.at(column);
    fillItems(row, device);
    appendRow(items);
}

// Collects the items of a row that is already in the model. Each value that fillItems then changes
// sends itemChanged, so listeners run while the row is still partly old.
void DeviceListModel::fillRow(int row, const DEVICE_INFO &device)
{
    QStandardItem *items[ColumnCount];
    for (int column = 0; column < ColumnCount; ++column)
        items[column] = item(row, column);
    fillItems(items, device);
}

// Writes every value device() later reads, so a field added to one must be added to the other. The
// check item and the row number are left alone: a ticked row stays ticked when its device is
// modified.
void DeviceListModel::fillItems(QStandardItem *const *items, const DEVICE_INFO &device)
{
    const QString user = DeviceFields::latin1(device.Username);
    const QString password = DeviceFields::latin1(device.Password);
    items[IdColumn]->setData(user, velui::UserNameRole);
    items[IdColumn]->setData(password, velui::PasswordRole);

    items[NameColumn]->setText(DeviceFields::local(device.DeviceName));

    const bool domainMode = device.ConnectMode != CONNECT_MODE_IP;
    // The cell shows the domain in domain mode and the numeric address otherwise. IpAddressRole
    // keeps the numeric address in both modes, as the text alone would lose it for a domain
    // device.
    const QString shown = domainMode ? DeviceFields::latin1(device.Domain) : DeviceFields::latin1(device.DeviceIP);
    QStandardItem *address = items[AddressColumn];
    address->setText(shown);
    address->setData(shown, Qt::UserRole);
    address->setData(velui::IPToFullString(shown), velui::IpFullStringRole);
    address->setData(user, velui::UserNameRole);
    address->setData(password, velui::PasswordRole);
    address->setData(DeviceFields::latin1(device.DeviceIP), velui::IpAddressRole);
    address->setData(domainMode, velui::DomainModeRole);

    items[PortColumn]->setText(QString::number(device.Port));
    // A negative value means no flow control and is shown as a blank cell, which device() reads
    // back as -1. A value of 512 goes out as "512" and comes back as 512.
    items[FlowColumn]->setText(device.FlowCtrlValue < 0 ? QString() : QString::number(device.FlowCtrlValue));

    QStandardItem *operation = items[OperationColumn];
    operation->setData(DeviceFields::local(device.OsdUpdateTime), Qt::UserRole + 1);
    operation->setData(QPixmap(DeviceFeedback::icon("ic_edit.png")), velui::FirstPixmapRole);
    operation->setData(tr("Modify"), velui::FirstPixmapTipRole);
    operation->setData(QPixmap(DeviceFeedback::icon("ic_delete.png")), velui::SecondPixmapRole);
    operation->setData(tr("Delete"), velui::SecondPixmapTipRole);
    operation->setData(QPixmap(DeviceFeedback::icon("ic_refresh nor.png")),
                       velui::ThirdPixmapRole);
    // The column shows its operations only; the time of the last refresh of
    // the channel names goes with the refresh icon.
    const QString refreshed = DeviceFields::local(device.OsdUpdateTime);
    operation->setData(refreshed.isEmpty() ? tr("Refresh OSD") : tr("Refresh OSD (last refreshed %1)").arg(refreshed),
                       velui::ThirdPixmapTipRole);
}

// Cut to the size of the name field, so the result can be compared with the bytes of a record. The
// row must exist; unlike device(), this reader does not check it.
QByteArray DeviceListModel::storedName(int row) const
{
    return DeviceFields::localBytes(item(row, NameColumn)->text(), sizeof(DEVICE_INFO::DeviceName));
}

// In domain mode the cell text is the domain, so the numeric address is taken from its role.
// Comparing the text would miss a domain device that shares its address with another row.
QByteArray DeviceListModel::storedAddress(int row) const
{
    const QStandardItem *address = item(row, AddressColumn);
    const QString text = address->data(velui::DomainModeRole).toBool() ? address->data(velui::IpAddressRole).toString()
                                                                       : address->text();
    return DeviceFields::latin1Bytes(text, sizeof(DEVICE_INFO::DeviceIP));
}

uint16_t DeviceListModel::storedPort(int row) const
{
    return static_cast<uint16_t>(item(row, PortColumn)->text().toInt());
}

// Inverse of fillItems for the fields it restores. A row out of range gives back the empty record,
// so callers that may hold a stale row must check it themselves to tell the two apart.
DEVICE_INFO DeviceListModel::device(int row) const
{
    DEVICE_INFO record;
    if (row < 0 || row >= rowCount())
        return record;
    DeviceFields::setLocal(record.DeviceName, item(row, NameColumn)->text());
    const QStandardItem *address = item(row, AddressColumn);
    // The mode decides which field the cell text belongs to; reading a domain into DeviceIP would
    // change the device's identity on the next save.
    if (address->data(velui::DomainModeRole).toBool()) {
        record.ConnectMode = CONNECT_MODE_DOMAIN;
        DeviceFields::setLatin1(record.Domain, address->text());
        DeviceFields::setLatin1(record.DeviceIP, address->data(velui::IpAddressRole).toString());
    } else {
        record.ConnectMode = CONNECT_MODE_IP;
        DeviceFields::setLatin1(record.DeviceIP, address->text());
    }
    DeviceFields::setLatin1(record.Username, address->data(velui::UserNameRole).toString());
    DeviceFields::setLatin1(record.Password, address->data(velui::PasswordRole).toString());
    record.Port = static_cast<uint16_t>(item(row, PortColumn)->text().toInt());
    const QString flow = item(row, FlowColumn)->text().trimmed();
    // The blank test is needed because toInt() turns an empty text into 0, which would be a
    // different setting from -1.
    record.FlowCtrlValue = flow.isEmpty() ? -1 : flow.toInt();
    return record;
}

void DeviceListModel::setDevice(int row, const DEVICE_INFO &device)
{
    if (row < 0 || row >= rowCount())
        return;
    fillRow(row, device);
}

void DeviceListModel::removeDevice(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    // The numbers follow the position, so each later row moves up by one: after the second of
    // three rows goes, the old "0003" becomes "0002". Removing several rows must run from the
    // bottom up, or the rows still to be removed would shift.
    removeRow(row);
    for (int r = 0; r < rowCount(); ++r)
        item(r, IdColumn)->setText(rowNumber(r));
}

void DeviceListModel::clearDevices()
{
    // Takes away the rows but keeps the columns and headers, which QStandardItemModel::clear()
    // would drop as well. An empty list is left as it is.
    removeRows(0, rowCount());
}
