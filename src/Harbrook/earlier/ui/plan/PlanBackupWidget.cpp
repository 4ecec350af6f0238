/*
 * Frames the plan editor and relays between it and the surrounding window. Requests for channels
 * pass outward signal to signal, chosen channels pass inward to the editor, and the frame's OK
 * leads to the editor's save.
 */
#include "plan/PlanBackupWidget.h"

#include "plan/PlanBackupMainPage.h"

#include <widgets/ConnectReport.h>

PlanBackupWidget::PlanBackupWidget(QWidget* parent)
    : ToolWidget(parent)
{
    setTitle(tr("Plan Backup"));
    m_mainPage = new PlanBackupMainPage(this);
    addMainWidget(m_mainPage);
    initConnect();
}

void PlanBackupWidget::initConnect()
{
    HARBROOK_CHECK_CONNECT(connect(m_mainPage, SIGNAL(signalAddChannel()), this, SIGNAL(signalAddChannel())));
    HARBROOK_CHECK_CONNECT(connect(m_mainPage, SIGNAL(signalShowMore()), this, SIGNAL(signalShowMore())));
    // A queued connection copies its arguments and finds their type by this name; direct delivery
    // works without it.
    qRegisterMetaType<QVector<SELECTED_CHANNEL>>("QVector<SELECTED_CHANNEL>");
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalSelectedChannel(QVector<SELECTED_CHANNEL>)), m_mainPage,
                                   SLOT(onDisplaySelectedChannel(QVector<SELECTED_CHANNEL>))));
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalOKButtonClicked()), this, SLOT(onBtnClickedOk())));
}

void PlanBackupWidget::displayPlanChannel(int planIndex)
{
    m_mainPage->displayPlanChannel(planIndex);
}

int PlanBackupWidget::currentPlanIndex() const
{
    return m_mainPage->currentPlan();
}

GROUP_INFO* PlanBackupWidget::groups()
{
    return m_mainPage->groups();
}

void PlanBackupWidget::onBtnClickedOk()
{
    // After a failed save the page stays open with its edits.
    if (m_mainPage->save())
        hide();
}
