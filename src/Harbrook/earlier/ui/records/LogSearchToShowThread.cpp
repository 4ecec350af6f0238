/*
 * Runs a log search off the GUI thread and turns the rows found into display text.
 * setSearchCondition stores the request; run copies it, fetches the rows through searchLog,
 * formats each one and emits them together in a single signal.
 */
#include "LogSearchToShowThread.h"

#include "log/LogTable.h"
#include "utils/utils.h"

#include <core/velui_core.h>

#include <QDateTime>

#include <vector>

// The earlier build writes no log rows; of the operation log it has the
// search only.
bool searchLog(std::vector<LOG_INFO>& rows, int type, int64_t start, int64_t end)
{
    return selectLogRows(rows, type, start, end);
}

LogSearchToShowThread::LogSearchToShowThread(QObject* parent)
    : QThread(parent)
{
}

void LogSearchToShowThread::setSearchCondition(int logType, time_t start, time_t stop)
{
    QMutexLocker lock(&m_conditionLock);
    m_logType = logType;
    m_start = start;
    m_stop = stop;
}

QString LogSearchToShowThread::typeText(int logType)
{
    return logType == LOG_TYPE_EXCEPTION ? tr("Exception") : tr("Operation");
}

void LogSearchToShowThread::run()
{
    int logType = 0;
    time_t start = 0;
    time_t stop = 0;
    {
        // The lock covers only the copy, so setSearchCondition never waits for a running search.
        QMutexLocker lock(&m_conditionLock);
        logType = m_logType;
        start = m_start;
        stop = m_stop;
    }

    std::vector<LOG_INFO> rows;
    searchLog(rows, logType, static_cast<int64_t>(start), static_cast<int64_t>(stop));

    QList<LogToShow> logs;
    logs.reserve(static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const LOG_INFO& row = rows[i];
        LogToShow log;
        // Numbers follow the order of the result: index 0 becomes 1.
        log.number = static_cast<int>(i) + 1;
        // Only the low 32 bits of the time are shown.
        log.timeText = QDateTime::fromTime_t(static_cast<quint32>(row.LogTime))
                           .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        log.typeText = typeText(row.LogType);
        log.contents = velui::ConvertToUnicode(QByteArray::fromStdString(fieldText(row.LogContents)));
        logs.append(log);
    }
    // Sent for an empty result too. The emit happens on the worker thread, so a receiver living in
    // the GUI thread gets it queued, which needs QList<LogToShow> known to Qt's meta-type system.
    emit sigSendLogData(logs);
}
