#pragma once
// Cellarix: the storage library. Keeps downloaded streams as files on the
// backup disks and finds them again.
//
// Layout on disk: one file per recorded span,
//   <drive folder>/QuayholdBackup/<base name>/<start>_<end>_<type>.mp4
// with start and end written yyyyMMddhhmmss and the type in decimal. A file is
// written under a hidden temporary name and renamed to its final name when it
// is closed, so re-writing a span replaces the earlier file in one step.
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
// for that file.
struct STORAGE_FILE_CONTEXT {
    STORAGE_TIME struStartTime;
    STORAGE_TIME struStopTime;
    uint32_t dwFileType;
    uint8_t byFlag; // 0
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

// Initialisation record. Only the callback, the root text and the overwrite
// flag steer the library; the other fields are accepted as the program fills
// them (64, 0, 0, 1, 256, 0) and otherwise not read.
struct STORAGE_INIT_PARAM {
    uint32_t dwMaxOpenFiles;               // 64
    uint32_t dwReserved1;                  // 0
    uint8_t byReserved2;                   // 0
    uint8_t byEnable;                      // 1
    STORAGE_WRITE_ERROR_CALLBACK pfnWriteError; // may be null
    // Backup disks: every letter A-Z in the text is one root (e.g. "D:" or
    // "D:E:F:"); ':' ',' ';' and blanks separate; lower case counts as upper.
    char szRoot[26];
    uint32_t dwBlockSizeKB;                // 256
    uint8_t byOverwrite;                   // 1: delete the oldest recordings when the disks are full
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
};

// The storage object. Make it with NewCellarixClass, call init, and release
// it before DelCellarixClass.
//
// Free-space reserve: a disk with less free space than the reserve counts as
// full. Default 2 GiB; HARBROOK_STORAGE_RESERVE_MB (read when the object is
// made) or setReserve change it.
class CellarixStorage {
public:
    virtual ~CellarixStorage() = default;

    // Opens the roots of the record. True when at least one root letter is a
    // present drive; the letters are looked up again at every open and
    // search, so a disk that comes back later is used again.
    virtual bool init(const STORAGE_INIT_PARAM *param) = 0;
    // Closes every open file (finishing it under its final name) and forgets
    // the roots and the last search result.
    virtual void release() = 0;
    // Starts a file for the span and type of the context under the base name.
    // Several files of one base name may be open at once, told apart by their
    // context. Opening a context that is already open finishes the earlier
    // file first. Fails when the base name is refused, the context's times are
    // not valid or no disk has room.
    virtual bool openFile(const char *baseName, int reserved, STORAGE_FILE_CONTEXT *context) = 0;
    // Finishes the file: it replaces any earlier file of the same span and
    // type. False (and harmless) when no such file is open.
    virtual bool closeFile(const char *baseName, STORAGE_FILE_CONTEXT *context) = 0;
    // Appends a stream header (kind 1) or stream data (kind 2) to the open
    // file. Nonzero when written.
    virtual int write(const char *baseName, int kind, const void *buffer, uint32_t length,
                      STORAGE_FILE_CONTEXT *context) = 0;
    // Finds the recordings that match the condition, in start order. Nonzero
    // and *head set when any were found; 0 and *head null otherwise.
    virtual int search(const STORAGE_SEARCH_COND *cond, STORAGE_RESULT_NODE **head) = 0;
    // Sets the free-space reserve in bytes.
    virtual void setReserve(uint64_t bytes) = 0;
    // The calling thread's last failure (0 after a success).
    virtual int32_t lastError() = 0;
};

// Makes a storage object into *storage. False when storage is null or the
// object cannot be made.
bool NewCellarixClass(CellarixStorage **storage);
// Destroys *storage (when not null) and sets *storage to null.
void DelCellarixClass(CellarixStorage **storage);
