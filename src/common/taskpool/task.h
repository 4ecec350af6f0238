#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

// A job for the task pool. Subclasses put their work in run(); run() is called
// on a worker thread of the pool, stop() from the thread that stops the pool.
class Task : public QObject
{
    Q_OBJECT
public:
    explicit Task(QObject* parent = nullptr);
    ~Task() override;

    virtual void run();
    virtual void stop();

    // Set by each task for its own use; the pool never reads it.
    int m_done = 0;
    // Queue selector: 2, 1, or anything else (the first queue served).
    int m_priority = 0;
    // Non-zero: the task is not put back into a queue after it ran.
    int m_once = 0;

signals:
    void error(QString strError);
    void error(int iErrorCode);
    void error();
    void success();
    void process(int iTotal, int iProcess);
};

Q_DECLARE_METATYPE(Task*)
