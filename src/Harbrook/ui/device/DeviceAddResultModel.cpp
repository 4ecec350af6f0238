/*
 * Builds a table with one row for each reported device and turns the numeric outcome of each into
 * text for the user. kindOfCheck gives the row kind that belongs to a negative check code;
 * addResult takes a kind and a code, fills the four cells of a row and asks resultText for the
 * reason of a failure. resultText has a fixed sentence for some kinds and passes the code on to
 * the store's or the SDK's texts for the others, since these two number their errors separately.
 * The text functions are static, so a message can be had without a model.
 */
#include "DeviceAddResultModel.h"

#include "DeviceFields.h"

#include <velui_views.h>

#include <QCoreApplication>
#include <QPixmap>

#include <map>

namespace {

// The leading colon makes this a path in Qt's resource system, so the picture is not looked up in
// a folder on disk.
const char *const kFailedIcon = ":/Tapestra/Title/Images/Public/Control/Title/systeminfo_click.png";

// One entry of the SDK text table. The text is a string literal that lives as long as the program,
// so sdkErrorText can keep the bare pointer in its map without copying or freeing anything.
struct SdkText {
    int code;
    // The untranslated text, which is also the key of its translation in the QObject context.
    // Changing a single character makes the lookup miss, and the user then sees this source text
    // until the translation files follow.
    const char *text;
};

// The device SDK's error texts; a code missing here takes "Error Id : %1".
const SdkText kSdkTexts[] = {
    {0, ""},
    {51, ""},
    {65, ""},
    {67, ""},
    {68, ""},
    {1, QT_TRANSLATE_NOOP("QObject", "Incorrect user name or password. Please try again.")},
    {2, QT_TRANSLATE_NOOP("QObject", "No privilege. The registered user has no permission to perform the current operation of the device.")},
    {13, QT_TRANSLATE_NOOP("QObject", "No privilege. The registered user has no permission to perform the current operation of the device.")},
    {3, QT_TRANSLATE_NOOP("QObject", "SDK is uninitialized. Please call the KVX_Init() interface before calling other interfaces.")},
    {4, QT_TRANSLATE_NOOP("QObject", "Channel number error. The device doesn't have corresponded channel, or this channel has been disabled.")},
    {5, QT_TRANSLATE_NOOP("QObject", "The number of users connected to the device exceeds the maximum.")},
    {6, QT_TRANSLATE_NOOP("QObject", "Version not match between SDK and device.")},
    {7, QT_TRANSLATE_NOOP("QObject", "Failed to connect to the device.")},
    {8, QT_TRANSLATE_NOOP("QObject", "Failed to send data to the device.")},
    {9, QT_TRANSLATE_NOOP("QObject", "Failed to receive the data from the device.")},
    {10, QT_TRANSLATE_NOOP("QObject", "Due to a busy device or network, response to the request timeout.")},
    {11, QT_TRANSLATE_NOOP("QObject", "The data transmitted is incorrect. The data send to equipment or received from the device error.")},
    {12, QT_TRANSLATE_NOOP("QObject", "The called order error.")},
    {14, QT_TRANSLATE_NOOP("QObject", "Device command time out.")},
    {15, QT_TRANSLATE_NOOP("QObject", "Serial port number error. When send data to the serial port, the specified serial port does not exist.")},
    {16, QT_TRANSLATE_NOOP("QObject", "Alarm port number error.")},
    {17, QT_TRANSLATE_NOOP("QObject", "Parameter error.")},
    {18, QT_TRANSLATE_NOOP("QObject", "Channel is in error status.")},
    {19, QT_TRANSLATE_NOOP("QObject", "There is no hard disk.")},
    {20, QT_TRANSLATE_NOOP("QObject", "HDD number error. The HDD number does not exist when format the HDD.")},
    {21, QT_TRANSLATE_NOOP("QObject", "Device hark disk is full.")},
    {22, QT_TRANSLATE_NOOP("QObject", "Device HDD error.")},
    {23, QT_TRANSLATE_NOOP("QObject", "Device doesn't support this function.")},
    {24, QT_TRANSLATE_NOOP("QObject", "Device is busy. Multi-decoder-dedicated.")},
    {25, QT_TRANSLATE_NOOP("QObject", "Failed to modify in the device.")},
    {26, QT_TRANSLATE_NOOP("QObject", "The password inputting format is not correct.")},
    {27, QT_TRANSLATE_NOOP("QObject", "Hard disk is formatting, operation cannot be done.")},
    {28, QT_TRANSLATE_NOOP("QObject", "Resources allocation error. Device's memory may be not enough.")},
    {29, QT_TRANSLATE_NOOP("QObject", "Device operation failed.")},
    {30, QT_TRANSLATE_NOOP("QObject", "The software failed to capture voice or open audio output while doing voice talk or voice broadcasting.")},
    {31, QT_TRANSLATE_NOOP("QObject", "Device is doing voice talk  with other client software.")},
    {32, QT_TRANSLATE_NOOP("QObject", "Time input is not correct.")},
    {33, QT_TRANSLATE_NOOP("QObject", "There is no appointed file when playback.")},
    {34, QT_TRANSLATE_NOOP("QObject", "Failed to create a file.")},
    {35, QT_TRANSLATE_NOOP("QObject", "Failed to open a file.")},
    {36, QT_TRANSLATE_NOOP("QObject", "The last operation is not finished.")},
    {37, QT_TRANSLATE_NOOP("QObject", "Failed to get the current play time.")},
    {38, QT_TRANSLATE_NOOP("QObject", "Failed to play.")},
    {39, QT_TRANSLATE_NOOP("QObject", "The file input format is not correct.")},
    {40, QT_TRANSLATE_NOOP("QObject", "The path is error.")},
    {41, QT_TRANSLATE_NOOP("QObject", "Resources allocation error. PC's memory may be not enough.")},
    {42, QT_TRANSLATE_NOOP("QObject", "Sound card mode error. The audio play mode in use does not match the one in configuration.")},
    {43, QT_TRANSLATE_NOOP("QObject", "Buffer is not enough.")},
    {44, QT_TRANSLATE_NOOP("QObject", "Failed to establish socket.")},
    {45, QT_TRANSLATE_NOOP("QObject", "Failed to set socket.")},
    {46, QT_TRANSLATE_NOOP("QObject", "The number of registration connections or the number of  preview connections exceeds the maximum number of SDK supports.")},
    {47, QT_TRANSLATE_NOOP("QObject", "The user does not exist. Registered User ID has written off or not available.")},
    {48, QT_TRANSLATE_NOOP("QObject", "Failed to write on the device's flash during upgrade.")},
    {49, QT_TRANSLATE_NOOP("QObject", "Failed to upgrade device.")},
    {50, QT_TRANSLATE_NOOP("QObject", "The decode card is initialed.")},
    {52, QT_TRANSLATE_NOOP("QObject", "The number of login users has reached the maximum number.")},
    {53, QT_TRANSLATE_NOOP("QObject", "Failed to get the local PC's IP or MAC.")},
    {54, QT_TRANSLATE_NOOP("QObject", "The channel of the device did not start coding.")},
    {55, QT_TRANSLATE_NOOP("QObject", "IP address does not match.")},
    {56, QT_TRANSLATE_NOOP("QObject", "MAC address does not match.")},
    {57, QT_TRANSLATE_NOOP("QObject", "Language mismatch. Language of the firmware does not match the language of the device.")},
    {58, QT_TRANSLATE_NOOP("QObject", "The number of play channel has reached the maximum number.")},
    {59, QT_TRANSLATE_NOOP("QObject", "There is no enough space to backup file.")},
    {60, QT_TRANSLATE_NOOP("QObject", "There is no backup device.")},
    {61, QT_TRANSLATE_NOOP("QObject", "The bits of picture does not match.")},
    {62, QT_TRANSLATE_NOOP("QObject", "The dimension is over 128*256.")},
    {63, QT_TRANSLATE_NOOP("QObject", "The size of picture is over 100K.")},
    {64, QT_TRANSLATE_NOOP("QObject", "Failed to load to the current directory Player SDK.")},
    {66, QT_TRANSLATE_NOOP("QObject", "Failed to load Mirel.")},
    {69, QT_TRANSLATE_NOOP("QObject", "Sound card is used exclusively by other application.")},
    {70, QT_TRANSLATE_NOOP("QObject", "Failed to join the multicast group.")},
    {71, QT_TRANSLATE_NOOP("QObject", "Failed to create log file.")},
    {72, QT_TRANSLATE_NOOP("QObject", "Failed to bind socket.")},
    {73, QT_TRANSLATE_NOOP("QObject", "Socket is closed.")},
    {74, QT_TRANSLATE_NOOP("QObject", "The user ID is operating.")},
    {75, QT_TRANSLATE_NOOP("QObject", "Failed to listen.")},
    {76, QT_TRANSLATE_NOOP("QObject", "SDK program exception.")},
    {77, QT_TRANSLATE_NOOP("QObject", "Write file failed.")},
    {78, QT_TRANSLATE_NOOP("QObject", "Formating read-only HDD is forbidden.")},
    {79, QT_TRANSLATE_NOOP("QObject", "There exist a user with the same name as in the remote user configuration structures.")},
    {80, QT_TRANSLATE_NOOP("QObject", "Device model does not match when importing parameters.")},
    {81, QT_TRANSLATE_NOOP("QObject", "The language does not match when importing parameters.")},
    {82, QT_TRANSLATE_NOOP("QObject", "The software version does not match when importing parameter.")},
    {83, QT_TRANSLATE_NOOP("QObject", "IP channel isn't online when previewing.")},
    {87, QT_TRANSLATE_NOOP("QObject", "This record file insert the record label to limit.")},
    {153, QT_TRANSLATE_NOOP("QObject", "The user is locked.")},
    {200, QT_TRANSLATE_NOOP("QObject", "Existing name.")},
    {201, QT_TRANSLATE_NOOP("QObject", "Number of arrays has reached its limit.")},
    {202, QT_TRANSLATE_NOOP("QObject", "Number of virtual disks has reached its limit.")},
    {203, QT_TRANSLATE_NOOP("QObject", "Virtual disk slot is full.")},
    {204, QT_TRANSLATE_NOOP("QObject", "Physical disk for rebuilding array is with error status.")},
    {205, QT_TRANSLATE_NOOP("QObject", "Physical disk for rebuilding array is specified as spare drive.")},
    {206, QT_TRANSLATE_NOOP("QObject", "Physical disk for rebuilding array is not idle.")},
    {207, QT_TRANSLATE_NOOP("QObject", "Unable to migrate from the current array type to the new array type.")},
    {208, QT_TRANSLATE_NOOP("QObject", "The migration operation has been paused.")},
    {209, QT_TRANSLATE_NOOP("QObject", "The migration operation has been canceled.")},
    {210, QT_TRANSLATE_NOOP("QObject", "Operation failed! Please delete the virtual disk existed in the array first.")},
    {211, QT_TRANSLATE_NOOP("QObject", "Target physical disk is part of the virtual disk and is functional.")},
    {212, QT_TRANSLATE_NOOP("QObject", "Specified physical disk is assigned to a virtual disk.")},
    {213, QT_TRANSLATE_NOOP("QObject", "Number of physical disks doesn't fit the specified RAID level.")},
    {214, QT_TRANSLATE_NOOP("QObject", "Specified virtual disk is functional.")},
    {215, QT_TRANSLATE_NOOP("QObject", "BGA is running.")},
    {216, QT_TRANSLATE_NOOP("QObject", "Can not create virtual disk with ATAPI drive.")},
    {217, QT_TRANSLATE_NOOP("QObject", "Migration is not necessary.")},
    {218, QT_TRANSLATE_NOOP("QObject", "Physical disks are not of the same type.")},
    {219, QT_TRANSLATE_NOOP("QObject", "No virtual disk exist on the specified array.")},
    {220, QT_TRANSLATE_NOOP("QObject", "Disk space is too small to be assigned as spare drive.")},
    {221, QT_TRANSLATE_NOOP("QObject", "Disk is already assigned as a spare drive for an array.")},
    {222, QT_TRANSLATE_NOOP("QObject", "Disk is missing from an array.")},
    {401, QT_TRANSLATE_NOOP("QObject", "Not enough permissions.")},
};

// The fallback shared by the store's and the SDK's texts: code 84, which the SDK table does not
// list, becomes "Error Id : 84". A translation has to keep the %1, or the number has no place to
// go.
QString errorIdText(int code)
{
    return QCoreApplication::translate("QObject", "Error Id : %1").arg(code);
}

// Makes a cell read-only, as a QStandardItem is editable by default, and returns the same pointer
// so that an item can be created and adjusted in one expression. It does not take ownership. The
// result has the base type, so an IpStandardItem is handled through QStandardItem from here on.
QStandardItem *plainItem(QStandardItem *item)
{
    item->setEditable(false);
    return item;
}

} // namespace

// Sets up the columns and their headers once; clearResults relies on both staying in place for the
// life of the model.
DeviceAddResultModel::DeviceAddResultModel(QObject *parent)
    : QStandardItemModel(parent)
{
    // Has to come before the headers: setHeaderData refuses a section beyond the current column
    // count, and a new model has no columns.
    setColumnCount(ColumnCount);
    // The titles stand in the order of the Column enum, because the loop uses the column number as
    // the index. A new column needs its title at the matching position.
    const QString headers[ColumnCount] = {tr("Device Name"), tr("IP Address"), tr("Port"), tr("Result")};
    for (int column = 0; column < ColumnCount; ++column) {
        setHeaderData(column, Qt::Horizontal, headers[column], Qt::DisplayRole);
        // The flags are stored as a plain int, the form in which views read an alignment role from
        // a QVariant.
        setHeaderData(column, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    }
}

// Appends one row for the device. The code matters only for a failed row, where resultText reads
// it according to the kind; for ResultAdded it is ignored. The texts are translated now and stored
// in the row, so a later change of language does not alter rows already added.
void DeviceAddResultModel::addResult(const DEVICE_INFO &device, int kind, int code)
{
    // appendRow assigns cells by position, so the items must be added in the order of the Column
    // enum: name, address, port, result. It also hands them to the model, which deletes them with
    // the row.
    QList<QStandardItem *> items;
    items << plainItem(new velui::IpStandardItem(DeviceFields::local(device.DeviceName)));
    // Any connect mode other than CONNECT_MODE_IP shows the domain, so the address column can hold
    // a host name as well as an IP address.
    const QString shown = device.ConnectMode != CONNECT_MODE_IP ? DeviceFields::latin1(device.Domain)
                                                                : DeviceFields::latin1(device.DeviceIP);
    auto *address = plainItem(new velui::IpStandardItem(shown));
    // The cell carries the shown text again under Qt::UserRole and the result of IPToFullString
    // under its own role. Both come from the same string as the display text, so a change to one
    // must be made to all three.
    address->setData(shown, Qt::UserRole);
    address->setData(velui::IPToFullString(shown), velui::IpFullStringRole);
    items << address;
    items << plainItem(new QStandardItem(QString::number(device.Port)));
    auto *result = plainItem(new QStandardItem);
    // The contract with DeviceAddResultDelegate::paint, which reads this role: 1 is drawn as
    // success, any other value as failure. The cell has no display text of its own, so changing
    // the role or the numbers on one side only would show the wrong word.
    result->setData(kind == ResultAdded ? 1 : 2, Qt::UserRole + 1);
    if (kind != ResultAdded) {
        // The icon and its tip go under neighbouring roles of the view library. An added row gets
        // neither, nor a tool tip.
        result->setData(QPixmap(QString::fromLatin1(kFailedIcon)), velui::FirstPixmapRole);
        result->setData(resultText(kind, code), velui::FirstPixmapTipRole);
        // Also as the cell's tool tip, so the reason can be read anywhere on it.
        result->setToolTip(resultText(kind, code));
    }
    items << result;
    appendRow(items);
}

// Removes the rows only. QStandardItemModel::clear would also drop the columns and their headers,
// which are set in the constructor alone. On an empty model removeRows does nothing.
void DeviceAddResultModel::clearResults()
{
    removeRows(0, rowCount());
}

// Translates the device page's own check codes into row kinds, for instance AddSameAddress (-2)
// into ResultSameAddress (5). Callers must sort out success and positive login errors first, as
// the default would accept those too. AddFlowOutOfRange has no case of its own and is served by
// the default.
int DeviceAddResultModel::kindOfCheck(int code)
{
    switch (code) {
    case AddSameName:
        return ResultSameName;
    case AddSameAddress:
        return ResultSameAddress;
    case AddBadAddress:
        return ResultBadAddress;
    case AddEmptyName:
        return ResultEmptyName;
    default:
        return ResultFlowOutOfRange;
    }
}

// Gives the reason shown for a row. The kind decides how the code is read, and the same number
// means different things: code 1 is "Operate database failed" for ResultStoreRefused, but a wrong
// user name or password for ResultLoginFailed. The other kinds ignore the code.
QString DeviceAddResultModel::resultText(int kind, int code)
{
    switch (kind) {
    case ResultStoreRefused:
        return databaseErrorText(code);
    case ResultLoginFailed:
        return sdkErrorText(code);
    case ResultSameName:
        return tr("Device with the same name has been added");
    case ResultSameAddress:
        return tr("Device has been added");
    case ResultFlowOutOfRange:
        return tr("Flow control range error");
    case ResultBadAddress:
        return tr("The IP address is invalid.");
    case ResultEmptyName:
        return tr("The device name cannot be empty.");
    // ResultAdded ends here, as does an unknown kind: there is no reason to show.
    default:
        return QString();
    }
}

// Only codes 1 and 2 have a sentence; another one, say 3, is shown by its number as "Error Id :
// 3".
QString DeviceAddResultModel::databaseErrorText(int code)
{
    switch (code) {
    case 1:
        return tr("Operate database failed");
    case 2:
        return tr("Device count has up to upper.");
    default:
        return errorIdText(code);
    }
}

// Looks the code up in a map made from kSdkTexts. There are three results: a translated sentence
// for a code with a text, an empty string for a code listed with an empty text, and the numbered
// fallback for a code that is not listed.
QString DeviceAddResultModel::sdkErrorText(int code)
{
    // Built on the first call and kept. The language guarantees that this happens once, even when
    // two threads arrive together. The map also frees the table from any order: code 13 stands
    // right after 2 there.
    static const std::map<int, const char *> texts = [] {
        std::map<int, const char *> m;
        // emplace does not overwrite, so if a code were listed twice, the first entry would win.
        for (const SdkText &t : kSdkTexts)
            m.emplace(t.code, t.text);
        return m;
    }();
    const auto it = texts.find(code);
    if (it == texts.end())
        return errorIdText(code);
    // Tested apart from a missing code, so that a code listed without a text stays silent and does
    // not fall back to its number.
    if (it->second[0] == '\0')
        return QString();
    // Translated at each call and not stored in the map, so the text follows the translators
    // installed at that moment. The context must be the one given to QT_TRANSLATE_NOOP in the
    // table.
    return QCoreApplication::translate("QObject", it->second);
}
