/*
 * Wraps the add-mode forms in a slide-in panel and lets one confirmation through at a time: OK is
 * disabled once the form passes and stays so until reset runs.
 */
#include "AddDeviceWidget.h"

#include "AddModeWidget.h"
#include "ui_AddDeviceWidget.h"

#include <widgets/ConnectReport.h>

#include <QHideEvent>

AddDeviceWidget::AddDeviceWidget(QWidget *parent)
    : BaseRightPushWidget(parent)
    , m_ui(new Ui::AddDeviceWidget)
{
    m_ui->setupUi(this);
    setTitle(tr("Add Device"));
    m_modeWidget = new AddModeWidget(this);
    addMainWidget(m_modeWidget);
    initConnection();
}

AddDeviceWidget::~AddDeviceWidget()
{
    delete m_ui;
}

void AddDeviceWidget::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalOkWidget()), this, SLOT(onConfirmButtonClicked())));
}

void AddDeviceWidget::getDevices(QVector<ADD_DEVICE_INFO> &devices, int &mode) const
{
    m_modeWidget->getDevices(devices, mode);
}

void AddDeviceWidget::reset()
{
    setOkButtonEnabled(true);
    if (!m_keepEntries)
        m_modeWidget->reset();
}

void AddDeviceWidget::hideEvent(QHideEvent *event)
{
    // A spontaneous hide comes from the window system, such as minimising the window, and must not
    // end the keepEntries state.
    if (!event->spontaneous())
        m_keepEntries = false;
    BaseRightPushWidget::hideEvent(event);
}

void AddDeviceWidget::resetContent()
{
    reset();
}

void AddDeviceWidget::onConfirmButtonClicked()
{
    if (!m_modeWidget->validate())
        return;
    // validate has already collected the entries, so a slot on the signal can call getDevices at
    // once.
    setOkButtonEnabled(false);
    emit signalImportDevice();
}
