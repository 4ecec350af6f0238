// The current build's visit of a device: the analog channels, the IP
// channels with their on-screen names, and the time of the visit.
#include "DeviceAddTask.h"

#include "utils/utils.h"

#include <QDateTime>

#include <core/velui_core.h>

#include <cstring>
#include <memory>

namespace {

// The name of an IP channel as the device gives it: at most 32 bytes, kept
// whole UTF-8 characters, always terminated inside the field.
void copyChannelName(CHANNEL_INFO &channel, const char (&name)[32])
{
    const size_t length = utf8SafeCutLength(name, strnlen(name, sizeof(name)), sizeof(name));
    std::memcpy(channel.OsdChannelName, name, length);
    channel.OsdChannelName[length] = '\0';
}

} // namespace

void DeviceAddTask::login()
{
    KVX_LOGIN_INFO info;
    const int32_t loginId = openLogin(info);
    if (loginId < 0)
        return;

    m_device.IsUsed = 1;

    // The record holds 64 channels; a device that reports more keeps the
    // first 64.
    int analog = info.analogChannels;
    if (analog > MAX_CHANNEL_NUM)
        analog = MAX_CHANNEL_NUM;
    for (int i = 0; i < analog; ++i) {
        CHANNEL_INFO &channel = m_device.Channels[i];
        channel.CameraIndex = static_cast<int16_t>(info.firstChannel + i);
        channel.IsAddToGroup = 0;
        channel.IsAddToManual = -1;
        channel.IsIP = 0;
    }

    const QByteArray now = velui::ConvertFromUnicode(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    copyTextCut(m_device.OsdUpdateTime, now);

    int ipCount = 0;
    std::unique_ptr<KVX_IPCHANNEL_CFG> config(new KVX_IPCHANNEL_CFG);
    if (readIpChannelBlock(loginId, *config)) {
        uint32_t returned = 0;
        const int first = static_cast<uint16_t>(config->firstIpChannel);
        std::unique_ptr<KVX_CHANNELNAME_CFG> name(new KVX_CHANNELNAME_CFG);
        // Every one of the 64 names is asked for, configured or not; a name
        // goes only to a configured channel, and a failed request leaves the
        // entry's name as it was.
        for (int i = 0; i < 64; ++i) {
            std::memset(name.get(), 0, sizeof(KVX_CHANNELNAME_CFG));
            name->size = sizeof(KVX_CHANNELNAME_CFG);
            const bool named = KVX_GetDVRConfig(loginId, KVX_GET_CHANNEL_NAME, first + i, name.get(),
                                                sizeof(KVX_CHANNELNAME_CFG), &returned) != 0;
            const int entry = analog + ipCount;
            if (!ipChannelConfigured(*config, i) || entry >= MAX_CHANNEL_NUM)
                continue;
            CHANNEL_INFO &channel = m_device.Channels[entry];
            if (named)
                copyChannelName(channel, name->name);
            channel.CameraIndex = static_cast<int16_t>(first + i);
            channel.GroupID = -1;
            channel.IsAddToGroup = 0;
            channel.IsAddToManual = -1;
            channel.IsIP = 1;
            ++ipCount;
        }
        if (ipCount > 0)
            m_device.StartIP = static_cast<int16_t>(first);
    }
    m_device.ChannelCount = static_cast<int16_t>(analog + ipCount);

    m_done = 1;
    KVX_Logout(loginId);
}
