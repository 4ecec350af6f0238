#pragma once
// The log page's worker threads: the search and the XML export. Each delivers
// its results only through its signals (queued to the receiver's thread).

#include <cstdint>

#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVector>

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
    // Sent before signalSendLogData when the log could not be read: the rows
    // sent are those read before the failure.
    void signalSearchFailed();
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
    // WriteError: the file could not be written completely; nothing of this
    // export stays on disk.
    enum ErrorCode { NoModelError = 0, OpenFileError = 1, WriteSuccess = 2, WriteError = 3 };
    Q_ENUM(ErrorCode)

    explicit LogWriteXMLThread(QObject *parent = nullptr);

    // Parameters of the next run. The display texts of the model's columns 1
    // to 4 are copied here, on the caller's thread: the run never reads the
    // model, which may change or go away meanwhile. A null model makes the
    // run report NoModelError.
    void setExportParam(const QString &path, int typeIndex, QAbstractItemModel *model);

signals:
    void signalWriteFinish();
    void signalErrorCode(LogWriteXMLThread::ErrorCode code);

protected:
    void run() override;

private:
    QString m_path;
    int m_typeIndex = 0;
    bool m_hasModel = false;
    QVector<QStringList> m_rows; // ID, time, type and contents of each row
};
