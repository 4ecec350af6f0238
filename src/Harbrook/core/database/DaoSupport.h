#pragma once
// Helpers shared by the data-access functions (not part of their interface).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include <QDate>
#include <QMutex>
#include <QMutexLocker>

#include "database/DeviceDao.h"
#include "db/CSQLite3DB.h"
#include "korvex_time.h"

namespace dao {

// Runs one statement; false when no connection is open or SQLite refuses it.
inline bool exec(const char *sql, const CSQLite3Values &values = CSQLite3Values())
{
    try {
        return CSQLite3DB::instance()->execDML(sql, values);
    } catch (const std::exception &) {
        return false;
    }
}

// Runs body inside a transaction of the calling thread, under the caller's
// own mutex: a body that returns true is committed, one that returns false
// is rolled back, so nothing it wrote stays (inside a caller's transaction
// that dooms the caller's commit). True only when the body returned true and
// its commit went through; the body does not run when the transaction cannot
// begin. The transaction is begun before the mutex is taken: a thread holding
// the mutex then always holds the database lock too, so a writer called
// inside another thread's transaction can never wait for the mutex while that
// thread waits for the database.
template <typename Body>
bool inTransaction(QMutex &mutex, Body body)
{
    if (!beginTransaction())
        return false;
    bool result;
    {
        QMutexLocker lock(&mutex);
        result = body();
    }
    if (!result) {
        rollbackTransaction();
        return false;
    }
    return commitTransaction();
}

enum class FirstRow { Failed, None, Read };

// Runs a query and hands its first row, if any, to read. Failed when the
// query or read fails (a database error is caught).
template <typename Read>
FirstRow readFirstRow(const char *sql, const CSQLite3Values &values, Read read)
{
    try {
        CSQLite3Recordset rows;
        if (!CSQLite3DB::instance()->query(sql, values, rows))
            return FirstRow::Failed;
        if (rows.eof())
            return FirstRow::None;
        read(rows);
    } catch (const std::exception &) {
        return FirstRow::Failed;
    }
    return FirstRow::Read;
}

// Runs a query and hands each row to read; false when the query or a read
// fails (a database error is caught).
template <typename Read>
bool readEachRow(const char *sql, const CSQLite3Values &values, Read read)
{
    try {
        CSQLite3Recordset rows;
        if (!CSQLite3DB::instance()->query(sql, values, rows))
            return false;
        for (; !rows.eof(); rows.nextRow())
            read(rows);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// Copies the first elements of from into to, as many as fit; returns how
// many were copied.
template <typename T, size_t N>
size_t copyFirst(const std::vector<T> &from, T (&to)[N])
{
    const size_t count = std::min<size_t>(from.size(), N);
    for (size_t i = 0; i < count; ++i)
        to[i] = from[i];
    return count;
}

// "%d-%02d-%02d %02d:%02d:%02d" of the six parts.
std::string dateTimeText(const KVX_TIME &time);
// "%d-%02d-%02d 00:00:00" of the day.
std::string dayText(const QDate &day);
// "%d:%d:%d" without leading zeros.
std::string timeOfDayText(int hour, int minute, int second);

// Seconds since 1970 split into local date and time parts.
KVX_TIME localParts(int64_t seconds);
// The local date of the moment.
QDate localDate(int64_t seconds);

} // namespace dao
