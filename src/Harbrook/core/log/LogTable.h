#pragma once
// Data access for the operation log (Log_Table).
//
// LogTime is stored as the local date-time text "%d-%02d-%02d %02d:%02d:%02d";
// search bounds are written the same way and compared as text, so entries are
// found by local time. Statements take bound values only; a database error is
// caught here and turned into a false (or -1) result. Nothing here throws or
// takes a lock: every statement is safe on the shared connection.

#include <cstdint>
#include <string>
#include <vector>

#include "records/records.h"

// Seconds since 1970 as the local date-time text of Log_Table.
std::string logTimeText(int64_t seconds);

// Inserts one row: the entry's time as local text, its type, sub-type and
// contents (up to the terminator within the 200 bytes).
bool insertLogRow(const LOG_INFO &info);

// "SELECT COUNT(*) FROM Log_Table;": the count, or -1 when no row comes back
// or the query fails.
int32_t countLogRows();

// Deletes every row sharing the smallest LogTime text.
bool deleteOldestLogRows();

// Deletes the rows whose LogTime is that moment as local text.
bool deleteLogRowsAt(int64_t seconds);

// Appends the rows with LogTime in [start, end] (both inclusive, local texts)
// and, unless type is 0, LogType equal to type, in insertion order. Each
// row: Id -1, LogTime read back (0 unless the text is 19 bytes long), type,
// sub-type, contents cut to 199 bytes. False after a database error; the rows
// appended until then stay.
bool selectLogRows(std::vector<LOG_INFO> &rows, int type, int64_t start, int64_t end);
