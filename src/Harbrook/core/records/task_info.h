#pragma once
// Work-list records of the backup engine.
//
// A work list holds one TASK_INFO per channel of a plan with recordings to
// fetch for one day; each TASK_INFO owns its FILE_INFO nodes, one per recorded
// file. The data store keeps 96 such lists (two per scheduled plan, one per
// manual plan), each guarded by its own mutex.

#include <cstddef>
#include <cstdint>

#include <QDate>
#include <QList>

#include "korvex_time.h"

// Download states of a FILE_INFO.
enum : uint16_t {
    FILE_STATE_NEW = 0,
    FILE_STATE_RUNNING = 1,
    FILE_STATE_DONE = 2,
};

// Download states of a TASK_INFO.
enum : int16_t {
    TASK_STATE_NEW = 0,
    TASK_STATE_DONE = 2,
};

// One recorded file on a device (one FileInfo_Table row).
struct FILE_INFO {
    KVX_TIME FileStartTime;       // first second, clipped to the window start
    KVX_TIME FileStopTime;        // last second, clipped to the window end
    uint8_t FileType;             // file type in the system's numbering
    uint16_t DownloadState;       // FILE_STATE_*
    int64_t FileSize;             // bytes to fetch

    FILE_INFO();
};

static_assert(offsetof(FILE_INFO, FileStopTime) == 24, "FILE_INFO layout");
static_assert(offsetof(FILE_INFO, FileType) == 48, "FILE_INFO layout");
static_assert(offsetof(FILE_INFO, DownloadState) == 50, "FILE_INFO layout");
static_assert(offsetof(FILE_INFO, FileSize) == 56, "FILE_INFO layout");
static_assert(sizeof(FILE_INFO) == 64, "FILE_INFO layout");

// One work item: one channel of a plan for one day (one TaskInfo_Table row
// plus the FileInfo_Table rows of its files).
//
// The item owns its file nodes: copying an item copies every node (the copy
// never shares a node with the original), and destroying or clearing it frees
// them. A FILE_INFO pointer taken from FileList stays valid while the item
// holds the node.
struct TASK_INFO {
    QDate TaskTime;               // the day whose recordings the item fetches
    int16_t GroupID;              // plan slot (0..31) in its kind
    int16_t CameraIndex;          // index (0..31) into the plan's channel pairs
    int16_t DownloadState;        // TASK_STATE_*
    int64_t TotalChannelSize;     // sum of the files' sizes
    int64_t DownloadedSize;       // run time: bytes already fetched
    int32_t CurrentFile;          // run time: index of the file being fetched
    bool SearchFailureReported;   // run time: the failure of its search is reported
    QList<FILE_INFO *> FileList;  // owned nodes, in the device's time order

    TASK_INFO();
    TASK_INFO(const TASK_INFO &other);
    TASK_INFO(TASK_INFO &&other) noexcept;
    TASK_INFO &operator=(const TASK_INFO &other);
    TASK_INFO &operator=(TASK_INFO &&other) noexcept;
    ~TASK_INFO();

    // Appends a new node holding a copy of file; returns the node.
    FILE_INFO *appendFile(const FILE_INFO &file);
    // Frees every file node and empties the list.
    void clearFiles();
    // Sets DownloadedSize to the sizes of its files that are done and
    // CurrentFile to its first file not done (kept when every file is done).
    void countDoneFiles();
};

// One work list: TASK_INFO items in order.
using TaskInfoList = QList<TASK_INFO>;

// Capacities of the work lists.
enum : int {
    TASK_LIST_PLAN_NUM = 32,      // scheduled and manual plan slots
    TASK_LIST_DAY_NUM = 2,        // current (0) and past (1) list of a scheduled plan
};

// The scheduled plans' lists [plan][isPast] and the manual plans' lists [plan].
using ScheduledTaskLists = TaskInfoList[TASK_LIST_PLAN_NUM][TASK_LIST_DAY_NUM];
using ManualTaskLists = TaskInfoList[TASK_LIST_PLAN_NUM];
