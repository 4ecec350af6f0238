// The download task and the storage together: a recording stored complete is
// replaced only by another complete download, never by a stopped, broken,
// unpublished or competing one.
#include "execute_support.h"

#include "cellarix_publish.h"

#include <QDirIterator>

#include <mutex>

using namespace exectest;
using harbrook_test::RecorderSim;

namespace {

::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new ProgramFolder);

const KVX_TIME kFileEnd = kvxTime(2024, 5, 1, 10, 30, 0);

STORAGE_FILE_CONTEXT contextOf(const FILE_INFO &file)
{
    STORAGE_FILE_CONTEXT context;
    std::memset(&context, 0, sizeof context);
    const KVX_TIME *times[] = {&file.FileStartTime, &file.FileStopTime};
    STORAGE_TIME *out[] = {&context.struStartTime, &context.struStopTime};
    for (int i = 0; i < 2; ++i) {
        out[i]->wYear = static_cast<uint16_t>(times[i]->dwYear);
        out[i]->byMonth = static_cast<uint8_t>(times[i]->dwMonth);
        out[i]->byDay = static_cast<uint8_t>(times[i]->dwDay);
        out[i]->byHour = static_cast<uint8_t>(times[i]->dwHour);
        out[i]->byMinute = static_cast<uint8_t>(times[i]->dwMinute);
        out[i]->bySecond = static_cast<uint8_t>(times[i]->dwSecond);
    }
    context.dwFileType = static_cast<uint32_t>(file.FileType);
    return context;
}

// Drives D and E; the fixture's storage stays on D alone unless a test
// replaces it.
class StorageRunTest : public ExecuteTest
{
protected:
    void SetUp() override
    {
        m_diskE = ProgramFolder::s_disk + "E";
        ASSERT_TRUE(QDir().mkpath(m_diskE));
        QDir(m_diskE + "/QuayholdBackup").removeRecursively();
        setenv("HARBROOK_DRIVES",
               ("D=" + ProgramFolder::s_disk + ";E=" + m_diskE).toUtf8().constData(), 1);
        ExecuteTest::SetUp();
    }

    void TearDown() override
    {
        ExecuteTest::TearDown();
        setenv("HARBROOK_DRIVES", ("D=" + ProgramFolder::s_disk).toUtf8().constData(), 1);
    }

    static std::string baseName(RecorderSim &sim, const std::string &device, int channel)
    {
        return sim.address(device) + "_" + std::to_string(sim.port(device)) + "_" + std::to_string(channel);
    }

    // Stores bytes as the complete recording of the file's span on the disks.
    static void storeComplete(const char *roots, const std::string &base, const FILE_INFO &file,
                              const QByteArray &bytes)
    {
        std::shared_ptr<CellarixStorage> storage = makeStorage(roots);
        ASSERT_TRUE(storage);
        STORAGE_FILE_CONTEXT context = contextOf(file);
        ASSERT_TRUE(storage->openFile(base.c_str(), 0, &context));
        ASSERT_NE(storage->write(base.c_str(), 2, bytes.constData(), static_cast<uint32_t>(bytes.size()), &context), 0);
        context.byFlag = STORAGE_FILE_COMPLETE;
        ASSERT_TRUE(storage->closeFile(base.c_str(), &context));
    }

    // The stored recordings of the file's span on both disks, with their bytes.
    static std::vector<std::pair<QString, QByteArray>> searched(const std::string &base, const FILE_INFO &file)
    {
        std::vector<std::pair<QString, QByteArray>> found;
        std::shared_ptr<CellarixStorage> storage = makeStorage("D:E:");
        STORAGE_SEARCH_COND cond;
        std::memset(&cond, 0, sizeof cond);
        const STORAGE_FILE_CONTEXT context = contextOf(file);
        cond.struStartTime = context.struStartTime;
        cond.struStopTime = context.struStopTime;
        std::strncpy(cond.szChannelKey, base.c_str(), sizeof cond.szChannelKey - 1);
        STORAGE_RESULT_NODE *head = nullptr;
        if (!storage || !storage->search(&cond, &head))
            return found;
        for (STORAGE_RESULT_NODE *node = head->pNext; node != head; node = node->pNext) {
            QFile f(QString::fromUtf8(node->szFilePath));
            f.open(QIODevice::ReadOnly);
            found.emplace_back(QString::fromUtf8(node->szFilePath), f.readAll());
        }
        return found;
    }

    // Every file under both disks' backup folders, temporary ones included.
    QStringList everyFile() const
    {
        QStringList files;
        for (const QString &disk : {ProgramFolder::s_disk, m_diskE}) {
            QDirIterator it(disk + "/QuayholdBackup", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                files << it.next();
        }
        return files;
    }

    static int fileState()
    {
        EXPECT_TRUE(g_dataCenter->reloadTaskLists(0, 1));
        return g_dataCenter->m_manualTaskLists[0].at(0).FileList.at(0)->DownloadState;
    }

    QString m_diskE;
};

} // namespace

// A download of a span already stored complete that is stopped, or whose
// stream breaks and cannot be resumed, leaves the complete recording as it
// was (bytes and search result), on one disk and with the copy on another.
TEST_F(StorageRunTest, StoppedOrBrokenRedownloadKeepsTheCompleteRecording)
{
    enum Interruption { Stop, Break };
    for (const char *roots : {"D:", "D:E:"}) {
        for (Interruption how : {Stop, Break}) {
            SCOPED_TRACE(std::string(roots) + (how == Stop ? " stopped" : " broken"));
            clearStore();
            QDir(ProgramFolder::s_disk + "/QuayholdBackup").removeRecursively();
            QDir(m_diskE + "/QuayholdBackup").removeRecursively();
            RecorderSim sim(std::string(R"(
                device nvr1 password=pw1 analog=4
                record nvr1 ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:30:00 size=2097152
                fault nvr1 )") + (how == Stop ? "stall_at=50" : "break_at=50"));
            ASSERT_TRUE(sim.ok()) << sim.error();
            const int d1 = addDevice(sim, "nvr1", "pw1");
            addManualPlan(0, kWindowStart, kWindowEnd, {PLAN_CHANNEL(static_cast<int16_t>(d1), 1)});
            const FILE_INFO file = addItem(sim, 0, 0, "nvr1", 1, kWindowStart, kFileEnd);
            const std::string base = baseName(sim, "nvr1", 1);

            // The complete copy: on D alone, or on E beside an empty D.
            const QByteArray complete(1000, 'c');
            const bool twoDisks = std::strcmp(roots, "D:E:") == 0;
            storeComplete(twoDisks ? "E:" : "D:", base, file, complete);
            const auto before = searched(base, file);
            ASSERT_EQ(before.size(), 1u);
            auto storage = makeStorage(roots);
            g_storage.reset(storage);

            BackupTaskExecute task(0, 0, 1);
            SignalLog log;
            log.attach(&task);
            if (how == Break) {
                // The stream breaks once and the device then refuses every playback.
                log.onFailure = [&](const QString &) { sim.command("fault nvr1 play_error=23 break_at=-1"); };
            }
            {
                TaskRun run(&task);
                if (how == Stop)
                    ASSERT_TRUE(waitUntil([&]() { return log.progress().size() >= 3; }));
                else
                    ASSERT_TRUE(waitUntil([&]() { return log.failuresContaining("Reconnect nvr1_Camera 01 Failed.") >= 1; },
                                          60000)) << log.failures().join("\n").toStdString();
                task.stop();
                ASSERT_TRUE(run.waitDone());
            }
            g_storage.reset();
            storage.reset();

            EXPECT_EQ(searched(base, file), before);
            EXPECT_EQ(everyFile(), QStringList{before[0].first}) << "no partial or temporary file is left";
            EXPECT_EQ(fileState(), FILE_STATE_NEW);
            EXPECT_EQ(log.hundreds(), 0);
        }
    }
}

// A plan run to completion replaces the stored recording with its complete
// download, and keeps a single copy with two disks.
TEST_F(StorageRunTest, RunToCompletionReplacesWithTheCompleteDownload)
{
    for (const char *roots : {"D:", "D:E:"}) {
        SCOPED_TRACE(roots);
        clearStore();
        QDir(ProgramFolder::s_disk + "/QuayholdBackup").removeRecursively();
        QDir(m_diskE + "/QuayholdBackup").removeRecursively();
        RecorderSim sim(kOneRecordingScenario);
        ASSERT_TRUE(sim.ok()) << sim.error();
        addOneChannelPlan(sim, kWindowStart, kWindowEnd);
        const FILE_INFO file = addItem(sim, 0, 0, "nvr1", 1, kWindowStart, kvxTime(2024, 5, 1, 10, 10, 0));
        const std::string base = baseName(sim, "nvr1", 1);
        storeComplete(std::strcmp(roots, "D:E:") == 0 ? "E:" : "D:", base, file, QByteArray(1000, 'c'));
        g_storage.reset(makeStorage(roots));

        BackupTaskExecute task(0, 0, 1);
        SignalLog log;
        log.attach(&task);
        task.execute();
        g_storage.reset();

        const auto after = searched(base, file);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_TRUE(after[0].first.startsWith(ProgramFolder::s_disk + "/")) << after[0].first.toStdString();
        EXPECT_TRUE(after[0].second == served("nvr1", 1, file));
        EXPECT_EQ(everyFile().size(), 1);
        EXPECT_EQ(fileState(), FILE_STATE_DONE);
        EXPECT_EQ(log.hundreds(), 1);
    }
}

// A file whose storage file cannot be published (here a folder holds its
// final name) is not marked done; once it can be, a run completes it.
TEST_F(StorageRunTest, FileIsDoneOnlyOnceTheStorageHasPublishedIt)
{
    RecorderSim sim(kOneRecordingScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    addOneChannelPlan(sim, kWindowStart, kWindowEnd);
    const FILE_INFO file = addItem(sim, 0, 0, "nvr1", 1, kWindowStart, kvxTime(2024, 5, 1, 10, 10, 0));
    const QString finalPath = ProgramFolder::s_disk + "/QuayholdBackup/" + QString::fromStdString(baseName(sim, "nvr1", 1))
                              + "/" + timeKey(file.FileStartTime) + "_" + timeKey(file.FileStopTime) + "_1.mp4";
    ASSERT_TRUE(QDir().mkpath(finalPath + "/blocker"));

    {
        BackupTaskExecute task(0, 0, 1);
        SignalLog log;
        log.attach(&task);
        runUntilFileStarts(task, log, 4);
        EXPECT_EQ(log.hundreds(), 0);
    }
    EXPECT_EQ(fileState(), FILE_STATE_NEW);

    ASSERT_TRUE(QDir(finalPath).removeRecursively());
    BackupTaskExecute task(0, 0, 1);
    SignalLog log;
    log.attach(&task);
    task.execute();
    EXPECT_EQ(log.hundreds(), 1);
    EXPECT_EQ(fileState(), FILE_STATE_DONE);
    EXPECT_TRUE(storedFile(sim, "nvr1", 1, file) == served("nvr1", 1, file));
}

// A downloaded file counts as done only once it is on the disk: its bytes
// are flushed, then it gets its name, then the name is flushed, and only
// then is the done mark written.
TEST_F(StorageRunTest, DoneMarkFollowsTheFlushOfTheFileAndItsName)
{
    RecorderSim sim(kOneRecordingScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    addOneChannelPlan(sim, kWindowStart, kWindowEnd);
    const FILE_INFO file = addItem(sim, 0, 0, "nvr1", 1, kWindowStart, kvxTime(2024, 5, 1, 10, 10, 0));
    auto markedDone = [] {
        CSQLite3Recordset rows;
        CSQLite3DB::instance()->query("SELECT COUNT(*) FROM FileInfo_Table WHERE DownloadState = ?",
                                      {int(FILE_STATE_DONE)}, rows);
        return !rows.eof() && rows.getIntField(0) > 0;
    };
    ASSERT_FALSE(markedDone());

    std::mutex mutex;
    std::vector<std::pair<cellarix::PublishStep, bool>> steps; // with the done mark at that moment
    cellarix::setPublishHook([&](cellarix::PublishStep step, const std::string &) {
        const bool done = markedDone();
        std::lock_guard<std::mutex> lock(mutex);
        steps.emplace_back(step, done);
        return 0;
    });
    {
        BackupTaskExecute task(0, 0, 1);
        SignalLog log;
        log.attach(&task);
        task.execute();
        EXPECT_EQ(log.hundreds(), 1);
    }
    cellarix::setPublishHook(nullptr);

    const std::vector<std::pair<cellarix::PublishStep, bool>> expected = {
        {cellarix::PublishStep::SyncFile, false},
        {cellarix::PublishStep::Rename, false},
        {cellarix::PublishStep::SyncFolder, false},
    };
    EXPECT_EQ(steps, expected);
    EXPECT_TRUE(markedDone());
    EXPECT_EQ(fileState(), FILE_STATE_DONE);
    EXPECT_TRUE(storedFile(sim, "nvr1", 1, file) == served("nvr1", 1, file));
}

// While another writer holds the span, the download neither reports a full
// disk nor writes into it; it tries the file again and stores it once free.
TEST_F(StorageRunTest, BusySpanIsTriedAgainLater)
{
    RecorderSim sim(kOneRecordingScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    addOneChannelPlan(sim, kWindowStart, kWindowEnd);
    const FILE_INFO file = addItem(sim, 0, 0, "nvr1", 1, kWindowStart, kvxTime(2024, 5, 1, 10, 10, 0));
    const std::string base = baseName(sim, "nvr1", 1);
    auto counting = std::make_shared<FaultyStorage>(m_storage);
    g_storage.reset(counting);

    STORAGE_FILE_CONTEXT other = contextOf(file);
    ASSERT_TRUE(m_storage->openFile(base.c_str(), 0, &other));
    ASSERT_NE(m_storage->write(base.c_str(), 2, "other writer", 12, &other), 0);

    BackupTaskExecute task(0, 0, 1);
    SignalLog log;
    log.attach(&task);
    {
        TaskRun run(&task);
        ASSERT_TRUE(waitUntil([&]() { return counting->opens.load() >= 3; }));
        EXPECT_EQ(log.hundreds(), 0);
        // The other writer gives up: the span is free.
        EXPECT_TRUE(m_storage->closeFile(base.c_str(), &other));
        ASSERT_TRUE(run.waitDone());
    }
    EXPECT_EQ(log.failuresContaining("Disk cannot be writen."), 0);
    EXPECT_EQ(log.hundreds(), 1);
    EXPECT_TRUE(storedFile(sim, "nvr1", 1, file) == served("nvr1", 1, file));
    EXPECT_EQ(fileState(), FILE_STATE_DONE);
}
