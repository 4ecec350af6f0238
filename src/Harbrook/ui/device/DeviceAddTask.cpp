/*
 * Visits one device on a pool thread. run raises the started flag before login begins, which lets
 * the importer's stop tell a running visit from one that never began. openLogin supplies the login
 * id that readIpChannelBlock needs, and only its failure writes m_error.
 */
#include "DeviceAddTask.h"

#include <cstring>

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
        // The device number counts from 1, so 3 reads ipDevice[2]; 0 or 65 fails the range test
        // before the array is touched.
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

int32_t DeviceAddTask::openLogin(KVX_LOGIN_INFO &info)
{
    std::memset(&info, 0, sizeof(info));
    const int32_t loginId =
        KVX_Login_V30(m_device.DeviceIP, m_device.Port, m_device.Username, m_device.Password, &info);
    if (loginId < 0) {
        m_error = static_cast<int32_t>(KVX_GetLastError());
        return -1;
    }
    return loginId;
}

bool DeviceAddTask::readIpChannelBlock(int32_t loginId, KVX_IPCHANNEL_CFG &config)
{
    std::memset(&config, 0, sizeof(KVX_IPCHANNEL_CFG));
    // Set after the memset, which would zero it.
    config.size = sizeof(KVX_IPCHANNEL_CFG);
    uint32_t returned = 0;
    return KVX_GetDVRConfig(loginId, KVX_GET_IPCHANNEL_CFG, 0, &config, sizeof(KVX_IPCHANNEL_CFG), &returned) != 0;
}
