#pragma once
// The CSV mode of the add panel: checks the chosen file's path and its first
// line, reads the devices with the CSV reader, and writes a template file.
//
// The file: a header line of six comma-separated parts, then one device a
// line: name, address, port, user name, password and an optional flow
// control in KB/s (fields may be quoted; UTF-8 or GB18030 text). Every row
// must pass the checks of the add panel's address form, or nothing is taken.

#include "csv/csv_controller.h"
#include "records/records.h"

#include <QVector>
#include <QWidget>

namespace Ui {
class CsvDeviceWidget;
}

class CsvDeviceWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CsvDeviceWidget(QWidget *parent = nullptr);
    ~CsvDeviceWidget() override;

    // The path and first-line checks; a failure shows its message.
    bool validate();
    // Reads the file into out. False, with the reason shown and out left as
    // it was, when the reader refuses the file or a row fails a check (the
    // message names the row and the field).
    bool collectDevices(QVector<ADD_DEVICE_INFO> &out);
    void clearErrors();
    // Empties the path field.
    void clear();

    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void signalEnterHited();

public slots:
    // Writes the template file to a path the user picks.
    void onExpoetTemplate();

private:
    bool fail(const QString &message);
    // The message of the first check the row fails, or an empty text.
    static QString rowError(const CSVController::SourceRow &row);
    // The template's header line: the names of the columns.
    static QString templateHeader();

    Ui::CsvDeviceWidget *m_ui;
    CSVController *m_controller;
    QVector<ADD_DEVICE_INFO> m_devices;
};
