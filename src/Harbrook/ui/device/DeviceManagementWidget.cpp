/*
 * Carries out adding, modifying, refreshing and deleting devices between the list page, the
 * importer that visits them, and the store in g_dataCenter. Entries are checked first; those that
 * pass go through runBatch to the importer, whose results return to onDeviceAdded and reach the
 * store only there. m_adding tells that slot whether a result is an addition or a change, so it
 * must be set before a batch starts. A change also needs m_changing, the record as it was before,
 * to find the stored device and its row. Plans that use a device are reported before it is
 * replaced or deleted.
 */
#include "DeviceManagementWidget.h"

#include "DeviceAddResultWidget.h"
#include "DeviceFeedback.h"
#include "DeviceFields.h"
#include "DeviceImporter.h"
#include "DeviceManagementMainPage.h"
#include "backup/DeviceLogin.h"
#include "datacenter/DataCenter.h"
#include "log/OperationLog.h"

#include <velui.h>
#include <widgets/ConnectReport.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

// -1 stands for no limit set and shows as a blank cell. Otherwise both ends are included: 32 and
// 99999 pass, while 0, 31 and 100000 are refused.
bool flowControlValid(int value)
{
    return value == -1 || (value >= 32 && value <= 99999);
}

// Gives the mode number that checkEntry tests for: 4 makes it a domain device.
int modeOf(const DEVICE_INFO &device)
{
    return device.ConnectMode != CONNECT_MODE_IP ? 4 : 0;
}

// The comparison stops at the size of the field, so a name that fills it without a terminating
// zero is not read past its end.
bool sameStoredName(const DEVICE_INFO &a, const DEVICE_INFO &b)
{
    return std::strncmp(a.DeviceName, b.DeviceName, sizeof(a.DeviceName)) == 0;
}

// Address and port together identify a device: the same address on ports 8000 and 8001 makes two
// devices.
bool sameStoredAddress(const DEVICE_INFO &a, const DEVICE_INFO &b)
{
    return a.Port == b.Port && std::strncmp(a.DeviceIP, b.DeviceIP, sizeof(a.DeviceIP)) == 0;
}

// Holds the running-backup panel's restarts of the runs that the plan
// reports stop, until the store change that follows them is done.
class PlanStartHold
{
public:
    // Works by scope: the hold begins here and the destructor ends it on every way out of the
    // block. The page must outlive the object.
    explicit PlanStartHold(DeviceManagementWidget *page) : m_page(page) { emit m_page->signalHoldPlanStarts(true); }
    ~PlanStartHold() { emit m_page->signalHoldPlanStarts(false); }
    // A copy would send a second release when destroyed and end the hold too early.
    PlanStartHold(const PlanStartHold &) = delete;
    PlanStartHold &operator=(const PlanStartHold &) = delete;

private:
    DeviceManagementWidget *m_page;
};

} // namespace

DeviceManagementWidget::DeviceManagementWidget(QWidget *parent)
    : ToolWidget(parent)
    , m_changing(new DEVICE_INFO)
{
    // Queued connections can carry these types only once they are registered under the names used
    // in the signal signatures.
    qRegisterMetaType<DEVICE_INFO>("DEVICE_INFO");
    qRegisterMetaType<std::vector<GROUP_CHANGED>>("std::vector<GROUP_CHANGED>");

    m_mainPage = new DeviceManagementMainPage(this);
    // Has no parent, so the destructor must delete it.
    m_importer = new DeviceImporter;
    m_importer->setThreadCount(10);
    addMainWidget(m_mainPage);
    setTitle(tr("Device Management"));
    hideBottomWidget();

    m_resultWidget = new DeviceAddResultWidget(this);
    m_resultWidget->hide();

    HARBROOK_CHECK_CONNECT(connect(m_mainPage, SIGNAL(signalAddDevice()), this, SIGNAL(signalAddDevice())));
    HARBROOK_CHECK_CONNECT(connect(m_mainPage, SIGNAL(signalModifyDevice(const DEVICE_INFO&)), this,
                                   SLOT(onModifyDevice(const DEVICE_INFO&))));
    HARBROOK_CHECK_CONNECT(connect(m_mainPage, SIGNAL(signalDelDevice(const QString&)), this,
                                   SLOT(onDeviceDel(const QString&))));
    HARBROOK_CHECK_CONNECT(connect(m_mainPage, SIGNAL(signalUpdateOsd(const DEVICE_INFO&)), this,
                                   SLOT(onUpdateOsd(const DEVICE_INFO&))));
    HARBROOK_CHECK_CONNECT(connect(m_importer, SIGNAL(signalFinished()), this, SLOT(onAddDeviceFinished())));
    HARBROOK_CHECK_CONNECT(connect(m_importer, SIGNAL(signalDeviceAdd(const DEVICE_INFO&, int)), this,
                                   SLOT(onDeviceAdded(const DEVICE_INFO&, int))));
    // Comes last, as it fills the page created above from the store.
    refresh();
}

DeviceManagementWidget::~DeviceManagementWidget()
{
    // Stopped first, so that the importer is not deleted with a batch still asked for.
    m_importer->stop();
    delete m_importer;
}

void DeviceManagementWidget::showTip(const char *iconName, const QString &text)
{
    DeviceFeedback::showTip(iconName, text, this);
}

// While runBatch shows its waiting dialog, errors are collected instead of shown; runBatch brings
// them up afterwards.
void DeviceManagementWidget::showError(const QString &text)
{
    if (m_holdErrors)
        m_heldErrors << text;
    else
        DeviceFeedback::showError(text, window());
}

// Checks each entry in turn, reports the refused ones at once and sends the rest to the importer
// as one batch. With no free slot nothing is checked or visited.
void DeviceManagementWidget::importDevice(const QVector<ADD_DEVICE_INFO> &devices, int mode)
{
    m_resultWidget->clear();
    m_addedByImport = 0;
    if (g_dataCenter->firstFreeDeviceSlot() < 0) {
        showError(tr("Add failed.Device count has up to upper."));
        return;
    }
    m_mode = mode;
    // Needed before the loop, since refused entries already go through onDeviceAdded, which would
    // otherwise report them as failed changes.
    m_adding = true;

    QVector<DEVICE_INFO> pending;
    std::unique_ptr<DEVICE_INFO> record(new DEVICE_INFO);
    for (const ADD_DEVICE_INFO &entry : devices) {
        // Builds a fresh record in the same memory for each entry. Without it, an entry could keep
        // the domain or flow control of the one before, as checkEntry does not set these fields on
        // every path.
        new (record.get()) DEVICE_INFO;
        DeviceFields::setLocal(record->DeviceName, entry.DeviceName);
        DeviceFields::setLatin1(record->DeviceIP, entry.DeviceIP);
        record->Port = static_cast<uint16_t>(entry.Port);
        DeviceFields::setLatin1(record->Username, entry.Username);
        DeviceFields::setLatin1(record->Password, entry.Password);
        const int code = checkEntry(*record, entry, mode, pending);
        // Showing the refusal may run an event loop in which this page is deleted, so no member
        // may be touched afterwards until the pointer has been checked.
        if (code != AddOk) {
            // A single add's refusal waits for the user to close it.
            QPointer<DeviceManagementWidget> self(this);
            onDeviceAdded(*record, code);
            if (!self)
                return;
            continue;
        }
        // More than the store can ever hold would only be visited in vain.
        if (pending.size() >= MAX_DEVICE_NUM) {
            // Reported as a store refusal without a visit. The entry has passed its checks by now,
            // so a faulty one is still reported with its own reason.
            reportAdd(*record, AddOk, DC_NO_FREE_SLOT);
            continue;
        }
        pending.append(*record);
    }

    // When all entries were refused no batch runs and no finish signal comes, so the result window
    // has to be opened here. A single add has already shown its error.
    if (!pending.isEmpty())
        runBatch(pending);
    else if (isBatchMode())
        showResults();
}

// Completes the record with mode, domain and flow control while checking it, and returns the code
// of the first rule broken. An entry with both an empty name and a bad address is reported for its
// name only.
int DeviceManagementWidget::checkEntry(DEVICE_INFO &record, const ADD_DEVICE_INFO &entry, int mode,
                                       const QVector<DEVICE_INFO> &pending) const
{
    const bool domainMode = mode == 4;
    record.ConnectMode = domainMode ? CONNECT_MODE_DOMAIN : CONNECT_MODE_IP;
    if (domainMode)
        DeviceFields::setLatin1(record.Domain, entry.Domain);
    if (record.DeviceName[0] == '\0')
        return AddEmptyName;
    if (!flowControlValid(entry.FlowCtrlValue))
        return AddFlowOutOfRange;
    record.FlowCtrlValue = entry.FlowCtrlValue;
    // Only a numeric IPv4 address may go on: it becomes part of file names.
    // In domain mode it is the address the panel resolved.
    if (domainMode) {
        if (!DeviceFields::isHostName(entry.Domain) || !DeviceFields::isIPv4Address(entry.DeviceIP))
            return AddDomainUnresolved;
    } else if (!DeviceFields::isIPv4Address(entry.DeviceIP)) {
        return AddBadAddress;
    }
    // Entries accepted earlier in the same import are not in the list yet, so they are compared
    // separately. Otherwise two equal entries in one import would both be visited.
    for (const DEVICE_INFO &other : pending)
        if (sameStoredName(other, record))
            return AddSameName;
    if (m_mainPage->hasName(DeviceFields::local(record.DeviceName)))
        return AddSameName;
    for (const DEVICE_INFO &other : pending)
        if (sameStoredAddress(other, record))
            return AddSameAddress;
    if (m_mainPage->hasAddress(DeviceFields::latin1(record.DeviceIP), record.Port))
        return AddSameAddress;
    return AddOk;
}

// Starts the importer and keeps the user in a waiting dialog until it has finished; cancelling the
// dialog stops the importer. Results arrive through onDeviceAdded while the dialog's event loop
// runs.
void DeviceManagementWidget::runBatch(const QVector<DEVICE_INFO> &pending)
{
    velui::ChaseDialog busy(this, DeviceFeedback::icon("waiting.gif"), QString(), true, tr("Loading..."));
    HARBROOK_CHECK_CONNECT(connect(m_importer, SIGNAL(signalFinished()), &busy, SLOT(OnImmediatelyStopChase())));
    HARBROOK_CHECK_CONNECT(connect(&busy, SIGNAL(SignalCancel()), m_importer, SLOT(stop())));
    // Cleared before the start, or onAddDeviceFinished would ignore the finish of this batch.
    m_batchOver = false;
    if (!m_importer->importDevices(pending)) {
        m_batchOver = true;
        return;
    }
    m_holdErrors = true;
    busy.exec();
    // Delivers results still waiting in the event queue while errors are held, so that theirs join
    // the list below.
    QCoreApplication::processEvents();
    m_holdErrors = false;
    // One warning at a time, each after the one before was closed.
    const QStringList held = m_heldErrors;
    // Copied and cleared before anything is shown: a warning may run an event loop in which
    // another batch collects errors of its own.
    m_heldErrors.clear();
    QPointer<DeviceManagementWidget> self(this);
    for (const QString &text : held) {
        if (!self)
            return;
        showError(text);
    }
}

void DeviceManagementWidget::onAddDeviceFinished()
{
    // Lets one finish per batch through, so a repeated signal does not open the result window
    // again.
    if (m_batchOver)
        return;
    m_batchOver = true;
    if (isBatchMode())
        showResults();
}

void DeviceManagementWidget::showResults()
{
    m_resultWidget->exec();
}

// Receives both the importer's results and the entries importDevice refused itself. An addition is
// stored here, before it is reported; for an error DC_OK is only a filler, as reportAdd reads that
// argument for AddOk alone.
void DeviceManagementWidget::onDeviceAdded(const DEVICE_INFO &deviceInfo, int error)
{
    if (m_adding)
        reportAdd(deviceInfo, error, error == AddOk ? g_dataCenter->addDevice(deviceInfo) : DC_OK);
    else
        reportModify(deviceInfo, error);
}

QString DeviceManagementWidget::checkText(int code)
{
    if (code == AddDomainUnresolved)
        return tr("Domain parase error");
    return DeviceAddResultModel::resultText(DeviceAddResultModel::kindOfCheck(code), code);
}

// Reports one addition, to the result window in a batch and as a message otherwise. A positive
// code is an error from the device visit; any other code except AddOk comes from checkEntry. For
// AddOk, stored tells whether the store took the device.
void DeviceManagementWidget::reportAdd(const DEVICE_INFO &device, int code, int stored)
{
    const bool batch = isBatchMode();
    if (code == AddOk) {
        if (stored == DC_OK) {
            ++m_addedByImport;
            // Read back so that the row shows what the store holds, not what was handed in; if the
            // store gives no record, the visited one is used.
            const int slot = g_dataCenter->findDevice(device.DeviceName);
            const DEVICE_INFO *kept = g_dataCenter->device(static_cast<unsigned>(slot));
            m_mainPage->appendDevice(kept ? *kept : device);
            if (batch)
                m_resultWidget->addResult(device, ResultAdded, 0);
            else
                showTip("success.png", tr("Add successful."));
        } else if (batch) {
            m_resultWidget->addResult(device, ResultStoreRefused, stored);
        } else {
            showError(tr("Add failed.%1").arg(DeviceAddResultModel::databaseErrorText(stored)));
        }
    } else if (code > 0) {
        // The device refused the connection: an exception entry too.
        writeLog(LOG_TYPE_EXCEPTION, LOG_SUB_DEVICE_FAILURE,
                 tr("Add device %1 failed.%2")
                     .arg(DeviceFields::local(device.DeviceName), DeviceAddResultModel::sdkErrorText(code)));
        if (batch)
            m_resultWidget->addResult(device, ResultLoginFailed, code);
        else
            showError(tr("Add failed.%1").arg(DeviceAddResultModel::sdkErrorText(code)));
    } else if (batch) {
        m_resultWidget->addResult(device, DeviceAddResultModel::kindOfCheck(code), code);
    } else {
        showError(checkText(code));
    }
}

// Finishes both a modification and an OSD refresh. Errors leave the store and the list as they
// were; a success replaces the stored device and then its row.
void DeviceManagementWidget::reportModify(const DEVICE_INFO &device, int code)
{
    if (code > 0) {
        showError(tr("Modify failed.%1").arg(DeviceAddResultModel::sdkErrorText(code)));
        return;
    }
    if (code < 0) {
        showError(checkText(code));
        return;
    }
    // The plans that hold the device are reset as for a deletion, before the
    // store changes; they keep those of its channels that the device still
    // has. Their runs start again only once the store change is done.
    const int oldSlot = g_dataCenter->findDevice(m_changing->DeviceName);
    std::unique_ptr<DEVICE_INFO> record(new DEVICE_INFO(device));
    int replaced;
    {
        // The inner block ends the hold right after the store change; errors are shown outside it,
        // so plan starts do not wait for the user to close a message.
        const PlanStartHold hold(this);
        reportPlansOfDevice(oldSlot, false);
        replaced = g_dataCenter->replaceDevice(m_changing->DeviceName, *record);
    }
    if (replaced != DC_OK) {
        showError(tr("Modify failed."));
        // Rebuilds the list from the store, so that it shows what was really kept.
        refresh();
        return;
    }
    const int slot = g_dataCenter->findDevice(record->DeviceName);
    const DEVICE_INFO *kept = g_dataCenter->device(static_cast<unsigned>(slot));
    // The row is looked up by the old name, so m_changing may take the new record only after this
    // call. From then on a further change starts from the new name.
    m_mainPage->replaceDevice(*m_changing, kept ? *kept : *record);
    *m_changing = kept ? *kept : *record;
}

// Returns true when the caller must stop. A record helps only if both its user name and its
// password are filled in; a null record means no login was typed, so an unreadable one is refused.
bool DeviceManagementWidget::refuseUnreadableLogin(const char *storedName, const DEVICE_INFO *record)
{
    if (!isPasswordUnreadable(g_dataCenter->findDevice(storedName)))
        return false;
    if (record && record->Username[0] != '\0' && record->Password[0] != '\0')
        return false;
    showError(tr("Modify failed.%1").arg(tr("The password must be entered again.")));
    return true;
}

// Expects m_changing to hold the record as it was before the edit, which onModifyDevice sees to.
// The checks run in order and the first that fails is reported; if none fails, the device is
// visited as a batch of one.
void DeviceManagementWidget::updateDevice(const DEVICE_INFO &device)
{
    m_adding = false;
    m_mode = modeOf(device);
    // The stored user name or password could not be read: the device is
    // visited and stored only with a login the user has typed.
    if (refuseUnreadableLogin(m_changing->DeviceName, &device))
        return;
    int code = AddOk;
    const QString name = DeviceFields::local(device.DeviceName);
    const QString address = DeviceFields::latin1(device.DeviceIP);
    if (device.DeviceName[0] == '\0') {
        // The list still holds the device under its old values, so a match with an unchanged name
        // is the device itself. The address check below makes the same exception.
        code = AddEmptyName;
    } else if (m_mainPage->hasName(name) && !sameStoredName(device, *m_changing)) {
        code = AddSameName;
    } else if (device.ConnectMode == CONNECT_MODE_IP && !DeviceFields::isIPv4Address(address)) {
        // A domain device may come without a numeric address here, while checkEntry requires one;
        // an address that is given must still be valid.
        code = AddBadAddress;
    } else if (device.ConnectMode != CONNECT_MODE_IP
               && (!DeviceFields::isHostName(DeviceFields::latin1(device.Domain))
                   || (!address.isEmpty() && !DeviceFields::isIPv4Address(address)))) {
        code = AddDomainUnresolved;
    } else if (m_mainPage->hasAddress(address, device.Port) && !sameStoredAddress(device, *m_changing)) {
        code = AddSameAddress;
    } else if (!flowControlValid(device.FlowCtrlValue)) {
        code = AddFlowOutOfRange;
    }
    if (code != AddOk) {
        reportModify(device, code);
        return;
    }
    runBatch(QVector<DEVICE_INFO>{device});
}

void DeviceManagementWidget::updateOSD(const DEVICE_INFO &device)
{
    m_adding = false;
    m_mode = modeOf(device);
    // The refresh logs in with the stored login: never with one that could
    // not be read (it is empty, and the refresh would store it).
    if (refuseUnreadableLogin(device.DeviceName, nullptr))
        return;
    runBatch(QVector<DEVICE_INFO>{device});
}

// Rebuilds the list in slot order and skips free slots, so row numbers and slots can differ:
// devices in slots 0 and 2 become rows 0001 and 0002. Ticks are lost.
void DeviceManagementWidget::refresh()
{
    m_mainPage->clearDevices();
    for (unsigned slot = 0; slot < MAX_DEVICE_NUM; ++slot)
        if (const DEVICE_INFO *device = g_dataCenter->device(slot))
            m_mainPage->appendDevice(*device);
}

int DeviceManagementWidget::deviceCount() const
{
    return m_mainPage ? m_mainPage->deviceCount() : 0;
}

void DeviceManagementWidget::setLayoutFrameVisible(bool visible)
{
    m_mainPage->setLayoutFrameVisible(visible);
}

void DeviceManagementWidget::onModifyDevice(const DEVICE_INFO &deviceInfo)
{
    *m_changing = deviceInfo;
    // Sent after m_changing is set, as a receiver may call updateDevice straight from this signal.
    emit signalModifyDevice(deviceInfo);
}

// The refresh ends in reportModify like an edit, so the device must be remembered here too, or the
// result would replace the one edited last.
void DeviceManagementWidget::onUpdateOsd(const DEVICE_INFO &deviceInfo)
{
    *m_changing = deviceInfo;
    updateOSD(deviceInfo);
}

// Tells listeners which manual and group plans use the device in this slot. With always false
// nothing is sent when no plan uses it; with always true both signals go out, even with empty
// lists. A negative slot yields no plans.
void DeviceManagementWidget::reportPlansOfDevice(int slot, bool always)
{
    std::vector<int> manual;
    std::vector<int> groups;
    if (slot >= 0) {
        g_dataCenter->manualPlansOfDevice(slot, manual);
        g_dataCenter->groupsOfDevice(slot, groups);
    }
    if (!always && manual.empty() && groups.empty())
        return;
    // Fills in the plan index alone; the other fields of each entry keep their initial values.
    const auto changes = [](const std::vector<int> &plans) {
        std::vector<GROUP_CHANGED> out(plans.size());
        for (size_t i = 0; i < plans.size(); ++i)
            out[i].index = plans[i];
        return out;
    };
    std::vector<GROUP_CHANGED> manualChanges = changes(manual);
    emit signalManualIdOfDelDevice(manualChanges);
    std::vector<GROUP_CHANGED> groupChanges = changes(groups);
    emit signalPlanIdOfDelDevice(groupChanges);
}

void DeviceManagementWidget::onDeviceDel(const QString &deviceName)
{
    // Cut to the size of the name field, so a lookup in the store compares like with like.
    const QByteArray name = DeviceFields::localBytes(deviceName, sizeof(DEVICE_INFO::DeviceName));
    int deleted;
    {
        const PlanStartHold hold(this);
        // Must come before the deletion, while the store can still find the device's slot and the
        // plans that use it.
        reportPlansOfDevice(g_dataCenter->findDevice(name.constData()), true);
        deleted = g_dataCenter->deleteDevice(name.constData(), true);
    }
    // A refresh right here would put the row back while the page may still be about to remove it
    // by name. The timer lets the page finish first, and is dropped if this widget is destroyed
    // before it fires.
    if (deleted != DC_OK) {
        showTip("error.png", tr("Delete failed."));
        // The list follows the store once the caller has finished with it.
        QTimer::singleShot(0, this, [this]() { refresh(); });
    }
}
