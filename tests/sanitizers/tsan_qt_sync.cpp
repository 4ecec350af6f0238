// Qt's lock and thread calls as ThreadSanitizer needs to see them.
//
// Linked into every test program of a ThreadSanitizer build (cmake/Harbrook.cmake).
// Qt from the distribution is not instrumented: its mutexes and semaphores
// sit on futexes the sanitizer cannot watch, so every access guarded by a
// QMutex would be reported as a race. The functions below take the place of
// Qt's own for the calls our code makes (a definition in the program comes
// before the one in the library), call Qt's own through dlsym(RTLD_NEXT) and
// tell the sanitizer where the ordering is: a lock or a successful wait
// acquires, an unlock or a release releases, on the object's address.
//
// Deferred deletes: deleteLater() releases on the object, and the
// DeferredDelete event acquires before QObject::event deletes it.
//
// Threads: a QThread's finished signal is emitted on the thread after run()
// and before wait() can return; the hook connected at start releases there,
// and wait(), isFinished() and isRunning() acquire when they report the end.
//
// Qt's own code inside libQt5Core calls its functions directly, so what Qt
// does internally (event queues, timers) is still unseen: the suppressions in
// tsan.supp cover that.
#include <QEvent>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QVariant>
#include <QWaitCondition>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <cstdio>
#include <cstdlib>

namespace {

template <typename F>
F qtFunction(const char *symbol)
{
    void *address = dlsym(RTLD_NEXT, symbol);
    if (!address) {
        std::fprintf(stderr, "tsan_qt_sync: Qt has no %s\n", symbol);
        std::abort();
    }
    return reinterpret_cast<F>(address);
}

// Qt's own function for a symbol, looked up once.
#define QT_OWN(type, symbol)                                                          \
    static const auto own = qtFunction<type>(symbol)

void tsanAcquire(const void *object)
{
    __tsan_acquire(const_cast<void *>(object));
}

void tsanRelease(const void *object)
{
    __tsan_release(const_cast<void *>(object));
}

} // namespace

// ---- QMutex (QRecursiveMutex shares these) ----------------------------------

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    QT_OWN(void (*)(QMutex *), "_ZN6QMutex4lockEv");
    own(this);
    tsanAcquire(this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    QT_OWN(bool (*)(QMutex *, int), "_ZN6QMutex7tryLockEi");
    const bool locked = own(this, timeout);
    if (locked)
        tsanAcquire(this);
    return locked;
}

void QMutex::unlock() noexcept
{
    QT_OWN(void (*)(QMutex *), "_ZN6QMutex6unlockEv");
    tsanRelease(this);
    own(this);
}

// The slow paths of QBasicMutex's inline lock and unlock (the fast paths are
// atomics in our own code, which the sanitizer sees).
void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT
{
    QT_OWN(void (*)(QBasicMutex *), "_ZN11QBasicMutex12lockInternalEv");
    own(this);
    tsanAcquire(this);
}

bool QBasicMutex::lockInternal(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    QT_OWN(bool (*)(QBasicMutex *, int), "_ZN11QBasicMutex12lockInternalEi");
    const bool locked = own(this, timeout);
    if (locked)
        tsanAcquire(this);
    return locked;
}

void QBasicMutex::unlockInternal() noexcept
{
    QT_OWN(void (*)(QBasicMutex *), "_ZN11QBasicMutex14unlockInternalEv");
    tsanRelease(this);
    own(this);
}

// ---- QWaitCondition: the wait unlocks and locks the mutex inside Qt -----------

void QWaitCondition::wakeOne()
{
    QT_OWN(void (*)(QWaitCondition *), "_ZN14QWaitCondition7wakeOneEv");
    tsanRelease(this);
    own(this);
}

void QWaitCondition::wakeAll()
{
    QT_OWN(void (*)(QWaitCondition *), "_ZN14QWaitCondition7wakeAllEv");
    tsanRelease(this);
    own(this);
}

bool QWaitCondition::wait(QMutex *lockedMutex, QDeadlineTimer deadline)
{
    QT_OWN(bool (*)(QWaitCondition *, QMutex *, QDeadlineTimer),
           "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    tsanRelease(lockedMutex);
    const bool woken = own(this, lockedMutex, deadline);
    tsanAcquire(this);
    tsanAcquire(lockedMutex);
    return woken;
}

bool QWaitCondition::wait(QMutex *lockedMutex, unsigned long time)
{
    QT_OWN(bool (*)(QWaitCondition *, QMutex *, unsigned long),
           "_ZN14QWaitCondition4waitEP6QMutexm");
    tsanRelease(lockedMutex);
    const bool woken = own(this, lockedMutex, time);
    tsanAcquire(this);
    tsanAcquire(lockedMutex);
    return woken;
}

// ---- QSemaphore ----------------------------------------------------------------

void QSemaphore::acquire(int n)
{
    QT_OWN(void (*)(QSemaphore *, int), "_ZN10QSemaphore7acquireEi");
    own(this, n);
    tsanAcquire(this);
}

bool QSemaphore::tryAcquire(int n)
{
    QT_OWN(bool (*)(QSemaphore *, int), "_ZN10QSemaphore10tryAcquireEi");
    const bool taken = own(this, n);
    if (taken)
        tsanAcquire(this);
    return taken;
}

bool QSemaphore::tryAcquire(int n, int timeout)
{
    QT_OWN(bool (*)(QSemaphore *, int, int), "_ZN10QSemaphore10tryAcquireEii");
    const bool taken = own(this, n, timeout);
    if (taken)
        tsanAcquire(this);
    return taken;
}

void QSemaphore::release(int n)
{
    QT_OWN(void (*)(QSemaphore *, int), "_ZN10QSemaphore7releaseEi");
    tsanRelease(this);
    own(this, n);
}

// ---- QThread -------------------------------------------------------------------

void QThread::start(Priority priority)
{
    QT_OWN(void (*)(QThread *, Priority), "_ZN7QThread5startENS_8PriorityE");
    // Released on the thread itself, before wait() can see it end. One hook
    // per thread object, however often it is started.
    if (!property("_tsan_end_hook").toBool()) {
        setProperty("_tsan_end_hook", true);
        QObject::connect(this, &QThread::finished, [this] { tsanRelease(this); });
    }
    own(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    QT_OWN(bool (*)(QThread *, QDeadlineTimer), "_ZN7QThread4waitE14QDeadlineTimer");
    const bool ended = own(this, deadline);
    if (ended)
        tsanAcquire(this);
    return ended;
}

bool QThread::wait(unsigned long time)
{
    QT_OWN(bool (*)(QThread *, unsigned long), "_ZN7QThread4waitEm");
    const bool ended = own(this, time);
    if (ended)
        tsanAcquire(this);
    return ended;
}

bool QThread::isFinished() const
{
    QT_OWN(bool (*)(const QThread *), "_ZNK7QThread10isFinishedEv");
    const bool finished = own(this);
    if (finished)
        tsanAcquire(this);
    return finished;
}

bool QThread::isRunning() const
{
    QT_OWN(bool (*)(const QThread *), "_ZNK7QThread9isRunningEv");
    const bool running = own(this);
    if (!running)
        tsanAcquire(this);
    return running;
}

// ---- Deferred deletes ----------------------------------------------------------

void QObject::deleteLater()
{
    QT_OWN(void (*)(QObject *), "_ZN7QObject11deleteLaterEv");
    tsanRelease(this);
    own(this);
}

bool QObject::event(QEvent *event)
{
    QT_OWN(bool (*)(QObject *, QEvent *), "_ZN7QObject5eventEP6QEvent");
    if (event->type() == QEvent::DeferredDelete)
        tsanAcquire(this);
    return own(this, event);
}
