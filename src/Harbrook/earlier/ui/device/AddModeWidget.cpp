/*
 * Hosts the single-address form and keeps a list of at most one device, which validate() refills
 * from the form and getDevices() copies out; later edits in the form do not reach the list until
 * the next check passes.
 */
#include "device/AddModeWidget.h"

#include "ui_AddModeWidget.h"

#include "device/SingleIPWidget.h"

#include <widgets/ConnectReport.h>

#include <QVBoxLayout>

AddModeWidget::AddModeWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::AddModeWidget)
{
    m_ui->setupUi(this);
    initUi();
    initConnection();
}

AddModeWidget::~AddModeWidget()
{
    delete m_ui;
}

void AddModeWidget::initUi()
{
    m_singleIP = new SingleIPWidget(m_ui->widgetMain);
    auto* layout = new QVBoxLayout(m_ui->widgetMain);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_singleIP);
    onSingleIPMode();
}

void AddModeWidget::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->radioIP, SIGNAL(clicked()), this, SLOT(onSingleIPMode())));
}

void AddModeWidget::onSingleIPMode()
{
    m_singleIP->hide();
    m_singleIP->focusAddress();
    m_singleIP->show();
    m_mode = 0;
}

bool AddModeWidget::validate()
{
    if (!m_singleIP->validate())
        return false;
    ADD_DEVICE_INFO device;
    m_singleIP->fillDevice(device);
    // Replaces the list instead of appending, so pressing OK twice still leaves one device.
    m_devices = {device};
    return true;
}

void AddModeWidget::getDevices(QVector<ADD_DEVICE_INFO>& out) const
{
    out = m_devices;
}
