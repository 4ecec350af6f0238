#pragma once
// The earlier device list: six columns (check, "ID", "Device Type",
// "IP Address", "Port", "Operation"), one row per listed device, numbered
// "001", "002", ... in the order the rows were added. The third column
// (shown as "Device Name") holds the device's name, or, for a device stored
// without one (the earlier page adds devices so), its address and port as
// the channel picker lists it. The page has no operation on a listed device:
// the operation cells stay empty.

#include "records/records.h"

#include <QStandardItemModel>

class DeviceListModel : public QStandardItemModel {
    Q_OBJECT
public:
    enum Column {
        CheckColumn = 0,
        IdColumn = 1,
        NameColumn = 2,
        AddressColumn = 3,
        PortColumn = 4,
        OperationColumn = 5,
        ColumnCount = 6
    };

    explicit DeviceListModel(QObject* parent = nullptr);

    void addRow(const DEVICE_INFO& device);
    // The same from the name (empty: the device has none), address and port.
    void addRow(const QString& name, const QString& address, int port);

private:
    void initHeader();
};
