#include "EmailSender.h"

#include "SmtpClient.h"
#include "core/velui_core.h"
#include "log/OperationLog.h"
#include "settings/settings.h"

#include <QByteArray>
#include <QMutexLocker>
#include <QObject>

#include <cstring>
#include <vector>

namespace {

// Copies text into a zeroed field of the parameter block: at most size - 1
// bytes, never ending inside a UTF-8 sequence.
void copyText(char *field, size_t size, const char *text, size_t length)
{
    if (length > size - 1) {
        length = size - 1;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(field, text, length);
    field[length] = '\0';
}

template <size_t N>
void copyText(char (&field)[N], const QByteArray &text)
{
    copyText(field, N, text.constData(), static_cast<size_t>(text.size()));
}

// A text field of the settings record, read no further than its width.
template <size_t N>
QByteArray fieldText(const char (&field)[N])
{
    const void *end = std::memchr(field, '\0', N);
    return QByteArray(field, end ? static_cast<const char *>(end) - field : int(N));
}

} // namespace

namespace Email {

EmailSender *EmailSender::instance()
{
    return velui::UiSingleton<EmailSender>::Instance();
}

void EmailSender::updateSettings(const MAIL_CONFIG &)
{
}

void EmailSender::send(const QString &message)
{
    QMutexLocker lock(&m_mutex);

    MAIL_CONFIG config;
    g_mailConfig->get(&config);

    SMTP_CLIENT_PARAM param;
    std::memset(&param, 0, sizeof param);
    param.security = (config.EncryptionType >= 0 && config.EncryptionType <= 2)
                         ? static_cast<uint32_t>(config.EncryptionType) : 0u;
    param.reserved4 = 2;
    copyText(param.server, fieldText(config.SMTPAddr));
    param.port = config.SMTPPort;
    copyText(param.sender, fieldText(config.MailFrom));
    // Subject and body go through the program's one 8-bit conversion (UTF-8),
    // whatever the locale's codec, as the mail client reads them.
    copyText(param.subject, velui::ConvertFromUnicode(QObject::tr("Harbrook")));
    copyText(param.userName, fieldText(config.MailName));
    copyText(param.password, fieldText(config.MailPassword));
    param.reserved1164 = 0;
    param.reserved1168 = 1;
    param.reserved1300[0] = param.reserved1300[1] = param.reserved1300[2] = 0;

    MAIL_RECIPIENT recipient;
    recipient.kind = 0;
    recipient.address = fieldText(config.MailTo).toStdString();
    recipient.name = recipient.address;
    const std::vector<MAIL_RECIPIENT> recipients{recipient};

    const QByteArray text = velui::ConvertFromUnicode(message);
    MAIL_BODY body;
    std::memset(&body, 0, sizeof body);
    body.text = text.constData();
    body.length = static_cast<uint32_t>(text.size());

    int code = 0;
    {
        SmtpClient client;
        client.setParam(param);
        // A client that could not be made says why; the later steps fail
        // harmlessly with their own code.
        const int createError = client.create() ? 0 : client.lastError();
        client.addRecipients(recipients);
        client.setBody(&body);
        const int sendError = client.send();
        code = createError != 0 ? createError : sendError;
    }

    // A notice that did not go out is an exception entry of the operation
    // log with the mail client's code (the server's answer, or why no server
    // answered): once for a streak of failures, which a sent notice ends.
    if (code == 0) {
        m_failing = false;
    } else if (!m_failing) {
        m_failing = true;
        writeLog(LOG_TYPE_EXCEPTION, LOG_SUB_MAIL_FAILURE,
                 QObject::tr("Mail notice could not be sent. Error:%1").arg(code));
    }

    // Neither copy of the password outlives the notice.
    std::memset(param.password, 0, sizeof param.password);
    std::memset(config.MailPassword, 0, sizeof config.MailPassword);
}

} // namespace Email
