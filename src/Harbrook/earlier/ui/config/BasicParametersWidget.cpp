/*
 * Shows the basic settings, hands them back as a BASIC_PARAMETERS, and switches the automatic
 * log-on and the autostart entry. The auto-start box controls whether the account fields can be
 * edited. Nothing is stored here: ConfigMainPage fills the page, collects its values, stores them
 * and only then has the auto-start state applied, which is read from the controls again.
 */
#include "BasicParametersWidget.h"

#include "config/WindowsLogon.h"
#include "settings/settings.h"
#include "ui_BasicParametersWidget.h"

#include <autostart/Autostart.h>
#include <core/velui_core.h>
#include <widgets/ConnectReport.h>
#include <widgets/StoredTextValidator.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegExp>
#include <QRegExpValidator>

namespace {

// The running program's file in the program folder.
QString programPath()
{
    // Only the file name comes from the running path; the folder comes from GetTargetPath.
    const QString file = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QDir(velui::GetTargetPath()).filePath(file);
}

} // namespace

const char BasicParametersWidget::kAutoStartName[] = "Quayhold";

BasicParametersWidget::BasicParametersWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::BasicParametersWidget)
{
    ui->setupUi(this);
    initUi();
    initConnnection();
}

BasicParametersWidget::~BasicParametersWidget()
{
    // The Ui object is not a QObject, so no parent deletes it.
    delete ui;
}

void BasicParametersWidget::initUi()
{
    ui->usernameEdit->setMaxLength(20);
    ui->usernameEdit->setEnabled(false);
    ui->passwordEdit->setMaxLength(255);
    ui->passwordEdit->setEchoMode(QLineEdit::Password);
    // Lets no apostrophe into the password.
    ui->passwordEdit->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("/*[^']*$/"), Qt::CaseSensitive, QRegExp::RegExp), this));
    // Nothing longer than the stored fields take, which would be cut.
    StoredTextValidator::limit(ui->usernameEdit, sizeof(SYSTEM_CONFIG::OSUsername));
    StoredTextValidator::limit(ui->passwordEdit, sizeof(SYSTEM_CONFIG::OSPassword));
    // Ranges the backup engines can use: login attempts 0..99 (0 and 1 both
    // mean one attempt), 1..32 immediate-backup threads.
    ui->m_maxReconnSpinBox->setRange(0, 99);
    ui->m_maxBackupSpinBox->setRange(1, 32);
}

void BasicParametersWidget::initConnnection()
{
    HARBROOK_CHECK_CONNECT(connect(ui->autoCheckBox, SIGNAL(stateChanged(int)), this, SLOT(onAutoStartChecked(int))));
}

void BasicParametersWidget::onAutoStartChecked(int state)
{
    // When the call comes from the box's own signal the state is already equal, so no second
    // signal follows. A direct call of the slot brings the box into line.
    ui->autoCheckBox->setCheckState(static_cast<Qt::CheckState>(state));
    setLogonEditsEnabled(state != Qt::Unchecked);
}

void BasicParametersWidget::setLogonEditsEnabled(bool enabled)
{
    ui->usernameEdit->setEnabled(enabled);
    ui->passwordEdit->setEnabled(enabled);
}

void BasicParametersWidget::setParams(const BASIC_PARAMETERS& params)
{
    ui->autoCheckBox->setChecked(params.autoStart);
    ui->usernameEdit->setText(params.osUserName);
    ui->passwordEdit->setText(params.osPassword);
    ui->m_maxReconnSpinBox->setValue(params.maxReconnect);
    // The spin box clamps to its range of 1 to 32, so the 0 of a default SYSTEM_CONFIG appears as
    // 1 and is saved as 1.
    ui->m_maxBackupSpinBox->setValue(params.backupThreadNumber);
    ui->swithcCheckBox->setChecked(params.switchToPlanBackup);
    // Needed besides the signal connection: setChecked emits nothing when the box already has that
    // state, so the fields would not be updated.
    setLogonEditsEnabled(params.autoStart);
}

BASIC_PARAMETERS BasicParametersWidget::getParams() const
{
    BASIC_PARAMETERS params;
    params.autoStart = ui->autoCheckBox->isChecked();
    params.osUserName = ui->usernameEdit->text().trimmed();
    params.osPassword = ui->passwordEdit->text().trimmed();
    params.maxReconnect = ui->m_maxReconnSpinBox->value();
    params.backupThreadNumber = ui->m_maxBackupSpinBox->value();
    // Reported as off whatever the box shows, because this option is not stored.
    params.switchToPlanBackup = false;
    return params;
}

bool BasicParametersWidget::applyAutoStart()
{
    return setAutoStart(ui->autoCheckBox->isChecked());
}

bool BasicParametersWidget::setAutoStart(bool enable)
{
    // Trimmed as in getParams, so the log-on uses the same name that was stored.
    const QString userName = ui->usernameEdit->text().trimmed();
    if (enable)
        windows_logon::enableAutoLogon(userName, ui->passwordEdit->text().trimmed());
    else
        windows_logon::disableAutoLogon();
    // Only the autostart entry decides the result; the log-on calls above do not affect it.
    return autostart::setAutoStart(QString::fromLatin1(kAutoStartName), programPath(), enable);
}
