// Loading of the store and its work lists.
#include "datacenter/DataCenter.h"

#include "backup/DeviceLogin.h"
#include "database/DeviceDao.h"
#include "database/TaskListDao.h"

#include <memory>
#include <new>

#include <QMutexLocker>

namespace {

bool validListIndex(unsigned plan, unsigned isPast)
{
    return plan < static_cast<unsigned>(TASK_LIST_PLAN_NUM) &&
           isPast < static_cast<unsigned>(TASK_LIST_DAY_NUM);
}

} // namespace

int DataCenter::loadFromDatabase()
{
    bool ok = true;
    // A slot without a stored row keeps port 0 and is left as it is.
    std::unique_ptr<DEVICE_INFO> device(new DEVICE_INFO);
    for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot) {
        new (device.get()) DEVICE_INFO;
        bool loginReadable = true;
        if (!selectDevice(slot, *device, &loginReadable)) {
            ok = false;
            continue;
        }
        if (device->Port != 0) {
            QMutexLocker lock(&m_deviceMutex);
            // A user name or password stored under another key (the earlier
            // build's, say) loads empty and is not the device's: nothing logs
            // in with it, and the stored texts stay until a new password is
            // entered. The mark goes before the record it belongs to.
            setPasswordUnreadable(slot, !loginReadable);
            m_devices[slot] = *device;
        }
    }

    for (int slot = 0; slot < MAX_GROUP_NUM; ++slot) {
        GROUP_INFO plan;
        if (!selectGroup(slot, plan)) {
            ok = false;
            continue;
        }
        if (plan.GroupName[0] != '\0') {
            QMutexLocker lock(&m_planMutex);
            m_groups[slot] = plan;
        }
    }

    for (int slot = 0; slot < MAX_MANUAL_PLAN_NUM; ++slot) {
        MANUAL_PLAN_INFO plan;
        if (!selectManualPlan(slot, plan)) {
            ok = false;
            continue;
        }
        if (plan.GroupName[0] != '\0') {
            QMutexLocker lock(&m_planMutex);
            m_manualPlans[slot] = plan;
        }
    }
    return ok ? DC_OK : DC_DATABASE_FAILED;
}

bool DataCenter::loadTaskLists()
{
    return loadAllTaskLists(m_taskLists, m_manualTaskLists);
}

bool DataCenter::reloadTaskLists(int plan, int kind)
{
    return reloadPlanTaskLists(m_taskLists, m_manualTaskLists, plan, kind);
}

bool DataCenter::saveTaskList(int plan, int kind, int isPast)
{
    if (plan < 0 || plan >= TASK_LIST_PLAN_NUM || isPast < 0 || isPast >= TASK_LIST_DAY_NUM)
        return false;
    // Inserting over rows that could not be deleted would duplicate them.
    return inOneTransaction([&] {
        return deletePlanTasks(plan, kind, isPast)
               && insertPlanTaskList(m_taskLists, m_manualTaskLists, plan, kind, isPast);
    });
}

bool DataCenter::saveAllTaskLists()
{
    return inOneTransaction(
        [&] { return deleteAllTasks() && insertAllTaskLists(m_taskLists, m_manualTaskLists); });
}

void DataCenter::appendTask(const TASK_INFO &item, unsigned plan, unsigned isPast)
{
    if (validListIndex(plan, isPast))
        m_taskLists[plan][isPast].append(item);
}

TASK_INFO DataCenter::taskAt(unsigned plan, unsigned isPast, unsigned index) const
{
    if (!validListIndex(plan, isPast) || index >= static_cast<unsigned>(m_taskLists[plan][isPast].size()))
        return TASK_INFO();
    return m_taskLists[plan][isPast].at(static_cast<int>(index));
}

void DataCenter::removeTask(unsigned plan, unsigned isPast, unsigned index)
{
    if (validListIndex(plan, isPast) && index < static_cast<unsigned>(m_taskLists[plan][isPast].size()))
        m_taskLists[plan][isPast].removeAt(static_cast<int>(index));
}
