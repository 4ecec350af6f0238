/*
 * Writes delimited rows to a text file and reads text files back line by line, both as UTF-8. On
 * output, open attaches the text stream to the file, writeField puts a delimiter before each field
 * that does not start a line, endLine begins a new row, and close reports whether the data
 * arrived. Each field is converted as it is written, so a change of format affects just the fields
 * after it. On input, a line comes back whole; splitting it into fields is left to the caller.
 */
#include "csv/csv_stream.h"

QString replaceAllText(const QString& text, const QString& pattern, const QString& replacement)
{
    if (pattern.isEmpty())
        return text;
    QString out = text;
    int pos = 0;
    while ((pos = out.indexOf(pattern, pos)) >= 0) {
        out.replace(pos, pattern.size(), replacement);
        // Going on behind the replacement keeps the loop finite when the replacement itself
        // contains the pattern. With "a,b" and "##" the text becomes "a##b" and pos moves from 1
        // to 3.
        pos += replacement.size();
    }
    return out;
}

CsvOutputStream::CsvOutputStream()
{
    m_stream.setCodec("UTF-8");
}

CsvOutputStream::~CsvOutputStream()
{
    close();
}

bool CsvOutputStream::open(const QString& path)
{
    close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    m_stream.setDevice(&m_file);
    m_stream.resetStatus();
    m_atLineStart = true;
    return true;
}

bool CsvOutputStream::isOpen() const
{
    return m_file.isOpen();
}

bool CsvOutputStream::close()
{
    if (!m_file.isOpen())
        return true;
    // The stream buffers its text, so a failed write may show up only after this flush. The status
    // is read before the file is closed, because good() is false for a closed file.
    m_stream.flush();
    const bool ok = good() && m_file.error() == QFileDevice::NoError;
    m_stream.setDevice(nullptr);
    m_file.close();
    return ok && m_file.error() == QFileDevice::NoError;
}

bool CsvOutputStream::good() const
{
    return m_file.isOpen() && m_stream.status() == QTextStream::Ok;
}

CsvOutputStream& CsvOutputStream::writeField(const QString& field)
{
    if (!m_atLineStart)
        m_stream << m_format.delimiter;
    QString text = field;
    // A delimiter is replaced in quoted fields too; the surrounding quotes are added last, so they
    // are not escaped themselves.
    if (!m_format.delimiterEscape.isEmpty())
        text = replaceAllText(text, m_format.delimiter, m_format.delimiterEscape);
    if (m_format.quoteFields) {
        if (!m_format.quoteEscape.isEmpty())
            text = replaceAllText(text, m_format.quoteChar, m_format.quoteEscape);
        text = m_format.quoteChar + text + m_format.quoteChar;
    }
    m_stream << text;
    m_atLineStart = false;
    return *this;
}

CsvOutputStream& CsvOutputStream::endLine()
{
    m_stream << "\n";
    m_atLineStart = true;
    return *this;
}

bool CsvInputStream::open(const QString& path)
{
    close();
    m_file.setFileName(path);
    m_firstLine = true;
    m_linesRead = 0;
    return m_file.open(QIODevice::ReadOnly);
}

void CsvInputStream::close()
{
    if (m_file.isOpen())
        m_file.close();
}

bool CsvInputStream::readLine(QString& line)
{
    while (m_file.isOpen() && !m_file.atEnd()) {
        QByteArray bytes = m_file.readLine();
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        if (m_firstLine) {
            m_firstLine = false;
            if (m_skipByteOrderMark && bytes.startsWith("\xEF\xBB\xBF"))
                bytes.remove(0, 3);
        }
        if (bytes.isEmpty()) {
            // The blank line is already consumed and is not counted in m_linesRead; another call
            // goes on behind it.
            if (m_stopAtBlankLine)
                return false;
            continue;
        }
        line = QString::fromUtf8(bytes);
        ++m_linesRead;
        return true;
    }
    return false;
}

bool readCsvLines(const QString& path, QStringList& lines)
{
    CsvInputStream in;
    CsvFormat& format = in.format();
    format.delimiter = QStringLiteral(",");
    format.delimiterEscape = QStringLiteral("$$");
    format.quoteFields = false;
    format.quoteChar = QStringLiteral("\"");
    format.quoteEscape = QStringLiteral("&quot;");
    if (!in.open(path))
        return false;
    QString line;
    while (in.readLine(line))
        lines.append(line);
    return true;
}
