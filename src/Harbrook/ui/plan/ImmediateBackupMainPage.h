#pragma once
// The editor of the manual backups: up to 32 plans, each a name, up to 32
// channels, a file type, an absolute start and end date-time of the
// recordings to copy, and a stream type. The backup engine downloads a
// manual plan's recordings once, as soon as the plan is saved. Edits stay in
// the page's working copy until save() (see PlanEditorPage); before a save
// every named plan's span must start before it ends.
//
// It lives in the "Backup Now" window and, as a second instance, on the
// finish page of the first-run guide, which sets its in-guide flag.

#include "plan/PlanEditorPage.h"
#include "plan/PlanRecordSet.h"

namespace Ui {
class ImmediateBackupMainPage;
}

class QAbstractButton;
class QComboBox;
class QDateTime;

namespace velui {
class RangeDateTimeEdit;
}

class ImmediateBackupMainPage : public PlanEditorPage {
    Q_OBJECT
public:
    explicit ImmediateBackupMainPage(QWidget* parent = nullptr);
    ~ImmediateBackupMainPage() override;

    // The working copy of the 32 manual plans, read by the channel picker and
    // written back by the channel details panel.
    MANUAL_PLAN_INFO* manualPlans() { return m_plans.records(); }
    // Every named plan's span starts before it ends; the first that does not
    // is named in a warning.
    bool checkTimes() override;

    velui::RangeDateTimeEdit* fileTimeEdit() const;
    QComboBox* streamTypeBox() const;
    // The file-type button of a FileType value (All for unknown values).
    QAbstractButton* fileTypeButton(int fileType) const;

public slots:
    // The lowest slot whose name is empty; -1 when all 32 are named.
    int getValidManualID();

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
    // All, Adaptive, and today from 00:00:00 to now.
    void showDefaultForm();

    Ui::ImmediateBackupMainPage* m_ui;
    PlanRecordSet<MANUAL_PLAN_INFO> m_plans;
};
