#pragma once
// How the storage library measures the free space of a backup disk. Tests
// replace the measurement to model a small disk.
#include <cstdint>
#include <functional>
#include <string>

namespace cellarix {

// Free bytes available to this user on the file system that holds folder.
using FreeSpaceProbe = std::function<uint64_t(const std::string &folder)>;

// Replaces the measurement for every storage object; an empty probe restores
// the file system's own figure.
void setFreeSpaceProbe(FreeSpaceProbe probe);

// The free space of folder as the current probe reports it.
uint64_t freeSpace(const std::string &folder);

} // namespace cellarix
