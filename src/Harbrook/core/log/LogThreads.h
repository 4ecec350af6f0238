#pragma once
// The log page's worker threads: the search and the XML export. Each delivers
// its results only through its signals (queued to the receiver's thread).

#include <cstdint>

#include <QList>
#include <QString>
#include <QThread>

#include "log/OperationLog.h"

class QAbstractItemModel;

class LogSearchToShowThread : public QThread
{
    Q_OBJECT
public:
    explicit LogSearchToShowThread(QObject *parent = nullptr);

    // Condition of the next run: type 0 all, 1 operation, 2 exception; start
    // and end in seconds since 1970, both inclusive.
    void setSearchCondition(int type, int64_t start, int64_t end);

signals:
    void signalSendLogData(QList<LogToShow> logs);
    void signalTest(int value);
    void signalSearchfinish();

protected:
    void run() override;

private:
    int m_logType = 0;
    int64_t m_startTime = 0;
    int64_t m_endTime = 0;
};

class LogWriteXMLThread : public QThread
{
    Q_OBJECT
public:
    enum ErrorCode { NoModelError = 0, OpenFileError = 1, WriteSuccess = 2 };
    Q_ENUM(ErrorCode)

    explicit LogWriteXMLThread(QObject *parent = nullptr);

    // Parameters of the next run. The model (columns 1 to 4 are written) is
    // not owned and must not change while the thread runs.
    void setExportParam(const QString &path, int typeIndex, QAbstractItemModel *model);

signals:
    void signalWriteFinish();
    void signalErrorCode(LogWriteXMLThread::ErrorCode code);

protected:
    void run() override;

private:
    QString m_path;
    int m_typeIndex = 0;
    QAbstractItemModel *m_model = nullptr;
};
