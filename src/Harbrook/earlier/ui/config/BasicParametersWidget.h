#pragma once
// The first page of the earlier configuration window ("Basic Parameters"):
// start with the session together with the account that Windows logs on
// automatically, the maximum number of reconnections, the number of
// immediate-backup threads and a switch-to-plan option that is never stored.
//
// Start with the session is the autostart entry "Quayhold" of the user's
// configuration folder (autostart/Autostart.h); the automatic log-on has no
// Linux counterpart and goes to the in-memory stand-in (WindowsLogon.h).

#include "config/ConfigParameters.h"

#include <QWidget>

namespace Ui {
class BasicParametersWidget;
}

class BasicParametersWidget : public QWidget {
    Q_OBJECT
public:
    explicit BasicParametersWidget(QWidget* parent = nullptr);
    ~BasicParametersWidget() override;

    void setParams(const BASIC_PARAMETERS& params);
    BASIC_PARAMETERS getParams() const;

    // setAutoStart with the state of the auto-start box.
    bool applyAutoStart();
    // The automatic log-on: on (with the trimmed name and password) when the
    // switch is on and a name is given, otherwise off with nothing stored.
    // Then writes (enable true) or removes the autostart entry; false when
    // that failed.
    bool setAutoStart(bool enable);

    // The name of the autostart entry.
    static const char kAutoStartName[];

public slots:
    void onAutoStartChecked(int state);

private:
    void initUi();
    void initConnnection();
    void setLogonEditsEnabled(bool enabled);

    Ui::BasicParametersWidget* ui;
};
