// Qt's locks, threads and event queues as ThreadSanitizer needs to see them.
//
// Linked into every test program of a ThreadSanitizer build (cmake/Harbrook.cmake).
// Qt from the distribution is not instrumented: its mutexes, semaphores and
// event queues sit on futexes the sanitizer cannot watch, so every access
// guarded by a QMutex, and everything handed over by a queued signal, would be
// reported as a race. The functions below take the place of Qt's own for the
// calls our code makes (a definition in the program comes before the one in
// the library), call Qt's own through dlsym(RTLD_NEXT) and tell the sanitizer
// where the ordering is:
// - locks and semaphores: a lock or a successful wait acquires, an unlock or
//   a release releases, on the object's address;
// - threads: a thread's finished signal is emitted on the thread after run()
//   and before wait() can return; the hook connected at start releases there,
//   and again once every slot of the signal has run, and wait(), isFinished()
//   and isRunning() acquire when they report the end;
// - queued calls: an emission releases on its own signal (before and after
//   Qt's own activate, which copies the arguments of queued calls), and the
//   delivery of a queued call acquires on the signal that posted it, so a
//   queued slot comes after the emissions of its own signal only; calls
//   queued by QMetaObject::invokeMethod are ordered by their receiver;
// - posted events: QCoreApplication::postEvent() releases on the event and
//   its delivery acquires on it;
// - deferred deletes: deleteLater() releases on the object and the
//   DeferredDelete event acquires on it;
// - thread pools: QThreadPool::start() with a function releases on the
//   runnable it makes for it, and the run acquires on it first;
// - frees: before a shared array of Qt's (a string's characters, ...) is
//   freed or reallocated, the freeing thread acquires on its reference
//   count, as the count itself orders the free.
// Events reach our classes through the event() of their nearest Qt base; the
// usual bases are hooked at the end of this file. Qt's own code calls Qt's
// functions directly, so what Qt does inside itself stays unseen: a race
// between two of QtCore's own calls to the C library is let go ("Reports"
// at the end of this file).
#include <QEvent>
#include <QMetaObject>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QThreadStorage>
#include <QWaitCondition>
#include <QtWidgets>

#include <dlfcn.h>
#include <link.h>
#include <sanitizer/tsan_interface.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

// The sanitizer's own annotations for accesses and locks it should not
// check, its allocator's hooks (GCC ships no header for these).
extern "C" void AnnotateIgnoreReadsBegin(const char *file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char *file, int line);
extern "C" void AnnotateIgnoreWritesBegin(const char *file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char *file, int line);
extern "C" void AnnotateIgnoreSyncBegin(const char *file, int line);
extern "C" void AnnotateIgnoreSyncEnd(const char *file, int line);
extern "C" size_t __sanitizer_get_allocated_size(const volatile void *block);
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*allocated)(const volatile void *, size_t),
                                                         void (*freed)(const volatile void *));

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

// The symbol of Class::event(QEvent*).
std::string eventSymbol(const char *className)
{
    return "_ZN" + std::to_string(std::strlen(className)) + className + "5eventEP6QEvent";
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

namespace {

// The end hooks of the thread objects, so that each is connected once however
// often its thread is started, and again after a disconnect of everything.
// The lock and the map are kept from the sanitizer: they order nothing of
// ours.
std::mutex g_endHooksLock;
std::unordered_map<const QThread *, QMetaObject::Connection> g_endHooks;

// Made by the end hook on the ending thread and destroyed there after every
// slot of the finished signal has run: QThread's end destroys the thread's
// QThreadStorage data after the signal (and after the thread's deferred
// deletes), before wait() can return. A slot connected to finished after the
// end hook (such as one connected once the thread runs) is so ordered before
// wait() as well, and with it the slot's own data, which the thread that
// deletes the QThread frees.
struct EndOfThread
{
    explicit EndOfThread(const QThread *thread) : thread(thread) {}
    ~EndOfThread() { tsanRelease(thread); }
    const QThread *const thread;
};
QThreadStorage<EndOfThread *> g_endOfThread;

} // namespace

void QThread::start(Priority priority)
{
    QT_OWN(void (*)(QThread *, Priority), "_ZN7QThread5startENS_8PriorityE");
    AnnotateIgnoreSyncBegin(__FILE__, __LINE__);
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
    {
        // Runs on the thread itself, before wait() can see it end.
        std::lock_guard<std::mutex> lock(g_endHooksLock);
        QMetaObject::Connection &hook = g_endHooks[this];
        if (!hook) {
            hook = QObject::connect(this, &QThread::finished, [this] {
                tsanRelease(this);
                g_endOfThread.setLocalData(new EndOfThread(this));
            });
        }
    }
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    AnnotateIgnoreSyncEnd(__FILE__, __LINE__);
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

// ---- Posted events: queued calls and deferred deletes ----------------------------

namespace {

// Where queued calls are ordered: one byte per signal of a sender (a hash of
// the two picks it). An emission releases on its own signal's byte and the
// delivery of a queued call acquires on the byte of the signal that posted
// it, so a queued slot comes after the emissions of its own signal only; an
// emission that nobody receives orders nothing. Two signals share a byte
// about once in a million pairs (more ordering than Qt gives, never less).
// Calls without a sender (QMetaObject::invokeMethod) use the receiver's byte.
constexpr std::uintptr_t kCallKeys = std::uintptr_t(1) << 20;
char g_callKeys[kCallKeys];

const void *callKey(const void *object, int signal)
{
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(object);
    h ^= std::uint64_t(std::uint32_t(signal)) << 40;
    h *= 0x9E3779B97F4A7C15ull;
    h ^= h >> 31;
    return &g_callKeys[h & (kCallKeys - 1)];
}

// A signal's index among the signals of its class and its bases (the number
// Qt puts into a queued call), from a method index of meta's.
int signalIndex(const QMetaObject *meta, int methodIndex)
{
    int count = 0;
    for (int i = 0; i < methodIndex; ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            ++count;
    }
    return count;
}

// Where a queued call keeps its sender and signal. The event class is Qt's
// own (no public header): one is made at start with known values and looked
// for, so that no field offset is assumed.
struct MetaCallLayout
{
    std::size_t sender = 0;
    std::size_t signal = 0;
};

MetaCallLayout findMetaCallLayout()
{
    using Make = void (*)(void *, void *, const QObject *, int, int);
    using Destroy = void (*)(void *);
    const auto make = qtFunction<Make>("_ZN14QMetaCallEventC1EPN9QtPrivate15QSlotObjectBaseEPK7QObjectii");
    const auto destroy = qtFunction<Destroy>("_ZN14QMetaCallEventD1Ev");
    const auto *sender = reinterpret_cast<const QObject *>(std::uintptr_t(0x5ca1ab1e0ddba110ull));
    const int signal = 0x2bad4a11;
    alignas(16) unsigned char event[512] = {};
    make(event, nullptr, sender, signal, 0);
    MetaCallLayout layout;
    bool senderFound = false;
    bool signalFound = false;
    for (std::size_t at = sizeof(void *); at + sizeof(void *) <= sizeof event; at += sizeof(int)) {
        if (!senderFound && at % alignof(void *) == 0 && std::memcmp(event + at, &sender, sizeof sender) == 0) {
            layout.sender = at;
            senderFound = true;
        }
        if (!signalFound && std::memcmp(event + at, &signal, sizeof signal) == 0) {
            layout.signal = at;
            signalFound = true;
        }
    }
    destroy(event);
    if (!senderFound || !signalFound) {
        std::fprintf(stderr, "tsan_qt_sync: no sender or signal found in Qt's queued call\n");
        std::abort();
    }
    return layout;
}

const MetaCallLayout g_metaCall = findMetaCallLayout();

// Signal emissions in progress, one record per thread, with the keys of the
// (nested) emissions it is inside. Qt's own activate() copies a queued call's
// arguments and posts the call before it returns, so the emission releases
// again after it; the delivery of a queued call waits (briefly) until every
// other thread that is inside an emission of the same signal has left it, so
// that this release comes before its acquire. The wait is bounded: a thread
// that stays inside an emission (a long direct slot) only delays the
// delivery. The records use relaxed atomics only, which order nothing for the
// sanitizer.
constexpr int kNesting = 8;
struct Emitter
{
    std::atomic<int> depth{0};
    std::atomic<unsigned long> ends{0};
    std::atomic<const void *> keys[kNesting] = {};
    std::atomic<bool> used{false};
};
constexpr int kEmitters = 1024;
Emitter g_emitters[kEmitters];
std::atomic<int> g_emitterTop{0};

constexpr auto kRelaxed = std::memory_order_relaxed;

struct EmitterSlot
{
    Emitter *emitter = nullptr;
    EmitterSlot()
    {
        for (int i = 0; i < kEmitters; ++i) {
            bool free = false;
            if (g_emitters[i].used.compare_exchange_strong(free, true, kRelaxed, kRelaxed)) {
                emitter = &g_emitters[i];
                int top = g_emitterTop.load(kRelaxed);
                while (top < i + 1 && !g_emitterTop.compare_exchange_weak(top, i + 1, kRelaxed, kRelaxed)) {
                }
                return;
            }
        }
    }
    ~EmitterSlot()
    {
        if (emitter)
            emitter->used.store(false, kRelaxed);
    }
};

Emitter *thisEmitter()
{
    thread_local EmitterSlot slot;
    return slot.emitter;
}

bool emitting(const Emitter &emitter, const void *key)
{
    const int depth = emitter.depth.load(kRelaxed);
    if (depth > kNesting)
        return true;
    for (int level = 0; level < depth; ++level) {
        if (emitter.keys[level].load(kRelaxed) == key)
            return true;
    }
    return false;
}

void awaitEmissionsOf(const void *key)
{
    const Emitter *self = thisEmitter();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(25);
    const int top = g_emitterTop.load(kRelaxed);
    for (int i = 0; i < top; ++i) {
        const Emitter &other = g_emitters[i];
        if (&other == self || !emitting(other, key))
            continue;
        const unsigned long ends = other.ends.load(kRelaxed);
        while (other.depth.load(kRelaxed) != 0 && other.ends.load(kRelaxed) == ends &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
}

template <typename Call>
void emission(const void *key, Call &&call)
{
    Emitter *self = thisEmitter();
    int level = 0;
    if (self) {
        level = self->depth.load(kRelaxed);
        if (level < kNesting)
            self->keys[level].store(key, kRelaxed);
        self->depth.store(level + 1, kRelaxed);
    }
    tsanRelease(key);
    call();
    tsanRelease(key);
    if (self) {
        self->ends.fetch_add(1, kRelaxed);
        self->depth.store(level, kRelaxed);
    }
}

// What a delivered event asks for; the event itself was made inside Qt on the
// posting thread, so its fields are read without checking.
void delivered(QObject *receiver, QEvent *event)
{
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    const QEvent::Type type = event->type();
    const QObject *sender = nullptr;
    int signal = -1;
    if (type == QEvent::MetaCall) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(event);
        std::memcpy(&sender, bytes + g_metaCall.sender, sizeof sender);
        std::memcpy(&signal, bytes + g_metaCall.signal, sizeof signal);
    }
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    tsanAcquire(event);
    if (type == QEvent::MetaCall) {
        const void *key = sender ? callKey(sender, signal) : callKey(receiver, -1);
        awaitEmissionsOf(key);
        tsanAcquire(key);
    } else if (type == QEvent::DeferredDelete) {
        tsanAcquire(receiver);
    }
}

} // namespace

// An event posted by our code or by Qt's other libraries: made on the posting
// thread, delivered and deleted on the receiver's.
void QCoreApplication::postEvent(QObject *receiver, QEvent *event, int priority)
{
    QT_OWN(void (*)(QObject *, QEvent *, int), "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    tsanRelease(event);
    own(receiver, event, priority);
}

void QMetaObject::activate(QObject *sender, int methodIndex, void **argv)
{
    QT_OWN(void (*)(QObject *, int, void **), "_ZN11QMetaObject8activateEP7QObjectiPPv");
    emission(callKey(sender, signalIndex(sender->metaObject(), methodIndex)),
             [&] { own(sender, methodIndex, argv); });
}

void QMetaObject::activate(QObject *sender, const QMetaObject *meta, int localSignalIndex,
                           void **argv)
{
    QT_OWN(void (*)(QObject *, const QMetaObject *, int, void **),
           "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    // A class's signals come first among its methods.
    emission(callKey(sender, signalIndex(meta, meta->methodOffset()) + localSignalIndex),
             [&] { own(sender, meta, localSignalIndex, argv); });
}

void QMetaObject::activate(QObject *sender, int signalOffset, int localSignalIndex, void **argv)
{
    QT_OWN(void (*)(QObject *, int, int, void **), "_ZN11QMetaObject8activateEP7QObjectiiPPv");
    emission(callKey(sender, signalOffset + localSignalIndex),
             [&] { own(sender, signalOffset, localSignalIndex, argv); });
}

// Queued calls without a signal: ordered by their receiver.
bool QMetaObject::invokeMethodImpl(QObject *object, QtPrivate::QSlotObjectBase *slot,
                                   Qt::ConnectionType type, void *ret)
{
    QT_OWN(bool (*)(QObject *, QtPrivate::QSlotObjectBase *, Qt::ConnectionType, void *),
           "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    bool invoked = false;
    emission(callKey(object, -1), [&] { invoked = own(object, slot, type, ret); });
    return invoked;
}

bool QMetaObject::invokeMethod(QObject *object, const char *member, Qt::ConnectionType type,
                               QGenericReturnArgument ret, QGenericArgument val0, QGenericArgument val1,
                               QGenericArgument val2, QGenericArgument val3, QGenericArgument val4,
                               QGenericArgument val5, QGenericArgument val6, QGenericArgument val7,
                               QGenericArgument val8, QGenericArgument val9)
{
    using Own = bool (*)(QObject *, const char *, Qt::ConnectionType, QGenericReturnArgument, QGenericArgument,
                         QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument,
                         QGenericArgument, QGenericArgument, QGenericArgument, QGenericArgument);
    QT_OWN(Own, "_ZN11QMetaObject12invokeMethodEP7QObjectPKcN2Qt14ConnectionTypeE22QGenericReturnArgument"
                "16QGenericArgumentS7_S7_S7_S7_S7_S7_S7_S7_S7_");
    bool invoked = false;
    emission(callKey(object, -1), [&] {
        invoked = own(object, member, type, ret, val0, val1, val2, val3, val4, val5, val6, val7, val8, val9);
    });
    return invoked;
}

// ---- Thread pool: a function handed to a pool thread ---------------------------
// Qt's image conversions split their work this way. The function goes into a
// runnable of ours, made before the hand-over; its run() acquires before it
// reads anything of the runnable, and the pool thread deletes it afterwards.

namespace {

class HandedOver : public QRunnable
{
public:
    explicit HandedOver(std::function<void()> function) : m_function(std::move(function)) {}
    void run() override
    {
        tsanAcquire(this);
        m_function();
    }

private:
    std::function<void()> m_function;
};

} // namespace

void QThreadPool::start(std::function<void()> functionToRun, int priority)
{
    QT_OWN(void (*)(QThreadPool *, QRunnable *, int), "_ZN11QThreadPool5startEP9QRunnablei");
    auto *runnable = new HandedOver(std::move(functionToRun));
    tsanRelease(runnable);
    own(this, runnable, priority);
}

void QObject::deleteLater()
{
    QT_OWN(void (*)(QObject *), "_ZN7QObject11deleteLaterEv");
    tsanRelease(this);
    own(this);
}

// Events reach our classes through the event() of their nearest Qt base; each
// of these takes the place of that base's own.
#define DELIVERY_HOOK(Class)                                                           \
    bool Class::event(QEvent *event)                                                   \
    {                                                                                  \
        static const auto own = qtFunction<bool (*)(Class *, QEvent *)>(               \
            eventSymbol(#Class).c_str());                                              \
        delivered(this, event);                                                        \
        return own(this, event);                                                       \
    }

DELIVERY_HOOK(QObject)
DELIVERY_HOOK(QThread)
DELIVERY_HOOK(QWidget)
DELIVERY_HOOK(QFrame)
DELIVERY_HOOK(QAbstractScrollArea)
DELIVERY_HOOK(QAbstractItemView)
DELIVERY_HOOK(QHeaderView)
DELIVERY_HOOK(QListView)
DELIVERY_HOOK(QTableWidget)
DELIVERY_HOOK(QTreeWidget)
DELIVERY_HOOK(QListWidget)
DELIVERY_HOOK(QGraphicsView)
DELIVERY_HOOK(QScrollArea)
DELIVERY_HOOK(QTextEdit)
DELIVERY_HOOK(QPlainTextEdit)
DELIVERY_HOOK(QLabel)
DELIVERY_HOOK(QAbstractButton)
DELIVERY_HOOK(QPushButton)
DELIVERY_HOOK(QToolButton)
DELIVERY_HOOK(QCheckBox)
DELIVERY_HOOK(QRadioButton)
DELIVERY_HOOK(QComboBox)
DELIVERY_HOOK(QLineEdit)
DELIVERY_HOOK(QAbstractSpinBox)
DELIVERY_HOOK(QSpinBox)
DELIVERY_HOOK(QDateTimeEdit)
DELIVERY_HOOK(QAbstractSlider)
DELIVERY_HOOK(QSlider)
DELIVERY_HOOK(QScrollBar)
DELIVERY_HOOK(QProgressBar)
DELIVERY_HOOK(QGroupBox)
DELIVERY_HOOK(QSplitter)
DELIVERY_HOOK(QStackedWidget)
DELIVERY_HOOK(QTabWidget)
DELIVERY_HOOK(QTabBar)
DELIVERY_HOOK(QMenu)
DELIVERY_HOOK(QMenuBar)
DELIVERY_HOOK(QToolBar)
DELIVERY_HOOK(QStatusBar)
DELIVERY_HOOK(QMainWindow)
DELIVERY_HOOK(QMessageBox)
DELIVERY_HOOK(QDialogButtonBox)
DELIVERY_HOOK(QCalendarWidget)
DELIVERY_HOOK(QSizeGrip)

// ---- Frees --------------------------------------------------------------------
// Qt's shared arrays (the characters of a QString, a QByteArray's bytes, a
// QVector's items) start with a header whose reference count is the block's
// first word. Another thread that dropped its reference did so with an atomic
// on that word, which the sanitizer saw when our code dropped it; QtCore then
// frees the block (or reallocates it, when the last holder grows it) after a
// read of the count that the sanitizer cannot see. The sanitizer calls this
// hook on the freeing thread before it frees (also inside realloc): for a
// block that looks like a shared array it acquires on the count, as the count
// itself orders the free. The free is then checked as usual. Other blocks are
// left alone.

namespace {

// A freed block that looks like a shared array's header: at most one
// reference left and the items right after the header.
bool sharedArray(const void *start, size_t size)
{
    if (size < sizeof(QArrayData))
        return false;
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    const auto *header = static_cast<const QArrayData *>(start);
    const int references = header->ref.atomic.loadRelaxed();
    const qptrdiff offset = header->offset;
    const int items = header->size;
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    return (references == 0 || references == 1) && items >= 0 && offset >= qptrdiff(sizeof(QArrayData)) &&
           offset <= 64 && size_t(offset) <= size;
}

void beforeFree(const volatile void *block)
{
    if (!block)
        return;
    void *start = const_cast<void *>(block);
    if (sharedArray(start, __sanitizer_get_allocated_size(start)))
        __tsan_acquire(start);
}

void afterAlloc(const volatile void *, size_t) {}

const int g_freeHooks = __sanitizer_install_malloc_and_free_hooks(afterAlloc, beforeFree);

} // namespace

// ---- Reports: QtCore's own plumbing -------------------------------------------
// QtCore is not instrumented, so the sanitizer sees QtCore only in the calls it
// makes to the C library (memcpy, memmove, malloc, realloc, free, ...). QtCore's
// posted-event lists, queued calls' arguments, connection data and its own
// wait conditions are touched on several threads under QtCore's own locks,
// through such calls on both sides, and the sanitizer reports them as races.
// Such a race (or use after free) is let go here: each of its accesses was
// made inside a call of QtCore's to the C library (an access whose stack the
// sanitizer could no longer restore counts as either, as long as the other is
// QtCore's). Debian's QtCore has no names for its internal functions, so no
// suppression line could name them; a line matching the library
// (called_from_lib) would hide QtCore's calls whatever the other side.
// A race with our code on the other side is reported: a QtCore copy or
// reallocation of our object's member while another thread reads or writes
// it in our code (tsan_probes realloc and copy show both). What stays unseen
// is a race between two of QtCore's own calls on our data, such as two
// threads appending to one QByteArray member without a lock, or one appending
// while the other has QtCore copy it.
// The sanitizer asks this function (__tsan::OnReport, weak in its runtime)
// about each report before it prints it.

namespace {

struct CodeRange
{
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    bool contains(const void *pc) const
    {
        const auto at = reinterpret_cast<std::uintptr_t>(pc);
        return at >= begin && at < end;
    }
};

struct Libraries
{
    CodeRange sanitizer;
    CodeRange qtCore;
};

// The executable segments of the sanitizer's runtime and of QtCore.
Libraries findLibraries()
{
    Libraries found;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *libraries = static_cast<Libraries *>(data);
            const char *name = info->dlpi_name ? info->dlpi_name : "";
            CodeRange *range = std::strstr(name, "/libtsan.so") ? &libraries->sanitizer
                               : std::strstr(name, "/libQt5Core.so") ? &libraries->qtCore
                                                                       : nullptr;
            if (!range)
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr) &segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X))
                    continue;
                range->begin = info->dlpi_addr + segment.p_vaddr;
                range->end = range->begin + segment.p_memsz;
            }
            return 0;
        },
        &found);
    if (!found.sanitizer.end || !found.qtCore.end) {
        std::fprintf(stderr, "tsan_qt_sync: the sanitizer's runtime or QtCore is not loaded\n");
        std::abort();
    }
    return found;
}

const Libraries g_libraries = findLibraries();

__attribute__((no_sanitize("thread"))) bool sameText(const char *a, const char *b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Whether an access was made inside a call of QtCore's to the C library: the
// innermost frames are the sanitizer's stand-in for the call (the sanitizer
// leaves them out for some accesses), the next is QtCore. Unknown when the
// sanitizer could not restore the access's stack.
enum class Maker { QtCore, Other, Unknown };

__attribute__((no_sanitize("thread"))) Maker madeBy(void *const *trace, std::size_t frames)
{
    if (frames == 0 || !trace[0])
        return Maker::Unknown;
    std::size_t at = 0;
    while (at < frames && g_libraries.sanitizer.contains(trace[at]))
        ++at;
    return at < frames && g_libraries.qtCore.contains(trace[at]) ? Maker::QtCore : Maker::Other;
}

} // namespace

extern "C" int __tsan_get_report_data(void *report, const char **description, int *count, int *stackCount,
                                      int *mopCount, int *locCount, int *mutexCount, int *threadCount,
                                      int *uniqueTidCount, void **sleepTrace, std::uintptr_t traceSize);
extern "C" int __tsan_get_report_mop(void *report, std::uintptr_t index, int *tid, void **address, int *size,
                                     int *write, int *atomic, void **trace, std::uintptr_t traceSize);

namespace __tsan {
struct ReportDesc;

__attribute__((no_sanitize("thread"))) bool OnReport(const ReportDesc *report, bool suppressed)
{
    if (suppressed)
        return true;
    void *const data = const_cast<ReportDesc *>(report);
    const char *description = "";
    int count = 0, stacks = 0, accesses = 0, locations = 0, mutexes = 0, threads = 0, tids = 0;
    void *sleep[1] = {};
    if (!__tsan_get_report_data(data, &description, &count, &stacks, &accesses, &locations, &mutexes, &threads,
                                &tids, sleep, 1))
        return false;
    if (!sameText(description, "data-race") && !sameText(description, "heap-use-after-free"))
        return false;
    if (accesses < 2)
        return false;
    int qtCore = 0;
    for (int i = 0; i < accesses; ++i) {
        constexpr std::size_t kFrames = 8;
        void *trace[kFrames] = {};
        int tid = 0, size = 0, write = 0, atomic = 0;
        void *address = nullptr;
        if (!__tsan_get_report_mop(data, std::uintptr_t(i), &tid, &address, &size, &write, &atomic, trace, kFrames))
            return false;
        switch (madeBy(trace, kFrames)) {
        case Maker::Other:
            return false;
        case Maker::QtCore:
            ++qtCore;
            break;
        case Maker::Unknown:
            break;
        }
    }
    return qtCore > 0;
}

} // namespace __tsan
