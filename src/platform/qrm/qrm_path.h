#pragma once
// The program folder. Every path helper of the program and of the platform
// stand-ins answers from programDir(); HARBROOK_APP_DIR overrides it so tests
// and deployments can run against another copy of the program folder.
#include <string>

namespace qrm {

// Folder of the running executable (or HARBROOK_APP_DIR), always ending in '/'.
// Empty only when the executable's path cannot be read.
std::string programDir();

// Full path of the running executable, as seen from programDir():
// programDir() + the executable's file name.
std::string programPath();

} // namespace qrm

// Copies the program's path into buf (at most size bytes with the terminator).
// Returns 0 on success, -1 when buf is null or the path does not fit.
extern "C" int QRM_GetCurExePath(char *buf, unsigned int size);
