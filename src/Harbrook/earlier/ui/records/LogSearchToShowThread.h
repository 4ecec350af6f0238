#pragma once
// The earlier log search thread: one run searches the operation log by type
// and time range and hands the rows back, numbered from 1, as
// sigSendLogData. Each row's kind is named by its log type ("Operation" or
// "Exception"): the rows are the current build's, whose sub-types mean other
// things than the earlier build's names for them.
//
// The condition is set on the GUI thread and read by the run; a lock guards
// it, and a run works on the copy it took when it began. The main window
// waits for a run that still goes before it sets the next condition and
// starts the thread again, so no request is lost.

#include "log/OperationLog.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

#include <ctime>

class LogSearchToShowThread : public QThread {
    Q_OBJECT
public:
    explicit LogSearchToShowThread(QObject* parent = nullptr);

    // Type 0 all rows, 1 operation rows, 2 exception rows; start and stop in
    // seconds since 1970, both included. Used by the next run.
    void setSearchCondition(int logType, time_t start, time_t stop);

    // "Exception" for log type 2, "Operation" for any other.
    static QString typeText(int logType);

signals:
    void sigSendLogData(QList<LogToShow> logs);
    void sigTest(int value);

protected:
    void run() override;

private:
    QMutex m_conditionLock;
    int m_logType = 0;
    time_t m_start = 0;
    time_t m_stop = 0;
};
