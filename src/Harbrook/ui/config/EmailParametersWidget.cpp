/*
 * Edits the mail notice settings and sends a test mail made from them. setParams fills the
 * controls, getParams reads them back, and check decides whether the values may be used, showing
 * the first failing field through its marker and tip. The text fields are reached by index through
 * field(), so checking, tips and enabling share one order. m_testRunning links sendTestMail to
 * onTestMailOver: the first sets it and disables the Test button, the second clears it once the
 * worker thread has reported.
 */
#include "EmailParametersWidget.h"

#include "config/EmailNotifyThread.h"
#include "config/TabChain.h"
#include "ui_EmailParametersWidget.h"

#include <settings/settings.h>
#include <utils/utils.h>
#include <core/velui_core.h>
#include <velui.h>
#include <widgets/ConnectReport.h>
#include <widgets/StoredTextValidator.h>
#include <widgets/TipMessageItem.h>

#include <openssl/crypto.h>

#include <QEvent>
#include <QRegExp>

#include <cstring>

namespace {

const char kAlarmIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/alarm.png";
const char kSuccessIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/success.png";
const char kErrorIcon[] = ":/Tapestra/Harbrook/Images/Harbrook/icon/error.png";

// Characters the text fields refuse: \ / : * ? " < > |
const char kRefusedCharacters[] = "[\\\\/:*?\"<>|]";

// The port field's value, or -1 when it holds something other than a number
// in 1..65535; 0 when it is empty.
int portValue(const QString& text)
{
    if (text.trimmed().isEmpty())
        return 0;
    bool ok = false;
    // " 25 " gives 25 after trimming; "70000" parses but is out of range, and "12a" leaves ok
    // false, so both give -1.
    const int port = text.trimmed().toInt(&ok, 10);
    return ok && port >= 1 && port <= 65535 ? port : -1;
}

} // namespace

EmailParametersWidget::EmailParametersWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::EmailParametersWidget)
{
    ui->setupUi(this);
    // init creates the worker thread that initConnection connects to, so it has to run first.
    init();
    initConnection();
}

EmailParametersWidget::~EmailParametersWidget()
{
    // The thread is a child of this page and its destructor waits for the run to end. Without the
    // release, closing the page during a test would block until the mail server had answered or
    // failed.
    m_notifyThread->releaseFrom(this);
    OPENSSL_cleanse(&m_testParam, sizeof m_testParam);
    delete ui;
}

void EmailParametersWidget::init()
{
    ui->notifyCheckBox->setChecked(false);
    ui->sslRadioBtn->setChecked(true);
    std::memset(&m_testParam, 0, sizeof m_testParam);
    // The check box is not connected yet, so what onNotifyStateChanged does on later changes is
    // done by hand here.
    setFieldsEnabled(false);

    const QRegExp refused(QString::fromLatin1(kRefusedCharacters));
    ui->recipientAddressEdit->setValidator(new velui::RegExpValidator(32, refused, this));
    ui->smtpServerEdit->setValidator(new velui::RegExpValidator(32, refused, this));
    ui->senderAddressEdit->setValidator(new velui::RegExpValidator(32, refused, this));
    ui->userNameEdit->setValidator(new velui::RegExpValidator(48, refused, this));
    ui->passwordEdit->setValidator(new velui::RegExpValidator(16, refused, this));
    ui->portEdit->setValidator(new velui::IntValidator(1, 65535, this));
    // No text longer than its record field takes is let in: it would be cut
    // when stored.
    StoredTextValidator::limit(ui->recipientAddressEdit, sizeof(MAIL_CONFIG::MailTo));
    StoredTextValidator::limit(ui->smtpServerEdit, sizeof(MAIL_CONFIG::SMTPAddr));
    StoredTextValidator::limit(ui->senderAddressEdit, sizeof(MAIL_CONFIG::MailFrom));
    StoredTextValidator::limit(ui->userNameEdit, sizeof(MAIL_CONFIG::MailName));
    StoredTextValidator::limit(ui->passwordEdit, sizeof(MAIL_CONFIG::MailPassword));
    for (int i = 0; i < FieldCount; ++i)
        field(i).edit->setPlaceholderText(tr("Please enter..."));
    ui->passwordEdit->setEchoMode(QLineEdit::Password);
    // An input method could show or remember the characters while they are composed, which a
    // password must not allow.
    ui->passwordEdit->setAttribute(Qt::WA_InputMethodEnabled, false);

    m_notifyThread = new EmailNotifyThread(this);

    for (int i = 0; i < FieldCount; ++i) {
        field(i).edit->installEventFilter(this);
        // A shown tip takes the height of its text, no more; hidden, it
        // keeps its room, so that the fields below stay where they are.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        policy.setRetainSizeWhenHidden(true);
        field(i).tip->setSizePolicy(policy);
    }
    hideAllTips();
}

void EmailParametersWidget::initConnection()
{
    HARBROOK_CHECK_CONNECT(connect(ui->m_testBtn, SIGNAL(clicked()), this, SLOT(sendTestMail())));
    HARBROOK_CHECK_CONNECT(
        connect(ui->notifyCheckBox, SIGNAL(stateChanged(int)), this, SLOT(onNotifyStateChanged(int))));
    // Changes of the radio buttons are not connected, although the tab chain runs through the
    // checked one; the rebuild at this signal takes up a choice made since the last one.
    HARBROOK_CHECK_CONNECT(connect(ui->notifyCheckBox, SIGNAL(signalFocusIn()), this, SLOT(updateTabOrder())));
    HARBROOK_CHECK_CONNECT(connect(m_notifyThread, SIGNAL(sigSendOver(int)), this, SLOT(onTestMailOver(int))));
}

EmailParametersWidget::Field EmailParametersWidget::field(int index) const
{
    switch (index) {
    case Receiver:
        return {ui->recipientAddressEdit, ui->reveicerLabel, ui->receiverErrorFrame};
    case Server:
        return {ui->smtpServerEdit, ui->smtpLabel, ui->smtpErrorFrame};
    case Sender:
        return {ui->senderAddressEdit, ui->senderLabel, ui->senderErrorFrame};
    case Port:
        return {ui->portEdit, ui->portLabel, ui->portErrorFrame};
    case UserName:
        return {ui->userNameEdit, ui->usernameLabel, ui->usernameErrorFrame};
    // Password has no case of its own and is served here, as any index outside the enum would be.
    default:
        return {ui->passwordEdit, ui->passwordLabel, ui->passwordErrorFrame};
    }
}

EMAIL_PARAMETERS EmailParametersWidget::getParams() const
{
    EMAIL_PARAMETERS params;
    params.enable = ui->notifyCheckBox->isChecked();
    // Two of the three buttons are tested and STARTTLS, type 1, is what remains. setParams maps
    // the same numbers back to the buttons.
    if (ui->noneRadioBtn->isChecked())
        params.encryptionType = 0;
    else if (ui->sslRadioBtn->isChecked())
        params.encryptionType = 2;
    else
        params.encryptionType = 1;
    // No control stands for this kind of notice, so the result is 0 whatever setParams was given.
    params.whenStart = 0;
    params.whenFinish = ui->downloadComplete->isChecked() ? 1 : 0;
    params.whenException = ui->downLoadExceptionCheckBox->isChecked() ? 1 : 0;
    params.whenDiscardPast = ui->pastUnCompleted->isChecked() ? 1 : 0;
    params.receiverAddress = ui->recipientAddressEdit->text().trimmed();
    params.senderAddress = ui->senderAddressEdit->text().trimmed();
    params.smtpAddr = ui->smtpServerEdit->text().trimmed();
    params.mailName = ui->userNameEdit->text().trimmed();
    // Unlike the other texts the password is not trimmed, since a space at either end may belong
    // to it.
    params.mailPassword = ui->passwordEdit->text();
    // An invalid port (-1) and an empty one (0) both end up as 0 here, so a caller that has to
    // tell them apart must run check first.
    params.smtpPort = qMax(0, portValue(ui->portEdit->text()));
    return params;
}

void EmailParametersWidget::setParams(const EMAIL_PARAMETERS& params)
{
    hideAllTips();
    ui->downLoadExceptionCheckBox->setChecked(params.whenException != 0);
    // When this changes the box, onNotifyStateChanged runs at once: it enables or disables the
    // fields and rebuilds the tab chain. The encryption button is set after that, so the chain
    // takes it up at its next rebuild.
    ui->notifyCheckBox->setChecked(params.enable);
    switch (params.encryptionType) {
    case 0:
        ui->noneRadioBtn->setChecked(true);
        break;
    case 1:
        ui->starttlsRadioBtn->setChecked(true);
        break;
    case 2:
        ui->sslRadioBtn->setChecked(true);
        break;
    // An unknown type leaves the current choice standing, which is SSL on a page just built.
    default:
        break;
    }
    ui->downloadComplete->setChecked(params.whenFinish != 0);
    ui->pastUnCompleted->setChecked(params.whenDiscardPast != 0);
    ui->passwordEdit->setText(params.mailPassword);
    // An empty port is stored as 0 and shown empty again.
    ui->portEdit->setText(params.smtpPort > 0 ? QString::number(params.smtpPort) : QString());
    ui->recipientAddressEdit->setText(params.receiverAddress);
    ui->senderAddressEdit->setText(params.senderAddress);
    ui->smtpServerEdit->setText(params.smtpAddr);
    ui->userNameEdit->setText(params.mailName);
}

int EmailParametersWidget::firstFailingField() const
{
    for (int i = 0; i < FieldCount; ++i) {
        const QString text = field(i).edit->text();
        // The port fails only on -1, so an empty one passes. The other fields are trimmed for this
        // test, the password too: one made of spaces alone counts as empty here although getParams
        // would return it unchanged.
        if (i == Port ? portValue(text) < 0 : text.trimmed().isEmpty())
            return i;
    }
    return -1;
}

bool EmailParametersWidget::check()
{
    // With notices off nothing is examined, so incomplete fields do not keep the page from being
    // accepted.
    if (!ui->notifyCheckBox->isChecked())
        return true;
    if (!ui->downloadComplete->isChecked() && !ui->downLoadExceptionCheckBox->isChecked()
        && !ui->pastUnCompleted->isChecked()) {
        velui::LightTipDialogManager::showLightTipInfo(
            QString::fromLatin1(kAlarmIcon), tr("please choose the notification type first."), this);
        return false;
    }
    hideAllTips();
    // The failing index picks the message, so the texts must stand in the order of FieldIndex:
    // index 3, for instance, is Port. A field added to the enum needs its text at the same place.
    const QString messages[FieldCount] = {
        tr("Receiver's address cannot be empty."), tr("SMTP Address cannot be empty."),
        tr("Sender's address cannot be empty."),   tr("Port must be between 1 and 65535."),
        tr("User name cannot be empty."),          tr("Password cannot be empty."),
    };
    // Only the first failing field is marked; the next one shows up at the next check.
    const int failing = firstFailingField();
    if (failing < 0)
        return true;
    showFieldError(failing, messages[failing]);
    return false;
}

void EmailParametersWidget::focusFirstEmptyField()
{
    // The failing field is worked out again from the current texts, so no result of an earlier
    // check is needed. If check failed only because no notice kind was chosen, the index is -1 and
    // the focus stays where it is.
    const int index = firstFailingField();
    if (index >= 0)
        field(index).edit->setFocus();
}

void EmailParametersWidget::hideAllTips()
{
    for (int i = 0; i < FieldCount; ++i) {
        const Field f = field(i);
        f.marker->hide();
        f.tip->hide();
        // Field holds a plain QLineEdit pointer, so the state is set only where the widget really
        // is a MultiStateLineEdit.
        if (auto* edit = qobject_cast<velui::MultiStateLineEdit*>(f.edit))
            edit->setLineEditState(velui::MultiStateLineEdit::RestoreState);
    }
}

void EmailParametersWidget::showFieldError(int index, const QString& message)
{
    const Field f = field(index);
    f.tip->setText(message);
    f.tip->show();
    f.marker->show();
    if (auto* edit = qobject_cast<velui::MultiStateLineEdit*>(f.edit))
        edit->setLineEditState(velui::MultiStateLineEdit::ErrorState);
}

bool EmailParametersWidget::eventFilter(QObject* watched, QEvent* event)
{
    // A mouse press in a field takes back that field's error and leaves the others marked.
    // Reaching the field by keyboard does not clear it; the next check or setParams does.
    if (event->type() == QEvent::MouseButtonPress) {
        for (int i = 0; i < FieldCount; ++i) {
            const Field f = field(i);
            if (watched != f.edit)
                continue;
            f.tip->hide();
            f.marker->hide();
            if (auto* edit = qobject_cast<velui::MultiStateLineEdit*>(f.edit))
                edit->setLineEditState(velui::MultiStateLineEdit::RestoreState);
        }
    }
    // The press is not consumed, so the edit still gets it and places its cursor.
    return QWidget::eventFilter(watched, event);
}

QWidget* EmailParametersWidget::firstFocusWidget() const
{
    return ui->notifyCheckBox;
}

void EmailParametersWidget::setOkButton(QWidget* button)
{
    m_okButton = button;
    updateTabOrder();
}

void EmailParametersWidget::setCancelButton(QWidget* button)
{
    m_cancelButton = button;
    updateTabOrder();
}

// The Test button also depends on m_testRunning; otherwise switching the notices off and on during
// a test would enable it again.
void EmailParametersWidget::setFieldsEnabled(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->noneRadioBtn, ui->sslRadioBtn, ui->starttlsRadioBtn, ui->downloadComplete,
             ui->downLoadExceptionCheckBox, ui->pastUnCompleted})
        w->setEnabled(enabled);
    for (int i = 0; i < FieldCount; ++i)
        field(i).edit->setEnabled(enabled);
    // One test mail at a time.
    ui->m_testBtn->setEnabled(enabled && !m_testRunning);
}

void EmailParametersWidget::onNotifyStateChanged(int state)
{
    setFieldsEnabled(state != Qt::Unchecked);
    updateTabOrder();
}

void EmailParametersWidget::sendTestMail()
{
    // The flag is tested first, so that a call during a running test shows no message from check.
    if (m_testRunning || !check())
        return;
    // Set before the thread starts. The thread's signal arrives queued, so onTestMailOver runs in
    // a later turn of the event loop and cannot overtake this.
    m_testRunning = true;
    ui->m_testBtn->setEnabled(false);

    // m_testParam is just a working buffer: startTestMail fills it, copies it into the thread and
    // wipes it before returning.
    m_notifyThread->startTestMail(
        m_testParam, testMailOf(getParams(), tr("test email"), tr("this is from Quayhold software.")));
}

void EmailParametersWidget::onTestMailOver(int code)
{
    m_testRunning = false;
    // The notices may have been switched off while the mail was under way, so the button comes
    // back only if the box is still checked.
    ui->m_testBtn->setEnabled(ui->notifyCheckBox->isChecked());
    if (code == 0)
        velui::LightTipDialogManager::showLightTipInfo(QString::fromLatin1(kSuccessIcon), tr("sent."), this);
    else
        velui::LightTipDialogManager::showLightTipInfo(QString::fromLatin1(kErrorIcon), tr("failed. ") + failureText(code), this);
}

QString EmailParametersWidget::failureText(int code)
{
    switch (code) {
    case KVU_ERR_CONNECT:
        return tr("The mail server cannot be reached (%1).").arg(code);
    case KVU_ERR_RECEIVE:
        return tr("The connection to the mail server broke (%1).").arg(code);
    case KVU_ERR_TIMEOUT:
        return tr("The mail server did not answer in time (%1).").arg(code);
    case KVU_ERR_PARAM:
        return tr("The mail settings are not valid (%1).").arg(code);
    case KVU_ERR_TLS:
        return tr("The secure connection to the mail server failed (%1).").arg(code);
    // Any other code is shown as the server's reply, so 535 reads "The mail server answered 535."
    // Code 0 means success and is handled by the caller.
    default:
        return tr("The mail server answered %1.").arg(code);
    }
}

void EmailParametersWidget::updateTabOrder()
{
    // The buttons join the chain as a pair: after the first of setOkButton and setCancelButton
    // both are still left out as null, and the second call adds them.
    const bool buttons = m_okButton && m_cancelButton;
    QWidget* ok = buttons ? m_okButton : nullptr;
    QWidget* cancel = buttons ? m_cancelButton : nullptr;
    if (!ui->notifyCheckBox->isChecked()) {
        chainTabOrder({ui->notifyCheckBox, ok, cancel});
        return;
    }
    // Tab stops at the checked button of a radio group and the arrow keys move within it, so one
    // button stands for the group in the chain.
    QWidget* radio = ui->noneRadioBtn->isChecked()       ? static_cast<QWidget*>(ui->noneRadioBtn)
                     : ui->starttlsRadioBtn->isChecked() ? static_cast<QWidget*>(ui->starttlsRadioBtn)
                                                         : static_cast<QWidget*>(ui->sslRadioBtn);
    chainTabOrder({ui->notifyCheckBox, radio, ui->downloadComplete, ui->downLoadExceptionCheckBox,
                   ui->pastUnCompleted, ui->recipientAddressEdit, ui->smtpServerEdit, ui->senderAddressEdit,
                   ui->portEdit, ui->userNameEdit, ui->passwordEdit, ui->m_testBtn, ok, cancel});
}
