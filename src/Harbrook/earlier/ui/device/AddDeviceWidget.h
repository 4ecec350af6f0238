#pragma once
// The earlier "Add Device" panel: the add modes with the single-address form
// on the earlier panel base. OK checks the form; when it passes, the one
// device entered is collected and signalImportDevice tells the main window to
// take it (getDevices). The panel stays enabled and keeps what was entered.

#include "device/BaseRightPushWidget.h"
#include "records/records.h"

#include <QVector>

class AddModeWidget;

namespace Ui {
class AddDeviceWidget;
}

class AddDeviceWidget : public BaseRightPushWidget {
    Q_OBJECT
public:
    explicit AddDeviceWidget(QWidget* parent = nullptr);
    ~AddDeviceWidget() override;

    // The device collected by the last OK that passed (none before).
    void getDevices(QVector<ADD_DEVICE_INFO>& out) const;

    AddModeWidget* modeWidget() const { return m_modeWidget; }

signals:
    void signalImportDevice();

public slots:
    void onConfirmButtonClicked();

private:
    Ui::AddDeviceWidget* m_ui;
    AddModeWidget* m_modeWidget;
};
