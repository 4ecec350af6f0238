/*
 * Moves the mail settings between the page's controls and EMAIL_PARAMETERS, and sends a test mail
 * from what the fields hold at that moment. A click on Test runs through check, getParams and
 * testMailOf to m_notifyThread, whose sigSendOver leads back to onTestMailOver. m_testRunning
 * spans that round trip and, together with the Enable box, decides whether Test can be clicked.
 * Validators bound what can be typed, while portValue and check judge the finished text.
 */
#include "EmailParametersWidget.h"

#include "config/EmailNotifyThread.h"
#include "settings/settings.h"
#include "ui_EmailParametersWidget.h"

#include <widgets/StoredTextValidator.h>

#include <openssl/crypto.h>

#include <QDebug>
#include <QRegExp>
#include <QRegExpValidator>

#include <cstring>
#include <initializer_list>

namespace {

// Counted in characters, whereas the limits set through StoredTextValidator come from the sizes in
// bytes of the MAIL_CONFIG fields; a typed text has to pass both.
constexpr int kTextLength = 48;

// Digits only, at most 65535; "0" may stand while typing but is no port.
class PortValidator : public QRegExpValidator {
public:
    explicit PortValidator(QObject* parent)
        : QRegExpValidator(QRegExp(QStringLiteral("[0-9]+"), Qt::CaseSensitive, QRegExp::RegExp), parent)
    {
    }

    // The base class sorts out letters and the empty text first, then the number decides. With
    // "6553" in the field, a further 5 gives 65535 and stands, while a further 6 gives 65536,
    // which is Invalid, so the line edit refuses the key.
    State validate(QString& input, int& pos) const override
    {
        const State state = QRegExpValidator::validate(input, pos);
        if (state != Acceptable)
            return state;
        bool ok = false;
        const int port = input.toInt(&ok, 10);
        if (!ok || port > 65535)
            return Invalid;
        return port == 0 ? Intermediate : Acceptable;
    }
};

// The port field's number when it lies in 1..65535, otherwise 0.
int portValue(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok, 10);
    // Empty text and "0", which the validator lets stand while typing, both end as 0 here, so
    // callers need only one test for "no port".
    return ok && port >= 1 && port <= 65535 ? port : 0;
}

} // namespace

EmailParametersWidget::EmailParametersWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::EmailParametersWidget)
{
    ui->setupUi(this);

    ui->noneRadioBtn->setChecked(true);
    // The record has no initializer in the class, so it is zeroed here before a test mail uses it.
    std::memset(&m_testParam, 0, sizeof m_testParam);
    setFieldsEnabled(false);

    for (QLineEdit* edit : {ui->userNameEdit, ui->recipientAddressEdit, ui->senderAddressEdit, ui->passwordEdit,
                            ui->smtpServerEdit})
        edit->setMaxLength(kTextLength);
    // No text longer than its record field takes is let in: it would be cut
    // when stored.
    StoredTextValidator::limit(ui->userNameEdit, sizeof(MAIL_CONFIG::MailName));
    StoredTextValidator::limit(ui->recipientAddressEdit, sizeof(MAIL_CONFIG::MailTo));
    StoredTextValidator::limit(ui->senderAddressEdit, sizeof(MAIL_CONFIG::MailFrom));
    StoredTextValidator::limit(ui->passwordEdit, sizeof(MAIL_CONFIG::MailPassword));
    StoredTextValidator::limit(ui->smtpServerEdit, sizeof(MAIL_CONFIG::SMTPAddr));
    ui->portEdit->setValidator(new PortValidator(this));
    ui->portEdit->setMaxLength(5);

    m_notifyThread = new EmailNotifyThread(this);

    connect(ui->m_testBtn, &QPushButton::clicked, this, [this] { sendTestMail(); });
    connect(ui->notifyCheckBox, &QCheckBox::stateChanged, this, [this](int state) { setFieldsEnabled(state != 0); });
    connect(m_notifyThread, &EmailNotifyThread::sigSendOver, this, &EmailParametersWidget::onTestMailOver);
}

EmailParametersWidget::~EmailParametersWidget()
{
    // sendTestMail hands the thread m_testParam, so the thread is released before that memory is
    // wiped and the controls are deleted.
    m_notifyThread->releaseFrom(this);
    // A plain memset on memory that is about to go may be dropped by the compiler; OPENSSL_cleanse
    // is made to stay.
    OPENSSL_cleanse(&m_testParam, sizeof m_testParam);
    delete ui;
}

void EmailParametersWidget::setFieldsEnabled(bool on)
{
    // notifyCheckBox is not in this list: disabled along with the rest, it could not be ticked
    // again.
    for (QWidget* w : std::initializer_list<QWidget*>{
             ui->noneRadioBtn, ui->sslRadioBtn, ui->starttlsRadioBtn, ui->downloadComplete,
             ui->downLoadExceptionCheckBox, ui->pastUnCompleted, ui->recipientAddressEdit, ui->smtpServerEdit,
             ui->senderAddressEdit, ui->portEdit, ui->userNameEdit, ui->passwordEdit})
        w->setEnabled(on);
    // One test mail at a time.
    ui->m_testBtn->setEnabled(on && !m_testRunning);
}

EMAIL_PARAMETERS EmailParametersWidget::getParams() const
{
    EMAIL_PARAMETERS params;
    params.enable = ui->notifyCheckBox->isChecked() ? 1 : 0;
    // The numbers must match the switch in setParams: 0 for none, 1 for STARTTLS, 2 for SSL.
    // STARTTLS is the remaining case here, so it is not asked for by name.
    if (ui->noneRadioBtn->isChecked())
        params.encryptionType = 0;
    else if (ui->sslRadioBtn->isChecked())
        params.encryptionType = 2;
    else
        params.encryptionType = 1;
    params.whenFinish = ui->downloadComplete->isChecked() ? 1 : 0;
    params.whenException = ui->downLoadExceptionCheckBox->isChecked() ? 1 : 0;
    params.whenDiscardPast = ui->pastUnCompleted->isChecked() ? 1 : 0;
    params.receiverAddress = ui->recipientAddressEdit->text().trimmed();
    params.smtpAddr = ui->smtpServerEdit->text().trimmed();
    params.senderAddress = ui->senderAddressEdit->text().trimmed();
    params.mailName = ui->userNameEdit->text().trimmed();
    params.mailPassword = ui->passwordEdit->text();
    params.smtpPort = portValue(ui->portEdit->text());
    return params;
}

void EmailParametersWidget::setParams(const EMAIL_PARAMETERS& params)
{
    ui->notifyCheckBox->setChecked(params.enable != 0);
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
    default:
        break;
    }
    ui->downloadComplete->setChecked(params.whenFinish != 0);
    ui->downLoadExceptionCheckBox->setChecked(params.whenException != 0);
    ui->pastUnCompleted->setChecked(params.whenDiscardPast != 0);
    ui->recipientAddressEdit->setText(params.receiverAddress);
    ui->smtpServerEdit->setText(params.smtpAddr);
    ui->senderAddressEdit->setText(params.senderAddress);
    ui->portEdit->setText(params.smtpPort >= 1 && params.smtpPort <= 65535 ? QString::number(params.smtpPort)
                                                                           : QString());
    ui->userNameEdit->setText(params.mailName);
    ui->passwordEdit->setText(params.mailPassword);
    // setChecked emits stateChanged only when the box really changes, so this call sets the
    // fields' state also when the box already stood right.
    setFieldsEnabled(params.enable != 0);
}

bool EmailParametersWidget::check() const
{
    // A field of blanks counts as empty (the password is handed on with its
    // blanks all the same).
    for (QLineEdit* edit : {ui->recipientAddressEdit, ui->smtpServerEdit, ui->senderAddressEdit, ui->userNameEdit,
                            ui->passwordEdit}) {
        if (edit->text().trimmed().isEmpty())
            return false;
    }
    return portValue(ui->portEdit->text()) != 0;
}

void EmailParametersWidget::sendTestMail()
{
    if (m_testRunning || !check())
        return;
    // Set before the thread starts, so that setFieldsEnabled keeps Test off if Enable is unticked
    // and ticked again while the mail is under way.
    m_testRunning = true;
    ui->m_testBtn->setEnabled(false);

    m_notifyThread->startTestMail(
        m_testParam, testMailOf(getParams(), tr("test email"), tr("this is from Quayhold software.")));
}

void EmailParametersWidget::onTestMailOver(int errorCode)
{
    m_testRunning = false;
    // Enable may have been unticked while the mail was being sent, so the button follows the box
    // instead of simply coming back on.
    ui->m_testBtn->setEnabled(ui->notifyCheckBox->isChecked());
    qDebug().noquote() << QStringLiteral("Email send error string : ") + smtpResultText(errorCode);
}

QString EmailParametersWidget::smtpResultText(int code)
{
    switch (code) {
    case 0:
        return tr("Sent.");
    case 7:
        return tr("Connection server failed.");
    case 9:
        return tr("Failed to receive data from server.");
    case 10:
        return tr("Receive data timeout from server.");
    case 17:
        return tr("Parameter error. The input or output parameter is empty, or the input and output values are "
                  "not required.");
    case 450:
    case 550:
        return tr("The requested mail operation has not been completed. For example, the mailbox is unavailable.");
    case 501:
        return tr("Parameter format error.");
    case 530:
        return tr("A server that requires authentication, without authentication.");
    case 535:
        return tr("User authentication failed.");
    case 552:
        return tr("Memory limit, mail contains too much content.");
    case 553:
        return tr("The mailbox name is not available. The requested operation is not performed.");
    case 554:
        return tr("Failed to connect to the server.");
    case 5002:
        return tr("Attachment exceeds size limit.");
    default:
        // The number is appended without a blank: 421 gives "Other errors.421", so an unlisted
        // code can still be read in the debug output.
        return tr("Other errors.") + QString::number(code);
    }
}
