#pragma once
// What the earlier build keeps of the schedule control thread: its signals
// and the relay of a connection failure. The earlier program never creates
// one (its running-backup page starts no schedule).

#include <QString>
#include <QThread>

class AutoBackupControlThread : public QThread
{
    Q_OBJECT

public:
    explicit AutoBackupControlThread(QObject *parent = nullptr) : QThread(parent) {}

signals:
    void StartWork();
    void StopWork();
    void pastStartWork();
    void pastStopWork();
    void signalConnectDeviceFail(int plan, int isPast, int deviceIndex, QString text);
    void stopTask();
    void StartGetTask();
    void StopGetTask();
    void SignalDelView(int plan);
    void signalPlanStart(int plan);
    void signalPastPlanStart(int plan);
    void signalPlanStop(int plan);
    void signalPastPlanStop(int plan);
    void signalStartQuery();
    void signalStopQuery();

public slots:
    // Passes the four values on as signalConnectDeviceFail.
    void SlotConnectDeviceFail(int plan, int isPast, int deviceIndex, QString text);
};
