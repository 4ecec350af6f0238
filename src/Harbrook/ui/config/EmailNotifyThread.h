#pragma once
// Sends one test mail on its own thread through the mail client and reports
// the client's result code (0 when the mail was sent).

#include <korvaux.h>

#include <QByteArray>
#include <QString>
#include <QThread>

#include <vector>

// What a settings page's Test button sends, from the page's values.
struct TestMail {
    int encryptionType = 0; // 0 none, 1 STARTTLS, 2 SSL
    QString server;
    int port = 0;
    QString sender;
    QString receiver;       // the one recipient
    QString userName;
    QString password;
    QString subject;        // translated by the page
    QString body;           // translated by the page
};

// The test mail of a settings page's values (the EMAIL_PARAMETERS of either
// build), with the page's translated subject and body.
template <class EmailParameters>
TestMail testMailOf(const EmailParameters& params, const QString& subject, const QString& body)
{
    TestMail mail;
    mail.encryptionType = params.encryptionType;
    mail.server = params.smtpAddr;
    mail.port = params.smtpPort;
    mail.sender = params.senderAddress;
    mail.receiver = params.receiverAddress;
    mail.userName = params.mailName;
    mail.password = params.mailPassword;
    mail.subject = subject;
    mail.body = body;
    return mail;
}

class EmailNotifyThread : public QThread {
    Q_OBJECT
public:
    explicit EmailNotifyThread(QObject* parent = nullptr);
    ~EmailNotifyThread() override;

    // Copies the parameter block, the body text (as local 8-bit text, which
    // the thread's MAIL_BODY points at) and the recipients for the next run.
    // Call it only while the thread is not running.
    void setParams(const SMTP_CLIENT_PARAM& param, const QString& body,
                   const std::vector<MAIL_RECIPIENT>& recipients);

    // Zeroes and fills the page's parameter block for the mail (texts in
    // UTF-8, the subject in the local 8-bit encoding), hands it with the body
    // and the one recipient to the thread once a previous run has returned,
    // wipes the block and starts the thread.
    void startTestMail(SMTP_CLIENT_PARAM& block, const TestMail& mail);

    // For the owner's destructor: a run still under way is left to finish on
    // its own, and the thread object then deletes itself; an idle thread
    // stays the owner's child.
    void releaseFrom(QObject* owner);

signals:
    void sigSendOver(int code);

protected:
    void run() override;

private:
    void clearParams();

    SMTP_CLIENT_PARAM m_param;
    QByteArray m_bodyText;
    MAIL_BODY m_body;
    std::vector<MAIL_RECIPIENT> m_recipients;
};
