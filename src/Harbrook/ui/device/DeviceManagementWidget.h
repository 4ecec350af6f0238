#pragma once
// The "Device Management" page: the one place where devices enter, change
// and leave the data store. Entries to add are checked, visited by the
// importer's login tasks and stored; the outcome is a tip (single modes 0 and
// 4) or a row of the "Add Result" dialog (batch modes 1 and 3). Before a
// device leaves the store, or a change drops its channels from plans, the
// plans that held it are reported to the running-backup panel, which holds
// their runs until the store change is done (signalHoldPlanStarts).

#include "frame/ToolWidget.h"
#include "records/group_changed.h"
#include "records/records.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

class DeviceAddResultWidget;
class DeviceImporter;
class DeviceManagementMainPage;

class DeviceManagementWidget : public ToolWidget
{
    Q_OBJECT
public:
    explicit DeviceManagementWidget(QWidget *parent = nullptr);
    ~DeviceManagementWidget() override;

    // Adds the entries of one add mode (0 one address, 1 a range, 3 a CSV
    // file, 4 a domain name).
    void importDevice(const QVector<ADD_DEVICE_INFO> &devices, int mode);
    // Devices the last importDevice stored.
    int addedByLastImport() const { return m_addedByImport; }
    // Modifies the device last chosen for modification.
    void updateDevice(const DEVICE_INFO &device);
    // Reads the device's channels and their names again.
    void updateOSD(const DEVICE_INFO &device);
    // Reloads the list from the data store.
    void refresh();
    int deviceCount() const;
    void setLayoutFrameVisible(bool visible);

    DeviceManagementMainPage *mainPage() const { return m_mainPage; }
    DeviceAddResultWidget *resultWidget() const { return m_resultWidget; }
    DeviceImporter *importer() const { return m_importer; }

signals:
    void signalAddDevice();
    void signalModifyDevice(const DEVICE_INFO &deviceInfo);
    void signalManualIdOfDelDevice(std::vector<GROUP_CHANGED> &groupChannelVec);
    void signalPlanIdOfDelDevice(std::vector<GROUP_CHANGED> &groupChannelVec);
    // True before the two plan reports of a device that is deleted or
    // replaced, false once the store change is done: the running-backup panel
    // starts the runs it stopped for those reports only then.
    void signalHoldPlanStarts(bool hold);

public slots:
    void onAddDeviceFinished();
    void onDeviceAdded(const DEVICE_INFO &deviceInfo, int error);
    void onDeviceDel(const QString &deviceName);
    void onModifyDevice(const DEVICE_INFO &deviceInfo);
    void onUpdateOsd(const DEVICE_INFO &deviceInfo);

private:
    bool isBatchMode() const { return m_mode == 1 || m_mode == 3; }
    // Fills the rest of an entry's record and checks it: an outcome code.
    int checkEntry(DEVICE_INFO &record, const ADD_DEVICE_INFO &entry, int mode,
                   const QVector<DEVICE_INFO> &pending) const;
    // Runs the pending records through the importer behind the busy dialog.
    void runBatch(const QVector<DEVICE_INFO> &pending);
    void showResults();
    // Reports one outcome of an add (stored: the data store's result when the
    // visit succeeded) or of a modification.
    void reportAdd(const DEVICE_INFO &device, int code, int stored);
    void reportModify(const DEVICE_INFO &device, int code);
    static QString checkText(int code);
    void showTip(const char *iconName, const QString &text);
    // A failure the user has to act on: a warning that stays until it is
    // closed. While devices are visited behind the busy dialog it waits for
    // the dialog to end.
    void showError(const QString &text);
    // The stored device of that name has a user name or password that could
    // not be read, and the record does not bring both anew (null: the stored
    // login would be used): the warning that the password must be entered
    // again, and true.
    bool refuseUnreadableLogin(const char *storedName, const DEVICE_INFO *record);
    // Emits the two plan lists of the device in that slot (manual first).
    void reportPlansOfDevice(int slot, bool always);

    DeviceManagementMainPage *m_mainPage = nullptr;
    DeviceImporter *m_importer = nullptr;
    DeviceAddResultWidget *m_resultWidget = nullptr;
    int m_mode = 0;
    bool m_adding = true;
    int m_addedByImport = 0;
    std::unique_ptr<DEVICE_INFO> m_changing;
    // The first finish notice of a batch ends it; a repeat does nothing.
    bool m_batchOver = true;
    // Failures of a visit, shown once the busy dialog has ended.
    bool m_holdErrors = false;
    QStringList m_heldErrors;
};
