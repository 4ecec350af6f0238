#pragma once
// Mutexes of the portable runtime.
//
// QRM_Mutex is recursive: the thread that holds it may take it again and
// must release it as often as it took it. QRM_Guard holds a mutex for the
// life of a scope. Both are thread-safe and neither can be copied.
#include <mutex>

class QRM_Mutex {
public:
    QRM_Mutex() = default;
    QRM_Mutex(const QRM_Mutex &) = delete;
    QRM_Mutex &operator=(const QRM_Mutex &) = delete;

    void lock() { m_mutex.lock(); }
    bool tryLock() { return m_mutex.try_lock(); }
    void unlock() { m_mutex.unlock(); }

    // Lockable names so std::lock_guard and std::unique_lock work too.
    bool try_lock() { return tryLock(); }

private:
    std::recursive_mutex m_mutex;
};

class QRM_Guard {
public:
    explicit QRM_Guard(QRM_Mutex &mutex) : m_mutex(mutex) { m_mutex.lock(); }
    explicit QRM_Guard(QRM_Mutex *mutex) : QRM_Guard(*mutex) {}
    ~QRM_Guard() { m_mutex.unlock(); }
    QRM_Guard(const QRM_Guard &) = delete;
    QRM_Guard &operator=(const QRM_Guard &) = delete;

private:
    QRM_Mutex &m_mutex;
};
