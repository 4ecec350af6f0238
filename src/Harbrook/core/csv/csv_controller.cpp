#include "csv/csv_controller.h"

#include "csv/csv_stream.h"

#include <csv.h>

#include <QTextCodec>

#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

namespace {

const size_t kBlockSize = 1024;

// The widest text a device record holds (its password, 255 bytes): no field
// of a device list is longer.
const size_t kFieldLimit = sizeof(DEVICE_INFO::Password) - 1;

// A device list is small; a larger file is refused before it is held.
const size_t kFileLimit = 16u * 1024 * 1024;

// The parser grows its field buffer through this: a field well beyond the
// limit is refused while it is read (the parse stops with CSV_ENOMEM)
// instead of being held whole.
const size_t kFieldBufferLimit = 4096;

void* limitedRealloc(void* buffer, size_t size)
{
    return size > kFieldBufferLimit ? nullptr : std::realloc(buffer, size);
}

// A row of the file as the parser delivers it: the line it begins on and
// its fields' bytes.
struct RawRow
{
    int line = 0;
    QVector<QByteArray> fields;
};

// What the parser callbacks build: the row being read and the rows so far.
// The parser reports every line end outside a quoted field (a row without
// fields when it ends no row), so the lines can be counted.
struct ParseContext
{
    QVector<QByteArray> row;
    QVector<RawRow> rows;
    // The line the parser is on, and the one the row being read began on.
    int line = 1;
    int rowLine = 1;
    // The last line end was a carriage return: a line feed right after it
    // ends the same line.
    bool afterReturn = false;
    bool fieldTooLong = false;
    // No text of a device holds a NUL byte: such a file is no device list.
    bool nulByte = false;
};

// Counts the line ends in the bytes ("\r\n", "\r" or "\n" each one).
void countLines(ParseContext& context, const char* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        if (bytes[i] == '\r') {
            ++context.line;
            context.afterReturn = true;
        } else {
            if (bytes[i] == '\n' && !context.afterReturn)
                ++context.line;
            context.afterReturn = false;
        }
    }
}

void onField(void* bytes, size_t length, void* data)
{
    auto* context = static_cast<ParseContext*>(data);
    context->afterReturn = false;
    if (length > kFieldLimit) {
        context->fieldTooLong = true;
        return;
    }
    if (length > 0 && std::memchr(bytes, '\0', length) != nullptr) {
        context->nulByte = true;
        return;
    }
    // The field is not zero-terminated: take exactly its length. A quoted
    // field may hold line ends.
    const char* text = static_cast<const char*>(bytes);
    context->row.append(QByteArray(text, static_cast<int>(length)));
    countLines(*context, text, length);
    context->afterReturn = false;
}

void onRow(int end, void* data)
{
    auto* context = static_cast<ParseContext*>(data);
    if (!context->row.isEmpty()) {
        context->rows.append({context->rowLine, context->row});
        context->row.clear();
    }
    // end is the line end that ended the row, or -1 at the end of the file.
    if (end == '\r' || end == '\n') {
        const char c = static_cast<char>(end);
        countLines(*context, &c, 1);
    }
    context->rowLine = context->line;
}

const char kByteOrderMark[] = "\xEF\xBB\xBF";

// The bytes are text in the encoding exactly: they decode without a fault
// and encode back to themselves (a decoder may replace or drop what it
// cannot read; this catches either).
bool decodes(QTextCodec* codec, const QByteArray& bytes, QString* text)
{
    // A byte-order mark inside a field is a character like any other.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString decoded = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars != 0 || state.remainingChars != 0)
        return false;
    QTextCodec::ConverterState back(QTextCodec::IgnoreHeader);
    if (codec->fromUnicode(decoded.constData(), decoded.size(), &back) != bytes)
        return false;
    if (text)
        *text = decoded;
    return true;
}

// The first row (index into rows) that is not text in the encoding, or -1.
int firstRowNotIn(QTextCodec* codec, const QVector<RawRow>& rows)
{
    for (int r = 0; r < rows.size(); ++r)
        for (const QByteArray& field : rows[r].fields)
            if (!decodes(codec, field, nullptr))
                return r;
    return -1;
}

int toNumber(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

} // namespace

CSVController::CSVController(QObject* owner) : QObject(owner), m_owner(owner)
{
}

CSVController::~CSVController()
{
    closeExportFile();
    delete m_exportStream;
}

bool CSVController::importFile(QVector<ADD_DEVICE_INFO>& out, const QString& path, QVector<SourceRow>* sources)
{
    if (path.isEmpty()) {
        m_errorText = tr("Please select the import file.");
        return false;
    }
    const QByteArray localPath = path.toUtf8();

    // A parser of its own for every import: nothing of an earlier file
    // (an open quote, a half-read row) can reach this one. Splitting stays
    // lenient (not strict); a quoted field still open at the end is an error.
    // Every line end is reported, also those of blank lines, so that a row is
    // named by the line it stands on.
    csv_parser parser;
    if (csv_init(&parser, CSV_REPALL_NL) != 0)
        return false;
    csv_set_realloc_func(&parser, limitedRealloc);

    FILE* file = std::fopen(localPath.constData(), "rb");
    if (!file) {
        csv_free(&parser);
        m_errorText = tr("Open the file failed.");
        return false;
    }

    enum class Fault { None, TooLarge, FieldTooLong, Unreadable, OpenQuote, Malformed };
    Fault fault = Fault::None;
    // A file over the limit is refused by its size, before any of it is read
    // and held; the count while reading still stops one that grows.
    struct stat info;
    if (::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode)
        && static_cast<unsigned long long>(info.st_size) > kFileLimit)
        fault = Fault::TooLarge;
    ParseContext context;
    char block[kBlockSize];
    size_t total = 0;
    size_t count = 0;
    while (fault == Fault::None && (count = std::fread(block, 1, sizeof(block), file)) > 0) {
        total += count;
        if (total > kFileLimit)
            fault = Fault::TooLarge;
        else if (csv_parse(&parser, block, count, onField, onRow, &context) < count)
            fault = csv_error(&parser) == CSV_ENOMEM ? Fault::FieldTooLong : Fault::Malformed;
        else if (context.fieldTooLong)
            fault = Fault::FieldTooLong;
        else if (context.nulByte)
            fault = Fault::Malformed;
    }
    if (fault == Fault::None && std::ferror(file))
        fault = Fault::Unreadable;
    if (fault == Fault::None) {
        // A line end after the last byte ends a closed field and its row, as
        // the end of the file would; inside a quoted field that never closed
        // it is just one more character of that field.
        static const char kLineEnd = '\n';
        if (csv_parse(&parser, &kLineEnd, 1, onField, onRow, &context) < 1)
            fault = csv_error(&parser) == CSV_ENOMEM ? Fault::FieldTooLong : Fault::Malformed;
        else if (parser.quoted)
            fault = Fault::OpenQuote;
    }
    if (fault == Fault::None && csv_fini(&parser, onField, onRow, &context) != 0)
        fault = Fault::Malformed;
    if (fault == Fault::None && context.fieldTooLong)
        fault = Fault::FieldTooLong;
    if (fault == Fault::None && context.nulByte)
        fault = Fault::Malformed;
    csv_free(&parser);
    std::fclose(file);

    // A file that is not read whole imports nothing: a part of it would be
    // taken for the whole list.
    switch (fault) {
    case Fault::None:
        break;
    case Fault::TooLarge:
        m_errorText = tr("The file is larger than 16 MiB.");
        return false;
    case Fault::FieldTooLong:
        m_errorText = tr("The file holds a field longer than %1 bytes.").arg(kFieldLimit);
        return false;
    case Fault::Unreadable:
        m_errorText = tr("Read the file failed.");
        return false;
    case Fault::OpenQuote:
        m_errorText = tr("The file is not a valid CSV file: a quoted field is not closed.");
        return false;
    case Fault::Malformed:
        m_errorText = tr("The file is not a valid CSV file.");
        return false;
    }

    // The text is UTF-8 when the whole file is; a file marked as UTF-8 must
    // be. Else it is GB18030 (which holds GBK, what spreadsheet programs on
    // Chinese systems write) when the whole file is. Else it is refused: a
    // text read in the wrong encoding would be stored changed.
    QVector<RawRow>& rows = context.rows;
    bool marked = false;
    if (!rows.isEmpty() && rows[0].fields[0].startsWith(kByteOrderMark)) {
        rows[0].fields[0].remove(0, 3);
        marked = true;
    }
    QTextCodec* codec = QTextCodec::codecForName("UTF-8");
    const int notUtf8 = firstRowNotIn(codec, rows);
    if (notUtf8 >= 0 && marked) {
        m_errorText = tr("Row %1 is not UTF-8 text, though the file is marked as UTF-8.").arg(rows[notUtf8].line);
        return false;
    }
    if (notUtf8 >= 0) {
        codec = QTextCodec::codecForName("GB18030");
        const int notGb18030 = codec ? firstRowNotIn(codec, rows) : notUtf8;
        if (notGb18030 >= 0) {
            m_errorText = tr("Row %1 is neither UTF-8 nor GB18030 text. Save the file as UTF-8 and import it "
                             "again.")
                              .arg(rows[notGb18030].line);
            return false;
        }
    }

    // The first row is the header, whatever it holds.
    QVector<ADD_DEVICE_INFO> devices;
    QVector<SourceRow> read;
    for (int i = 1; i < rows.size(); ++i) {
        SourceRow row;
        row.line = rows[i].line;
        bool content = false;
        for (const QByteArray& bytes : rows[i].fields) {
            QString field;
            decodes(codec, bytes, &field);
            content = content || !field.trimmed().isEmpty();
            row.fields.append(field);
        }
        // A blank line, or a row of empty fields as spreadsheets write them.
        if (!content)
            continue;
        // A row cut short is no device: importing the others would report a
        // list as added that is not the file's.
        if (row.fields.size() < 5) {
            m_errorText = tr("Row %1 is incomplete: a device needs at least 5 fields (name, IP address, port, "
                             "user name, password).")
                              .arg(row.line);
            return false;
        }
        const QStringList& fields = row.fields;
        ADD_DEVICE_INFO device;
        device.DeviceName = fields[0];
        device.DeviceIP = fields[1];
        device.Port = toNumber(fields[2]);
        device.Username = fields[3];
        device.Password = fields[4];
        if (fields.size() > 5) {
            const QString flow = fields[5].trimmed();
            if (!flow.isEmpty())
                device.FlowCtrlValue = toNumber(flow);
        }
        devices.append(device);
        read.append(row);
    }
    out = devices;
    if (sources)
        *sources = read;
    return true;
}

bool CSVController::openExportFile(const QString& path)
{
    if (path.isEmpty()) {
        m_errorText = tr("Please select the export file.");
        return false;
    }
    closeExportFile();
    m_exportFile = std::fopen(path.toUtf8().constData(), "wb");
    if (!m_exportFile) {
        m_errorText = tr("Open the file failed.");
        return false;
    }
    m_rowHasFields = false;
    return true;
}

bool CSVController::writeExportField(const char* bytes, size_t length)
{
    if (!m_exportFile)
        return false;
    if (csv_fwrite(m_exportFile, bytes, length) != 0 || std::fputc(',', m_exportFile) == EOF)
        return false;
    m_rowHasFields = true;
    return true;
}

bool CSVController::endExportRow()
{
    if (!m_exportFile)
        return false;
    // Step back over the comma behind the last field; a row without fields
    // has no comma to take back.
    if (m_rowHasFields && std::fseek(m_exportFile, -1, SEEK_CUR) != 0)
        return false;
    m_rowHasFields = false;
    return std::fputs("\r\n", m_exportFile) != EOF;
}

void CSVController::closeExportFile()
{
    if (m_exportFile) {
        std::fclose(m_exportFile);
        m_exportFile = nullptr;
    }
    m_rowHasFields = false;
}

bool CSVController::openExportStream(const QString& path)
{
    if (path.isEmpty()) {
        m_errorText = tr("Please select the export file.");
        return false;
    }
    closeExportStream();
    m_exportStream = new CsvOutputStream();
    if (!m_exportStream->open(path)) {
        delete m_exportStream;
        m_exportStream = nullptr;
        m_errorText = tr("Open the file failed.");
        return false;
    }
    return true;
}

bool CSVController::closeExportStream()
{
    if (!m_exportStream)
        return true;
    const bool ok = m_exportStream->close();
    delete m_exportStream;
    m_exportStream = nullptr;
    return ok;
}

bool CSVController::exportLines(const QString& path, const QStringList& lines)
{
    if (!openExportStream(path))
        return false;
    m_exportStream->format().delimiterEscape = QStringLiteral("$$");
    for (const QString& line : lines) {
        for (const QString& field : line.split(QLatin1Char(',')))
            m_exportStream->writeField(field);
        m_exportStream->endLine();
    }
    const bool written = m_exportStream->good();
    if (!closeExportStream() || !written) {
        m_errorText = tr("Export file failed.");
        return false;
    }
    return true;
}
