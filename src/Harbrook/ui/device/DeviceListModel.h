#pragma once
// The rows of the device list: one per stored device, seven columns. Besides
// what it shows, a row keeps the user name, password, address and address
// mode, so that it can be turned back into a DEVICE_INFO.

#include "records/records.h"

#include <QStandardItemModel>

class DeviceListModel : public QStandardItemModel
{
    Q_OBJECT
public:
    enum Column {
        CheckColumn = 0,
        IdColumn = 1,
        NameColumn = 2,
        AddressColumn = 3,
        PortColumn = 4,
        FlowColumn = 5,
        OperationColumn = 6,
        ColumnCount = 7
    };

    explicit DeviceListModel(QObject *parent = nullptr);

    void addDevice(const DEVICE_INFO &device);
    // An empty record filled from the row (slot -1, no channels).
    DEVICE_INFO device(int row) const;
    // The row's name, address (DeviceIP) and port as device() stores them.
    QByteArray storedName(int row) const;
    QByteArray storedAddress(int row) const;
    uint16_t storedPort(int row) const;
    // Rewrites the name, address, port, flow control and refresh time; the
    // row keeps its number and slot.
    void setDevice(int row, const DEVICE_INFO &device);
    // Removes the row and numbers the rest again from 0001.
    void removeDevice(int row);
    void clearDevices();

private:
    void initHeader();
    void fillRow(int row, const DEVICE_INFO &device);
    // Fills the items of one row (ColumnCount of them, in column order).
    static void fillItems(QStandardItem *const *items, const DEVICE_INFO &device);
};
