#pragma once
// Page 1 of the system configuration window: e-mail notices on or off, the
// kinds of notice, the mail server and account, and a Test button that sends
// one test mail from the page's current values on a worker thread.

#include "config/ConfigParameters.h"

#include <korvaux.h>

#include <QWidget>

class QLineEdit;
class TipMessageItem;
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
    void setParams(const EMAIL_PARAMETERS& params);
    // With notices on: a notice kind is chosen, the five text fields are
    // filled and the port, when given, lies in 1..65535. Shows its own
    // message and returns false otherwise.
    bool check();
    // The first field that failed the check (an empty required field, or a
    // port out of range) takes the focus.
    void focusFirstEmptyField();
    QWidget* firstFocusWidget() const;
    void setOkButton(QWidget* button);
    void setCancelButton(QWidget* button);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The tip text of a failed test mail for the mail client's result code.
    static QString failureText(int code);

public slots:
    void sendTestMail();
    void setFieldsEnabled(bool enabled);
    void onTestMailOver(int code);
    void updateTabOrder();

private slots:
    void onNotifyStateChanged(int state);

private:
    // One text field with its marker and tip line.
    struct Field {
        QLineEdit* edit;
        QWidget* marker;
        TipMessageItem* tip;
    };
    enum FieldIndex { Receiver, Server, Sender, Port, UserName, Password, FieldCount };

    void init();
    void initConnection();
    Field field(int index) const;
    void hideAllTips();
    void showFieldError(int index, const QString& message);
    int firstFailingField() const;

    Ui::EmailParametersWidget* ui;
    EmailNotifyThread* m_notifyThread = nullptr;
    SMTP_CLIENT_PARAM m_testParam;
    QWidget* m_okButton = nullptr;
    QWidget* m_cancelButton = nullptr;
    bool m_testRunning = false;
};
