#pragma once
// Rows of the "Add Result" dialog, and the texts of every add outcome: the
// result kinds, the data store's codes and the device SDK's error codes.

#include "records/records.h"

#include <QStandardItemModel>

// Outcome codes of one device add or modify: 0 success, a positive number is
// the device SDK's error code of the failed login, the negative ones are the
// device page's own checks.
enum DeviceAddOutcome : int {
    AddOk = 0,
    AddSameName = -1,         // a device with the same name exists
    AddSameAddress = -2,      // a device with the same address and port exists
    AddFlowOutOfRange = -3,   // flow control not -1 and not 32..99999
    AddDomainUnresolved = -4, // domain mode: the domain gave no address
    AddBadAddress = -5,       // the address is not a dotted IPv4 address
    AddEmptyName = -6,        // the device name is empty
};

// Kinds of a result row.
enum DeviceAddResultKind : int {
    ResultAdded = 1,
    ResultStoreRefused = 2,   // code: the data store's result
    ResultLoginFailed = 3,    // code: the device SDK's error code
    ResultSameName = 4,
    ResultSameAddress = 5,
    ResultFlowOutOfRange = 6,
    ResultBadAddress = 7,
    ResultEmptyName = 8,
};

class DeviceAddResultModel : public QStandardItemModel
{
    Q_OBJECT
public:
    enum Column { NameColumn = 0, AddressColumn = 1, PortColumn = 2, ResultColumn = 3, ColumnCount = 4 };

    explicit DeviceAddResultModel(QObject *parent = nullptr);

    void addResult(const DEVICE_INFO &device, int kind, int code);
    void clearResults();

    // The kind of the row for a negative outcome code.
    static int kindOfCheck(int code);
    static QString resultText(int kind, int code);
    static QString databaseErrorText(int code);
    static QString sdkErrorText(int code);
};
