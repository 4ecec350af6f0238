#pragma once
// The visit of one device before it is stored: a task of the device page's
// task pool that logs in to the device, reads its analog and IP channels and
// logs out. Both builds compile this task against their own records; the
// visit itself (login) is each build's own, in DeviceAddTaskLogin.cpp: the
// current build also reads the IP channels' on-screen names and stamps the
// time of the visit. Either keeps at most 64 channels, and a new channel
// belongs to no plan and to no manual plan.

#include "korvex.h"
#include "records/records.h"
#include "taskpool/task.h"

#include <atomic>
#include <cstdint>

class DeviceAddTask : public Task
{
    Q_OBJECT
public:
    DeviceAddTask();
    ~DeviceAddTask() override;

    // Copies the whole record into the task.
    void setDevice(const DEVICE_INFO &device);
    // The record, completed by a successful visit.
    const DEVICE_INFO &device() const { return m_device; }
    // 0, or the device SDK's error code of the failed login.
    int errorCode() const { return m_error; }
    // True once a worker has begun the task.
    bool hasStarted() const { return m_started.load(); }

    // Runs on a worker thread of the pool.
    void run() override;
    // The visit itself (each build's own).
    void login();

    // Whether channel-source entry index (0..63) of the IP channel block
    // names a configured channel: kind 0 by its IP device (1..64) being
    // present, kinds 1 and 2 by their enabled flags.
    static bool ipChannelConfigured(const KVX_IPCHANNEL_CFG &config, int index);

protected:
    // Logs in with the record's address, port, user name and password: the
    // login id, or -1 with the device SDK's error kept as the error code.
    int32_t openLogin(KVX_LOGIN_INFO &info);
    // Reads the IP channel block (command 1062, channel 0) into config, which
    // is cleared first; false when the device does not give it.
    static bool readIpChannelBlock(int32_t loginId, KVX_IPCHANNEL_CFG &config);

signals:
    // Declared for the record; the importer reads the result out of the
    // finished task instead.
    void signalDeviceAdd(DEVICE_INFO struDeviceInfo, int iError);

private:
    DEVICE_INFO m_device;
    int32_t m_error = 0;
    std::atomic<bool> m_started{false};
};
