#pragma once
// One channel chosen in the channel picker. The pages that receive a list of
// them find the device again by its name and take the camera index and the
// device slot; Channel repeats the camera index.

#include "records/records.h"

#include <QMetaType>
#include <QVector>

#include <cstdint>

struct SELECTED_CHANNEL {
    char DeviceName[33];          // the device's name as stored (local 8-bit)
    int16_t CameraIndex;          // the channel's camera index
    int32_t DeviceID;             // the device's slot
    int32_t Channel;              // the camera index again

    SELECTED_CHANNEL()
    {
        records_detail::clearRecord(this);
        CameraIndex = -1;
        DeviceID = -1;
        Channel = -1;
    }
};

static_assert(offsetof(SELECTED_CHANNEL, CameraIndex) == 34, "SELECTED_CHANNEL layout");
static_assert(offsetof(SELECTED_CHANNEL, DeviceID) == 36, "SELECTED_CHANNEL layout");
static_assert(sizeof(SELECTED_CHANNEL) == 44, "SELECTED_CHANNEL layout");

Q_DECLARE_METATYPE(SELECTED_CHANNEL)
