#pragma once
// The process-wide sender of e-mail notices. Each notice is built from the
// mail settings as they are at that moment and sent on the calling thread;
// one notice at a time goes through the mail client.
#include "core/velui_singleton.h"

#include <QMutex>
#include <QString>

struct MAIL_CONFIG;

namespace Email {

class EmailSender
{
public:
    static EmailSender *instance();

    // Builds and sends one notice with the message as its text. A notice
    // that cannot be delivered is lost; the first of a streak of failures
    // (until a notice is sent) is written to the operation log as an
    // exception with the mail client's code, never with the password.
    void send(const QString &message);

    // The settings are read anew for every notice; nothing to do here.
    void updateSettings(const MAIL_CONFIG &config);

private:
    friend class velui::UiSingleton<EmailSender>;
    EmailSender() = default;

    QMutex m_mutex;
    // The last notice failed (guarded by m_mutex).
    bool m_failing = false;
};

} // namespace Email
