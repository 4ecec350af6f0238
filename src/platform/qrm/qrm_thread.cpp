/*
 * Runs each created thread through a small trampoline and keeps a table from handle to pthread id
 * and start record. Create adds the entry; Join and Detach take it out under the table's mutex, so
 * just one of them can win for a given handle. The start record is shared by the table and the
 * thread, and it carries the function in and the result back out.
 */
#include "qrm_thread.h"

#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <pthread.h>

namespace {

struct ThreadStart
{
    QRM_ThreadFunc fn;
    void *userData;
    int result = 0;
};

struct ThreadRec
{
    pthread_t id;
    // Shared with the running thread, so a detached thread keeps it alive.
    std::shared_ptr<ThreadStart> start;
};

struct ThreadTable
{
    std::mutex mutex;
    std::map<QRM_THREAD, ThreadRec> threads;
    QRM_THREAD next = 1;
};

// Never destroyed, so that threads still running at exit can use it.
ThreadTable &table()
{
    static ThreadTable *t = new ThreadTable;
    return *t;
}

void *threadMain(void *arg)
{
    // The heap-allocated shared_ptr carries ownership through the void pointer. The thread takes
    // its own copy and frees the carrier before calling fn, so the record lives on even when
    // Detach has dropped the table's copy.
    std::unique_ptr<std::shared_ptr<ThreadStart>> holder(static_cast<std::shared_ptr<ThreadStart> *>(arg));
    const std::shared_ptr<ThreadStart> start = *holder;
    holder.reset();
    start->result = start->fn(start->userData);
    return nullptr;
}

} // namespace

extern "C" QRM_THREAD QRM_Thread_Create(QRM_ThreadFunc fn, void *userData, uint32_t stackSize,
                                        int /*priority*/, uint32_t /*flags*/, uint32_t *threadId)
{
    if (!fn)
        return 0;
    std::shared_ptr<ThreadStart> start;
    std::unique_ptr<std::shared_ptr<ThreadStart>> arg;
    try {
        start = std::make_shared<ThreadStart>(ThreadStart{fn, userData});
        arg.reset(new std::shared_ptr<ThreadStart>(start));
    } catch (...) {
        return 0;
    }

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return 0;
    if (stackSize != 0) {
        // pthread_attr_setstacksize rejects sizes under the minimum, so a small request is raised:
        // where the minimum is 16384, asking for 4096 gives 16384.
        size_t size = stackSize < PTHREAD_STACK_MIN ? size_t(PTHREAD_STACK_MIN) : size_t(stackSize);
        pthread_attr_setstacksize(&attr, size);
    }

    ThreadTable &t = table();
    // Held across pthread_create until the entry is stored, so a call that looks the handle up has
    // to wait until the record is there.
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.next <= 0) {
        pthread_attr_destroy(&attr);
        return 0;
    }
    pthread_t id;
    const int rc = pthread_create(&id, &attr, threadMain, arg.get());
    pthread_attr_destroy(&attr);
    if (rc != 0)
        return 0;
    arg.release();   // the thread owns it now
    const QRM_THREAD handle = t.next++;
    t.threads.emplace(handle, ThreadRec{id, std::move(start)});
    if (threadId)
        *threadId = static_cast<uint32_t>(handle);
    return handle;
}

extern "C" int QRM_Thread_Join(QRM_THREAD handle, int *exitCode)
{
    ThreadRec rec;
    {
        ThreadTable &t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        const auto it = handle > 0 ? t.threads.find(handle) : t.threads.end();
        // Tested before the entry is removed, so a failed self-join leaves the handle valid for
        // another thread.
        if (it == t.threads.end() || pthread_equal(it->second.id, pthread_self()))
            return -1;
        rec = std::move(it->second);
        t.threads.erase(it);
    }
    // Waits without the mutex, so other threads can be created or joined meanwhile. Only after
    // this returns is the result certain to be written.
    pthread_join(rec.id, nullptr);
    if (exitCode)
        *exitCode = rec.start->result;
    return 0;
}

extern "C" int QRM_Thread_Detach(QRM_THREAD handle)
{
    ThreadRec rec;
    {
        ThreadTable &t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        const auto it = handle > 0 ? t.threads.find(handle) : t.threads.end();
        if (it == t.threads.end())
            return -1;
        rec = std::move(it->second);
        t.threads.erase(it);
    }
    pthread_detach(rec.id);
    return 0;
}
