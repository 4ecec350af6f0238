/*
 * Shows one of four entry forms at a time and turns the shown one into a device list on
 * confirmation. A radio click runs a mode slot, which hides every form, shows its own and sets
 * m_mode; validate and collectDevices switch on that number. The list stays in m_devices until the
 * next successful collection, so getDevices can be called after the confirmation has returned.
 */
#include "AddModeWidget.h"

#include "CsvDeviceWidget.h"
#include "IPSegmentWidget.h"
#include "SingleIPWidget.h"
#include "ui_AddModeWidget.h"

#include <PortChecker.h>
#include <framework/ToolApplicationHull.h>
#include <widgets/ConnectReport.h>

#include <QVBoxLayout>

AddModeWidget::AddModeWidget(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::AddModeWidget)
{
    m_ui->setupUi(this);
    m_addressForm = new SingleIPWidget(this);
    m_rangeForm = new IPSegmentWidget(this);
    m_csvForm = new CsvDeviceWidget(this);
    m_domainForm = new SingleIPWidget(this);
    m_domainForm->setMode(2);
    auto *layout = new QVBoxLayout(m_ui->widgetMain);
    layout->setContentsMargins(0, 0, 0, 0);
    // All four share one layout; a hidden widget takes no space in it, so the visible form gets
    // the whole area.
    for (QWidget *form : {static_cast<QWidget *>(m_addressForm), static_cast<QWidget *>(m_rangeForm),
                          static_cast<QWidget *>(m_csvForm), static_cast<QWidget *>(m_domainForm)})
        layout->addWidget(form);
    m_ui->radioIP->setChecked(true);
    onSingleIPMode();
    if (vel::ToolApplicationHull::instance()->language() == vel::ToolApplicationHull::English)
        m_ui->horizontalLayout->setSpacing(16);
    initConnection();
}

AddModeWidget::~AddModeWidget()
{
    delete m_ui;
}

void AddModeWidget::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(m_ui->radioIP, SIGNAL(clicked()), this, SLOT(onSingleIPMode())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->radioIPSegment, SIGNAL(clicked()), this, SLOT(onIpSegmentMode())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->radioBatchImport, SIGNAL(clicked()), this, SLOT(onCsvMode())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->radioDomainMode, SIGNAL(clicked()), this, SLOT(onDomainMode())));
}

void AddModeWidget::hideForms()
{
    m_addressForm->hide();
    m_rangeForm->hide();
    m_csvForm->hide();
    m_domainForm->hide();
}

bool AddModeWidget::validate()
{
    bool passed = true;
    switch (m_mode) {
    case 0:
        passed = m_addressForm->validate();
        break;
    case 1:
        passed = m_rangeForm->validate();
        break;
    case 3:
        passed = m_csvForm->validate();
        break;
    case 4:
        passed = m_domainForm->validate();
        break;
    default:
        return true;
    }
    // Collection runs only after the form's own checks pass, and a failed collection fails the
    // validation too.
    return passed && collectDevices();
}

bool AddModeWidget::collectDevices()
{
    QVector<ADD_DEVICE_INFO> devices;
    switch (m_mode) {
    case 0: {
        ADD_DEVICE_INFO entry;
        m_addressForm->getDeviceInfo(entry);
        devices.append(entry);
        break;
    }
    case 1:
        m_rangeForm->collectDevices(devices);
        break;
    case 3:
        // Returning here skips the assignment to m_devices, so a refused file leaves the earlier
        // list in place.
        if (!m_csvForm->collectDevices(devices))
            return false;
        break;
    case 4: {
        ADD_DEVICE_INFO entry;
        m_domainForm->getDeviceInfo(entry);
        QString address;
        // A name that does not resolve does not stop the add: the entry is still appended, with
        // its Domain and an empty DeviceIP.
        if (vel::PortChecker::GetAddressByName(entry.Domain, address))
            entry.DeviceIP = address;
        else
            entry.DeviceIP.clear();
        devices.append(entry);
        break;
    }
    default:
        break;
    }
    m_devices = devices;
    return true;
}

void AddModeWidget::getDevices(QVector<ADD_DEVICE_INFO> &devices, int &mode) const
{
    devices = m_devices;
    mode = m_mode;
}

void AddModeWidget::reset()
{
    m_addressForm->clear();
    m_rangeForm->clear();
    m_csvForm->clear();
    m_domainForm->clear();
    // setChecked does not emit clicked(), so the slot is called by hand; without it the button
    // would show the address mode while m_mode and the visible form stayed as they were.
    m_ui->radioIP->setChecked(true);
    onSingleIPMode();
}

void AddModeWidget::onSingleIPMode()
{
    hideForms();
    m_addressForm->focusFirstField();
    m_addressForm->show();
    // A mode switch clears the error marks only; emptying the forms is left to reset.
    m_addressForm->clearErrors();
    m_mode = 0;
}

void AddModeWidget::onIpSegmentMode()
{
    hideForms();
    m_rangeForm->focusFirstField();
    m_rangeForm->show();
    m_rangeForm->clearErrors();
    m_mode = 1;
}

void AddModeWidget::onCsvMode()
{
    hideForms();
    m_csvForm->show();
    m_csvForm->clearErrors();
    m_mode = 3;
}

void AddModeWidget::onDomainMode()
{
    hideForms();
    m_domainForm->show();
    m_domainForm->focusFirstField();
    m_domainForm->clearErrors();
    m_mode = 4;
}
