#include "EmailNotifyThread.h"

#include <mail/SmtpClient.h>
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
    m_body.text = m_bodyText.constData();
    m_body.length = static_cast<uint32_t>(m_bodyText.size());
    m_recipients = recipients;
}

void EmailNotifyThread::run()
{
    int code = 0;
    {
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
