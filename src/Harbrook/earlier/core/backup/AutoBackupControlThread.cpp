/*
 * Passes a reported connection failure on unchanged as a signal.
 */
#include "backup/AutoBackupControlThread.h"

void AutoBackupControlThread::SlotConnectDeviceFail(int plan, int isPast, int deviceIndex, QString text)
{
    emit signalConnectDeviceFail(plan, isPast, deviceIndex, text);
}
