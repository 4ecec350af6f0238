#pragma once
// The main window's page "Backup Now" (tool-bar page 0): the manual backup
// page in the page frame. The main window reloads it each time it shows it
// (reloadPlans), opens the channel picker and the channel details panel on
// its requests with manualPlans() and currentPlanIndex(), and passes the
// picked channels in through signalSelectedChannel.

#include "plan/PlanEditorWindow.h"

#include "records/records.h"

class ImmediateBackupMainPage;

class ImmediateBackupWidget : public PlanEditorWindow {
    Q_OBJECT
public:
    explicit ImmediateBackupWidget(QWidget* parent = nullptr);

    // The page's working copy of the 32 manual plans.
    MANUAL_PLAN_INFO* manualPlans();
    ImmediateBackupMainPage* mainPage() const { return m_page; }

protected:
    QString saveQuestion() const override;

private:
    ImmediateBackupMainPage* m_page;
};
