#pragma once
// The record by which changed plan slots are handed on: the plan pages' saves
// and the device page's deletions send std::vector<GROUP_CHANGED> to the
// running-backup panel, which acts on the index alone.

#include <cstddef>
#include <cstdint>

#include "records/records.h"

struct GROUP_CHANGED {
    int32_t index;                // the plan's slot, 0..31
    char name[33];                // a plan name (local 8-bit), zero-filled

    GROUP_CHANGED()
    {
        records_detail::clearRecord(this);
    }
};

static_assert(offsetof(GROUP_CHANGED, name) == 4, "GROUP_CHANGED layout");
static_assert(sizeof(GROUP_CHANGED) == 40, "GROUP_CHANGED layout");
