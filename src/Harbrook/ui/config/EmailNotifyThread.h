#pragma once
// Sends one test mail on its own thread through the mail client and reports
// the client's result code (0 when the mail was sent).

#include <korvaux.h>

#include <QByteArray>
#include <QThread>

#include <vector>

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
