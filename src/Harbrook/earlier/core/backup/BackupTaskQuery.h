#pragma once
// What the earlier build keeps of the file query: its signals and its stop.
// The earlier program never creates one (its backup task searches nothing).

#include <atomic>

#include <QString>
#include <QThread>

class BackupTaskQuery : public QThread
{
    Q_OBJECT

public:
    // backupType 0 scheduled plan, 1 manual plan.
    BackupTaskQuery(int planIndex, int backupType, QObject *parent = nullptr);

    bool isStopped() const { return m_stop.load(); }
    // The query's own login, -1 while it has none.
    void setLoginHandle(int loginHandle) { m_loginHandle = loginHandle; }

signals:
    void signalConnectDeviceFail(int plan, int isPast, int deviceIndex, QString text);
    void SigGetTaskSuc();

public slots:
    // Sets the stop flag, empties the plan's today list (scheduled plan) or
    // its list (manual plan), and logs the query's login out.
    void stop();

private:
    std::atomic<bool> m_stop{false};
    const int m_planIndex;
    const int m_backupType;
    int m_loginHandle = -1;
};
