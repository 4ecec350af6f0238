/*
 * Relays signals between the plan page and the outside of the window and decides when the window
 * may be left. setPage has to run before the other methods, because each of them uses the page
 * pointer directly. Leaving is only announced, through signalConfirmHomePage; nothing is closed
 * here.
 */
#include "plan/PlanEditorWindow.h"

#include "plan/PlanEditorPage.h"

#include <velui_dialogs.h>
#include <widgets/ConnectReport.h>

#include <QMetaType>

PlanEditorWindow::PlanEditorWindow(QWidget* parent)
    : ToolWidget(parent)
{
}

void PlanEditorWindow::setPage(PlanEditorPage* page)
{
    // The pointer is stored first because initConnect takes the page from m_page.
    m_page = page;
    addMainWidget(page);
    initConnect();
}

void PlanEditorWindow::initConnect()
{
    HARBROOK_CHECK_CONNECT(connect(m_page, SIGNAL(signalAddChannel()), this, SIGNAL(signalAddChannel())));
    HARBROOK_CHECK_CONNECT(connect(m_page, SIGNAL(signalShowMore()), this, SIGNAL(signalShowMore())));
    qRegisterMetaType<QVector<SELECTED_CHANNEL>>("QVector<SELECTED_CHANNEL>");
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalSelectedChannel(QVector<SELECTED_CHANNEL>&)), m_page,
                                   SLOT(onDisplaySelectedChannel(QVector<SELECTED_CHANNEL>&))));
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalOKButtonClicked()), this, SLOT(onBtnClickedOk())));
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalCancelButtonClicked()), this, SLOT(onBtnClickedClose())));
    qRegisterMetaType<std::vector<GROUP_CHANGED>>("std::vector<GROUP_CHANGED>");
    HARBROOK_CHECK_CONNECT(connect(m_page, SIGNAL(signalPlanChanged(std::vector<GROUP_CHANGED>&)), this,
                                   SIGNAL(signalPlanChanged(std::vector<GROUP_CHANGED>&))));
}

int PlanEditorWindow::currentPlanIndex() const
{
    return m_page->currentPlanIndex();
}

void PlanEditorWindow::reloadPlans()
{
    m_page->reloadPlans();
}

void PlanEditorWindow::displayPlanChannel(int planIndex)
{
    m_page->displayPlanChannel(planIndex);
}

void PlanEditorWindow::onBtnClickedOk()
{
    if (m_page->save()) {
        m_page->clearChangedPlans();
        emit signalConfirmHomePage();
    }
}

void PlanEditorWindow::onBtnClickedClose()
{
    // The form goes into the working plan first; hasChanges compares working plans and would miss
    // edits still in the widgets.
    m_page->storeCurrentPlan();
    // Evaluation stops early: without changes no question appears, and any answer but 1 leaves
    // without saving. Only answer 1 followed by a refused or failed save keeps the window open.
    if (m_page->hasChanges()
        && velui::TipDialogWithButtom::showMessageInfo(
               QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/tip.png"), saveQuestion(), this)
               == 1
        && !m_page->save()) {
        return;
    }
    m_page->clearChangedPlans();
    emit signalConfirmHomePage();
}
