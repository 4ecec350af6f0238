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

// Takes every named device out of the store as the device page does, under
// the store's lock (the test's program folder needs a database for it): a
// picture capture the picker or panel let go may still be reading the store. (A template, so that the earlier
// build's store, which has no such delete, can share this header.)
template <typename Store = DataCenter>
void removeStoredDevices(Store *store = g_dataCenter)
{
    for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot) {
        char name[33] = {};
        if (store->deviceName(slot, name) && name[0] != '\0')
            store->deleteDevice(name, false);
    }
}

} // namespace harbrook_test
