#pragma once
// Events of the portable runtime: a signalled/unsignalled flag that threads
// wait on with a time limit. An auto-reset event releases one waiter and
// clears itself; a manual-reset event stays signalled until QRM_ResetEvent.
//
// Time limits are measured on the clock seam (qrm_clock.h): while a test
// clock is installed a timed wait lets virtual time pass instead of real time.
//
// Handles are positive numbers, never reused inside one process; 0 means
// "no event". Every call on a closed, unknown or non-positive handle fails
// cleanly. All calls are thread-safe.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t QRM_EVENT;

// Wait without a time limit.
#define QRM_INFINITE 0xFFFFFFFFu

// Results of QRM_WaitForSingleObject.
#define QRM_WAIT_OBJECT_0 0   // the event was signalled
#define QRM_WAIT_TIMEOUT 1    // the time ran out first
#define QRM_WAIT_FAILED (-1)  // bad handle, or the event was closed while waited on

// Creates an unsignalled event; manualReset 0 gives an auto-reset event.
// Returns the handle, or 0 on failure.
QRM_EVENT QRM_CreateEvent(int manualReset);

// Signals the event. Returns 0, or -1 for a bad handle.
int QRM_SetEvent(QRM_EVENT event);

// Clears the event. Returns 0, or -1 for a bad handle.
int QRM_ResetEvent(QRM_EVENT event);

// Waits until the event is signalled or timeoutMs milliseconds have passed
// (QRM_INFINITE: no limit; 0: just tests it). An auto-reset event is cleared
// by the wait that it releases.
int QRM_WaitForSingleObject(QRM_EVENT event, uint32_t timeoutMs);

// Closes the event; threads still waiting on it return QRM_WAIT_FAILED.
// Returns 0, or -1 for a bad handle.
int QRM_CloseEvent(QRM_EVENT event);

#ifdef __cplusplus
}
#endif
