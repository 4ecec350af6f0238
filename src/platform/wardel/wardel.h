#pragma once
// The watchdog feed. When the service manager hands the process a notify
// socket ($NOTIFY_SOCKET: a path, or "@name" for the abstract namespace),
// every heartbeat sends the datagram "WATCHDOG=1" to it; without one a
// heartbeat only reaches the observer below. Failures are silent: the
// program never depends on the watchdog being there.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Prepares the feed. mode is the caller's own value (the program passes 1).
// Returns 0.
int OpenWatchDog(int mode);

// One heartbeat; kind is passed on to the observer (the program uses 0 for a
// regular beat and 2 for the last beat before it stops). Returns 0 when the
// beat was delivered or there is no notify socket, -1 when sending failed.
int SendHeartbeat(int kind);

// Observer for tests and diagnostics: called for every OpenWatchDog
// (event WARDEL_EVENT_OPEN) and SendHeartbeat (WARDEL_EVENT_HEARTBEAT) with
// the call's argument, on the calling thread, under a lock that the
// observer must not try to take again (by calling Wardel_SetObserver).
// Pass null to remove it.
#define WARDEL_EVENT_OPEN 0
#define WARDEL_EVENT_HEARTBEAT 1
typedef void (*WardelObserver)(int event, int value, void *userData);
void Wardel_SetObserver(WardelObserver observer, void *userData);

// Number of SendHeartbeat calls made in this process.
uint64_t Wardel_HeartbeatCount(void);

#ifdef __cplusplus
}
#endif
