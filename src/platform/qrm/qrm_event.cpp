#include "qrm_event.h"

#include "qrm_clock.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

namespace {

struct Event
{
    std::mutex mutex;
    std::condition_variable cond;
    bool manualReset = false;
    bool signalled = false;
    bool closed = false;
};

struct EventTable
{
    std::mutex mutex;
    std::map<QRM_EVENT, std::shared_ptr<Event>> events;
    QRM_EVENT next = 1;
};

// Never destroyed, so that threads still running at exit can use it.
EventTable &table()
{
    static EventTable *t = new EventTable;
    return *t;
}

// Longest step of a timed wait while a test clock is installed: how much
// virtual time one qrm::sleepMs call may cover before the event is looked at
// again.
const int64_t kVirtualSliceMs = 50;

std::shared_ptr<Event> find(QRM_EVENT handle)
{
    if (handle <= 0)
        return nullptr;
    EventTable &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto it = t.events.find(handle);
    return it == t.events.end() ? nullptr : it->second;
}

} // namespace

extern "C" QRM_EVENT QRM_CreateEvent(int manualReset)
{
    std::shared_ptr<Event> ev;
    try {
        ev = std::make_shared<Event>();
    } catch (...) {
        return 0;
    }
    ev->manualReset = manualReset != 0;
    EventTable &t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.next <= 0)   // every handle has been handed out once
        return 0;
    const QRM_EVENT handle = t.next++;
    try {
        t.events.emplace(handle, std::move(ev));
    } catch (...) {
        return 0;
    }
    return handle;
}

extern "C" int QRM_SetEvent(QRM_EVENT handle)
{
    const std::shared_ptr<Event> ev = find(handle);
    if (!ev)
        return -1;
    {
        std::lock_guard<std::mutex> lock(ev->mutex);
        ev->signalled = true;
    }
    if (ev->manualReset)
        ev->cond.notify_all();
    else
        ev->cond.notify_one();
    return 0;
}

extern "C" int QRM_ResetEvent(QRM_EVENT handle)
{
    const std::shared_ptr<Event> ev = find(handle);
    if (!ev)
        return -1;
    std::lock_guard<std::mutex> lock(ev->mutex);
    ev->signalled = false;
    return 0;
}

namespace {

// Takes the event when it is signalled; the caller holds ev.mutex.
int takeSignal(Event &ev)
{
    if (ev.closed)
        return QRM_WAIT_FAILED;
    if (!ev.manualReset)
        ev.signalled = false;
    return QRM_WAIT_OBJECT_0;
}

// A timed wait measured on an installed test clock: virtual time passes in
// steps through qrm::sleepMs, and the event is looked at between steps.
int waitOnClock(Event &ev, uint32_t timeoutMs)
{
    const int64_t deadline = qrm::nowMs() + static_cast<int64_t>(timeoutMs);
    std::unique_lock<std::mutex> lock(ev.mutex);
    for (;;) {
        if (ev.signalled || ev.closed)
            return takeSignal(ev);
        const int64_t remaining = deadline - qrm::nowMs();
        if (remaining <= 0)
            return QRM_WAIT_TIMEOUT;
        lock.unlock();
        qrm::sleepMs(remaining < kVirtualSliceMs ? remaining : kVirtualSliceMs);
        lock.lock();
    }
}

} // namespace

extern "C" int QRM_WaitForSingleObject(QRM_EVENT handle, uint32_t timeoutMs)
{
    const std::shared_ptr<Event> ev = find(handle);
    if (!ev)
        return QRM_WAIT_FAILED;
    if (timeoutMs != QRM_INFINITE && qrm::currentClock())
        return waitOnClock(*ev, timeoutMs);

    std::unique_lock<std::mutex> lock(ev->mutex);
    const auto ready = [&ev] { return ev->signalled || ev->closed; };
    if (timeoutMs == QRM_INFINITE) {
        ev->cond.wait(lock, ready);
    } else {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        if (!ev->cond.wait_until(lock, deadline, ready))
            return QRM_WAIT_TIMEOUT;
    }
    return takeSignal(*ev);
}

extern "C" int QRM_CloseEvent(QRM_EVENT handle)
{
    std::shared_ptr<Event> ev;
    {
        EventTable &t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        const auto it = handle > 0 ? t.events.find(handle) : t.events.end();
        if (it == t.events.end())
            return -1;
        ev = std::move(it->second);
        t.events.erase(it);
    }
    {
        std::lock_guard<std::mutex> lock(ev->mutex);
        ev->closed = true;
    }
    ev->cond.notify_all();
    return 0;
}
