// The earlier build's visit of a device: its analog channels and its IP
// channels (configuration command 1062); no channel names, no time stamp.
#include "device/DeviceAddTask.h"

#include <algorithm>
#include <memory>

namespace {

// A channel entry the visit fills: in no plan and in no manual plan.
void setChannel(CHANNEL_INFO &channel, int cameraIndex, uint8_t isIP)
{
    channel.CameraIndex = static_cast<int16_t>(cameraIndex);
    channel.IsAddToGroup = 0;
    channel.GroupID = -1;
    channel.IsAddToManual = -1;
    channel.IsIP = isIP;
}

} // namespace

void DeviceAddTask::login()
{
    KVX_LOGIN_INFO info;
    const int32_t loginId = openLogin(info);
    if (loginId < 0)
        return;

    // The record holds 64 channel entries: the analog channels first, then
    // the IP channels in source order, as many as still fit.
    const int analog = std::min<int>(info.analogChannels, MAX_CHANNEL_NUM);
    for (int i = 0; i < analog; ++i)
        setChannel(m_device.Channels[i], info.firstChannel + i, 0);

    int ipCount = 0;
    std::unique_ptr<KVX_IPCHANNEL_CFG> config(new KVX_IPCHANNEL_CFG);
    if (readIpChannelBlock(loginId, *config)) {
        const uint32_t first = config->firstIpChannel;
        for (int p = 0; p < 64 && analog + ipCount < MAX_CHANNEL_NUM; ++p) {
            if (!ipChannelConfigured(*config, p))
                continue;
            setChannel(m_device.Channels[analog + ipCount], static_cast<int16_t>(first + p), 1);
            ++ipCount;
        }
        if (ipCount > 0)
            m_device.StartIP = static_cast<int16_t>(first);
    }
    m_device.ChannelCount = static_cast<int16_t>(analog + ipCount);
    m_device.IsUsed = 1;
    m_done = 1;

    KVX_Logout(loginId);
}
