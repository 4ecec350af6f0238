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
//   and wait(), isFinished() and isRunning() acquire when they report the end;
// - queued calls: every signal emission releases (before and after Qt's own
//   activate, which copies the arguments of queued calls) and every delivered
//   queued call acquires on one address that stands for the event queues (so
//   a queued slot is ordered after every emission before it, a little more
//   than Qt promises);
// - posted events: QCoreApplication::postEvent() releases on the event and
//   its delivery acquires on it;
// - deferred deletes: deleteLater() releases on the object and the
//   DeferredDelete event acquires on it;
// - thread pools: QThreadPool::start() with a function releases on the
//   runnable it makes for it, and the run acquires on it first;
// - frees: a freed shared array of Qt's (a string's characters, ...) is
//   written whole before the allocator takes it back, also when QtCore frees
//   it (tsan.supp leaves QtCore's own calls to the C library unchecked, the
//   free among them), after an acquire on its reference count: a string
//   another thread still reads when Qt frees it is reported, one whose
//   reference that thread dropped first is not.
// Events reach our classes through the event() of their nearest Qt base; the
// usual bases are hooked at the end of this file. Qt's own code calls Qt's
// functions directly, so what Qt does inside itself stays unseen; tsan.supp
// covers that.
#include <QEvent>
#include <QMetaObject>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <QtWidgets>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

// The sanitizer's own annotations for reads it should not check, its range
// check and its allocator's hooks (GCC ships no header for these).
extern "C" void AnnotateIgnoreReadsBegin(const char *file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char *file, int line);
extern "C" void __tsan_write_range(void *address, unsigned long size);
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

// The end hook of each thread object, so that it is connected once however
// often the thread is started, and again after a disconnect of everything.
std::mutex g_endHooksLock;
std::unordered_map<const QThread *, QMetaObject::Connection> g_endHooks;

} // namespace

void QThread::start(Priority priority)
{
    QT_OWN(void (*)(QThread *, Priority), "_ZN7QThread5startENS_8PriorityE");
    {
        // Released on the thread itself, before wait() can see it end.
        std::lock_guard<std::mutex> lock(g_endHooksLock);
        QMetaObject::Connection &hook = g_endHooks[this];
        if (!hook)
            hook = QObject::connect(this, &QThread::finished, [this] { tsanRelease(this); });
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

// ---- Posted events: queued calls and deferred deletes ----------------------------

namespace {

// Stands for the event queues: every signal emission releases here and every
// delivered queued call acquires, as the queue's lock would show.
char g_postedCalls;

// Signal emissions in progress, one record per thread. Qt's own activate()
// copies a queued call's arguments and posts the call before it returns, so
// the emission releases again after it; a delivery, and another emission,
// waits (briefly) until every other thread that is inside an emission has
// left one, so that this release comes before its acquire. The wait is
// bounded: a thread that stays inside an emission (a blocking queued call, a
// long direct slot) only delays the others.
struct Emitter
{
    std::atomic<int> depth{0};
    std::atomic<unsigned long> ends{0};
    std::atomic<bool> used{false};
};
constexpr int kEmitters = 1024;
Emitter g_emitters[kEmitters];
std::atomic<int> g_emitterTop{0};

struct EmitterSlot
{
    Emitter *emitter = nullptr;
    EmitterSlot()
    {
        for (int i = 0; i < kEmitters; ++i) {
            bool free = false;
            if (g_emitters[i].used.compare_exchange_strong(free, true)) {
                emitter = &g_emitters[i];
                int top = g_emitterTop.load();
                while (top < i + 1 && !g_emitterTop.compare_exchange_weak(top, i + 1)) {
                }
                return;
            }
        }
    }
    ~EmitterSlot()
    {
        if (emitter)
            emitter->used.store(false);
    }
};

Emitter *thisEmitter()
{
    thread_local EmitterSlot slot;
    return slot.emitter;
}

void awaitEmissions()
{
    const Emitter *self = thisEmitter();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(25);
    const int top = g_emitterTop.load();
    for (int i = 0; i < top; ++i) {
        const Emitter &other = g_emitters[i];
        if (&other == self || other.depth.load() == 0)
            continue;
        const unsigned long ends = other.ends.load();
        while (other.depth.load() != 0 && other.ends.load() == ends &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
}

template <typename Call>
void emission(Call &&call)
{
    // Qt's activate() and the posting work on lists that the queue's lock
    // guards: emissions on other threads count as before this one.
    awaitEmissions();
    Emitter *self = thisEmitter();
    if (self)
        self->depth.fetch_add(1);
    tsanAcquire(&g_postedCalls);
    tsanRelease(&g_postedCalls);
    call();
    tsanRelease(&g_postedCalls);
    if (self) {
        self->ends.fetch_add(1);
        self->depth.fetch_sub(1);
    }
}

// What a delivered event asks for; the event itself was made inside Qt on the
// posting thread, so its type is read without checking.
void delivered(QObject *receiver, QEvent *event)
{
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    const QEvent::Type type = event->type();
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
    tsanAcquire(event);
    if (type == QEvent::MetaCall) {
        awaitEmissions();
        tsanAcquire(&g_postedCalls);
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
    emission([&] { own(receiver, event, priority); });
}

void QMetaObject::activate(QObject *sender, int signalIndex, void **argv)
{
    QT_OWN(void (*)(QObject *, int, void **), "_ZN11QMetaObject8activateEP7QObjectiPPv");
    emission([&] { own(sender, signalIndex, argv); });
}

void QMetaObject::activate(QObject *sender, const QMetaObject *meta, int localSignalIndex,
                           void **argv)
{
    QT_OWN(void (*)(QObject *, const QMetaObject *, int, void **),
           "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    emission([&] { own(sender, meta, localSignalIndex, argv); });
}

void QMetaObject::activate(QObject *sender, int signalOffset, int localSignalIndex, void **argv)
{
    QT_OWN(void (*)(QObject *, int, int, void **), "_ZN11QMetaObject8activateEP7QObjectiiPPv");
    emission([&] { own(sender, signalOffset, localSignalIndex, argv); });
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
    emission([&] { own(this); });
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
// first word. When such a block is freed, the hook writes it whole before the
// allocator takes it back; the sanitizer calls the hook on the freeing thread
// before its own free and before it applies tsan.supp's rule for calls from
// QtCore, so the write is checked also when QtCore frees the block. A
// reference another thread dropped is an atomic on the first word that the
// sanitizer saw if our code dropped it; the acquire orders the free after it,
// as the reference count's own ordering does. Other blocks are left to the
// sanitizer: the C library's own caches, for one, are handed between threads
// under locks it cannot see.

namespace {

// A freed block that looks like a shared array's header: no reference left
// and the items right after the header.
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
    return references == 0 && items >= 0 && offset >= qptrdiff(sizeof(QArrayData)) && offset <= 64 &&
           size_t(offset) <= size;
}

void beforeFree(const volatile void *block)
{
    if (!block)
        return;
    void *start = const_cast<void *>(block);
    const size_t size = __sanitizer_get_allocated_size(start);
    if (!sharedArray(start, size))
        return;
    __tsan_acquire(start);
    __tsan_write_range(start, size);
}

void afterAlloc(const volatile void *, size_t) {}

const int g_freeHooks = __sanitizer_install_malloc_and_free_hooks(afterAlloc, beforeFree);

} // namespace
