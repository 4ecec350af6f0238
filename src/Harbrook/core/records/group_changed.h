#pragma once
// GROUP_CHANGED: one plan slot that a save wrote or removed, or that a
// deleted device's channels left. The plan pages and the device page send a
// std::vector of them by reference to the running-backup panel's resets, which
// act on the index alone.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include <QMetaType>

struct GROUP_CHANGED {
    int32_t index;                // plan slot 0..31
    char name[33];                // a plan name (local 8-bit), zero-filled
    uint8_t reserved;             // set by nothing

    GROUP_CHANGED() : index(0), name{}, reserved(0) {}
    explicit GROUP_CHANGED(int32_t slot) : index(slot), name{}, reserved(0) {}
};

static_assert(offsetof(GROUP_CHANGED, name) == 4, "GROUP_CHANGED layout");
static_assert(sizeof(GROUP_CHANGED) == 40, "GROUP_CHANGED layout");
static_assert(std::is_trivially_copyable<GROUP_CHANGED>::value, "GROUP_CHANGED is a plain record");

Q_DECLARE_METATYPE(std::vector<GROUP_CHANGED>)
