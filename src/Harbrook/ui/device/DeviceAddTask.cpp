#include "DeviceAddTask.h"

DeviceAddTask::DeviceAddTask()
{
    m_done = 0;
    m_priority = 1;
    m_once = 1;
}

DeviceAddTask::~DeviceAddTask() = default;

void DeviceAddTask::setDevice(const DEVICE_INFO &device)
{
    m_device = device;
}

void DeviceAddTask::run()
{
    m_started = true;
    login();
}

bool DeviceAddTask::ipChannelConfigured(const KVX_IPCHANNEL_CFG &config, int index)
{
    if (index < 0 || index >= 64)
        return false;
    const uint8_t *source = config.streamSource[index];
    switch (source[0]) {
    case 0: {
        const int device = source[5];
        return device >= 1 && device <= 64 && config.ipDevice[device - 1][0] != 0;
    }
    case 1:
        return source[8] != 0;
    case 2:
        return source[4] != 0;
    default:
        return false;
    }
}
