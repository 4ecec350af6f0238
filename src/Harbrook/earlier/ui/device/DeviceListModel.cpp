/*
 * Builds the device list as read-only text items: the constructor sets up the columns and headers,
 * and each addRow appends one finished row. The overload that takes a record only converts its
 * fields and hands them on, so the numbering and the substitute for an empty name are made in one
 * place.
 */
#include "device/DeviceListModel.h"

#include <core/velui_core.h>
#include <velui_views.h>

#include <cstring>

namespace {

QStandardItem* plainItem(const QString& text = QString())
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

} // namespace

DeviceListModel::DeviceListModel(QObject* parent)
    : QStandardItemModel(parent)
{
    initHeader();
}

void DeviceListModel::initHeader()
{
    // The columns must exist first: setHeaderData refuses a section beyond the column count.
    setColumnCount(ColumnCount);
    const QString headers[ColumnCount] = {QString(),   tr("ID"),   tr("Device Type"),
                                          tr("IP Address"), tr("Port"), tr("Operation")};
    for (int column = 0; column < ColumnCount; ++column) {
        setHeaderData(column, Qt::Horizontal, headers[column], Qt::DisplayRole);
        setHeaderData(column, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    }
    setHeaderData(CheckColumn, Qt::Horizontal, QString(), Qt::CheckStateRole);
    setHeaderData(CheckColumn, Qt::Horizontal, true, velui::HeaderCheckBoxRole);
}

void DeviceListModel::addRow(const DEVICE_INFO& device)
{
    // strnlen stops at the array's size, so an address that fills the field without a closing zero
    // is still read correctly.
    addRow(velui::ConvertToUnicode(device.DeviceName),
           QString::fromLatin1(device.DeviceIP, static_cast<int>(strnlen(device.DeviceIP, sizeof device.DeviceIP))),
           device.Port);
}

void DeviceListModel::addRow(const QString& name, const QString& address, int port)
{
    const int row = rowCount();
    auto* check = plainItem();
    check->setCheckable(true);
    check->setCheckState(Qt::Unchecked);

    auto* addressItem = new velui::IpStandardItem;
    addressItem->setEditable(false);
    addressItem->setText(address);
    addressItem->setData(address, Qt::UserRole);
    addressItem->setData(velui::IPToFullString(address), velui::IpFullStringRole);

    const QString shownName = name.isEmpty() ? address + QLatin1Char(':') + QString::number(port) : name;
    // The number is the row count before the append plus one: with 4 rows listed the new one gets
    // "005". The format pads but does not cut, so the thousandth row shows "1000". The null leaves
    // the operation cell without an item.
    appendRow({check, plainItem(QString::asprintf("%03d", row + 1)), plainItem(shownName), addressItem,
               plainItem(QString::number(port)), nullptr});
}
