#pragma once
// The main window's page "Plan Backup" (tool-bar page 1): the scheduled plan
// page in the page frame. The main window reloads it each time it shows it
// (reloadPlans), opens the channel picker and the channel details panel on
// its requests with groups() and currentPlanIndex(), and passes the picked
// channels in through signalSelectedChannel.

#include "plan/PlanEditorWindow.h"

#include "records/records.h"

class PlanBackupMainPage;

class PlanBackupWidget : public PlanEditorWindow {
    Q_OBJECT
public:
    explicit PlanBackupWidget(QWidget* parent = nullptr);

    // The page's working copy of the 32 scheduled plans.
    GROUP_INFO* groups();
    PlanBackupMainPage* mainPage() const { return m_page; }

protected:
    QString saveQuestion() const override;

private:
    PlanBackupMainPage* m_page;
};
