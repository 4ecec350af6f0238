#pragma once
// The device list on the left of the earlier channel picker: the entry "All"
// (data -1) and one entry per device (data: the device's index in the
// picker). Picking an entry reports its data. Above the list, the number of
// channels ticked in the picker.

#include <QString>
#include <QWidget>

class QListWidget;

namespace Ui {
class DeviceListWidget;
}

class DeviceListWidget : public QWidget {
    Q_OBJECT
public:
    explicit DeviceListWidget(QWidget* parent = nullptr);
    ~DeviceListWidget() override;

    void addDevice(int deviceIndex, QString name);
    // Takes every device entry out; "All" stays. Reports nothing.
    void clearDevices();
    // Whether an entry carries deviceIndex.
    bool hasDevice(int deviceIndex) const;
    // Data of the current entry; -2 when there is none.
    int currentDeviceId() const;
    void setSelectedCount(int count);

    QListWidget* listWidget() const;

signals:
    // -1 for "All", else a device index.
    void signalSelectDevice(int deviceIndex);

public slots:
    void onSelectionChanged();

private:
    void initConnect();
    void addAll();

    Ui::DeviceListWidget* m_ui;
};
