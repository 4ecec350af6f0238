#pragma once
// Test helper: puts a device straight into the data store's slot (no
// database), with user "admin", the given password and cameras 1..cameras in
// its channel entries 0... Tests that use it link harbrook_core.
#include <cstdint>
#include <string>

#include "datacenter/DataCenter.h"
#include "utils/utils.h"

namespace harbrook_test {

inline DEVICE_INFO &storeDevice(int slot, const char *name, const std::string &address, unsigned port,
                                int cameras, const char *password = "pw")
{
    DEVICE_INFO &d = g_dataCenter->m_devices[slot];
    d = DEVICE_INFO();
    d.DeviceID = slot;
    d.IsUsed = 1;
    copyTextCut(d.DeviceName, name);
    copyTextCut(d.DeviceIP, address);
    copyTextCut(d.Username, "admin");
    copyTextCut(d.Password, password);
    d.Port = static_cast<uint16_t>(port);
    d.ChannelCount = static_cast<int16_t>(cameras);
    for (int i = 0; i < cameras; ++i) {
        d.Channels[i].DeviceID = static_cast<int16_t>(slot);
        d.Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
    }
    return d;
}

} // namespace harbrook_test
