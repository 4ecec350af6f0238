/*
 * Gives each panel test a known starting state and the means to drive and inspect the panel. The
 * environment prepares the drive folder, process variables, database and recorder library once;
 * the fixture then empties the database tables and the store, and sets settings, storage and clock
 * around each test. A test first adds devices, then plans that refer to their slots, and only then
 * calls panel(), which builds the widget on first use. It pumps events with waitUntil or
 * runEvents, because nothing here runs an event loop. Outcomes are read from the cards, labels,
 * log rows and stored files, the last being compared with what served() returns.
 */
#pragma once
// Support of the running-backup panel tests: a temporary program folder with a
// copy of the shipped database and one backup drive, a test clock running 50
// times faster than real time from noon of today (UTC), the real storage
// library, devices of recorder-sim and plans in the data store, and the
// toolkit's test hook for the panel's questions and busy dialog.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BaseTask.h"
#include "backup/AutoBackupControlThread.h"
#include "backup/BackupTaskExecute.h"
#include "datacenter/DataCenter.h"
#include "db/CSQLite3DB.h"
#include "korvex.h"
#include "korvex_wire.h"
#include "log/OperationLog.h"
#include "program_folder.h"
#include "qrm_clock.h"
#include "recorder_sim_fixture.h"
#include "running/PlanDetailWidget.h"
#include "running/PlanItem.h"
#include "running/PlanView.h"
#include "running/PlanWidget.h"
#include "settings/settings.h"
#include "storage/StorageSetup.h"

#include <velui_testing.h>

namespace paneltest {

// Local times are UTC: no day of the tests has a daylight-saving step.
inline const bool g_utc = [] {
    // Runs during static initialisation, so the zone is set before main and before a test converts
    // a time. tzset makes the C library take up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    return true;
}();

class ProgramFolder : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The folder lives as long as this object; QTemporaryDir removes it when destroyed, so it
        // outlasts every test using the environment.
        m_dir.reset(new QTemporaryDir);
        ASSERT_TRUE(m_dir->isValid());
        ASSERT_TRUE(harbrook_test::setUpProgramFolder(m_dir->path(), harbrook_test::testKeySettings()));
        ASSERT_TRUE(QDir().mkpath(m_dir->filePath("disk")));
        // The variable maps a drive letter to a folder, as in "D=/tmp/x/disk". The letter must
        // match the one SetUp of the fixture writes to c.Disk[0].
        setenv("HARBROOK_DRIVES", ("D=" + m_dir->filePath("disk")).toUtf8().constData(), 1);
        setenv("HARBROOK_STORAGE_RESERVE_MB", "0", 1);
        setenv("HARBROOK_KVX_CONNECT_TIMEOUT_MS", "2000", 1);
        ASSERT_TRUE(CSQLite3DB::instance()->isOpen());
        KVX_Init();
        s_disk = m_dir->filePath("disk");
    }

    void TearDown() override
    {
        KVX_Cleanup();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Static, so that fixtures can build paths without a pointer to the environment. It is empty
    // until SetUp has run.
    static QString s_disk;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

inline QString ProgramFolder::s_disk;

// Processes events (deferred deletes included) until pred holds; false after timeoutMs.
inline bool waitUntil(const std::function<bool()> &pred, int timeoutMs = 30000)
{
    // The limit counts real time, not the test clock: the default 30000 ms lets 30 * 50 = 1500 s,
    // or 25 minutes, pass on the test clock.
    QElapsedTimer timer;
    timer.start();
    while (!pred()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents leaves deferred deletes alone outside a running event loop, so objects
        // released with deleteLater would otherwise stay alive for the whole wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return true;
}

// Processes events for a while.
inline void runEvents(int ms)
{
    // A condition that never holds turns the timeout into the duration; the false result is
    // expected and dropped.
    waitUntil([] { return false; }, ms);
}

// Follows the test clock, so it can move past m_day when a test runs beyond midnight of that
// clock.
inline QDate today()
{
    return QDateTime::fromMSecsSinceEpoch(qrm::nowMs()).date();
}

inline KVX_TIME kvxAt(const QDate &day, int h, int mi, int s)
{
    return KVX_TIME{day.year(), day.month(), day.day(), h, mi, s};
}

// "YYYY-MM-DDTHH:MM:SS" of a day and time, for scenarios.
inline std::string simTime(const QDate &day, const char *time)
{
    return day.toString(QStringLiteral("yyyy-MM-dd")).toStdString() + "T" + time;
}

inline QStringList logTexts()
{
    std::vector<LOG_INFO> rows;
    searchLog(rows, 0, 0, INT64_C(1) << 40);
    QStringList out;
    for (const LOG_INFO &row : rows)
        out << QString::fromLocal8Bit(row.LogContents);
    return out;
}

inline int rowCount(const char *sql)
{
    CSQLite3Recordset rows;
    // -1 keeps a failed query apart from one that finds no rows, which gives 0.
    if (!CSQLite3DB::instance()->query(sql, rows))
        return -1;
    int n = 0;
    while (!rows.eof()) {
        ++n;
        rows.nextRow();
    }
    return n;
}

class PanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearStore();
        // Taken from the system clock before the test clock is installed. From noon to midnight is
        // 43200 s, so at 50 times speed a test has 864 real seconds before the date changes.
        const QDate day = QDateTime::currentDateTime().date();
        m_clock.reset(new qrm::FastClock(QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch(), 50.0));
        qrm::setClock(m_clock.get());
        m_day = day;
        setSettings([](SYSTEM_CONFIG &c) {
            std::memset(c.Disk, 0, sizeof c.Disk);
            c.Disk[0] = 'D';
            c.DiskMode = 1;
            c.ReconnetNum = 3;
            c.IsEnableEmail = 0;
            c.BackupParallelNumber = 4;
        });
        // Recordings of the previous test must be gone before the storage is created, or
        // storedFile could find them.
        QDir(ProgramFolder::s_disk + "/QuayholdBackup").removeRecursively();
        ASSERT_EQ(createStorage(onStorageWriteError), 0);
        // The counter is static and would carry failures over from the previous test.
        BackupTaskExecute::s_failedWrites = 0;
        velui::testing::enable(true);
        velui::testing::reset();
        velui::testing::setBusyTimeout(60000);
    }

    void TearDown() override
    {
        // The panel goes first, along with its deferred deletes, while the storage and the clock
        // it may use still exist.
        m_panel.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        releaseStorage();
        // Uninstalled while m_clock still owns the object, so the global pointer never refers to a
        // destroyed clock.
        qrm::setClock(nullptr);
        velui::testing::reset();
        velui::testing::enable(false);
        clearStore();
    }

    // Reads the whole configuration, lets the caller alter some fields and writes it back, so the
    // other fields keep their values. A failed ASSERT leaves only this helper; the calling test
    // goes on.
    static void setSettings(const std::function<void(SYSTEM_CONFIG &)> &change)
    {
        SYSTEM_CONFIG config;
        g_systemConfig->get(&config);
        change(config);
        ASSERT_TRUE(g_systemConfig->set(config));
    }

    static void sql(const char *text)
    {
        try {
            CSQLite3DB::instance()->execDML(text);
        } catch (const std::exception &) {
        }
    }

    // Clears both the tables and the store's memory, since emptying the tables does not touch what
    // is already loaded. It runs before and after each test.
    static void clearStore()
    {
        for (const char *table : {"Device_Table", "Camera_Table", "Group_Table", "ScheduleWeekday_Table",
                                  "ScheduleManul_Table", "TaskInfo_Table", "FileInfo_Table", "Log_Table"})
            sql(("DELETE FROM " + std::string(table)).c_str());
        for (DEVICE_INFO &d : g_dataCenter->m_devices)
            d = DEVICE_INFO();
        for (int i = 0; i < MAX_GROUP_NUM; ++i) {
            g_dataCenter->m_groups[i] = GROUP_INFO();
            g_dataCenter->m_manualPlans[i] = MANUAL_PLAN_INFO();
            g_dataCenter->m_manualTaskLists[i].clear();
            g_dataCenter->m_taskLists[i][0].clear();
            g_dataCenter->m_taskLists[i][1].clear();
        }
    }

    PlanWidget &panel()
    {
        // Built late, so that a test can fill the store before the panel's constructor runs.
        if (!m_panel) {
            m_panel.reset(new PlanWidget);
            m_panel->resize(1000, 600);
        }
        return *m_panel;
    }

    // Stores the simulator's device; returns its slot.
    int addDevice(harbrook_test::RecorderSim &sim, const std::string &name)
    {
        DEVICE_INFO d;
        d.IsUsed = 1;
        std::snprintf(d.DeviceName, sizeof d.DeviceName, "%s", name.c_str());
        std::snprintf(d.DeviceIP, sizeof d.DeviceIP, "%s", sim.address(name).c_str());
        d.Port = sim.port(name);
        std::snprintf(d.Username, sizeof d.Username, "admin");
        std::snprintf(d.Password, sizeof d.Password, "pw");
        d.ConnectMode = CONNECT_MODE_IP;
        d.ChannelCount = 4;
        // Camera numbers start at 1 while the array starts at 0: Channels[0] holds camera 1,
        // Channels[3] camera 4.
        for (int i = 0; i < 4; ++i)
            d.Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
        EXPECT_EQ(g_dataCenter->addDevice(d), DC_OK);
        return g_dataCenter->findDevice(name.c_str());
    }

    // A manual plan over 07:00..09:00 of today holding the given channels.
    void addManualPlan(int slot, const std::vector<PLAN_CHANNEL> &channels)
    {
        MANUAL_PLAN_INFO p;
        std::snprintf(p.GroupName, sizeof p.GroupName, "manual%d", slot);
        p.FileStartTime = kvxAt(m_day, 7, 0, 0);
        p.FileEndTime = kvxAt(m_day, 9, 0, 0);
        p.FileType = 255;
        p.StreamType = 0;
        for (size_t i = 0; i < channels.size(); ++i)
            p.Channels[i] = channels[i];
        ASSERT_EQ(g_dataCenter->addManualPlan(p, slot), DC_OK);
    }

    // A scheduled plan whose whole-week window opens at the given time of day
    // (the clock starts at noon) and fetches 07:00..09:00 of the same day.
    void addScheduledPlan(int slot, const char *name, const std::vector<PLAN_CHANNEL> &channels,
                          const QTime &opens, int durationSeconds)
    {
        GROUP_INFO g;
        g.IsUsed = 1;
        std::snprintf(g.GroupName, sizeof g.GroupName, "%s", name);
        for (size_t i = 0; i < channels.size(); ++i)
            g.Channels[i] = channels[i];
        WEEKDAY_SCHEDULE &row = g.Schedule[0];
        row.GroupID = static_cast<int16_t>(slot);
        row.IsEanbel = 1;
        row.Weekday = 0;
        // A window opening at 12:01 opens 60 / 50 = 1.2 real seconds after the clock starts; one
        // opening at 11:00 with a duration of 7200 is already open.
        row.TaskStartTime = {static_cast<int16_t>(opens.hour()), static_cast<int16_t>(opens.minute()),
                             static_cast<int16_t>(opens.second())};
        row.Duration = durationSeconds;
        row.FileDate = 0;
        row.FileStartTime = {7, 0, 0};
        row.FileEndTime = {9, 0, 0};
        row.FileType = 255;
        ASSERT_EQ(g_dataCenter->addGroup(g, slot), DC_OK);
    }

    // An empty group name marks a free slot, which is also the state clearStore leaves.
    static bool manualPlanStored(int slot) { return g_dataCenter->m_manualPlans[slot].GroupName[0] != '\0'; }

    // The stored bytes of one recording of a channel, or empty when missing.
    static QByteArray storedFile(harbrook_test::RecorderSim &sim, const std::string &device, int channel,
                                 const KVX_TIME &start, const KVX_TIME &end)
    {
        // 7:00:00 on 1 May 2024 becomes 20240501070000; the zero padding keeps each field at a
        // fixed width.
        auto key = [](const KVX_TIME &t) {
            return QString::asprintf("%04d%02d%02d%02d%02d%02d", t.dwYear, t.dwMonth, t.dwDay, t.dwHour,
                                     t.dwMinute, t.dwSecond);
        };
        const QString base = QString::fromStdString(sim.address(device)) + "_" + QString::number(sim.port(device))
                             + "_" + QString::number(channel);
        QFile f(ProgramFolder::s_disk + "/QuayholdBackup/" + base + "/" + key(start) + "_" + key(end) + "_1.mp4");
        if (!f.open(QIODevice::ReadOnly))
            return QByteArray();
        return f.readAll();
    }

    // What the simulator serves for one recording of the main stream.
    static QByteArray served(harbrook_test::RecorderSim &sim, const std::string &device, int channel,
                             const KVX_TIME &start, const KVX_TIME &end)
    {
        const uint64_t size = recsim::spanBytes(*sim.device(device), channel, 0, kvxwire::toSeconds(start),
                                                kvxwire::toSeconds(end));
        const std::vector<uint8_t> bytes =
            harbrook_test::expectedPayload(device, channel, 0, start, end, 0, static_cast<size_t>(size));
        // Copies the bytes, which the result needs because the vector ends with this function.
        return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<int>(bytes.size()));
    }

    QList<PlanItem *> cards() { return panel().planView()->planScene()->cards(); }

    QString label(const char *name)
    {
        QLabel *l = panel().findChild<QLabel *>(QString::fromLatin1(name));
        // A missing label and an empty one both give an empty string, so a check for empty text
        // does not prove that the label exists.
        return l ? l->text() : QString();
    }

    std::unique_ptr<qrm::FastClock> m_clock;
    std::unique_ptr<PlanWidget> m_panel;
    // The day fixed in SetUp; plans use it rather than today(), so their file times stay on one
    // date throughout the test.
    QDate m_day;
};

} // namespace paneltest
