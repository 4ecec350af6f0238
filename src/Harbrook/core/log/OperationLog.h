#pragma once
// The operation log: writer, search and the row shown by the log page.
//
// Log types: 1 operation, 2 exception. Sub-types in use:
//   1/1 program start, 1/3 backup started, 1/4 manual backup stopped,
//   1/5 a plan's run started or deleted, 2/5 a finished manual plan could
//   not be deleted, 2/9 storage write error,
//   2/10 device, search or download failure, 2/11 the key file's pair could
//   not be installed at start-up, 2/12 a mail notice could not be sent.

#include <cstdint>
#include <vector>

#include <QList>
#include <QMetaType>
#include <QString>

#include "records/records.h"

enum LogType : int { LOG_TYPE_ALL = 0, LOG_TYPE_OPERATION = 1, LOG_TYPE_EXCEPTION = 2 };

enum LogSubType : int {
    LOG_SUB_PROGRAM_START = 1,
    LOG_SUB_BACKUP_START = 3,
    LOG_SUB_MANUAL_BACKUP_STOP = 4,
    LOG_SUB_PLAN_RUN = 5,
    LOG_SUB_STORAGE_WRITE_ERROR = 9,
    LOG_SUB_DEVICE_FAILURE = 10,
    LOG_SUB_KEY_FILE = 11,
    LOG_SUB_MAIL_FAILURE = 12,
};

// Rows kept in Log_Table: once a write leaves this many or more, the rows of
// the oldest second are deleted.
constexpr int32_t LOG_ROW_LIMIT = 30000;

// One row of a search result as the log page shows it.
struct LogToShow {
    int number = 0;    // 1-based, in result order
    QString timeText;  // "yyyy-MM-dd hh:mm:ss", local time
    QString typeText;  // "Exception" or "Operation", translated
    QString contents;
};
Q_DECLARE_METATYPE(LogToShow)

// Writes one entry stamped with the current time; the text is taken in the
// local 8-bit code page and cut to 199 bytes on a character boundary. Returns
// -1 (nothing written) when type or subType is -1, otherwise 1, also when the
// database refused the row. Callable from any thread.
int writeLog(int type, int subType, const QString &text);

// Rows with LogTime in [start, end] (seconds since 1970, both inclusive) of
// the given type (0 all), in insertion order, appended to rows.
bool searchLog(std::vector<LOG_INFO> &rows, int type, int64_t start, int64_t end);

// Deletes the entries written at that second.
bool deleteLogAt(int64_t moment);
