#pragma once
// A temporary program folder for tests that reach the database: a copy of the
// shipped "Quayhold.db" and a key settings file with known pairs, in place
// before the first database or cipher use of the process.
#include "db/CSQLite3DB.h"
#include "program_folder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>

namespace testenv {

class ProgramFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_dir.reset(new QTemporaryDir);
        ASSERT_TRUE(m_dir->isValid());
        ASSERT_TRUE(harbrook_test::setUpProgramFolder(m_dir->path(), harbrook_test::testKeySettings()));
        ASSERT_TRUE(CSQLite3DB::instance()->isOpen());
        // A throw-away copy: no need to wait for the disk after each statement.
        CSQLite3DB::instance()->execDML("PRAGMA synchronous = OFF");
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs a statement of the test itself; false when SQLite refuses it.
inline bool sql(const char *text, const CSQLite3Values &values = CSQLite3Values())
{
    try {
        return CSQLite3DB::instance()->execDML(text, values);
    } catch (const std::exception &) {
        return false;
    }
}

inline int count(const std::string &from, const CSQLite3Values &values = CSQLite3Values())
{
    CSQLite3Recordset rows;
    CSQLite3DB::instance()->query(("SELECT COUNT(*) FROM " + from).c_str(), values, rows);
    return rows.eof() ? -1 : rows.getIntField(0);
}

// Drops the tests' triggers and empties every table the store uses.
inline void clearStore()
{
    CSQLite3Recordset rows;
    CSQLite3DB::instance()->query("SELECT name FROM sqlite_master WHERE type = 'trigger'", rows);
    std::vector<std::string> triggers;
    for (; !rows.eof(); rows.nextRow())
        triggers.push_back(rows.getStringField(0));
    rows.finalize();
    for (const std::string &name : triggers)
        sql(("DROP TRIGGER " + name).c_str());
    for (const char *table : {"Device_Table", "Camera_Table", "Group_Table", "ScheduleWeekday_Table",
                              "ScheduleManul_Table", "TaskInfo_Table", "FileInfo_Table"})
        sql(("DELETE FROM " + std::string(table)).c_str());
}

// Makes statements on table fail: kind "INSERT", "DELETE" or "UPDATE"; when
// is an SQL condition on NEW/OLD ("1" for every row).
inline bool refuse(const std::string &name, const std::string &kind, const std::string &table,
                   const std::string &when = "1")
{
    return sql(("CREATE TRIGGER " + name + " BEFORE " + kind + " ON " + table + " WHEN " + when +
                " BEGIN SELECT RAISE(ABORT, 'refused by test'); END")
                   .c_str());
}

} // namespace testenv
