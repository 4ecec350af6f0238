#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

// How fields are separated and quoted in the CSV streams.
struct CsvFormat
{
    QString delimiter = QStringLiteral(",");
    // Put in place of a delimiter inside a field; empty: left as it is.
    QString delimiterEscape = QStringLiteral("##");
    bool quoteFields = false;
    QString quoteChar = QStringLiteral("\"");
    // Put in place of a quote character inside a quoted field; empty: left as it is.
    QString quoteEscape = QStringLiteral("&quot;");
};

// Writes fields and line ends to a text file.
class CsvOutputStream
{
public:
    CsvOutputStream();
    ~CsvOutputStream();

    bool open(const QString& path);
    bool isOpen() const;
    // Flushes and closes; false when anything written did not reach the file.
    bool close();

    CsvFormat& format() { return m_format; }

    CsvOutputStream& writeField(const QString& field);
    CsvOutputStream& endLine();
    // False once a write has failed.
    bool good() const;

private:
    QFile m_file;
    QTextStream m_stream;
    bool m_atLineStart = true;
    CsvFormat m_format;
};

// Reads a text file line by line.
class CsvInputStream
{
public:
    bool open(const QString& path);
    void close();

    CsvFormat& format() { return m_format; }
    // Drop a UTF-8 byte-order mark at the start of the first line.
    void setSkipByteOrderMark(bool skip) { m_skipByteOrderMark = skip; }
    // Stop at the first empty line instead of skipping empty lines.
    void setStopAtBlankLine(bool stop) { m_stopAtBlankLine = stop; }

    // The next line without its line end; false at the end of the file (or at
    // a blank line when told to stop there).
    bool readLine(QString& line);
    int linesRead() const { return m_linesRead; }

private:
    QFile m_file;
    CsvFormat m_format;
    bool m_skipByteOrderMark = false;
    bool m_stopAtBlankLine = false;
    bool m_firstLine = true;
    int m_linesRead = 0;
};

// Appends every line of the file to lines; false when it cannot be opened.
bool readCsvLines(const QString& path, QStringList& lines);

// Replaces every occurrence of pattern, left to right, going on behind each
// inserted replacement. An empty pattern changes nothing.
QString replaceAllText(const QString& text, const QString& pattern, const QString& replacement);
