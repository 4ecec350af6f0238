#include "log/LogThreads.h"

#include "core/velui_core.h"
#include "utils/utils.h"

#include <QAbstractItemModel>
#include <QDateTime>
#include <QFile>
#include <QXmlStreamWriter>

#include <vector>

LogSearchToShowThread::LogSearchToShowThread(QObject *parent) : QThread(parent)
{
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
    searchLog(rows, m_logType, m_startTime, m_endTime);

    QList<LogToShow> logs;
    logs.reserve(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const LOG_INFO &row = rows[i];
        LogToShow log;
        log.number = static_cast<int>(i) + 1;
        log.timeText = QDateTime::fromSecsSinceEpoch(static_cast<quint32>(row.LogTime))
                           .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        log.typeText = row.LogType == LOG_TYPE_EXCEPTION ? tr("Exception") : tr("Operation");
        log.contents = velui::ConvertToUnicode(QByteArray::fromStdString(fieldText(row.LogContents)));
        logs.append(log);
    }
    emit signalSendLogData(logs);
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
    m_model = model;
}

void LogWriteXMLThread::run()
{
    if (!m_model) {
        emit signalErrorCode(NoModelError);
        return;
    }
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate)) {
        emit signalWriteFinish();
        emit signalErrorCode(OpenFileError);
        return;
    }

    // Only the index matters: an index outside these writes no rows.
    static const char *const kTypeNames[] = {"AllLog", "OperationLog", "ExceptionLog"};
    const bool knownType = m_typeIndex >= 0 && m_typeIndex < 3 && kTypeNames[m_typeIndex];

    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("LogTypes"));
    const int rowCount = m_model->rowCount();
    if (knownType && rowCount > 0) {
        auto cell = [this](int row, int column) {
            return m_model->data(m_model->index(row, column), Qt::DisplayRole).toString();
        };
        xml.writeStartElement(QStringLiteral("Logs"));
        for (int row = 0; row < rowCount; ++row) {
            xml.writeStartElement(QStringLiteral("Log"));
            xml.writeTextElement(QStringLiteral("ID"), cell(row, 1));
            xml.writeTextElement(QStringLiteral("OperationTime"), cell(row, 2));
            xml.writeTextElement(QStringLiteral("Type"), cell(row, 3));
            xml.writeTextElement(QStringLiteral("Contents"), cell(row, 4));
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    file.close();
    emit signalWriteFinish();
    emit signalErrorCode(WriteSuccess);
}
