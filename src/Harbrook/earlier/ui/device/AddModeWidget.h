#pragma once
// The content of the earlier add-device panel: a row of add modes over the
// single-address form. Only the single address exists (mode 0); the other
// mode buttons can be chosen but change nothing.

#include "records/records.h"

#include <QVector>
#include <QWidget>

class SingleIPWidget;

namespace Ui {
class AddModeWidget;
}

class AddModeWidget : public QWidget {
    Q_OBJECT
public:
    explicit AddModeWidget(QWidget* parent = nullptr);
    ~AddModeWidget() override;

    // Checks the form; when it passes, the collection becomes the one device
    // entered. False (the collection unchanged) otherwise.
    bool validate();
    void getDevices(QVector<ADD_DEVICE_INFO>& out) const;

    int mode() const { return m_mode; }
    SingleIPWidget* addressForm() const { return m_singleIP; }

public slots:
    void onSingleIPMode();

private:
    void initUi();
    void initConnection();

    int m_mode = 0;
    QVector<ADD_DEVICE_INFO> m_devices;
    SingleIPWidget* m_singleIP = nullptr;
    Ui::AddModeWidget* m_ui;
};
