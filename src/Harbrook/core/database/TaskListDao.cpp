/*
 * Stores the work lists in two SQLite tables, one row for an item and one for each of its files,
 * and reads them back into the in-memory lists. No key links the tables: file rows find their item
 * through the same plan, channel slot, day list and kind, so the writers, loaders and updates must
 * agree on these four values. Loading runs from list to items to files, and download progress is
 * then worked out from the stored states. Inserts add to what is stored and selects append, so old
 * rows are deleted before a rewrite and lists are cleared before a load.
 */
#include "database/TaskListDao.h"

#include "database/DaoSupport.h"
#include "database/DeviceDao.h"

using dao::exec;
using dao::inTransaction;

namespace {

// Guards the first index into the list arrays, so it must run before scheduled[plan] or
// manual[plan] is touched.
bool validPlan(int plan)
{
    return plan >= 0 && plan < TASK_LIST_PLAN_NUM;
}

bool validDayList(int isPast)
{
    return isPast >= 0 && isPast < TASK_LIST_DAY_NUM;
}

// What an item read back holds already: stored as done, its whole size;
// otherwise the sizes of its files stored as done, and it goes on at its
// first file not done.
void countStoredDone(TASK_INFO &item)
{
    // The item's own state wins over its file rows. For files of 100, 50 and 30 bytes with the
    // first two done, an unfinished item gets 150; an item marked done gets its stored total
    // whatever the file rows say.
    if (item.DownloadState == TASK_STATE_DONE)
        item.DownloadedSize = item.TotalChannelSize;
    else
        item.countDoneFiles();
}

// Writes the items of one list; every item is tried.
bool insertItems(const TaskInfoList &items, int kind, int isPast)
{
    bool ok = true;
    // A failed item does not stop the loop, but it makes the result false, on which the calling
    // transaction rolls back.
    for (const TASK_INFO &item : items)
        if (!insertTaskInfo(item, kind, isPast))
            ok = false;
    return ok;
}

} // namespace

bool insertFileInfo(const FILE_INFO &file, int plan, int channelSlot, int kind, int isPast)
{
    return exec("INSERT INTO FileInfo_Table (FileStartTime, FileStopTime, FileType, DownloadState, "
                "FileSize, GroupID, CameraIndex, IsPast, BackupType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {dao::dateTimeText(file.FileStartTime), dao::dateTimeText(file.FileStopTime),
                 int(file.FileType), int(file.DownloadState), static_cast<long long>(file.FileSize),
                 plan, channelSlot, isPast, kind});
}

// The plan stored is item.GroupID, not the index of the list holding the item. An item in
// scheduled[3] whose GroupID is 5 is written under plan 5 and loads back into scheduled[5].
bool insertTaskInfo(const TASK_INFO &item, int kind, int isPast)
{
    if (!exec("INSERT INTO TaskInfo_Table (TaskTime, GroupID, CameraIndex, DownloadState, "
              "TotalChannelSize, IsPast, BackupType) VALUES (?, ?, ?, ?, ?, ?, ?)",
              {dao::dayText(item.TaskTime), int(item.GroupID), int(item.CameraIndex),
               int(item.DownloadState), static_cast<long long>(item.TotalChannelSize), isPast, kind}))
        return false;
    bool ok = true;
    // A null entry counts as a failure, and the files after it are still written.
    for (const FILE_INFO *file : item.FileList)
        if (!file || !insertFileInfo(*file, item.GroupID, item.CameraIndex, kind, isPast))
            ok = false;
    return ok;
}

bool insertPlanTaskList(const ScheduledTaskLists &scheduled, const ManualTaskLists &manual,
                        int plan, int kind, int isPast)
{
    static QMutex mutex;
    return inTransaction(mutex, [&]() {
        if (!validPlan(plan))
            return false;
        switch (kind) {
        case 0:
            if (!validDayList(isPast))
                return false;
            return insertItems(scheduled[plan][isPast], 0, isPast);
        case 1:
            // isPast is stored here unchecked, while the loaders read manual lists with isPast 0;
            // a manual list written with 1 would not be loaded again.
            return insertItems(manual[plan], 1, isPast);
        default:
            return true;
        }
    });
}

bool insertAllTaskLists(const ScheduledTaskLists &scheduled, const ManualTaskLists &manual)
{
    static QMutex mutex;
    return inTransaction(mutex, [&]() {
        bool ok = true;
        for (int plan = 0; plan < TASK_LIST_PLAN_NUM; ++plan)
            for (int isPast = 0; isPast < TASK_LIST_DAY_NUM; ++isPast)
                if (!insertItems(scheduled[plan][isPast], 0, isPast))
                    ok = false;
        // Manual lists have no day dimension, so each is written once, with isPast 0.
        for (int plan = 0; plan < TASK_LIST_PLAN_NUM; ++plan)
            if (!insertItems(manual[plan], 1, 0))
                ok = false;
        return ok;
    });
}

// The bound order differs from the parameter order, and both are plain ints, so a swap would
// compile. deleteTaskInfos(3, 0, 1) binds 3, 1, 0 and removes the past scheduled list of plan 3.
bool deleteTaskInfos(int plan, int kind, int isPast)
{
    return exec("DELETE FROM TaskInfo_Table WHERE GroupID = ? AND IsPast = ? AND BackupType = ?",
                {plan, isPast, kind});
}

bool deleteFileInfos(int plan, int kind, int isPast)
{
    return exec("DELETE FROM FileInfo_Table WHERE GroupID = ? AND IsPast = ? AND BackupType = ?",
                {plan, isPast, kind});
}

// Opens no transaction of its own: if the second delete fails, the item rows are already gone
// unless the caller rolls back.
bool deletePlanTasks(int plan, int kind, int isPast)
{
    return deleteTaskInfos(plan, kind, isPast) && deleteFileInfos(plan, kind, isPast);
}

bool deleteAllTaskInfos()
{
    return exec("DELETE FROM TaskInfo_Table ");
}

bool deleteAllFileInfos()
{
    return exec("DELETE FROM FileInfo_Table");
}

bool deleteAllTasks()
{
    return deleteAllTaskInfos() && deleteAllFileInfos();
}

bool selectTaskInfos(TaskInfoList &items, int plan, int kind, int isPast)
{
    bool ok = true;
    // Fields are read by position from SELECT *, so the table's column order must match the
    // indexes below: time, plan, channel slot, state, total.
    const bool read = dao::readEachRow(
        "SELECT * FROM TaskInfo_Table WHERE GroupID = ? AND IsPast = ? AND BackupType = ? "
        "ORDER BY rowid",
        {plan, isPast, kind}, [&](CSQLite3Recordset &rows) {
            TASK_INFO item;
            item.TaskTime = dao::localDate(rows.getDateTimeField(0));
            item.GroupID = static_cast<int16_t>(rows.getIntField(1));
            item.CameraIndex = static_cast<int16_t>(rows.getIntField(2));
            item.DownloadState = static_cast<int16_t>(rows.getIntField(3));
            item.TotalChannelSize = rows.getInt64Field(4);
            // When the files cannot be read, the item is still appended with those it got, and the
            // whole load reports false.
            if (!selectFileInfos(item, item.GroupID, item.CameraIndex, kind, isPast))
                ok = false;
            // Must follow selectFileInfos, since the count needs the files in place.
            countStoredDone(item);
            items.append(std::move(item));
        });
    return read && ok;
}

// The item's identity is its channel slot within the list. Two items of one list with the same
// slot would each load the files of both.
bool selectFileInfos(TASK_INFO &item, int plan, int channelSlot, int kind, int isPast)
{
    return dao::readEachRow(
        "SELECT * FROM FileInfo_Table WHERE GroupID = ? AND CameraIndex = ? AND IsPast = ? "
        "AND BackupType = ? ORDER BY rowid",
        {plan, channelSlot, isPast, kind}, [&](CSQLite3Recordset &rows) {
            FILE_INFO file;
            file.FileStartTime = dao::localParts(rows.getDateTimeField(0));
            file.FileStopTime = dao::localParts(rows.getDateTimeField(1));
            file.FileType = static_cast<uint8_t>(rows.getIntField(2));
            file.DownloadState = static_cast<uint16_t>(rows.getIntField(3));
            file.FileSize = rows.getInt64Field(4);
            item.appendFile(file);
        });
}

bool loadAllTaskLists(ScheduledTaskLists &scheduled, ManualTaskLists &manual)
{
    bool ok = true;
    for (int plan = 0; plan < TASK_LIST_PLAN_NUM; ++plan)
        for (int isPast = 0; isPast < TASK_LIST_DAY_NUM; ++isPast) {
            scheduled[plan][isPast].clear();
            if (!selectTaskInfos(scheduled[plan][isPast], plan, 0, isPast))
                ok = false;
        }
    for (int plan = 0; plan < TASK_LIST_PLAN_NUM; ++plan) {
        manual[plan].clear();
        if (!selectTaskInfos(manual[plan], plan, 1, 0))
            ok = false;
    }
    return ok;
}

bool reloadPlanTaskLists(ScheduledTaskLists &scheduled, ManualTaskLists &manual, int plan, int kind)
{
    if (!validPlan(plan))
        return false;
    switch (kind) {
    case 0: {
        scheduled[plan][0].clear();
        scheduled[plan][1].clear();
        // Both loads run before the results are combined; joining the calls with && would leave
        // the past list empty after a failed current one.
        const bool current = selectTaskInfos(scheduled[plan][0], plan, 0, 0);
        const bool past = selectTaskInfos(scheduled[plan][1], plan, 0, 1);
        return current && past;
    }
    case 1:
        manual[plan].clear();
        return selectTaskInfos(manual[plan], plan, 1, 0);
    default:
        return true;
    }
}

// A stored done state makes the next load count the full total as downloaded, so the total should
// be right by then.
bool updateTaskInfoState(const TASK_INFO &item, int kind, int isPast)
{
    return exec("UPDATE TaskInfo_Table SET DownloadState = ? "
                "WHERE GroupID = ? AND CameraIndex = ? AND IsPast = ? AND BackupType = ?",
                {int(item.DownloadState), int(item.GroupID), int(item.CameraIndex), isPast, kind});
}

// The times are matched as text, so they must format exactly as they did on insert. Matching no
// row is not an error in SQLite.
bool updateFileInfoDone(const FILE_INFO *, const KVX_TIME &start, const KVX_TIME &stop,
                        int plan, int channelSlot, int kind, int isPast)
{
    return exec("UPDATE FileInfo_Table SET DownloadState = 2 WHERE GroupID = ? AND BackupType = ? "
                "AND CameraIndex = ? AND IsPast = ? AND FileStartTime = ? AND FileStopTime = ?",
                {plan, kind, channelSlot, isPast, dao::dateTimeText(start), dao::dateTimeText(stop)});
}

// Changes the file row alone; the item's stored total is a separate value, set through
// updateTaskInfoTotal.
bool updateFileInfoSize(const FILE_INFO &file, int plan, int channelSlot, int kind, int isPast)
{
    return exec("UPDATE FileInfo_Table SET FileSize = ? WHERE GroupID = ? AND BackupType = ? "
                "AND CameraIndex = ? AND IsPast = ? AND FileStartTime = ? AND FileStopTime = ?",
                {static_cast<long long>(file.FileSize), plan, kind, channelSlot, isPast,
                 dao::dateTimeText(file.FileStartTime), dao::dateTimeText(file.FileStopTime)});
}

bool updateTaskInfoTotal(const TASK_INFO &item, int kind, int isPast)
{
    return exec("UPDATE TaskInfo_Table SET TotalChannelSize = ? "
                "WHERE GroupID = ? AND CameraIndex = ? AND IsPast = ? AND BackupType = ?",
                {static_cast<long long>(item.TotalChannelSize), int(item.GroupID), int(item.CameraIndex), isPast,
                 kind});
}
