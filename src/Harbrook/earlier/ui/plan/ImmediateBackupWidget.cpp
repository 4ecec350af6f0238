/*
 * Puts the manual plan editor into the common page frame and titles it.
 */
#include "plan/ImmediateBackupWidget.h"

#include "plan/ImmediateBackupMainPage.h"

ImmediateBackupWidget::ImmediateBackupWidget(QWidget* parent)
    : ToolWidget(parent)
{
    m_mainPage = new ImmediateBackupMainPage(this);
    addMainWidget(m_mainPage);
    setTitle(tr("Backup Now"));
}
