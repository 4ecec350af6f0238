#pragma once
// The portable runtime: program folder, mutexes, the clock and sleep seam,
// files and folders, name lookup and address parsing (events, threads and
// drives where they are built).
#include "qrm_path.h"
#include "qrm_sync.h"
#include "qrm_clock.h"
#include "qrm_fs.h"
#include "qrm_net.h"

#if __has_include("qrm_event.h")
#include "qrm_event.h"
#endif
#if __has_include("qrm_thread.h")
#include "qrm_thread.h"
#endif
#if __has_include("qrm_drives.h")
#include "qrm_drives.h"
#endif
