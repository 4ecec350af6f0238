#pragma once
// The one storage object of the program and the report of its write errors.
//
// Ownership rule for g_storage: the object is shared. Anyone who uses it (a
// download for the duration of one file, a search, the write-error callback)
// takes a reference with g_storage.get() and keeps that copy while using it;
// never keep the raw pointer beyond the copy's life. createStorage (or
// releaseStorage) only drops the global reference: the object is released
// (CellarixStorage::release, then DelCellarixClass) when the last reference
// goes, so a download that still holds one finishes its file first.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <QString>

#include "cellarix.h"
#include "settings/settings.h"

class SharedStorage
{
public:
    // A reference to the current object; null when there is none.
    std::shared_ptr<CellarixStorage> get() const;
    explicit operator bool() const { return get() != nullptr; }
    // Replaces the current object (null drops it).
    void reset(std::shared_ptr<CellarixStorage> storage = nullptr);

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<CellarixStorage> m_storage;
};

// The one storage object; null when no backup disk is configured or the
// last set-up failed. Never destroyed.
extern SharedStorage &g_storage;

// Builds the storage library's init record from the backup-disk settings:
// the disk letters become the root text ("D:E:"; letters alone, "DEFG...",
// when that form would not fit the field), the callback is passed only when
// DiskMode is not 0, and DiskMode 0 turns on overwriting the oldest
// recordings.
STORAGE_INIT_PARAM makeStorageInitParam(const SYSTEM_CONFIG &config, STORAGE_WRITE_ERROR_CALLBACK callback);

// Drops the current object, then makes a new one from g_systemConfig's disks.
// 0 when done, also when no disk is configured (then there is no object); 1
// when the library could not make an object; otherwise the library's error
// code of the failed init (and there is no object). Runs while no download is
// running: on the GUI thread, or at the start on a worker thread while the
// main window builds its pages.
int createStorage(STORAGE_WRITE_ERROR_CALLBACK callback);

// Makes and initialises one storage object from an init record, owned by the
// returned pointer (released and deleted with its last copy). Returns 0 when
// done, 1 when the library could not make an object, otherwise the library's
// error code from the failed initialisation (storage then stays empty).
int openStorage(const STORAGE_INIT_PARAM &param, std::shared_ptr<CellarixStorage> &storage);

// Drops the program's reference to the current object (at shut-down).
void releaseStorage();

// The storage library's write-error callback, called on the library's
// threads. Kind 1 reports "Disk cannot be writen.", kind 6 "Write File
// Error." (both translated in the context "PlanWidget") to the registered
// error sink; other kinds and a missing sink drop it. Returns 0.
int onStorageWriteError(int kind, const char *baseName, const STORAGE_FILE_CONTEXT *context, int systemError);

// "%Y-%m-%d %H:%M:%S" of the moment in local time; empty when it cannot be
// shown in 19 characters.
std::string timeText(int64_t seconds);

// Receiver of storage write errors: the running-backup panel. It holds the
// notice flag, set at construction and by armStorageErrorNotice (after every
// storage reset), so that one storage set-up reports at most one write error.
class StorageErrorSink
{
public:
    StorageErrorSink() = default;
    // Unregisters itself when still registered. A derived class must call
    // clearStorageErrorSink(this) first in its own destructor, so that no
    // report reaches it while it is being destroyed.
    virtual ~StorageErrorSink();
    StorageErrorSink(const StorageErrorSink &) = delete;
    StorageErrorSink &operator=(const StorageErrorSink &) = delete;

    // Sets the notice flag again.
    void armStorageErrorNotice() { m_notice.store(true); }

    // Clears the notice flag; when it was set, logs the text as a storage
    // write error (type 2, sub-type 9) and hands it to emitStorageError.
    // Callable from any thread; of concurrent reports only one gets through.
    void reportStorageError(const QString &text);

protected:
    // Shows the text (the panel emits its failure signal with -1 for the plan
    // slot, plan kind, past flag and device slot). Called on the reporting
    // thread; use a queued signal to reach the GUI.
    virtual void emitStorageError(const QString &text) = 0;

private:
    std::atomic<bool> m_notice{true};
};

// Registers the one sink (the panel sets itself when constructed).
void setStorageErrorSink(StorageErrorSink *sink);
// Unregisters the sink when it is the registered one. Waits for a report in
// progress to it, so after the return it is never called again.
void clearStorageErrorSink(StorageErrorSink *sink);
