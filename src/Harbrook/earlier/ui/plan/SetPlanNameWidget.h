#pragma once
// The earlier plan-name pop-up: a frameless window with one line edit. OK
// trims the text; an empty or invalid name is refused in the pop-up itself,
// any other is sent as signalNewName for the owner's check. The owner's
// answer arrives before that signal returns: onNameRepeat shows the refusal,
// onNameValid accepts the name, emits signalNewNameOk and hides the pop-up,
// unless a receiver of that signal refused the name (refuseName).
// The pop-up hides (without a signal) when its window is deactivated.

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace Ui {
class SetPlanNameWidget;
}

class SetPlanNameWidget : public QWidget {
    Q_OBJECT
public:
    explicit SetPlanNameWidget(QWidget* parent = nullptr);
    ~SetPlanNameWidget() override;

    // Accepted name and line edit = text; error cleared.
    void setName(const QString& text);
    QString name() const { return m_name; }
    // Called while signalNewNameOk is delivered: the name cannot be taken
    // after all (the owner has no room for a new plan). The pop-up stays open
    // with the text and the warning.
    void refuseName(const QString& text);

    QLineEdit* lineEdit() const;
    QString errorText() const;
    bool isWarningShown() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void signalNewName(const QString& name);
    void signalNewNameOk();

private slots:
    void onClickOKBtn();
    void onClickClearBtn();
    void onNameRepeat();
    void onNameValid();

private:
    void showError(const QString& text);
    void clearError();

    Ui::SetPlanNameWidget* ui;
    QString m_name;
    bool m_refused = false;
};
