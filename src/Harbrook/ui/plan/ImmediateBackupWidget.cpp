/*
 * Builds the manual backup page and places it in the page frame, then serves that page's working
 * plans and the save question's wording.
 */
#include "plan/ImmediateBackupWidget.h"

#include "plan/ImmediateBackupMainPage.h"

ImmediateBackupWidget::ImmediateBackupWidget(QWidget* parent)
    : PlanEditorWindow(parent)
{
    m_page = new ImmediateBackupMainPage(this);
    setPage(m_page);
    setTitle(tr("Backup Now"));
}

MANUAL_PLAN_INFO* ImmediateBackupWidget::manualPlans()
{
    return m_page->manualPlans();
}

QString ImmediateBackupWidget::saveQuestion() const
{
    return tr("Do you want to save the modified settings?");
}
