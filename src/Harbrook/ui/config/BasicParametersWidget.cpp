/*
 * Puts the start-with-session choice, the reconnection limit and the number of backup threads on
 * screen and hands them on as one BASIC_PARAMETERS value. ConfigMainPage fills the controls with
 * setParams and reads them back with getParams when it saves; nothing here stores them. The
 * session entry is the exception: applyAutoStart writes or removes it from the check box as it
 * stands, and ConfigMainPage calls it after the records are stored. The OK and Cancel buttons come
 * in through setters, since they end the tab chain.
 */
#include "BasicParametersWidget.h"

#include "config/TabChain.h"
#include "ui_BasicParametersWidget.h"

#include <autostart/Autostart.h>
#include <core/velui_core.h>
#include <velui.h>
#include <widgets/ConnectReport.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const char kAutoStartName[] = "Harbrook";

// The running program's file in the program folder.
QString programPath()
{
    // Only the file name comes from the running program; the folder is the one GetTargetPath
    // gives, so the entry points there even if the two folders differ.
    const QString file = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QDir(velui::GetTargetPath()).filePath(file);
}

} // namespace

bool setAutoStart(bool enable)
{
    return autostart::setAutoStart(QString::fromLatin1(kAutoStartName), programPath(), enable);
}

BasicParametersWidget::BasicParametersWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::BasicParametersWidget)
{
    ui->setupUi(this);
    initUi();
    initConnnection();
    ui->m_iconTipLabel->setPixmap(QPixmap(QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/ic_tip.png")));
    ui->m_iconTipLabel->setToolTip(
        tr("The maximum number of attempts to connect to the device in the backup will not be "
           "connected to the device after the number of configurations."));
}

BasicParametersWidget::~BasicParametersWidget()
{
    delete ui;
}

void BasicParametersWidget::initUi()
{
    ui->frame_2->hide();
    ui->frame_3->hide();
    hideOsTips();
    ui->label_7->hide();
    ui->swithcCheckBox->hide();
    // The ranges also limit what setParams can show: a stored thread number of 40 appears as 32
    // and 0 as 1, and the next save writes the limited value.
    ui->m_maxBackupSpinBox->setRange(1, 32);
    ui->m_maxReconnSpinBox->setRange(0, 99);
}

void BasicParametersWidget::initConnnection()
{
    HARBROOK_CHECK_CONNECT(connect(ui->autoCheckBox, SIGNAL(stateChanged(int)), this, SLOT(onAutoStartChecked(int))));
    HARBROOK_CHECK_CONNECT(connect(ui->autoCheckBox, SIGNAL(signalFocusIn()), this, SLOT(onAutoCheckBoxFocusIn())));
    HARBROOK_CHECK_CONNECT(
        connect(ui->m_maxReconnSpinBox, SIGNAL(valueChanged(int)), this, SLOT(onSpinBoxValueChanged(int))));
    HARBROOK_CHECK_CONNECT(
        connect(ui->m_maxBackupSpinBox, SIGNAL(valueChanged(int)), this, SLOT(onSpinBoxValueChanged(int))));
}

void BasicParametersWidget::hideOsTips()
{
    ui->usernameLabel->hide();
    ui->usernameErrorFrame->hide();
    ui->passwordLabel->hide();
    ui->passwordErrorFrame->hide();
}

BASIC_PARAMETERS BasicParametersWidget::getParams() const
{
    // osUserName and osPassword keep their empty defaults, so a save stores them empty.
    BASIC_PARAMETERS params;
    params.autoStart = ui->autoCheckBox->isChecked();
    params.maxReconnect = ui->m_maxReconnSpinBox->value();
    params.backupThreadNumber = ui->m_maxBackupSpinBox->value();
    params.switchToPlanBackup = false;
    return params;
}

void BasicParametersWidget::setParams(const BASIC_PARAMETERS& params)
{
    hideOsTips();
    ui->autoCheckBox->setChecked(params.autoStart);
    ui->m_maxReconnSpinBox->setValue(params.maxReconnect);
    ui->m_maxBackupSpinBox->setValue(params.backupThreadNumber);
    ui->swithcCheckBox->setChecked(params.switchToPlanBackup);
}

bool BasicParametersWidget::check()
{
    if (ui->autoCheckBox->isChecked())
        hideOsTips();
    return true;
}

bool BasicParametersWidget::applyAutoStart()
{
    return setAutoStart(ui->autoCheckBox->isChecked());
}

QWidget* BasicParametersWidget::firstFocusWidget() const
{
    return ui->autoCheckBox;
}

void BasicParametersWidget::setOkButton(QWidget* button)
{
    m_okButton = button;
    updateTabOrder();
}

void BasicParametersWidget::setCancelButton(QWidget* button)
{
    m_cancelButton = button;
    updateTabOrder();
}

void BasicParametersWidget::onAutoStartChecked(int state)
{
    // Setting the state the box already has emits no further stateChanged, so this slot does not
    // call itself again.
    ui->autoCheckBox->setCheckState(static_cast<Qt::CheckState>(state));
    updateTabOrder();
}

void BasicParametersWidget::onAutoCheckBoxFocusIn()
{
    updateTabOrder();
}

void BasicParametersWidget::onSpinBoxValueChanged(int)
{
}

void BasicParametersWidget::updateTabOrder()
{
    // While either button is still unset, null goes in for both, so the full chain is built only
    // after the second setter has run.
    const bool buttons = m_okButton && m_cancelButton;
    chainTabOrder({ui->autoCheckBox, ui->m_maxReconnSpinBox, ui->m_maxBackupSpinBox, ui->swithcCheckBox,
                   buttons ? m_okButton : nullptr, buttons ? m_cancelButton : nullptr});
}
