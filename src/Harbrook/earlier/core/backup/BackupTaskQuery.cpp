/*
 * Ends a plan's query by plan slot and backup type; a slot out of range skips the list but still
 * gives back the login.
 */
#include "backup/BackupTaskQuery.h"

#include "datacenter/DataCenter.h"
#include "korvex.h"

BackupTaskQuery::BackupTaskQuery(int planIndex, int backupType, QObject *parent)
    : QThread(parent), m_planIndex(planIndex), m_backupType(backupType)
{
}

void BackupTaskQuery::stop()
{
    m_stop = true;
    if (isPlanSlot(m_planIndex)) {
        if (m_backupType == 0)
            g_dataCenter->m_taskLists[m_planIndex][0].clear();
        else if (m_backupType == 1)
            g_dataCenter->m_manualTaskLists[m_planIndex].clear();
    }
    if (m_loginHandle >= 0) {
        KVX_Logout_V30(m_loginHandle);
        // Back to -1, so a second stop logs out nothing.
        m_loginHandle = -1;
    }
}
