#pragma once
// Feeds the watchdog once a second from a thread of the portable runtime.
// The owner creates the model, starts it, and stops it before shutting down.
#include "qrm_event.h"
#include "qrm_thread.h"

#include <atomic>

class CWatchDogModel
{
public:
    CWatchDogModel();
    virtual ~CWatchDogModel();

    CWatchDogModel(const CWatchDogModel &) = delete;
    CWatchDogModel &operator=(const CWatchDogModel &) = delete;

    // Starts the heartbeat thread; true when it runs. Starting a model that
    // already runs starts nothing and answers true.
    bool start();

    // Signals the thread to send its last beat and waits until it has ended.
    // Returns true, at once when no thread was started.
    bool stop();

    // One extra beat of kind 1.
    void sendHeartbeatOne();

private:
    static int heartbeatThread(void *model);

    QRM_EVENT m_stopEvent;
    std::atomic<bool> m_ended;
    QRM_THREAD m_thread;
};
