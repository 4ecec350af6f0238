#pragma once
// Data access for the work lists (TaskInfo_Table, FileInfo_Table). The rules
// of DeviceDao.h hold here too.
//
// A list is addressed by plan number (GroupID, 0..31), kind (BackupType: 0
// scheduled, 1 manual) and day list (IsPast: 0 current, 1 past; manual lists
// use 0). An item adds its channel slot (CameraIndex), a file its start and
// stop texts.

#include "records/task_info.h"

// Inserts the file's row into the list of (plan, kind, isPast) for the item
// of channelSlot.
bool insertFileInfo(const FILE_INFO &file, int plan, int channelSlot, int kind, int isPast);
// Inserts the item's row and then a row for each of its files (all files are
// tried). False when the item row or any file row failed; when the item row
// fails no file row is written.
bool insertTaskInfo(const TASK_INFO &item, int kind, int isPast);

// Writes every item of one list in one transaction: kind 0 the scheduled list
// [plan][isPast], kind 1 the manual list [plan]; other kinds write nothing.
// Plan outside 0..31 (or, for kind 0, isPast outside 0..1) gives false.
// Any failed item rolls the transaction back: nothing of the list stays.
// Old rows are not deleted here.
bool insertPlanTaskList(const ScheduledTaskLists &scheduled, const ManualTaskLists &manual,
                        int plan, int kind, int isPast);
// Writes all 64 scheduled and 32 manual lists in one transaction, rolled back
// when any item fails.
bool insertAllTaskLists(const ScheduledTaskLists &scheduled, const ManualTaskLists &manual);

bool deleteTaskInfos(int plan, int kind, int isPast);
bool deleteFileInfos(int plan, int kind, int isPast);
// The items' rows, then (only after success) the files' rows of the list.
bool deletePlanTasks(int plan, int kind, int isPast);
bool deleteAllTaskInfos();
bool deleteAllFileInfos();
bool deleteAllTasks();

// Appends the list's items (each with its files) in the order they were
// written. An item's downloaded bytes are what was stored as done: its total
// when the item is done, otherwise the sizes of its done files; its current
// file is its first file not done. True unless a database error occurred.
bool selectTaskInfos(TaskInfoList &items, int plan, int kind, int isPast);
// Appends the files of one item (plan, channelSlot) of the list in the order
// they were written.
bool selectFileInfos(TASK_INFO &item, int plan, int channelSlot, int kind, int isPast);

// Empties and loads all 96 lists; false when any read failed (such a list
// stays empty or partly filled).
bool loadAllTaskLists(ScheduledTaskLists &scheduled, ManualTaskLists &manual);
// Plan outside 0..31: false, nothing changed. Kind 0 empties and reloads the
// plan's current and past lists (true when both loads succeeded); kind 1 the
// manual list; other kinds do nothing and give true.
bool reloadPlanTaskLists(ScheduledTaskLists &scheduled, ManualTaskLists &manual, int plan, int kind);

// Stores the item's DownloadState in its row.
bool updateTaskInfoState(const TASK_INFO &item, int kind, int isPast);
// Marks the file rows with exactly these start and stop texts done (state 2).
// The record itself is not read.
bool updateFileInfoDone(const FILE_INFO *file, const KVX_TIME &start, const KVX_TIME &stop,
                        int plan, int channelSlot, int kind, int isPast);
// Sets the size of the file rows of the file's span to the file's size.
bool updateFileInfoSize(const FILE_INFO &file, int plan, int channelSlot, int kind, int isPast);
// Sets TotalChannelSize of the item's rows to the item's total.
bool updateTaskInfoTotal(const TASK_INFO &item, int kind, int isPast);
