#pragma once
// The earlier single-address form: address, port, user name and password.
// The checks stop at the first empty or out-of-range field (an address must
// be a whole dotted one) and show its message in the red tip line under it;
// a click into a field clears that field's error display. The user name and
// password start with the values of the key settings file
// (earlierAddDeviceCredentials: "admin" and an empty password unless the
// installation sets others).

#include "records/records.h"

#include <QWidget>

namespace Ui {
class SingleIPWidget;
}

class SingleIPWidget : public QWidget {
    Q_OBJECT
public:
    explicit SingleIPWidget(QWidget* parent = nullptr);
    ~SingleIPWidget() override;

    // Address, port, user name, password, in this order: false at the first
    // failure, whose tip is shown.
    bool validate();
    // The address trimmed, the port as a number, user name and password as
    // entered. Always true.
    bool fillDevice(ADD_DEVICE_INFO& device);
    void focusAddress();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Return in one of the fields.
    void signalEnterHited();

private:
    void initUi();
    void initConnection();

    Ui::SingleIPWidget* m_ui;
};
