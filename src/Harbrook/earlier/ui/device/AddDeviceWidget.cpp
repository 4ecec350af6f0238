/*
 * Joins the add-mode form to the sliding panel and lets OK through as signalImportDevice only when
 * the form passes its check.
 */
#include "device/AddDeviceWidget.h"

#include "ui_AddDeviceWidget.h"

#include "device/AddModeWidget.h"

#include <widgets/ConnectReport.h>

AddDeviceWidget::AddDeviceWidget(QWidget* parent)
    : BaseRightPushWidget(parent)
    , m_ui(new Ui::AddDeviceWidget)
{
    m_ui->setupUi(this);
    setTitle(tr("Add Device"));
    m_modeWidget = new AddModeWidget(this);
    addMainWidget(m_modeWidget);
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalOkWidget()), this, SLOT(onConfirmButtonClicked())));
}

AddDeviceWidget::~AddDeviceWidget()
{
    delete m_ui;
}

void AddDeviceWidget::getDevices(QVector<ADD_DEVICE_INFO>& out) const
{
    m_modeWidget->getDevices(out);
}

void AddDeviceWidget::onConfirmButtonClicked()
{
    // validate() also stores the device, so getDevices() already returns the new one while the
    // signal's receivers run.
    if (m_modeWidget->validate())
        emit signalImportDevice();
}
