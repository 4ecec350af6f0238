/*
 * Turns the backup-disk settings into an init record, creates the shared storage object from it
 * and passes the library's write errors to one registered sink. createStorage chains
 * makeStorageInitParam and openStorage and publishes the result in g_storage; its last holder
 * triggers destroyStorage. Errors take a separate path, from onStorageWriteError to the sink under
 * sinkMutex, and the sink's notice flag decides whether they are passed on.
 */
#include "storage/StorageSetup.h"

#include "log/OperationLog.h"
#include "utils/utils.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <ctime>

// ---- The storage object ----------------------------------------------------------

std::shared_ptr<CellarixStorage> SharedStorage::get() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_storage;
}

void SharedStorage::reset(std::shared_ptr<CellarixStorage> storage)
{
    std::shared_ptr<CellarixStorage> old;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        old.swap(m_storage);
        m_storage = std::move(storage);
    }
    // old goes here, outside the lock: releasing may take a while.
}

// Not destroyed at exit: the library's own state may be gone by then.
SharedStorage &g_storage = *new SharedStorage;

namespace {

// Deleter of the shared pointer, so it runs on whichever thread drops the last reference. release
// needs the live object and therefore precedes the deletion.
void destroyStorage(CellarixStorage *storage)
{
    storage->release();
    DelCellarixClass(&storage);
}

} // namespace

STORAGE_INIT_PARAM makeStorageInitParam(const SYSTEM_CONFIG &config, STORAGE_WRITE_ERROR_CALLBACK callback)
{
    STORAGE_INIT_PARAM param;
    std::memset(&param, 0, sizeof param);
    param.dwMaxOpenFiles = 64;
    param.dwReserved1 = 0;
    param.byReserved2 = 0;
    param.byEnable = 1;
    param.pfnWriteError = config.DiskMode != 0 ? callback : nullptr;

    // Every letter goes into the one root field: "D:E:" while that fits,
    // otherwise the letters alone.
    const std::string letters = fieldText(config.Disk);
    std::string root;
    // Each letter takes two characters, and the strict comparison keeps one byte free for a
    // terminator: "DE" becomes "D:E:" and needs a field of at least 5 bytes.
    if (letters.size() * 2 < sizeof param.szRoot) {
        for (char letter : letters) {
            root += letter;
            root += ':';
        }
    } else {
        root = letters;
    }
    copyTextCut(param.szRoot, root);

    param.dwBlockSizeKB = 256;
    param.byOverwrite = config.DiskMode == 0 ? 1 : 0;
    param.dwReserved3 = 0;
    return param;
}

int createStorage(STORAGE_WRITE_ERROR_CALLBACK callback)
{
    // The old object is dropped before the settings are read, so an early return or a failed init
    // leaves g_storage null.
    g_storage.reset();

    SYSTEM_CONFIG config;
    g_systemConfig->get(&config);
    if (fieldText(config.Disk).empty())
        return 0;

    std::shared_ptr<CellarixStorage> storage;
    const int result = openStorage(makeStorageInitParam(config, callback), storage);
    if (result == 0)
        g_storage.reset(std::move(storage));
    return result;
}

int openStorage(const STORAGE_INIT_PARAM &param, std::shared_ptr<CellarixStorage> &storage)
{
    storage.reset();
    CellarixStorage *raw = nullptr;
    if (!NewCellarixClass(&raw) || !raw)
        return 1;
    if (!raw->init(&param)) {
        // The code is read from the object itself, so it must be fetched before the deletion.
        const int code = raw->lastError();
        DelCellarixClass(&raw);
        return code;
    }
    // Ownership passes to the shared pointer after a successful init; a failed object is deleted
    // above without a call to release.
    storage = std::shared_ptr<CellarixStorage>(raw, destroyStorage);
    return 0;
}

void releaseStorage()
{
    g_storage.reset();
}

// ---- Write errors ----------------------------------------------------------------

namespace {

// Allocated once and not destroyed, so a callback during program exit still finds a valid mutex.
std::mutex &sinkMutex()
{
    static std::mutex *m = new std::mutex;
    return *m;
}

StorageErrorSink *g_errorSink = nullptr; // guarded by sinkMutex()

} // namespace

void setStorageErrorSink(StorageErrorSink *sink)
{
    std::lock_guard<std::mutex> lock(sinkMutex());
    g_errorSink = sink;
}

void clearStorageErrorSink(StorageErrorSink *sink)
{
    std::lock_guard<std::mutex> lock(sinkMutex());
    // The comparison keeps a late destructor of an earlier sink from unregistering its successor.
    if (g_errorSink == sink)
        g_errorSink = nullptr;
}

StorageErrorSink::~StorageErrorSink()
{
    clearStorageErrorSink(this);
}

void StorageErrorSink::reportStorageError(const QString &text)
{
    // exchange reads and clears the flag in one step, so two threads cannot both find it set.
    if (!m_notice.exchange(false))
        return;
    writeLog(LOG_TYPE_EXCEPTION, LOG_SUB_STORAGE_WRITE_ERROR, text);
    emitStorageError(text);
}

int onStorageWriteError(int kind, const char * /*baseName*/, const STORAGE_FILE_CONTEXT * /*context*/,
                        int /*systemError*/)
{
    const char *source = nullptr;
    if (kind == STORAGE_WRITE_ERROR_DISK_NOT_WRITABLE)
        source = QT_TRANSLATE_NOOP("PlanWidget", "Disk cannot be writen.");
    else if (kind == STORAGE_WRITE_ERROR_WRITE_FAILED)
        source = QT_TRANSLATE_NOOP("PlanWidget", "Write File Error.");
    else
        return 0;
    const QString text = QCoreApplication::translate("PlanWidget", source);

    // Held during the report, so the panel cannot go away meanwhile.
    std::lock_guard<std::mutex> lock(sinkMutex());
    // The mutex is not recursive: an emitStorageError that sets or clears the sink on this thread
    // would deadlock.
    if (g_errorSink)
        g_errorSink->reportStorageError(text);
    return 0;
}

std::string timeText(int64_t seconds)
{
    const std::time_t moment = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&moment, &local))
        return std::string();
    // Room for 19 characters and the terminator; a five-digit year does not fit, strftime returns
    // 0 and the result is empty.
    char text[20];
    if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return std::string();
    return text;
}
