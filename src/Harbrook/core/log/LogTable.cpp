/*
 * Turns log entries into SQL on the shared database connection and back. Each time passes through
 * one formatter before it is bound, so stored values and search bounds compare as text in the same
 * form. Exceptions from the database layer stop here and become false or -1.
 */
#include "log/LogTable.h"

#include "db/CSQLite3DB.h"
#include "utils/utils.h"

#include <cstdio>
#include <ctime>
#include <exception>

namespace {

bool exec(const char *sql, const CSQLite3Values &values = CSQLite3Values())
{
    try {
        return CSQLite3DB::instance()->execDML(sql, values);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

std::string logTimeText(int64_t seconds)
{
    const std::time_t moment = static_cast<std::time_t>(seconds);
    std::tm local{};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (localtime_r(&moment, &local)) {
        // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 become 2024 and 03. If the
        // conversion fails, all six values stay 0 and the text is "0-00-00 00:00:00".
        year = local.tm_year + 1900;
        month = local.tm_mon + 1;
        day = local.tm_mday;
        hour = local.tm_hour;
        minute = local.tm_min;
        second = local.tm_sec;
    }
    char text[96];
    // The zero padding makes text order match time order for four-digit years: "09" sorts before
    // "10", where "9" would not.
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return text;
}

bool insertLogRow(const LOG_INFO &info)
{
    return exec("INSERT INTO Log_Table (LogTime, LogType, LogSubType, LogContents) VALUES (?, ?, ?, ?);",
                {logTimeText(info.LogTime), info.LogType, info.LogSubType, fieldText(info.LogContents)});
}

int32_t countLogRows()
{
    try {
        CSQLite3Recordset rows;
        // COUNT(*) yields a row even for an empty table, so no row means failure, not zero.
        if (!CSQLite3DB::instance()->query("SELECT COUNT(*) FROM Log_Table;", rows) || rows.eof())
            return -1;
        return rows.getIntField(0);
    } catch (const std::exception &) {
        return -1;
    }
}

bool deleteOldestLogRows()
{
    return exec("DELETE FROM Log_Table WHERE LogTime = (SELECT MIN(LogTime) from Log_Table);");
}

bool deleteLogRowsAt(int64_t seconds)
{
    return exec("DELETE FROM Log_Table WHERE LogTime = ?;", {logTimeText(seconds)});
}

bool selectLogRows(std::vector<LOG_INFO> &rows, int type, int64_t start, int64_t end)
{
    // The time index must not change the order: rows come as inserted.
    CSQLite3Values values{logTimeText(start), logTimeText(end)};
    const char *sql = "SELECT * FROM Log_Table WHERE LogTime >= ? AND LogTime <= ? ORDER BY rowid;";
    if (type != 0) {
        sql = "SELECT * FROM Log_Table WHERE LogTime >= ? AND LogTime <= ? AND LogType = ? "
              "ORDER BY rowid;";
        // Bound third, matching the third placeholder that only this statement has.
        values.emplace_back(type);
    }
    try {
        CSQLite3Recordset result;
        if (!CSQLite3DB::instance()->query(sql, values, result))
            return false;
        if (result.eof() && result.numFields() == 0)
            return false; // the statement could not be prepared
        for (; !result.eof(); result.nextRow()) {
            LOG_INFO info;
            info.Id = -1;
            // Fields are read by position, so the table's first four columns must stay time, type,
            // sub-type and contents.
            info.LogTime = result.getDateTimeField(0);
            info.LogType = result.getIntField(1);
            info.LogSubType = result.getIntField(2);
            copyTextCut(info.LogContents, result.getStringField(3));
            rows.push_back(info);
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}
