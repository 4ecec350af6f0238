// A test mail that waits for ever: sent from a window's mail thread to a
// server that accepts the connection and never answers, for tests of what
// ending the window does to a mail under way.
#pragma once

#include "config/EmailNotifyThread.h"
#include "smtp_test_server.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <functional>

// Starts the test mail on the window's mail thread; the thread is running
// and waits for the server's greeting when this returns (null when the
// window has no mail thread).
inline EmailNotifyThread *startUnansweredTestMail(QWidget &window, const SmtpTestServer &server)
{
    EmailNotifyThread *thread = window.findChild<EmailNotifyThread *>();
    if (!thread)
        return nullptr;
    SMTP_CLIENT_PARAM block;
    TestMail mail;
    mail.server = QStringLiteral("127.0.0.1");
    mail.port = server.port();
    mail.sender = QStringLiteral("quayhold@example.test");
    mail.receiver = QStringLiteral("ops@example.test");
    mail.subject = QStringLiteral("Test");
    mail.body = QStringLiteral("Test mail");
    thread->startTestMail(block, mail);
    QTest::qWait(300); // connected; the server's greeting never comes
    return thread;
}

// end() ends the window while thread sends: it returns within 5 s and the
// mail has ended with it (its thread gone) within 2 s more.
inline void expectEndEndsTheMail(EmailNotifyThread *thread, const std::function<void()> &end)
{
    QPointer<QThread> sending(thread);
    QElapsedTimer timer;
    timer.start();
    end();
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sending.isNull(); }, 2000)) << "the test mail is still being sent";
}
