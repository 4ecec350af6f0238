#include "csv/csv_controller.h"

#include "csv/csv_stream.h"

#include <csv.h>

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

// What the parser callbacks build: the row being read and the rows so far.
struct ParseContext
{
    QStringList row;
    QVector<QStringList> rows;
    bool fieldTooLong = false;
    // No text of a device holds a NUL byte: such a file is no device list.
    bool nulByte = false;
};

void onField(void* bytes, size_t length, void* data)
{
    auto* context = static_cast<ParseContext*>(data);
    if (length > kFieldLimit) {
        context->fieldTooLong = true;
        return;
    }
    if (length > 0 && std::memchr(bytes, '\0', length) != nullptr) {
        context->nulByte = true;
        return;
    }
    // The field is not zero-terminated: take exactly its length.
    context->row.append(QString::fromUtf8(static_cast<const char*>(bytes),
                                          static_cast<int>(length)));
}

void onRow(int, void* data)
{
    auto* context = static_cast<ParseContext*>(data);
    context->rows.append(context->row);
    context->row.clear();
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

bool CSVController::importFile(QVector<ADD_DEVICE_INFO>& out, const QString& path)
{
    if (path.isEmpty()) {
        m_errorText = tr("Please select the import file.");
        return false;
    }
    const QByteArray localPath = path.toUtf8();

    // A parser of its own for every import: nothing of an earlier file
    // (an open quote, a half-read row) can reach this one. Splitting stays
    // lenient (not strict); a quoted field still open at the end is an error.
    csv_parser parser;
    if (csv_init(&parser, 0) != 0)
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

    out.clear();
    for (int i = 1; i < context.rows.size(); ++i) {
        const QStringList& fields = context.rows[i];
        if (fields.size() < 5)
            continue;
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
        out.append(device);
    }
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
