/*
 * Ties the page frame's buttons and the mouse wheel to the settings pages and passes their change
 * signals outward. Cancel leaves at once; OK leaves only when saveConfig returns true, so after a
 * failed or declined save the page stays open.
 */
#include "ConfigWidget.h"

#include "config/ConfigMainPage.h"

#include <velui.h>
#include <widgets/ConnectReport.h>

#include <QWheelEvent>

namespace {
const char kSuccessIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/success.png";
}

ConfigWidget::ConfigWidget(QWidget* parent)
    : ToolWidget(parent)
    , m_mainPage(new ConfigMainPage(this))
{
    addMainWidget(m_mainPage);
    m_mainPage->setOkButton(okButton());
    m_mainPage->setCancelButton(cancelButton());
    setTitle(tr("System Configuration"));

    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalCancelButtonClicked()), this, SIGNAL(signalHomePage())));
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalOKButtonClicked()), this, SLOT(onSave())));
    // Cancel ends the tab chain, so focus leaving it goes back to the current page's first field
    // and Tab runs in a circle.
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalCancelButtonFocusOut()), this, SLOT(onSetFocus())));
    HARBROOK_CHECK_CONNECT(connect(m_mainPage, SIGNAL(signalDiskChanged()), this, SIGNAL(signalDiskChanged())));
    HARBROOK_CHECK_CONNECT(
        connect(m_mainPage, SIGNAL(signalParaNumChanged(int)), this, SIGNAL(signalParaNumChanged(int))));
}

void ConfigWidget::showConfig()
{
    m_mainPage->loadConfig();
}

void ConfigWidget::onSetFocus()
{
    m_mainPage->setFocusToCurrentPage();
}

void ConfigWidget::onSave()
{
    if (!m_mainPage->saveConfig())
        return;
    emit signalHomePage();
    velui::LightTipDialogManager::showLightTipInfo(QString::fromLatin1(kSuccessIcon), tr("Save successful"), window());
}

void ConfigWidget::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // A vertical turn takes precedence: y = -120 opens the next page, and x counts only when y is
    // 0.
    if ((delta.y() != 0 ? delta.y() : delta.x()) < 0)
        m_mainPage->nextPage();
    else
        m_mainPage->previousPage();
}
