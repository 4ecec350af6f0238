/*
 * Answers time queries and waits through one atomic pointer, g_clock: nowMs() and sleepMs() load
 * it once per call and use the installed clock, or the system clock and a real thread sleep when
 * it is null. FastClock computes virtual time as an atomic offset plus steady-clock time scaled by
 * its speed, so moving time by hand only changes the offset.
 */
#include "qrm_clock.h"

#include <chrono>
#include <thread>

namespace {

std::atomic<qrm::ClockSeam *> g_clock{nullptr};

int64_t systemNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t steadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

namespace qrm {

void setClock(ClockSeam *clock)
{
    g_clock.store(clock, std::memory_order_release);
}

ClockSeam *currentClock()
{
    return g_clock.load(std::memory_order_acquire);
}

int64_t nowMs()
{
    if (ClockSeam *c = currentClock())
        return c->nowMs();
    return systemNowMs();
}

void sleepMs(int64_t ms)
{
    if (ClockSeam *c = currentClock()) {
        c->sleepMs(ms);
        return;
    }
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

FastClock::FastClock(int64_t startMs, double speedUp)
    : m_speedUp(speedUp > 0.0 ? speedUp : 0.0), m_realStart(steadyNowMs()), m_offset(startMs)
{
}

int64_t FastClock::realElapsedMs() const
{
    if (m_speedUp <= 0.0)
        return 0;
    return static_cast<int64_t>(static_cast<double>(steadyNowMs() - m_realStart) * m_speedUp);
}

int64_t FastClock::nowMs()
{
    // With start 1000 and speed 60, 500 ms of real time give 1000 + 30000 = 31000.
    return m_offset.load() + realElapsedMs();
}

void FastClock::sleepMs(int64_t ms)
{
    if (ms <= 0) {
        std::this_thread::yield();
        return;
    }
    if (m_speedUp <= 0.0) {
        m_offset.fetch_add(ms);
        std::this_thread::yield();
        return;
    }
    const double realMs = static_cast<double>(ms) / m_speedUp;
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int64_t>(realMs * 1000.0)));
}

void FastClock::advance(int64_t ms)
{
    m_offset.fetch_add(ms);
}

void FastClock::setNow(int64_t ms)
{
    // Subtracting the scaled time makes nowMs() return ms right away: with 2000 elapsed,
    // setNow(5000) stores 3000.
    m_offset.store(ms - realElapsedMs());
}

} // namespace qrm

extern "C" void QRM_Sleep(unsigned int milliseconds)
{
    qrm::sleepMs(static_cast<int64_t>(milliseconds));
}
