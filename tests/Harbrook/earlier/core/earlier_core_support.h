#pragma once
// Shared set-up of the earlier build's core tests: one temporary program
// folder for the process (the database connection is opened once), emptied
// tables before each test, and raw statements for looking at what was stored.
#include "earlier_program_folder.h"

#include "db/CSQLite3DB.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace earlier_test {

// The program folder of this test process, made on first use.
inline const QString &programFolder()
{
    // Removed at exit.
    static QTemporaryDir dir;
    static const QString path = [] {
        if (!dir.isValid() ||
            !harbrook_test::setUpProgramFolder(dir.path(), harbrook_test::earlierTestKeySettings().constData()))
            ADD_FAILURE() << "cannot set up the program folder";
        return dir.path();
    }();
    return path;
}

inline bool sql(const char *statement, const CSQLite3Values &values = CSQLite3Values())
{
    try {
        return CSQLite3DB::instance()->execDML(statement, values);
    } catch (const std::exception &) {
        return false;
    }
}

// The first column of every row, as text.
inline std::vector<std::string> column(const char *statement, const CSQLite3Values &values = CSQLite3Values())
{
    std::vector<std::string> out;
    try {
        CSQLite3Recordset rows;
        if (CSQLite3DB::instance()->query(statement, values, rows))
            for (; !rows.eof(); rows.nextRow())
                out.push_back(rows.getStringField(0));
    } catch (const std::exception &) {
        out.push_back("<error>");
    }
    return out;
}

inline int count(const char *statement, const CSQLite3Values &values = CSQLite3Values())
{
    const std::vector<std::string> rows = column(statement, values);
    return rows.size() == 1 ? std::stoi(rows[0]) : -1;
}

// A test on an empty database in the process's program folder.
class EarlierDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        programFolder();
        for (const char *table : {"Device_Table", "Camera_Table", "Group_Table", "ScheduleWeekday_Table",
                                  "ScheduleManul_Table", "FileInfo_Table", "TaskInfo_Table",
                                  "SystemConfig_Table", "Mail_Table", "Log_Table"}) {
            const std::string statement = std::string("DELETE FROM ") + table;
            ASSERT_TRUE(sql(statement.c_str())) << table;
        }
        sql("DROP TRIGGER IF EXISTS refuse_insert");
        sql("DROP TRIGGER IF EXISTS refuse_mail");
    }
};

} // namespace earlier_test
