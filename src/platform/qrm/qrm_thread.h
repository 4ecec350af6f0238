#pragma once
// Threads of the portable runtime. A thread runs a function with a user
// pointer; its creator joins it (or lets it go with QRM_Thread_Detach).
//
// Handles are positive numbers, never reused inside one process; 0 means
// "no thread". A call on an unknown handle fails cleanly. Thread-safe.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t QRM_THREAD;

typedef int (*QRM_ThreadFunc)(void *userData);

// Starts fn(userData) on a new thread. stackSize 0 takes the system default;
// priority and flags are accepted for compatibility and ignored (0). When
// threadId is given it receives a small number that identifies the thread in
// traces. Returns the handle, or 0 when no thread could be started.
QRM_THREAD QRM_Thread_Create(QRM_ThreadFunc fn, void *userData, uint32_t stackSize,
                             int priority, uint32_t flags, uint32_t *threadId);

// Waits until the thread has returned, stores its result in exitCode (when
// given) and releases the handle. Returns 0; -1 for an unknown handle, a
// handle already joined or detached, or a thread joining itself.
int QRM_Thread_Join(QRM_THREAD thread, int *exitCode);

// Lets the thread run to its end on its own and releases the handle.
// Returns 0, or -1 for an unknown handle.
int QRM_Thread_Detach(QRM_THREAD thread);

#ifdef __cplusplus
}
#endif
