#pragma once
// The editor of the scheduled (weekly) backup plans: the plan list, and for
// the current plan its stream type, its channels and its eight weekly rows in
// the backup-time table. Edits stay in the page's working copy of the 32
// plans until save() (see PlanEditorPage). Before a save or a copy of the
// weekly rows every named plan must pass the weekly time rules (checkTimes).
//
// Two instances exist: one in the plan backup window and one on the last
// page of the first-run guide, which sets its in-guide flag.

#include "plan/PlanEditorPage.h"
#include "plan/PlanRecordSet.h"

namespace Ui {
class PlanBackupMainPage;
}

class BackupTimeTable;
class CopyBackupTimeWidget;
class QComboBox;
class QPushButton;

class PlanBackupMainPage : public PlanEditorPage {
    Q_OBJECT
public:
    explicit PlanBackupMainPage(QWidget* parent = nullptr);
    ~PlanBackupMainPage() override;

    // The working copy of the 32 plans, read by the channel picker and
    // written back by the channel details panel.
    GROUP_INFO* groups() { return m_groups.records(); }

    // The weekly table shows or is read into the plan (nothing for a
    // negative index).
    void displaySchedule(int planIndex);
    void storeSchedule(int planIndex);
    // The weekly time rules over every named plan of the working copy; the
    // first failure is shown as a warning and gives false.
    bool checkTimes() override;
    static QString weekdayName(int row);

    BackupTimeTable* timeTable() const;
    QComboBox* streamTypeBox() const;
    QPushButton* copyButton() const;
    CopyBackupTimeWidget* copyDialog() const { return m_copyDialog; }

public slots:
    void onBtnCopy();
    void onUpdateSchedule();
    void onPlanNumChanged(int num);

protected:
    void showEvent(QShowEvent* event) override;

    void createPlan(int slot, const QString& name) override;
    void storeForm(int slot) override;
    void showPlanForm(int slot, bool firstShow) override;
    void showNewPlanForm(int slot) override;
    void showEmptyForm() override;
    QString refusedChannelsText(const QString& names) const override;

private:
    void initUi();
    void initConnection();
    void timeError(const QString& text);

    Ui::PlanBackupMainPage* m_ui;
    PlanRecordSet<GROUP_INFO> m_groups;
    CopyBackupTimeWidget* m_copyDialog = nullptr;
};
