#pragma once
// The first-run guide: four steps that slide in from the right, each a page
// the program's own windows use. Step 0 chooses the backup disks (the disk
// page in guide mode), step 1 adds devices (a second device page), step 2
// chooses between a manual backup and a weekly schedule, and step 3 sets that
// backup up in the matching plan editor. "Save and Next" stores what a step
// shows before moving on; "Previous" only goes back.
//
// The guide holds no settings of its own. The main window shows its
// add-device, modify-device, channel-picker and channel-details panels over
// the guide on the guide's signals, hands their results back through
// importDevice, updateDevice, signalSelectedChannelGuide and
// displayPlanChannel, and routes signalPlanChanged to the running-backup
// panel's reset of the kind planType() names (0 manual, 1 scheduled) while
// the signal is being sent.

#include "device/SelectedChannel.h"
#include "records/group_changed.h"
#include "records/records.h"

#include <QVector>
#include <QWidget>

#include <vector>

class AnimationGroupWidget;
class BackupConfigWidget;
class DeviceManagementWidget;
class DiskParametersWidget;
class GuideFinishWidget;
class GuideTitle;

namespace Ui {
class GuideWidget;
}

class GuideWidget : public QWidget
{
    Q_OBJECT
public:
    // Page ids of the steps in the page switcher.
    enum Page { DiskPage = 0, DevicePage = 1, BackupTypePage = 2, FinishPage = 3 };

    explicit GuideWidget(QWidget *parent = nullptr);
    ~GuideWidget() override;

    // The devices confirmed in the add-device panel, with their add mode, go
    // to the guide's device page.
    void importDevice(const QVector<ADD_DEVICE_INFO> &devices, int mode);
    // The record edited in the modify-device panel goes to the guide's
    // device page.
    void updateDevice(const DEVICE_INFO &device);
    // The editor shown on the last step: 0 manual backups, 1 schedules,
    // 2 the completion view (or no last step).
    int planType() const;
    // The shown editor's working array of 32 plans, or null when the other
    // kind (or none) is shown.
    GROUP_INFO *groups() const;
    MANUAL_PLAN_INFO *manualPlans() const;
    // The plan selected in the shown editor; 0 without an editor.
    int currentPlanIndex() const;
    // The shown editor redraws the channels of that plan.
    void displayPlanChannel(int planIndex);

    int currentPage() const { return m_currentPage; }
    GuideTitle *title() const { return m_title; }
    AnimationGroupWidget *pageSwitcher() const { return m_pages; }
    DiskParametersWidget *diskPage() const { return m_diskPage; }
    DeviceManagementWidget *devicePage() const { return m_devicePage; }
    BackupConfigWidget *backupConfigPage() const { return m_backupConfigPage; }
    GuideFinishWidget *finishPage() const { return m_finishPage; }

signals:
    void signalDiskChanged();
    void signalExitGuid();
    void signalAddDevice();
    void signalModifyDevice(const DEVICE_INFO &deviceInfo);
    void signalAddChannel();
    void signalSelectedChannelGuide(QVector<SELECTED_CHANNEL> &selectChannel);
    void signalPlanChanged(std::vector<GROUP_CHANGED> &changed);
    void signalShowDetails();

public slots:
    // "Save and Next" (and "OK" on the last step).
    void onNext();
    // "Previous".
    void onPrevious();
    // The two choices of step 2: show that editor on the last step and move on.
    void onDisplayImmediateBackup();
    void onDisplayPlanBackup();

private:
    void initPages();
    void initConnection();
    void updateButtons();
    // Moves to the page (the caller checked that the switcher may).
    void goTo(int page);
    // Step 0: stores the chosen disks and the low-space policy.
    bool saveDiskSettings();
    // Step 1: at least one device is listed.
    bool checkDevice();
    void showTip(const QString &text);

    Ui::GuideWidget *ui;
    GuideTitle *m_title = nullptr;
    AnimationGroupWidget *m_pages = nullptr;
    DiskParametersWidget *m_diskPage = nullptr;
    DeviceManagementWidget *m_devicePage = nullptr;
    BackupConfigWidget *m_backupConfigPage = nullptr;
    GuideFinishWidget *m_finishPage = nullptr;
    int m_currentPage = DiskPage;
};
