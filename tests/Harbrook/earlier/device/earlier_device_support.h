#pragma once
// Shared set-up of the earlier device tests: one program folder for the
// process (below a folder whose name is not Latin-1), the device SDK, the
// skin, fast sleeps, and an empty database and data store before each test
// (the sample device included, so nothing ever reaches beyond loopback).
#include "earlier_program_folder.h"

#include "datacenter/DataCenter.h"
#include "db/CSQLite3DB.h"
#include "qrm_clock.h"
#include "utils/utils.h"

#include <korvex.h>
#include <velui_testing.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QPluginLoader>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace earlier_device_test {

class Environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_dir.reset(new QTemporaryDir);
        ASSERT_TRUE(m_dir->isValid());
        const QString folder = m_dir->path() + QString::fromUtf8("/\xE7\xA8\x8B\xE5\xBA\x8F \xC3\xBC");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(harbrook_test::setUpProgramFolder(folder, harbrook_test::earlierTestKeySettings().constData()));
        setenv("HARBROOK_KVX_CONNECT_TIMEOUT_MS", "3000", 1);
        setenv("HARBROOK_KVX_RECV_TIMEOUT_MS", "5000", 1);
        qrm::setClock(&m_clock);
        ASSERT_EQ(KVX_Init(), 1);
        ASSERT_TRUE(m_skin.load()) << m_skin.errorString().toStdString();
    }
    void TearDown() override
    {
        KVX_Cleanup();
        qrm::setClock(nullptr);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    qrm::FastClock m_clock{0};
    QPluginLoader m_skin{QStringLiteral(HARBROOK_BIN_DIR "/libTapestra.so")};
};

// Registered once for the test program.
inline ::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

// "<program folder>ChannelPicture/" as Qt text.
inline QString pictureFolder()
{
    return QString::fromLocal8Bit((getExeDir() + "ChannelPicture/").c_str());
}

inline bool sql(const char *statement, const CSQLite3Values &values = CSQLite3Values())
{
    try {
        return CSQLite3DB::instance()->execDML(statement, values);
    } catch (const std::exception &) {
        return false;
    }
}

inline int count(const char *statement)
{
    try {
        CSQLite3Recordset rows;
        if (CSQLite3DB::instance()->query(statement, CSQLite3Values(), rows) && !rows.eof())
            return rows.getIntField(0);
    } catch (const std::exception &) {
    }
    return -1;
}

// Empty tables, an empty store and no thumbnails.
inline void resetStore()
{
    for (const char *table : {"Device_Table", "Camera_Table", "Group_Table", "ScheduleWeekday_Table",
                              "ScheduleManul_Table"})
        EXPECT_TRUE(sql((std::string("DELETE FROM ") + table).c_str())) << table;
    sql("DROP TRIGGER IF EXISTS refuse_device");
    sql("DROP TRIGGER IF EXISTS refuse_camera");
    for (DEVICE_INFO &d : g_dataCenter->m_devices)
        d = DEVICE_INFO();
    for (GROUP_INFO &g : g_dataCenter->m_groups)
        g = GROUP_INFO();
    QDir(pictureFolder()).removeRecursively();
}

class StoreTest : public ::testing::Test
{
protected:
    void SetUp() override { resetStore(); }
    void TearDown() override { resetStore(); }

    velui::testing::ScopedHook m_hook;
};

} // namespace earlier_device_test
