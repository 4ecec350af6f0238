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

    // Where an entry of importFile came from: the line of the file its row
    // begins on (the header is line 1) and the row's fields as text.
    struct SourceRow
    {
        int line = 0;
        QStringList fields;
    };

    // Reads every row after the header into out (out is replaced), one entry
    // a row; rows without content (blank lines, only empty fields) are
    // skipped. The text is UTF-8 when the whole file is (a byte-order mark
    // aside), else GB18030 when the whole file is. The file is taken whole or
    // not at all: false with errorText() set, and out left as it was, when the
    // path is empty, the file cannot be opened or read, is larger than 16 MiB
    // (refused by its size before it is read), holds a field longer than 255
    // bytes or a field with a NUL byte, ends inside a quoted field, is text
    // in neither encoding (or not UTF-8 when it is marked so), or has a row
    // with content but fewer than five fields; these last name the row.
    // sources, when given, receives the row of each entry, in step with out.
    bool importFile(QVector<ADD_DEVICE_INFO>& out, const QString& path, QVector<SourceRow>* sources = nullptr);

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
