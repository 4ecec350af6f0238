#pragma once
// How the storage library measures a backup disk. Tests replace the
// measurement to model a small or full disk.
#include <cstdint>
#include <functional>
#include <string>

namespace cellarix {

// Bytes available to this user and the size of the file system; total 0
// means unknown (the reserve is then not scaled to the disk).
struct DiskSpace {
    uint64_t free = 0;
    uint64_t total = 0;
};

using DiskSpaceProbe = std::function<DiskSpace(const std::string &folder)>;
// Free bytes only (the total counts as unknown).
using FreeSpaceProbe = std::function<uint64_t(const std::string &folder)>;

// Replaces the measurement for every storage object; an empty probe restores
// the file system's own figures.
void setDiskSpaceProbe(DiskSpaceProbe probe);
void setFreeSpaceProbe(FreeSpaceProbe probe);

// The disk that holds folder as the current probe reports it.
DiskSpace diskSpace(const std::string &folder);

} // namespace cellarix
