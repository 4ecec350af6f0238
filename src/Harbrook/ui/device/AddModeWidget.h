#pragma once
// The content of the add panel: a row of four add modes and the form of the
// chosen one (0 one address, 1 an address range, 3 a CSV file, 4 a domain
// name). A confirmation checks the form and collects its entries.

#include "records/records.h"

#include <QVector>
#include <QWidget>

class CsvDeviceWidget;
class IPSegmentWidget;
class SingleIPWidget;

namespace Ui {
class AddModeWidget;
}

class AddModeWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AddModeWidget(QWidget *parent = nullptr);
    ~AddModeWidget() override;

    // Checks the current form; when it passes, collects its entries.
    bool validate();
    // Replaces the list with the entries of the current form; false when the
    // form's source refuses them (a CSV file the reader cannot read).
    bool collectDevices();
    void getDevices(QVector<ADD_DEVICE_INFO> &devices, int &mode) const;
    // Back to the empty address form.
    void reset();

    int mode() const { return m_mode; }
    SingleIPWidget *addressForm() const { return m_addressForm; }
    IPSegmentWidget *rangeForm() const { return m_rangeForm; }
    CsvDeviceWidget *csvForm() const { return m_csvForm; }
    SingleIPWidget *domainForm() const { return m_domainForm; }

public slots:
    void onSingleIPMode();
    void onIpSegmentMode();
    void onCsvMode();
    void onDomainMode();

private:
    void initConnection();
    void hideForms();

    Ui::AddModeWidget *m_ui;
    int m_mode = 0;
    SingleIPWidget *m_addressForm;
    IPSegmentWidget *m_rangeForm;
    CsvDeviceWidget *m_csvForm;
    SingleIPWidget *m_domainForm;
    QVector<ADD_DEVICE_INFO> m_devices;
};
