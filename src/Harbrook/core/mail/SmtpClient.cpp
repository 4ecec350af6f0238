/*
 * Wraps one mail-client handle from creation to destruction and keeps the code of the latest
 * failure. The parameter block must be set before create(), which passes it on, and the handle
 * that create() stores is used by all later steps.
 */
#include "SmtpClient.h"

#include <cstring>

SmtpClient::SmtpClient()
    : m_handle(-1)
    , m_lastError(0)
{
    std::memset(&m_param, 0, sizeof m_param);
    std::memset(&m_body, 0, sizeof m_body);
}

SmtpClient::~SmtpClient()
{
    KVMAIL_Destroy(m_handle);
    // The block holds the account password.
    std::memset(&m_param, 0, sizeof m_param);
}

void SmtpClient::setParam(const SMTP_CLIENT_PARAM &param)
{
    std::memcpy(&m_param, &param, sizeof m_param);
}

bool SmtpClient::create()
{
    // Held in a local first, so a failed creation leaves m_handle at -1.
    const int32_t handle = KVMAIL_Create(&m_param);
    if (handle == -1) {
        m_lastError = static_cast<int>(KVU_GetLastError());
        return false;
    }
    m_handle = handle;
    return true;
}

void SmtpClient::addRecipients(const std::vector<MAIL_RECIPIENT> &recipients)
{
    for (const MAIL_RECIPIENT &r : recipients) {
        m_recipients.push_back(r);
        // A refused recipient does not stop the loop; a later refusal overwrites its code.
        if (KVMAIL_AddRecipient(m_handle, r.kind, r.address.c_str(), r.name.c_str()) == 0)
            m_lastError = static_cast<int>(KVU_GetLastError());
    }
}

void SmtpClient::addAttachments(const std::vector<MAIL_ATTACHMENT> &attachments)
{
    for (const MAIL_ATTACHMENT &a : attachments) {
        m_attachments.push_back(a);
        if (KVMAIL_AddAttachment(m_handle, a.kind, a.path.c_str(), a.name.c_str(), a.flags) == 0)
            m_lastError = static_cast<int>(KVU_GetLastError());
    }
}

int SmtpClient::setBody(const MAIL_BODY *body)
{
    if (KVMAIL_SetMailBody(m_handle, body) == 0)
        m_lastError = static_cast<int>(KVU_GetLastError());
    // May be the code of an earlier failed step, even when the body itself was accepted.
    return m_lastError;
}

int SmtpClient::send()
{
    KVMAIL_SendMail(m_handle, 0, 0);
    // Replaces whatever an earlier step left, so a caller that needs the code from create() must
    // read it before sending.
    m_lastError = static_cast<int>(KVU_GetLastError());
    return m_lastError;
}

int SmtpClient::lastError() const
{
    return m_lastError;
}
