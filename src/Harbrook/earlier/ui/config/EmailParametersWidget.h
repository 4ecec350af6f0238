#pragma once
// The third page of the earlier configuration window (step "Backup
// Channel"): the switch for e-mail notices, the encryption, the notice kinds,
// the mail account, and a Test button that sends one test mail from the
// page's values on a worker thread. The page stores nothing itself; the
// window fills it (setParams) and reads it back (getParams). The test result
// goes to the debug output only.

#include "config/ConfigParameters.h"

#include <korvaux.h>

#include <QWidget>

class EmailNotifyThread;

namespace Ui {
class EmailParametersWidget;
}

class EmailParametersWidget : public QWidget {
    Q_OBJECT
public:
    explicit EmailParametersWidget(QWidget* parent = nullptr);
    ~EmailParametersWidget() override;

    EMAIL_PARAMETERS getParams() const;
    // Shows the values: every field, box and the encryption choice (a type
    // other than 0, 1 and 2 leaves the choice as it is); a port of 0 shows
    // an empty field.
    void setParams(const EMAIL_PARAMETERS& params);
    // Every control but "Enable" (Test only while no test mail is under way).
    void setFieldsEnabled(bool on);
    // Re-enables Test (while "Enable" is ticked) and writes the result text.
    void onTestMailOver(int errorCode);

    // Receiver, server, sender, user name and password hold more than blanks
    // and the port a number in 1..65535; shows nothing.
    bool check() const;

    // The text of a mail-client result code.
    static QString smtpResultText(int code);

signals:
    // Declared for the page's users; the page never emits it.
    void sigSendOver(int errorCode);

private:
    void sendTestMail();

    Ui::EmailParametersWidget* ui;
    EmailNotifyThread* m_notifyThread = nullptr;
    SMTP_CLIENT_PARAM m_testParam;
    bool m_testRunning = false;
};
