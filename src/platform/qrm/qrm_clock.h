#pragma once
// The clock and sleep seam.
//
// Code that needs "now" or a fixed wait (login retries, polling, schedule
// checks) asks qrm::nowMs() and qrm::sleepMs() instead of the system, so a
// test can install a fake clock and run a day in milliseconds. QRM_Sleep goes
// through the same seam.
//
//   qrm::FastClock clock(startMs);        // sleeps return at once
//   qrm::setClock(&clock);                // every nowMs()/sleepMs() uses it
//   ...
//   qrm::setClock(nullptr);               // back to the system clock
//
// The installed clock must outlive every call that may reach it. All calls
// are thread-safe.
#include <atomic>
#include <cstdint>

namespace qrm {

// A source of time. nowMs() is wall-clock time in milliseconds since
// 1970-01-01 00:00:00 UTC; sleepMs() waits the given virtual milliseconds.
struct ClockSeam {
    virtual ~ClockSeam() = default;
    virtual int64_t nowMs() = 0;
    virtual void sleepMs(int64_t ms) = 0;
};

// Installs a clock; nullptr restores the system clock.
void setClock(ClockSeam *clock);

// The installed clock, or nullptr while the system clock is in use.
ClockSeam *currentClock();

// Now, in milliseconds since 1970 (UTC), from the installed clock.
int64_t nowMs();

// Now in whole seconds since 1970, from the installed clock.
inline int64_t nowSeconds() { return nowMs() / 1000; }

// Waits ms milliseconds on the installed clock; nothing for ms <= 0.
void sleepMs(int64_t ms);

// A fake clock for tests.
//
// speedUp == 0 (the default): every sleepMs(ms) advances virtual time by ms
// at once and returns (after yielding the thread), so several sleeping
// threads together push time forward faster than one.
// speedUp > 0: virtual time runs speedUp times faster than real time from
// the moment of construction, and sleepMs(ms) really sleeps ms / speedUp.
// advance() moves virtual time forward by hand in either mode.
class FastClock : public ClockSeam {
public:
    explicit FastClock(int64_t startMs, double speedUp = 0.0);

    int64_t nowMs() override;
    void sleepMs(int64_t ms) override;

    void advance(int64_t ms);
    void setNow(int64_t ms);

private:
    int64_t realElapsedMs() const;

    const double m_speedUp;
    const int64_t m_realStart;        // steady clock at construction, in ms
    std::atomic<int64_t> m_offset;    // virtual now minus scaled real time
};

} // namespace qrm

// Sleeps on the clock seam (milliseconds).
extern "C" void QRM_Sleep(unsigned int milliseconds);
