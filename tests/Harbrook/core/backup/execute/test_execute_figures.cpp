// The figures a run reports: the total is what the plan will fetch of its
// stream, the done figure what was stored, never above the total, and at the
// end both equal the bytes on disk.
#include "execute_support.h"

#include <map>

#include "database/TaskListDao.h"

using namespace exectest;
using harbrook_test::RecorderSim;

namespace {

constexpr int64_t kMiB = 1048576;

TaskInfoList storedList(int plan)
{
    TaskInfoList items;
    EXPECT_TRUE(selectTaskInfos(items, plan, 1, 0));
    return items;
}

// The plan's total and channel total as the task last announced them, and
// reports that showed more done than that.
struct Figures {
    void attach(BackupTaskExecute *task)
    {
        QObject::connect(
            task, &BackupTaskExecute::signalStartGroupDownLoad, task, [this](int, int, int mb) { planTotal = mb; },
            Qt::DirectConnection);
        QObject::connect(
            task, &BackupTaskExecute::signalPlanTotalChanged, task, [this](int, int, int mb) { planTotal = mb; },
            Qt::DirectConnection);
        QObject::connect(
            task, &BackupTaskExecute::signalStartChannelDownLoad, task,
            [this](int, int, int, int mb) { channelTotal = mb; }, Qt::DirectConnection);
        QObject::connect(
            task, &BackupTaskExecute::signalBackupProgress, task,
            [this](int, int, int planMB, int, int itemMB, int itemPercent) {
                if (planMB > planTotal.load() || (itemPercent >= 0 && itemMB > channelTotal.load()))
                    ++aboveTotal;
            },
            Qt::DirectConnection);
    }
    std::atomic<int> planTotal{-1};
    std::atomic<int> channelTotal{-1};
    std::atomic<int> aboveTotal{0};
};

} // namespace

// The measuring playback of a clipped span is refused, so the span is listed
// with its whole recording's size; the download brings half of it. The item,
// the file and the plan count what was stored, also in the database.
TEST_F(ExecuteTest, ClippedSpanWhoseMeasureWasRefusedCountsWhatWasStored)
{
    RecorderSim sim(R"(
        device nvr1 password=pw1 analog=4
        record nvr1 ch=1 stream=main start=2024-05-01T09:30:00 end=2024-05-01T10:30:00 size=4194304
        fault nvr1 play_error=29
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    addOneChannelPlan(sim, kWindowStart, kWindowEnd);

    BackupTaskExecute task(0, 0, 1);
    SignalLog log;
    log.attach(&task);
    Figures figures;
    figures.attach(&task);
    log.onQueryEnd = [&]() { sim.command("fault nvr1 play_error=0"); };
    task.execute();

    EXPECT_TRUE(log.failures().isEmpty()) << log.failures().join("\n").toStdString();
    EXPECT_EQ(log.hundreds(), 1);
    FILE_INFO file;
    file.FileStartTime = kWindowStart;
    file.FileStopTime = kvxTime(2024, 5, 1, 10, 30, 0);
    file.FileType = 1;
    file.FileSize = 2 * kMiB;
    const QByteArray stored = storedFile(sim, "nvr1", 1, file);
    ASSERT_EQ(stored.size(), 2 * kMiB);
    EXPECT_TRUE(stored == served("nvr1", 1, file));
    const TaskInfoList list = storedList(0);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].TotalChannelSize, stored.size());
    ASSERT_EQ(list[0].FileList.size(), 1);
    EXPECT_EQ(list[0].FileList[0]->FileSize, stored.size());
    EXPECT_EQ(log.progress().back().planMB, 2);
    EXPECT_EQ(figures.planTotal.load(), 2);
    EXPECT_EQ(figures.channelTotal.load(), 2);
    EXPECT_EQ(figures.aboveTotal.load(), 0);
}

// Main and sub recordings on two channels (one crossing the window's start,
// one span recorded only as sub-stream), for each stream type of a plan. A
// first run meets a stream that breaks and is fetched again, and is stopped
// once a file is stored; the list it leaves is resumed by a second run. The
// listing holds each span once with the bytes of the stream fetched; no
// report shows more done than the total; at the end the plan's figures, each
// item's total and each file's size are the bytes on disk.
TEST_F(ExecuteTest, FiguresAreWhatIsStoredForEachStreamType)
{
    const char *scenario = R"(
        device nvr1 password=pw1 analog=4
        record nvr1 ch=1 stream=main start=2024-05-01T10:00:00 end=2024-05-01T10:20:00 size=2097152
        record nvr1 ch=1 stream=sub start=2024-05-01T10:00:00 end=2024-05-01T10:20:00 size=524288
        record nvr1 ch=1 stream=main start=2024-05-01T10:20:00 end=2024-05-01T10:40:00 size=2097152
        record nvr1 ch=1 stream=sub start=2024-05-01T10:20:00 end=2024-05-01T10:40:00 size=524288
        record nvr1 ch=1 stream=sub start=2024-05-01T10:40:00 end=2024-05-01T10:50:00 size=1048576
        record nvr1 ch=2 stream=main start=2024-05-01T09:50:00 end=2024-05-01T10:10:00 size=2097152
        record nvr1 ch=2 stream=sub start=2024-05-01T09:50:00 end=2024-05-01T10:10:00 size=524288
        fault nvr1 break_at=50
    )";
    struct Span {
        int channel, startMinute, endMinute, stream;
    };
    const struct {
        const char *name;
        int streamType;
        std::vector<Span> spans;
    } cases[] = {
        {"main stream", 0, {{1, 0, 20, 0}, {1, 20, 40, 0}, {2, 0, 10, 0}}},
        {"sub-stream", 1, {{1, 0, 20, 1}, {1, 20, 40, 1}, {1, 40, 50, 1}, {2, 0, 10, 1}}},
        {"adaptive", 2, {{1, 0, 20, 0}, {1, 20, 40, 0}, {1, 40, 50, 1}, {2, 0, 10, 0}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        clearStore();
        QDir(ProgramFolder::s_disk + "/QuayholdBackup").removeRecursively();
        RecorderSim sim(scenario);
        ASSERT_TRUE(sim.ok()) << sim.error();
        const int slot = addDevice(sim, "nvr1", "pw1");
        addManualPlan(0, kWindowStart, kWindowEnd, {PLAN_CHANNEL(slot, 1), PLAN_CHANNEL(slot, 2)}, c.streamType);

        auto fileOf = [](const Span &s) {
            FILE_INFO file;
            file.FileStartTime = kvxTime(2024, 5, 1, 10, s.startMinute, 0);
            file.FileStopTime = kvxTime(2024, 5, 1, 10 + s.endMinute / 60, s.endMinute % 60, 0);
            file.FileType = 1;
            return file;
        };
        std::map<int, int64_t> channelBytes;
        int64_t planBytes = 0;
        for (const Span &s : c.spans) {
            const FILE_INFO file = fileOf(s);
            const int64_t bytes = static_cast<int64_t>(recsim::spanBytes(
                *sim.device("nvr1"), s.channel, s.stream, kvxwire::toSeconds(file.FileStartTime),
                kvxwire::toSeconds(file.FileStopTime)));
            channelBytes[s.channel] += bytes;
            planBytes += bytes;
        }
        const FILE_INFO first = fileOf(c.spans.front());

        // First run: the first stream breaks half-way and is fetched again;
        // the run is stopped once that file is stored. From the break on the
        // recorder sends its streams slowly (16 KiB every 20 ms), so that the
        // stop comes while the next file is still being fetched.
        {
            BackupTaskExecute task(0, 0, 1);
            SignalLog log;
            log.attach(&task);
            Figures figures;
            figures.attach(&task);
            log.onFailure = [&](const QString &) {
                sim.command("fault nvr1 break_at=-1 drip_at=0 drip_ms=20 drip_bytes=16384");
            };
            TaskRun run(&task);
            ASSERT_TRUE(waitUntil([&]() { return !storedFile(sim, "nvr1", 1, first).isEmpty(); }));
            task.stop();
            ASSERT_TRUE(run.waitDone());
            EXPECT_EQ(log.failuresContaining("Download File Exceptional.Reconnect nvr1_Camera 01"), 1);
            EXPECT_EQ(figures.aboveTotal.load(), 0);
        }
        TaskInfoList list = storedList(0);
        ASSERT_EQ(list.size(), 2);
        int64_t left = 0;
        size_t k = 0;
        for (const TASK_INFO &item : list) {
            const int channel = item.CameraIndex + 1;
            EXPECT_EQ(item.TotalChannelSize, channelBytes[channel]) << "channel " << channel;
            for (const FILE_INFO *file : item.FileList) {
                ASSERT_LT(k, c.spans.size());
                const Span &s = c.spans[k++];
                EXPECT_EQ(channel, s.channel);
                EXPECT_EQ(timeKey(file->FileStartTime), timeKey(fileOf(s).FileStartTime)) << "listed " << k;
                if (file->DownloadState != FILE_STATE_DONE)
                    left += file->FileSize;
            }
        }
        EXPECT_EQ(k, c.spans.size()) << "each span is listed once";
        ASSERT_GT(left, 0) << "the first run left files to resume";

        // Second run, as after a restart. The recorder counts a chunk once it
        // is sent; the first run's playbacks may still send a little after the
        // run closed them, so the counters start again once they have ended.
        ASSERT_TRUE(g_dataCenter->reloadTaskLists(0, 1));
        ASSERT_TRUE(waitUntil([&]() { return sim.counters("nvr1").playbacks == 0; }));
        ASSERT_EQ(sim.command("reset"), "OK");
        ASSERT_EQ(sim.command("fault nvr1 drip_at=-1"), "OK");
        BackupTaskExecute task(0, 0, 1);
        SignalLog log;
        log.attach(&task);
        Figures figures;
        figures.attach(&task);
        task.execute();

        EXPECT_TRUE(log.failures().isEmpty()) << log.failures().join("\n").toStdString();
        EXPECT_EQ(log.hundreds(), 1);
        EXPECT_EQ(figures.aboveTotal.load(), 0);
        EXPECT_EQ(sim.counters("nvr1").bytes, static_cast<uint64_t>(left)) << "nothing fetched twice";

        int64_t onDisk = 0;
        list = storedList(0);
        ASSERT_EQ(list.size(), 2);
        k = 0;
        for (const TASK_INFO &item : list) {
            EXPECT_EQ(item.DownloadState, TASK_STATE_DONE);
            int64_t itemOnDisk = 0;
            for (const FILE_INFO *file : item.FileList) {
                const Span &s = c.spans[k++];
                const QByteArray stored = storedFile(sim, "nvr1", s.channel, *file);
                EXPECT_EQ(file->FileSize, stored.size()) << "file " << k;
                EXPECT_TRUE(stored == served("nvr1", s.channel, *file, s.stream)) << "file " << k;
                itemOnDisk += stored.size();
            }
            EXPECT_EQ(item.TotalChannelSize, itemOnDisk);
            onDisk += itemOnDisk;
        }
        EXPECT_EQ(onDisk, planBytes);
        EXPECT_EQ(log.progress().back().planMB, static_cast<int>(onDisk / kMiB));
        EXPECT_EQ(figures.planTotal.load(), static_cast<int>(onDisk / kMiB));
    }
}
