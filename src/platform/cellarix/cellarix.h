#pragma once
// Cellarix: the storage library. Keeps downloaded streams as files on the
// backup disks and finds them again.
//
// Layout on disk: one file per recorded span,
//   <drive folder>/QuayholdBackup/<base name>/<start>_<end>_<type>.mp4
// with start and end written yyyyMMddhhmmss and the type in decimal. A file is
// written under a temporary name in the root's folder of files being written,
//   <drive folder>/QuayholdBackup/..open-files/
// (no base name can be "..open-files": base names never hold ".."). Closing it with the context's flag
// set to STORAGE_FILE_COMPLETE publishes it: its bytes are flushed to the
// disk, it is renamed to its final name, replacing any earlier recording of
// the same span and type, the new name is flushed to the disk too, and that
// span's copies on the other disks are removed (cellarix_publish.h). So a
// close that reports a file published leaves it whole on the disk, also
// across a power loss. Anything else discards it (a close
// with the flag 0, a re-open of the same context, a release while open, or a
// file that had a failed write), and an earlier recording of the span stays
// as it was. So only a complete download ever replaces a recording.
//
// Temporary files of an interrupted write (a kill, a power loss) are never
// published, and they go at the next start: a file's writer holds a lock on
// it while it is written (the lock ends with the writer's process), and init
// removes the files of the open-files folders that no one holds, without
// looking through the camera folders. Earlier builds wrote their temporary
// files into the camera folders: a disk whose folders were never looked
// through since (its open-files folder has no "swept" folder) is looked
// through once in the background for temporary files of processes that no
// longer run.
//
// Disks are told apart by their folder's device and inode, so two drive
// letters that name one folder count as one disk. Links under the backup
// folder are never followed.
//
// Every operation is thread-safe: writes arrive on the device SDK's threads
// while searches run on the GUI thread.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// Local date and time.
struct STORAGE_TIME {
    uint16_t wYear;
    uint8_t byMonth;
    uint8_t byDay;
    uint8_t byHour;
    uint8_t byMinute;
    uint8_t bySecond;
    uint8_t byReserved; // 0
};

// One file being written; the caller passes the same record to every call
// for that file. The record's address is the file's key: a write or close
// through any other record (a copy, or a record whose open failed) finds no
// file.
struct STORAGE_FILE_CONTEXT {
    STORAGE_TIME struStartTime;
    STORAGE_TIME struStopTime;
    uint32_t dwFileType;
    uint8_t byFlag; // 0 while writing; STORAGE_FILE_COMPLETE before the close that publishes
    uint8_t byRes[3];
};

// Search condition: recordings of one base name whose span overlaps
// [start, end]; file type 0 matches every type.
struct STORAGE_SEARCH_COND {
    STORAGE_TIME struStartTime;
    STORAGE_TIME struStopTime;
    uint32_t dwFileType;
    char szChannelKey[128]; // base name, NUL-terminated
};

#pragma pack(pop)

static_assert(sizeof(STORAGE_TIME) == 8, "STORAGE_TIME is 8 bytes");
static_assert(offsetof(STORAGE_TIME, byMonth) == 2 && offsetof(STORAGE_TIME, bySecond) == 6,
              "STORAGE_TIME layout");
static_assert(sizeof(STORAGE_FILE_CONTEXT) == 24, "STORAGE_FILE_CONTEXT is 24 bytes");
static_assert(offsetof(STORAGE_FILE_CONTEXT, struStopTime) == 8
                  && offsetof(STORAGE_FILE_CONTEXT, dwFileType) == 16
                  && offsetof(STORAGE_FILE_CONTEXT, byFlag) == 20,
              "STORAGE_FILE_CONTEXT layout");
static_assert(sizeof(STORAGE_SEARCH_COND) == 148, "STORAGE_SEARCH_COND is 148 bytes");
static_assert(offsetof(STORAGE_SEARCH_COND, struStopTime) == 8
                  && offsetof(STORAGE_SEARCH_COND, dwFileType) == 16
                  && offsetof(STORAGE_SEARCH_COND, szChannelKey) == 20,
              "STORAGE_SEARCH_COND layout");

// One search result. A result is a circular list through a head node that
// holds no file: walk from head->pNext until the walk is back at the head.
// The list belongs to the storage object and stays valid until its next
// search (or its release); the caller frees nothing.
struct STORAGE_RESULT_NODE {
    char szFilePath[260]; // full path, '/' as separator, NUL-terminated
    STORAGE_RESULT_NODE *pNext;
};
static_assert(offsetof(STORAGE_RESULT_NODE, pNext) == 264 && sizeof(STORAGE_RESULT_NODE) == 272,
              "STORAGE_RESULT_NODE keeps natural alignment");

// Flag of a file context: the file holds the whole span and may replace the
// recording of that span.
enum : uint8_t { STORAGE_FILE_COMPLETE = 1 };

// Longest path of a stored file (the result node's field less its
// terminator). A file whose path would be longer is not written.
constexpr size_t STORAGE_MAX_PATH = 259;

// Write-error kinds handed to the callback.
enum : int {
    STORAGE_WRITE_ERROR_DISK_NOT_WRITABLE = 1, // no backup disk has room (or none is present)
    STORAGE_WRITE_ERROR_WRITE_FAILED = 6,      // writing a file failed
};

// Write-error callback, called on the thread of the failing call: the kind,
// the base name and file context of the file concerned (either may be null)
// and the system error number (0 when there is none). The return value is
// not read.
typedef int (*STORAGE_WRITE_ERROR_CALLBACK)(int errorKind, const char *baseName,
                                            const STORAGE_FILE_CONTEXT *context, int systemError);

// Initialisation record. The callback, the root text, the block size and the
// overwrite flag steer the library; the other fields are accepted as the
// program fills them (64, 0, 0, 1, 0) and otherwise not read.
struct STORAGE_INIT_PARAM {
    uint32_t dwMaxOpenFiles;               // 64
    uint32_t dwReserved1;                  // 0
    uint8_t byReserved2;                   // 0
    uint8_t byEnable;                      // 1
    STORAGE_WRITE_ERROR_CALLBACK pfnWriteError; // may be null
    // Backup disks: every letter A-Z in the text is one root (e.g. "D:" or
    // "D:E:F:"); ':' ',' ';' and blanks separate; lower case counts as upper.
    char szRoot[26];
    // 256: a file's bytes are gathered and reach the disk in writes of whole
    // blocks of this size (KiB, at most 16384); the rest when the file is
    // published. 0: each write goes to the disk at once.
    uint32_t dwBlockSizeKB;
    uint8_t byOverwrite;                   // 1: delete the earliest written recordings when the disks are full
    uint32_t dwReserved3;                  // 0
};
static_assert(offsetof(STORAGE_INIT_PARAM, pfnWriteError) == 16 && offsetof(STORAGE_INIT_PARAM, szRoot) == 24
                  && offsetof(STORAGE_INIT_PARAM, dwBlockSizeKB) == 52
                  && offsetof(STORAGE_INIT_PARAM, byOverwrite) == 56 && sizeof(STORAGE_INIT_PARAM) == 64,
              "STORAGE_INIT_PARAM keeps its field order with natural alignment");

// Codes of CellarixStorage::lastError (per calling thread).
enum : int32_t {
    STORAGE_OK = 0,
    STORAGE_ERR_INVALID_ARGUMENT = 1, // null pointer, bad kind, bad time, bad root text
    STORAGE_ERR_INVALID_NAME = 2,     // base name or search key refused
    STORAGE_ERR_NOT_INITIALISED = 3,
    STORAGE_ERR_NO_DISK = 4,          // none of the root letters is a present drive
    STORAGE_ERR_DISK_FULL = 5,
    STORAGE_ERR_IO = 6,               // the file system refused an operation
    STORAGE_ERR_NOT_OPEN = 7,         // no such file is open
    STORAGE_ERR_NOT_FOUND = 8,        // a search found nothing
    STORAGE_ERR_BUSY = 9,             // the span is being written through another context
    STORAGE_ERR_PATH_TOO_LONG = 10,   // no disk can hold the file's path within STORAGE_MAX_PATH
    STORAGE_ERR_INCOMPLETE = 11,      // the file had a failed write and was discarded
};

// The storage object. Make it with NewCellarixClass, call init, and release
// it before DelCellarixClass.
//
// Free-space reserve: a disk with less free space than its reserve counts as
// full. The reserve is 2 GiB (HARBROOK_STORAGE_RESERVE_MB, read when the
// object is made, or setReserve change it), but at most a tenth of the disk.
//
// Overwrite (byOverwrite 1): when no disk has room, the disk where deleting
// can make room is chosen (the recordings' bytes are counted before anything
// is deleted) and its recordings are deleted there only, the earliest written
// first, until it has room. Recordings written in the current run are never
// deleted; a run ends when no file has been open for ten minutes. Nor is
// the recording of a span that is open for writing (or being opened) ever
// deleted: it stays until a complete download replaces it. When no disk can
// gain room the open fails as without overwrite.
// The reserve is kept while files are written too: the bytes of all files
// being written to a disk count against its free space before they reach
// it, and when they would pass the reserve, room is made the same way
// first. A write that still finds the disk full makes room and is tried
// again (a few times) before the file counts as failed. Without overwrite a
// full disk fails the file: it is discarded, never published in part.
class CellarixStorage {
public:
    virtual ~CellarixStorage() = default;

    // Opens the roots of the record. True when at least one root letter is a
    // present drive; the letters are looked up again at every open and
    // search, so a disk that comes back later is used again. The temporary
    // files that no writer holds any more are removed (see the top); init
    // reads no camera folder.
    virtual bool init(const STORAGE_INIT_PARAM *param) = 0;
    // Discards every open file and forgets the roots and the last search
    // result.
    virtual void release() = 0;
    // Starts a file for the span and type of the context under the base name.
    // Several files of one base name may be open at once, told apart by their
    // context. Opening a context that is already open discards the earlier
    // file first. Fails when the base name is refused, the context's times are
    // not valid, the span is open through another context or its close is
    // still under way (busy), the path would be too long, or no disk has
    // room.
    virtual bool openFile(const char *baseName, int reserved, STORAGE_FILE_CONTEXT *context) = 0;
    // Ends the file: published when the context's flag is STORAGE_FILE_COMPLETE
    // and every write succeeded, discarded otherwise (see the top). True when
    // it ended as asked: published (or, without any byte, the earlier
    // recording kept), or discarded. False when a complete file could not be
    // published (then nothing changed on disk, unless only the flush of its
    // new name failed: then it stays under that name) or no such file is
    // open through this context.
    virtual bool closeFile(const char *baseName, STORAGE_FILE_CONTEXT *context) = 0;
    // Appends a stream header (kind 1) or stream data (kind 2) to the open
    // file. Nonzero when taken: written, or gathered towards the next block
    // (a block that cannot be written fails the write that fills it, or the
    // close that publishes the file). After a failed or short write the file
    // is failed: later writes are refused and its close discards it.
    virtual int write(const char *baseName, int kind, const void *buffer, uint32_t length,
                      STORAGE_FILE_CONTEXT *context) = 0;
    // Finds the recordings that match the condition, in start order. Nonzero
    // and *head set when any were found; 0 and *head null otherwise.
    virtual int search(const STORAGE_SEARCH_COND *cond, STORAGE_RESULT_NODE **head) = 0;
    // One recording found by searchKeys: the index of its key and of its
    // type, its path and its size in bytes. Returns 0 to end the search.
    typedef int (*FoundCallback)(size_t key, size_t type, const char *path, uint64_t bytes, void *user);
    // As search for each key and, within a key, for each of the types in
    // turn (the condition's own key and type are not read), the roots looked
    // up once for the whole call: hands each recording a search would list
    // to found, in the same order. A key that search refuses finds nothing.
    // Nonzero when any was found.
    virtual int searchKeys(const STORAGE_SEARCH_COND *cond, const char *const *keys, size_t keyCount,
                           const uint32_t *types, size_t typeCount, FoundCallback found, void *user);
    // Sets the free-space reserve in bytes (before the scaling to the disk).
    virtual void setReserve(uint64_t bytes) = 0;
    // The calling thread's last failure (0 after a success).
    virtual int32_t lastError() = 0;
};

// Makes a storage object into *storage. False when storage is null or the
// object cannot be made.
bool NewCellarixClass(CellarixStorage **storage);
// Destroys *storage (when not null) and sets *storage to null.
void DelCellarixClass(CellarixStorage **storage);
