#pragma once
// Shared set-up of the earlier backup task and running-page tests: an empty
// data store (the sample device and plan removed, so that no test reaches an
// address off the loopback), the simulator's device in a store slot, and a
// wait that keeps the events flowing.
#include "datacenter/DataCenter.h"
#include "recorder_sim_fixture.h"
#include "utils/utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace earlier_running_test {

inline void clearStore()
{
    for (DEVICE_INFO &d : g_dataCenter->m_devices)
        d = DEVICE_INFO();
    for (int i = 0; i < MAX_GROUP_NUM; ++i) {
        g_dataCenter->m_groups[i] = GROUP_INFO();
        g_dataCenter->m_taskLists[i][0].clear();
        g_dataCenter->m_taskLists[i][1].clear();
        g_dataCenter->m_manualPlans[i] = MANUAL_PLAN_INFO();
        g_dataCenter->m_manualTaskLists[i].clear();
    }
}

// The simulator's device `name` in store slot `slot`, channels 1 to 4.
inline DEVICE_INFO &addSimDevice(int slot, harbrook_test::RecorderSim &sim, const char *name, const char *password,
                                 int flowCtrl = -1)
{
    DEVICE_INFO &d = g_dataCenter->m_devices[slot];
    d = DEVICE_INFO();
    d.DeviceID = slot;
    d.IsUsed = 1;
    copyTextCut(d.DeviceName, name);
    copyTextCut(d.DeviceIP, sim.address(name));
    d.Port = sim.port(name);
    copyTextCut(d.Username, "admin");
    copyTextCut(d.Password, password);
    d.FlowCtrlValue = flowCtrl;
    d.ChannelCount = 4;
    for (int i = 0; i < 4; ++i) {
        d.Channels[i].DeviceID = static_cast<int16_t>(slot);
        d.Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
    }
    return d;
}

// Polls condition, delivering posted events when there is an application,
// until it holds or timeoutMs passes.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

} // namespace earlier_running_test
