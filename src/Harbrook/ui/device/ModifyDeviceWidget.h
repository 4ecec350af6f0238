#pragma once
// The "Modify Device" slide-in panel: a stored device in one device form, in
// address or domain mode as the device is reached. OK with a passing form
// emits signalUpdateDevice; the main window pulls the record with getDevice.

#include "records/records.h"

#include <widgets/BaseRightPushWidget.h>

#include <QWidget>

class SingleIPWidget;

namespace Ui {
class ModifyDeviceMainWidget;
class ModifyDeviceWidget;
}

// Converts between a DEVICE_INFO and the device form.
class ModifyDeviceMainWidget : public QWidget
{
public:
    explicit ModifyDeviceMainWidget(QWidget *parent = nullptr);
    ~ModifyDeviceMainWidget() override;

    void setDevice(const DEVICE_INFO &device);
    // Writes the name, address mode, address or domain (resolved to an
    // address), port, user name, password and flow control into the record;
    // every other field stays as the caller gave it.
    void getDevice(DEVICE_INFO &device);
    bool validate();
    void clearErrors();

    SingleIPWidget *form() const { return m_form; }

private:
    Ui::ModifyDeviceMainWidget *m_ui;
    SingleIPWidget *m_form;
};

class ModifyDeviceWidget : public BaseRightPushWidget
{
    Q_OBJECT
public:
    explicit ModifyDeviceWidget(QWidget *parent = nullptr);
    ~ModifyDeviceWidget() override;

    void setDevice(const DEVICE_INFO &device);
    void getDevice(DEVICE_INFO &device);

    ModifyDeviceMainWidget *mainWidget() const { return m_mainWidget; }

signals:
    void signalUpdateDevice();

public slots:
    void onConfirmButtonClicked();

protected:
    void resetContent() override;

private:
    void initConnection();

    Ui::ModifyDeviceWidget *m_ui;
    ModifyDeviceMainWidget *m_mainWidget;
};
