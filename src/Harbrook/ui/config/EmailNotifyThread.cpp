/*
 * Sends one mail per run on a worker thread. startTestMail fills a parameter block, setParams
 * copies it into the members, and run hands these to SmtpClient and emits its result code. Both
 * threads use the members without a lock, which works because startTestMail waits for an earlier
 * run to end before it writes them and run clears them before it emits.
 */
#include "EmailNotifyThread.h"

#include <mail/SmtpClient.h>
#include <utils/utils.h>
#include <core/velui_core.h>

#include <openssl/crypto.h>

#include <cstring>

EmailNotifyThread::EmailNotifyThread(QObject* parent)
    : QThread(parent)
{
    std::memset(&m_param, 0, sizeof m_param);
    std::memset(&m_body, 0, sizeof m_body);
}

EmailNotifyThread::~EmailNotifyThread()
{
    wait();
    clearParams();
}

void EmailNotifyThread::setParams(const SMTP_CLIENT_PARAM& param, const QString& body,
                                  const std::vector<MAIL_RECIPIENT>& recipients)
{
    std::memcpy(&m_param, &param, sizeof m_param);
    m_bodyText = velui::ConvertFromUnicode(body);
    std::memset(&m_body, 0, sizeof m_body);
    m_body.type = 0;
    // m_body merely points into m_bodyText, so that array has to stay unchanged until run is done
    // with it.
    m_body.text = m_bodyText.constData();
    m_body.length = static_cast<uint32_t>(m_bodyText.size());
    m_recipients = recipients;
}

void EmailNotifyThread::startTestMail(SMTP_CLIENT_PARAM& block, const TestMail& mail)
{
    std::memset(&block, 0, sizeof block);
    block.security = static_cast<uint32_t>(mail.encryptionType);
    block.reserved4 = 2;
    copyTextCut(block.server, mail.server.toUtf8());
    block.port = static_cast<uint16_t>(mail.port);
    copyTextCut(block.sender, mail.sender.toUtf8());
    copyTextCut(block.subject, velui::ConvertFromUnicode(mail.subject));
    copyTextCut(block.userName, mail.userName.toUtf8());
    QByteArray password = mail.password.toUtf8();
    copyTextCut(block.password, password);
    // toUtf8 made one more copy of the password, and freeing the array would not erase its bytes.
    OPENSSL_cleanse(password.data(), static_cast<size_t>(password.size()));
    block.reserved1164 = 0;
    block.reserved1168 = 1;

    MAIL_RECIPIENT recipient;
    recipient.kind = KVMAIL_RCPT_TO;
    recipient.address = mail.receiver.toUtf8().toStdString();
    recipient.name = recipient.address;

    // A thread that reported its last result may still be returning.
    wait();
    setParams(block, mail.body, {recipient});
    OPENSSL_cleanse(&block, sizeof block);
    start();
}

void EmailNotifyThread::releaseFrom(QObject* owner)
{
    if (!isRunning())
        return;
    disconnect(owner);
    setParent(nullptr);
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    // A run that ended before the connect above has already emitted finished, so no deleteLater
    // would follow it.
    if (isFinished())
        delete this;
}

void EmailNotifyThread::run()
{
    int code = 0;
    {
        // The inner block destroys the client before clearParams wipes the values it was given.
        SmtpClient client;
        client.setParam(m_param);
        if (client.create()) {
            client.addRecipients(m_recipients);
            client.setBody(&m_body);
            client.send();
        }
        code = client.lastError();
    }
    clearParams();
    emit sigSendOver(code);
}

void EmailNotifyThread::clearParams()
{
    // The block holds the account password.
    OPENSSL_cleanse(&m_param, sizeof m_param);
    std::memset(&m_body, 0, sizeof m_body);
    m_bodyText.clear();
    m_recipients.clear();
}
