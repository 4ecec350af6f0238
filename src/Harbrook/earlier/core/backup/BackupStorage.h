#pragma once
// The storage object the earlier backup task writes downloaded streams into,
// reached through one global pointer.
//
// The earlier program links no storage library and never creates a storage
// object: g_backupStorage stays null, so every download ends at once and the
// stream callback writes nothing. Whoever sets the pointer keeps the object
// alive, and changes it only while no backup task runs.

#include <atomic>
#include <cstddef>
#include <cstdint>

// A time of the storage's file record.
struct BACKUP_FILE_TIME {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint8_t reserved;             // not set by the task
};

// The storage's record of one file: its span and its recording type.
struct BACKUP_FILE_CONTEXT {
    BACKUP_FILE_TIME start;
    BACKUP_FILE_TIME end;
    uint32_t fileType;
    uint8_t flag;                 // 0
};

static_assert(sizeof(BACKUP_FILE_TIME) == 8, "BACKUP_FILE_TIME layout");
static_assert(offsetof(BACKUP_FILE_CONTEXT, end) == 8, "BACKUP_FILE_CONTEXT layout");
static_assert(offsetof(BACKUP_FILE_CONTEXT, fileType) == 16, "BACKUP_FILE_CONTEXT layout");
static_assert(offsetof(BACKUP_FILE_CONTEXT, flag) == 20, "BACKUP_FILE_CONTEXT layout");
static_assert(sizeof(BACKUP_FILE_CONTEXT) == 24, "BACKUP_FILE_CONTEXT layout");

// Data kinds of write.
enum : int {
    BACKUP_DATA_HEADER = 1,
    BACKUP_DATA_STREAM = 2,
};

// Names are 8-bit Latin-1 texts. Every operation may be called from any
// thread (writes arrive on the device SDK's callback threads).
class BackupStorage
{
public:
    virtual ~BackupStorage() = default;

    // Opens the named file for the record's span; false when it cannot.
    virtual bool openFile(const char *name, int reserved, BACKUP_FILE_CONTEXT *context) = 0;
    // Appends data of kind 1 (header) or 2 (stream); nonzero on success.
    virtual int write(const char *name, int kind, const uint8_t *buffer, uint32_t length,
                      BACKUP_FILE_CONTEXT *context) = 0;
    virtual void closeFile(const char *name, BACKUP_FILE_CONTEXT *context) = 0;
};

// Null in the earlier program.
extern std::atomic<BackupStorage *> g_backupStorage;
