/*
 * Frames the settings page: OK saves and goes home only on success, Cancel goes home directly, and
 * the wheel moves between the steps.
 */
#include "ConfigWidget.h"

#include "config/ConfigMainPage.h"

#include <widgets/ConnectReport.h>

#include <QWheelEvent>

ConfigWidget::ConfigWidget(QWidget* parent)
    : ToolWidget(parent)
    , m_mainPage(new ConfigMainPage(this))
{
    addMainWidget(m_mainPage);
    setTitle(tr("System Configuration"));
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalCancelButtonClicked()), this, SIGNAL(signalHomePage())));
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalOKButtonClicked()), this, SLOT(onSave())));
}

void ConfigWidget::onSave()
{
    if (m_mainPage->saveConfig())
        emit signalHomePage();
}

void ConfigWidget::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // The vertical turn wins; the horizontal one counts only when the vertical is 0. So -120 goes
    // forward.
    if ((delta.y() != 0 ? delta.y() : delta.x()) < 0)
        m_mainPage->showNextPage();
    else
        m_mainPage->showPreviousPage();
    event->accept();
}
