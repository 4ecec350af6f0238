#include "csv/csv_controller.h"

#include "csv/csv_stream.h"

#include <csv.h>

namespace {

const size_t kBlockSize = 1024;

// What the parser callbacks build: the row being read and the rows so far.
struct ParseContext
{
    QStringList row;
    QVector<QStringList> rows;
};

void onField(void* bytes, size_t length, void* data)
{
    auto* context = static_cast<ParseContext*>(data);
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
    // (an open quote, a half-read row) can reach this one.
    csv_parser parser;
    if (csv_init(&parser, 0) != 0)
        return false;

    FILE* file = std::fopen(localPath.constData(), "rb");
    if (!file) {
        csv_free(&parser);
        m_errorText = tr("Open the file failed.");
        return false;
    }

    ParseContext context;
    char block[kBlockSize];
    size_t count = 0;
    while ((count = std::fread(block, 1, sizeof(block), file)) > 0) {
        if (csv_parse(&parser, block, count, onField, onRow, &context) < count)
            break;
    }
    csv_fini(&parser, onField, onRow, &context);
    csv_free(&parser);
    std::fclose(file);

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
