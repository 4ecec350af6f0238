/*
 * Lets a stored device be edited by converting its record to form values and back.
 * ModifyDeviceWidget is the panel around it and forwards to ModifyDeviceMainWidget, which holds
 * the form and does the conversion. setDevice() fills the form before the user edits; OK runs
 * validate(), and only a pass emits signalUpdateDevice, on which the receiver fetches the result
 * with getDevice().
 */
#include "ModifyDeviceWidget.h"

#include "DeviceFields.h"
#include "SingleIPWidget.h"
#include "ui_ModifyDeviceMainWidget.h"
#include "ui_ModifyDeviceWidget.h"

#include <PortChecker.h>
#include <widgets/ConnectReport.h>

ModifyDeviceMainWidget::ModifyDeviceMainWidget(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::ModifyDeviceMainWidget)
{
    m_ui->setupUi(this);
    m_form = new SingleIPWidget(this);
    m_ui->mainLayout->addWidget(m_form);
}

ModifyDeviceMainWidget::~ModifyDeviceMainWidget()
{
    delete m_ui;
}

void ModifyDeviceMainWidget::setDevice(const DEVICE_INFO &device)
{
    ADD_DEVICE_INFO info;
    info.DeviceName = DeviceFields::local(device.DeviceName);
    int mode = 1;
    // Any connect mode other than the address mode is shown as a domain. Just one of DeviceIP and
    // Domain is filled in, matching the mode handed to the form.
    if (device.ConnectMode != CONNECT_MODE_IP) {
        info.Domain = DeviceFields::latin1(device.Domain);
        mode = 2;
    } else {
        info.DeviceIP = DeviceFields::latin1(device.DeviceIP);
    }
    info.Port = device.Port;
    info.Username = DeviceFields::latin1(device.Username);
    info.Password = DeviceFields::latin1(device.Password);
    info.FlowCtrlValue = device.FlowCtrlValue;
    m_form->setDeviceInfo(info, mode);
}

void ModifyDeviceMainWidget::getDevice(DEVICE_INFO &device)
{
    ADD_DEVICE_INFO info;
    m_form->getDeviceInfo(info);
    DeviceFields::setLocal(device.DeviceName, info.DeviceName);
    // An empty address is what marks the entry as a domain device. If the name cannot be resolved,
    // DeviceIP keeps the value the caller passed in; in address mode it is Domain that stays
    // untouched.
    if (info.DeviceIP.isEmpty()) {
        device.ConnectMode = CONNECT_MODE_DOMAIN;
        DeviceFields::setLatin1(device.Domain, info.Domain);
        QString address;
        if (vel::PortChecker::GetAddressByName(info.Domain, address))
            DeviceFields::setLatin1(device.DeviceIP, address);
    } else {
        device.ConnectMode = CONNECT_MODE_IP;
        DeviceFields::setLatin1(device.DeviceIP, info.DeviceIP);
    }
    // The record stores the port in 16 bits, so a larger number would be cut: 65536 would become
    // 0.
    device.Port = static_cast<uint16_t>(info.Port);
    DeviceFields::setLatin1(device.Username, info.Username);
    DeviceFields::setLatin1(device.Password, info.Password);
    device.FlowCtrlValue = info.FlowCtrlValue;
}

bool ModifyDeviceMainWidget::validate()
{
    return m_form->validate();
}

void ModifyDeviceMainWidget::clearErrors()
{
    m_form->clearErrors();
}

ModifyDeviceWidget::ModifyDeviceWidget(QWidget *parent)
    : BaseRightPushWidget(parent)
    , m_ui(new Ui::ModifyDeviceWidget)
{
    m_ui->setupUi(this);
    setTitle(tr("Modify Device"));
    m_mainWidget = new ModifyDeviceMainWidget(this);
    addMainWidget(m_mainWidget);
    initConnection();
}

ModifyDeviceWidget::~ModifyDeviceWidget()
{
    delete m_ui;
}

void ModifyDeviceWidget::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(this, SIGNAL(signalOkWidget()), this, SLOT(onConfirmButtonClicked())));
}

void ModifyDeviceWidget::setDevice(const DEVICE_INFO &device)
{
    m_mainWidget->setDevice(device);
}

void ModifyDeviceWidget::getDevice(DEVICE_INFO &device)
{
    m_mainWidget->getDevice(device);
}

// Removes the error marks only; the field values remain until the next setDevice().
void ModifyDeviceWidget::resetContent()
{
    m_mainWidget->clearErrors();
}

void ModifyDeviceWidget::onConfirmButtonClicked()
{
    if (m_mainWidget->validate())
        emit signalUpdateDevice();
}
