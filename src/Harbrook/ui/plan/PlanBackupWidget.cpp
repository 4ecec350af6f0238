/*
 * Builds the scheduled backup page, puts it in the page frame and forwards its working plans and
 * the save question's wording.
 */
#include "plan/PlanBackupWidget.h"

#include "plan/PlanBackupMainPage.h"

PlanBackupWidget::PlanBackupWidget(QWidget* parent)
    : PlanEditorWindow(parent)
{
    setTitle(tr("Plan Backup"));
    m_page = new PlanBackupMainPage(this);
    setPage(m_page);
}

GROUP_INFO* PlanBackupWidget::groups()
{
    return m_page->groups();
}

QString PlanBackupWidget::saveQuestion() const
{
    return tr("Do you want to save the modified settings?");
}
