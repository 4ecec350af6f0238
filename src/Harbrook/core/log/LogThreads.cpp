/*
 * Two worker threads, one turning a log search into display rows, the other writing rows to an XML
 * file. Both take their parameters through a setter into plain members that run() reads without a
 * lock, so the setter must be called before start() and not during a run. Results leave only as
 * signals.
 */
#include "log/LogThreads.h"

#include "core/velui_core.h"
#include "utils/utils.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <vector>

LogSearchToShowThread::LogSearchToShowThread(QObject *parent) : QThread(parent)
{
    // Queued signals copy their arguments through the meta-type system, so both types must be
    // registered under these names before the first emit.
    qRegisterMetaType<LogToShow>("LogToShow");
    qRegisterMetaType<QList<LogToShow>>("QList<LogToShow>");
}

void LogSearchToShowThread::setSearchCondition(int type, int64_t start, int64_t end)
{
    m_logType = type;
    m_startTime = start;
    m_endTime = end;
}

void LogSearchToShowThread::run()
{
    std::vector<LOG_INFO> rows;
    // A failed read does not end the run: rows already appended are still converted and sent.
    const bool read = searchLog(rows, m_logType, m_startTime, m_endTime);

    QList<LogToShow> logs;
    logs.reserve(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const LOG_INFO &row = rows[i];
        LogToShow log;
        log.number = static_cast<int>(i) + 1;
        log.timeText = QDateTime::fromSecsSinceEpoch(static_cast<quint32>(row.LogTime))
                           .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // Any type other than exception is shown as an operation.
        log.typeText = row.LogType == LOG_TYPE_EXCEPTION ? tr("Exception") : tr("Operation");
        log.contents = velui::ConvertToUnicode(QByteArray::fromStdString(fieldText(row.LogContents)));
        logs.append(log);
    }
    if (!read)
        emit signalSearchFailed();
    emit signalSendLogData(logs);
    // Emitted after success and failure alike, and last, so a receiver can treat it as the end of
    // the run.
    emit signalSearchfinish();
}

LogWriteXMLThread::LogWriteXMLThread(QObject *parent) : QThread(parent)
{
    qRegisterMetaType<LogWriteXMLThread::ErrorCode>("LogWriteXMLThread::ErrorCode");
}

void LogWriteXMLThread::setExportParam(const QString &path, int typeIndex, QAbstractItemModel *model)
{
    m_path = path;
    m_typeIndex = typeIndex;
    m_hasModel = model != nullptr;
    // Cleared before the null check, so rows of an earlier export cannot linger.
    m_rows.clear();
    if (!model)
        return;
    const int rowCount = model->rowCount();
    m_rows.reserve(rowCount);
    for (int row = 0; row < rowCount; ++row) {
        QStringList texts;
        // Column 0 is skipped, which shifts the indexes: model column 1 becomes entry 0 of the
        // row, and column 4 becomes entry 3.
        for (int column = 1; column <= 4; ++column)
            texts << model->data(model->index(row, column), Qt::DisplayRole).toString();
        m_rows.append(texts);
    }
}

void LogWriteXMLThread::run()
{
    if (!m_hasModel) {
        emit signalErrorCode(NoModelError);
        return;
    }
    // Written beside the target and put in its place only when complete: a
    // write that fails (a full disk) leaves no cut-off file, and a file of
    // that name written before stays as it was.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        // The finish signal comes before the code here and at the end of the run, but the run
        // without a model emits the code alone.
        emit signalWriteFinish();
        emit signalErrorCode(OpenFileError);
        return;
    }

    // Only the index matters: an index outside these writes no rows.
    static const char *const kTypeNames[] = {"AllLog", "OperationLog", "ExceptionLog"};
    // Tested in this order so that the array is indexed only with 0 to 2.
    const bool knownType = m_typeIndex >= 0 && m_typeIndex < 3 && kTypeNames[m_typeIndex];

    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("LogTypes"));
    // With no rows or an unknown index the document is still written, holding just an empty
    // LogTypes element, and the export counts as a success.
    if (knownType && !m_rows.isEmpty()) {
        xml.writeStartElement(QStringLiteral("Logs"));
        for (const QStringList &row : qAsConst(m_rows)) {
            xml.writeStartElement(QStringLiteral("Log"));
            xml.writeTextElement(QStringLiteral("ID"), row.at(0));
            xml.writeTextElement(QStringLiteral("OperationTime"), row.at(1));
            xml.writeTextElement(QStringLiteral("Type"), row.at(2));
            xml.writeTextElement(QStringLiteral("Contents"), row.at(3));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // Without a commit the file goes away with the object.
    const bool written = !xml.hasError() && file.commit();
    emit signalWriteFinish();
    emit signalErrorCode(written ? WriteSuccess : WriteError);
}
