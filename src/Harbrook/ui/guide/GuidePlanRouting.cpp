/*
 * Hands the list of changed plans from the guide to the panel, choosing the panel's method by the
 * plan type at the moment of the signal. Call it once per pair: a second call adds a second
 * connection, and the panel would react twice to one save.
 */
#include "GuidePlanRouting.h"

#include "guide/GuideFinishWidget.h"
#include "guide/GuideWidget.h"
#include "running/PlanWidget.h"

#include <widgets/ConnectReport.h>

bool connectGuidePlanChanges(GuideWidget *guide, PlanWidget *panel)
{
    if (!guide || !panel)
        return false;
    // With the panel as context, Qt drops the connection when either object is destroyed, so the
    // captured pointers are not used after that.
    const QMetaObject::Connection connection = QObject::connect(
        guide, &GuideWidget::signalPlanChanged, panel,
        [guide, panel](std::vector<GROUP_CHANGED> &changed) {
            switch (guide->planType()) {
            case GuideFinishWidget::ManualEditor:
                panel->onResetManualBackup(changed);
                break;
            case GuideFinishWidget::ScheduleEditor:
                panel->onResetPlanBackup(changed);
                break;
            default:
                break;
            }
        },
        Qt::DirectConnection);
    HARBROOK_CHECK_CONNECT(connection);
    return static_cast<bool>(connection);
}
