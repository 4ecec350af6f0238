#pragma once

#include "records/records.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstddef>
#include <cstdio>

class CsvOutputStream;

// Reads the CSV device list into records to add, and writes CSV files.
class CSVController : public QObject
{
    Q_OBJECT
public:
    // The owning form; the controller is deleted with it.
    explicit CSVController(QObject* owner = nullptr);
    ~CSVController() override;

    // Reads every row after the header with at least five fields into out
    // (out is replaced). The file is taken whole or not at all: false with
    // errorText() set, and out left as it was, when the path is empty, the
    // file cannot be opened or read, is larger than 16 MiB (refused by its
    // size before it is read), holds a field longer than 255 bytes or a field
    // with a NUL byte, or ends inside a quoted field.
    bool importFile(QVector<ADD_DEVICE_INFO>& out, const QString& path);

    QObject* owner() const { return m_owner; }

    // The reason of the last failure.
    QString errorText() const { return m_errorText; }

    // Export through stdio with libcsv's quoting.
    bool openExportFile(const QString& path);
    bool writeExportField(const char* bytes, size_t length);
    bool endExportRow();
    void closeExportFile();

    // Writes every line, split at commas into fields, one per row.
    bool exportLines(const QString& path, const QStringList& lines);
    bool openExportStream(const QString& path);
    bool closeExportStream();

private:
    QObject* m_owner = nullptr;
    FILE* m_exportFile = nullptr;
    QString m_errorText;
    CsvOutputStream* m_exportStream = nullptr;
    // A field was written to the export file since the last row end.
    bool m_rowHasFields = false;
};
