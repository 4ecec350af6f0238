#pragma once
// Page 2 of the system configuration window: start with the session, the
// maximum number of reconnections during a backup and the number of
// immediate-backup threads.

#include "config/ConfigParameters.h"

#include <QWidget>

namespace Ui {
class BasicParametersWidget;
}

// Writes (enable true) or removes the program's start-with-session entry;
// false when that failed.
bool setAutoStart(bool enable);

class BasicParametersWidget : public QWidget {
    Q_OBJECT
public:
    explicit BasicParametersWidget(QWidget* parent = nullptr);
    ~BasicParametersWidget() override;

    BASIC_PARAMETERS getParams() const;
    void setParams(const BASIC_PARAMETERS& params);
    // Never fails.
    bool check();
    // Writes or removes the start-with-session entry as the box says; false
    // when that failed.
    bool applyAutoStart();

    QWidget* firstFocusWidget() const;
    void setOkButton(QWidget* button);
    void setCancelButton(QWidget* button);

public slots:
    void onAutoStartChecked(int state);
    void onAutoCheckBoxFocusIn();
    void onSpinBoxValueChanged(int value);

private:
    void initUi();
    void initConnnection();
    void hideOsTips();
    void updateTabOrder();

    Ui::BasicParametersWidget* ui;
    QWidget* m_okButton = nullptr;
    QWidget* m_cancelButton = nullptr;
};
