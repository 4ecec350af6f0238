#pragma once
// Owner of one mail-client instance: set the parameter block, create, add the
// recipients, set the body, send. An SmtpClient belongs to the thread that
// made it.
#include "korvaux.h"

#include <vector>

class SmtpClient
{
public:
    SmtpClient();
    ~SmtpClient();

    SmtpClient(const SmtpClient &) = delete;
    SmtpClient &operator=(const SmtpClient &) = delete;

    void setParam(const SMTP_CLIENT_PARAM &param);
    bool create();
    void addRecipients(const std::vector<MAIL_RECIPIENT> &recipients);
    void addAttachments(const std::vector<MAIL_ATTACHMENT> &attachments);
    int setBody(const MAIL_BODY *body);
    // Sends the mail; 0 when it was sent, otherwise the mail client's code.
    int send();
    int lastError() const;

private:
    SMTP_CLIENT_PARAM m_param;
    MAIL_BODY m_body;   // kept for layout compatibility; the body is passed in
    int32_t m_handle;
    std::vector<MAIL_RECIPIENT> m_recipients;
    std::vector<MAIL_ATTACHMENT> m_attachments;
    int m_lastError;
};
