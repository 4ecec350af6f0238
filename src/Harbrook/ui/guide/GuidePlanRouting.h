#pragma once
// Where the plans saved in the first-run guide go: each kind to the
// running-backup panel's reset of that kind. The main window makes this
// connection when it creates the guide.

class GuideWidget;
class PlanWidget;

// Connects GuideWidget::signalPlanChanged to the panel: the list of the
// manual-backup editor (planType() 0) goes to PlanWidget::onResetManualBackup,
// the list of the schedule editor (planType() 1) to
// PlanWidget::onResetPlanBackup. The guide sends the signal during the save,
// while planType() still names the editor that saved; the call is direct, so
// the panel has reacted before the save returns. A failed connection is
// reported through the toolkit's debug message; false then.
bool connectGuidePlanChanges(GuideWidget *guide, PlanWidget *panel);
