#pragma once
// The "Add Device" slide-in panel: the user picks an add mode, fills its form
// and presses OK; a form that passes its checks becomes a list of entries,
// which the main window pulls with getDevices after signalImportDevice.

#include "records/records.h"

#include <widgets/BaseRightPushWidget.h>

#include <QVector>

class AddModeWidget;

namespace Ui {
class AddDeviceWidget;
}

class AddDeviceWidget : public BaseRightPushWidget
{
    Q_OBJECT
public:
    explicit AddDeviceWidget(QWidget *parent = nullptr);
    ~AddDeviceWidget() override;

    // The entries of the last confirmation and their add mode.
    void getDevices(QVector<ADD_DEVICE_INFO> &devices, int &mode) const;
    // OK enabled again, the address form empty; before every slide-in.
    // After keepEntries only OK is enabled again until the panel next
    // hides: the forms show what was typed, for another try after a failed
    // add.
    void reset();
    void keepEntries() { m_keepEntries = true; }

    AddModeWidget *modeWidget() const { return m_modeWidget; }

signals:
    void signalImportDevice();

public slots:
    void onConfirmButtonClicked();

protected:
    void resetContent() override;
    void hideEvent(QHideEvent *event) override;

private:
    void initConnection();

    Ui::AddDeviceWidget *m_ui;
    AddModeWidget *m_modeWidget;
    bool m_keepEntries = false;
};
