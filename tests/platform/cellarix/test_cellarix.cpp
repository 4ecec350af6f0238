// Storage library: files on disk, search, full disks, several roots, and the
// drive-letter map it resolves its roots through.
#include "cellarix.h"
#include "cellarix_diskspace.h"
#include "qrm_drives.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Reported {
    int kind;
    std::string baseName;
};
std::mutex g_reportMutex;
std::vector<Reported> g_reports;

int recordWriteError(int kind, const char *baseName, const STORAGE_FILE_CONTEXT *, int)
{
    std::lock_guard<std::mutex> lock(g_reportMutex);
    g_reports.push_back({kind, baseName ? baseName : ""});
    return 0;
}

std::vector<int> reportedKinds()
{
    std::lock_guard<std::mutex> lock(g_reportMutex);
    std::vector<int> kinds;
    for (const Reported &r : g_reports)
        kinds.push_back(r.kind);
    return kinds;
}

STORAGE_TIME at(int y, int mo, int d, int h, int mi, int s)
{
    STORAGE_TIME t{};
    t.wYear = static_cast<uint16_t>(y);
    t.byMonth = static_cast<uint8_t>(mo);
    t.byDay = static_cast<uint8_t>(d);
    t.byHour = static_cast<uint8_t>(h);
    t.byMinute = static_cast<uint8_t>(mi);
    t.bySecond = static_cast<uint8_t>(s);
    return t;
}

// A file of 2024-05-01 from h1:00 to h2:00 of the given type.
STORAGE_FILE_CONTEXT span(int h1, int h2, uint32_t type = 1)
{
    STORAGE_FILE_CONTEXT ctx{};
    ctx.struStartTime = at(2024, 5, 1, h1, 0, 0);
    ctx.struStopTime = at(2024, 5, 1, h2, 0, 0);
    ctx.dwFileType = type;
    return ctx;
}

STORAGE_SEARCH_COND cond(const std::string &key, int h1, int h2, uint32_t type = 0)
{
    STORAGE_SEARCH_COND c{};
    c.struStartTime = at(2024, 5, 1, h1, 0, 0);
    c.struStopTime = at(2024, 5, 1, h2, 0, 0);
    c.dwFileType = type;
    std::strncpy(c.szChannelKey, key.c_str(), sizeof c.szChannelKey - 1);
    return c;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint64_t bytesUnder(const fs::path &dir)
{
    uint64_t total = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_regular_file(ec))
            total += it->file_size(ec);
    }
    return total;
}

const std::string kBase = "10.0.0.7_8000_1";

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/cellarix-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        fs::create_directories(m_dir / "d");
        fs::create_directories(m_dir / "e");
        const std::string drives = "D=" + (m_dir / "d").string() + ";E=" + (m_dir / "e").string();
        ::setenv("HARBROOK_DRIVES", drives.c_str(), 1);
        {
            std::lock_guard<std::mutex> lock(g_reportMutex);
            g_reports.clear();
        }
        ASSERT_TRUE(NewCellarixClass(&m_storage));
        m_storage->setReserve(0);
    }

    void TearDown() override
    {
        if (m_storage)
            m_storage->release();
        DelCellarixClass(&m_storage);
        cellarix::setFreeSpaceProbe(nullptr);
        ::unsetenv("HARBROOK_DRIVES");
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    bool initWith(const char *roots, bool overwrite = false)
    {
        STORAGE_INIT_PARAM p{};
        p.dwMaxOpenFiles = 64;
        p.byEnable = 1;
        p.pfnWriteError = overwrite ? nullptr : recordWriteError;
        std::strncpy(p.szRoot, roots, sizeof p.szRoot - 1);
        p.dwBlockSizeKB = 256;
        p.byOverwrite = overwrite ? 1 : 0;
        return m_storage->init(&p);
    }

    // Writes one whole file.
    bool store(const std::string &base, STORAGE_FILE_CONTEXT ctx, const std::string &bytes)
    {
        if (!m_storage->openFile(base.c_str(), 0, &ctx))
            return false;
        const bool ok = m_storage->write(base.c_str(), 2, bytes.data(), static_cast<uint32_t>(bytes.size()), &ctx) != 0;
        m_storage->closeFile(base.c_str(), &ctx);
        return ok;
    }

    std::vector<std::string> found(const STORAGE_SEARCH_COND &c)
    {
        std::vector<std::string> paths;
        STORAGE_RESULT_NODE *head = nullptr;
        if (!m_storage->search(&c, &head))
            return paths;
        for (STORAGE_RESULT_NODE *n = head->pNext; n != head; n = n->pNext)
            paths.push_back(n->szFilePath);
        return paths;
    }

    std::vector<std::string> foundNames(const STORAGE_SEARCH_COND &c)
    {
        std::vector<std::string> names;
        for (const std::string &p : found(c))
            names.push_back(fs::path(p).filename().string());
        return names;
    }

    fs::path m_dir;
    CellarixStorage *m_storage = nullptr;
};

TEST_F(StorageTest, WrittenFileIsFoundWithItsBytesUnderItsBaseName)
{
    ASSERT_TRUE(initWith("D:"));
    STORAGE_FILE_CONTEXT ctx{};
    ctx.struStartTime = at(2018, 10, 20, 9, 30, 33);
    ctx.struStopTime = at(2018, 10, 20, 10, 0, 0);
    ctx.dwFileType = 3;
    ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &ctx));
    const std::string header = "HDR!";
    const std::string data(100000, 'x');
    EXPECT_NE(m_storage->write(kBase.c_str(), 1, header.data(), 4, &ctx), 0);
    EXPECT_NE(m_storage->write(kBase.c_str(), 2, data.data(), static_cast<uint32_t>(data.size()), &ctx), 0);
    EXPECT_EQ(m_storage->write(kBase.c_str(), 3, data.data(), 1, &ctx), 0) << "only kinds 1 and 2 are written";
    m_storage->closeFile(kBase.c_str(), &ctx);

    STORAGE_SEARCH_COND c{};
    c.struStartTime = at(2018, 10, 20, 0, 0, 0);
    c.struStopTime = at(2018, 10, 20, 23, 59, 59);
    std::strcpy(c.szChannelKey, kBase.c_str());
    STORAGE_RESULT_NODE *head = nullptr;
    ASSERT_NE(m_storage->search(&c, &head), 0);
    ASSERT_NE(head, nullptr);
    ASSERT_NE(head->pNext, head);
    EXPECT_EQ(head->pNext->pNext, head) << "one file, then back to the head";
    const std::string path = head->pNext->szFilePath;
    EXPECT_EQ(path, (m_dir / "d" / "QuayholdBackup" / kBase / "20181020093033_20181020100000_3.mp4").string());
    EXPECT_EQ(readFile(path), header + data);
    EXPECT_TRUE(reportedKinds().empty());
}

TEST_F(StorageTest, SearchMatchesKeyTypeAndOverlapInStartOrder)
{
    ASSERT_TRUE(initWith("D"));
    // Stored out of order on purpose.
    ASSERT_TRUE(store(kBase, span(10, 12, 2), "c"));
    ASSERT_TRUE(store(kBase, span(2, 4, 1), "a"));
    ASSERT_TRUE(store(kBase, span(6, 8, 4), "b"));
    ASSERT_TRUE(store(kBase + "2", span(2, 4, 1), "other channel, longer key"));

    const std::string a = "20240501020000_20240501040000_1.mp4";
    const std::string b = "20240501060000_20240501080000_4.mp4";
    const std::string c = "20240501100000_20240501120000_2.mp4";
    struct Case {
        const char *what;
        STORAGE_SEARCH_COND cond;
        std::vector<std::string> names;
    } cases[] = {
        {"whole day, any type", cond(kBase, 0, 23), {a, b, c}},
        {"type 4 only", cond(kBase, 0, 23, 4), {b}},
        {"type without files", cond(kBase, 0, 23, 5), {}},
        {"window inside one file", cond(kBase, 7, 7), {b}},
        {"window touching ends and starts", cond(kBase, 4, 6), {a, b}},
        {"window between files", cond(kBase, 9, 9), {}},
        {"window after every file", cond(kBase, 13, 23), {}},
        {"start after end", cond(kBase, 12, 2), {}},
        {"unknown base name", cond("10.0.0.8_8000_1", 0, 23), {}},
    };
    for (const Case &tc : cases)
        EXPECT_EQ(foundNames(tc.cond), tc.names) << tc.what;
    EXPECT_EQ(foundNames(cond(kBase + "2", 0, 23)), std::vector<std::string>{a});
}

TEST_F(StorageTest, FilesOpenAtOnceUnderOneBaseNameKeepTheirOwnBytes)
{
    ASSERT_TRUE(initWith("D:"));
    STORAGE_FILE_CONTEXT first = span(1, 2);
    STORAGE_FILE_CONTEXT second = span(3, 4);
    ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &first));
    ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &second));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(m_storage->write(kBase.c_str(), 2, "11", 2, &first), 0);
        ASSERT_NE(m_storage->write(kBase.c_str(), 2, "2", 1, &second), 0);
    }
    // A copy of a context still finds its file.
    STORAGE_FILE_CONTEXT copy = first;
    ASSERT_NE(m_storage->write(kBase.c_str(), 2, "!", 1, &copy), 0);
    EXPECT_TRUE(foundNames(cond(kBase, 0, 23)).empty()) << "files being written are not listed";
    m_storage->closeFile(kBase.c_str(), &second);
    m_storage->closeFile(kBase.c_str(), &first);

    const std::vector<std::string> paths = found(cond(kBase, 0, 23));
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(readFile(paths[0]), "111111!");
    EXPECT_EQ(readFile(paths[1]), "222");
}

TEST_F(StorageTest, RewritingASpanReplacesTheEarlierFile)
{
    ASSERT_TRUE(initWith("D:"));
    ASSERT_TRUE(store(kBase, span(1, 2), "first attempt, cut short"));
    ASSERT_TRUE(store(kBase, span(1, 2), "second"));
    std::vector<std::string> paths = found(cond(kBase, 0, 23));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(readFile(paths[0]), "second");

    // A re-open that receives nothing keeps the recording that is there.
    STORAGE_FILE_CONTEXT ctx = span(1, 2);
    ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &ctx));
    m_storage->closeFile(kBase.c_str(), &ctx);
    paths = found(cond(kBase, 0, 23));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(readFile(paths[0]), "second");

    // Opening a context that is still open finishes the earlier file first.
    ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &ctx));
    ASSERT_NE(m_storage->write(kBase.c_str(), 2, "third", 5, &ctx), 0);
    ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &ctx));
    ASSERT_NE(m_storage->write(kBase.c_str(), 2, "fourth", 6, &ctx), 0);
    m_storage->closeFile(kBase.c_str(), &ctx);
    paths = found(cond(kBase, 0, 23));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(readFile(paths[0]), "fourth");

    // Nothing is left behind but the recording itself.
    size_t entries = 0;
    for (const auto &e : fs::directory_iterator(m_dir / "d" / "QuayholdBackup" / kBase)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST_F(StorageTest, RefusesUnsafeNamesAndBadCallsWithoutHarm)
{
    ASSERT_TRUE(initWith("D:"));
    const std::string tooLong(128, 'a');
    const char *bad[] = {"", ".", "..", "../x", "a/b", "a\\b", "a..b", "a\x01b", "a\x7f", "tab\there",
                         tooLong.c_str()};
    for (const char *name : bad) {
        STORAGE_FILE_CONTEXT ctx = span(1, 2);
        EXPECT_FALSE(m_storage->openFile(name, 0, &ctx)) << "'" << name << "'";
        EXPECT_EQ(m_storage->lastError(), STORAGE_ERR_INVALID_NAME) << "'" << name << "'";
        STORAGE_SEARCH_COND c = cond(name, 0, 23);
        STORAGE_RESULT_NODE *head = reinterpret_cast<STORAGE_RESULT_NODE *>(1);
        EXPECT_EQ(m_storage->search(&c, &head), 0) << "'" << name << "'";
        EXPECT_EQ(head, nullptr);
    }
    EXPECT_FALSE(m_storage->openFile(nullptr, 0, nullptr));
    // A key that fills the whole field without a terminator is refused too.
    STORAGE_SEARCH_COND unterminated = cond("", 0, 23);
    std::memset(unterminated.szChannelKey, 'a', sizeof unterminated.szChannelKey);
    STORAGE_RESULT_NODE *head = nullptr;
    EXPECT_EQ(m_storage->search(&unterminated, &head), 0);

    // Invalid times are not turned into file names.
    STORAGE_FILE_CONTEXT badTime = span(1, 2);
    badTime.struStopTime.byMonth = 13;
    EXPECT_FALSE(m_storage->openFile(kBase.c_str(), 0, &badTime));
    STORAGE_FILE_CONTEXT backwards = span(5, 2);
    EXPECT_FALSE(m_storage->openFile(kBase.c_str(), 0, &backwards));

    // Closing or writing a file that is not open is harmless.
    STORAGE_FILE_CONTEXT ctx = span(1, 2);
    EXPECT_FALSE(m_storage->closeFile(kBase.c_str(), &ctx));
    EXPECT_EQ(m_storage->write(kBase.c_str(), 2, "x", 1, &ctx), 0);
    EXPECT_EQ(m_storage->lastError(), STORAGE_ERR_NOT_OPEN);

    EXPECT_TRUE(fs::is_empty(m_dir / "d" / "QuayholdBackup"));
    EXPECT_TRUE(fs::is_empty(m_dir / "e"));
}

TEST_F(StorageTest, InitNeedsValidRootsOfWhichOneIsPresent)
{
    EXPECT_FALSE(initWith(""));
    EXPECT_EQ(m_storage->lastError(), STORAGE_ERR_INVALID_ARGUMENT);
    EXPECT_FALSE(initWith("D:/tmp"));
    EXPECT_FALSE(initWith("Q:"));
    EXPECT_EQ(m_storage->lastError(), STORAGE_ERR_NO_DISK);
    EXPECT_TRUE(initWith("Q:d:"));
    EXPECT_TRUE(fs::is_directory(m_dir / "d" / "QuayholdBackup"));

    STORAGE_FILE_CONTEXT ctx = span(1, 2);
    m_storage->release();
    EXPECT_FALSE(m_storage->openFile(kBase.c_str(), 0, &ctx));
    EXPECT_EQ(m_storage->lastError(), STORAGE_ERR_NOT_INITIALISED);
}

TEST_F(StorageTest, SeveralRootsFillInOrderAndAreSearchedTogether)
{
    ASSERT_TRUE(initWith("D:E:"));
    const std::string d = (m_dir / "d" / "QuayholdBackup").string();
    std::atomic<bool> dFull{false};
    cellarix::setFreeSpaceProbe([&](const std::string &folder) -> uint64_t {
        return dFull && folder == d ? 0 : 1ULL << 40;
    });
    m_storage->setReserve(1024);

    ASSERT_TRUE(store(kBase, span(5, 6), "on D"));
    dFull = true;
    ASSERT_TRUE(store(kBase, span(1, 2), "on E"));
    const std::vector<std::string> paths = found(cond(kBase, 0, 23));
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].rfind((m_dir / "e").string(), 0), 0u) << paths[0];
    EXPECT_EQ(paths[1].rfind((m_dir / "d").string(), 0), 0u) << paths[1];

    // Re-writing a span on the other disk leaves one copy only.
    ASSERT_TRUE(store(kBase, span(5, 6), "again, on E"));
    const std::vector<std::string> after = found(cond(kBase, 0, 23));
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(readFile(after[1]), "again, on E");
    EXPECT_TRUE(reportedKinds().empty());
}

TEST_F(StorageTest, FullDiskWithoutOverwriteRefusesToOpenAndReports)
{
    ASSERT_TRUE(initWith("D:E:", /*overwrite=*/false));
    ASSERT_TRUE(store(kBase, span(1, 2), "kept"));
    cellarix::setFreeSpaceProbe([](const std::string &) -> uint64_t { return 100ULL << 20; });
    m_storage->setReserve(200ULL << 20);

    STORAGE_FILE_CONTEXT ctx = span(3, 4);
    EXPECT_FALSE(m_storage->openFile(kBase.c_str(), 0, &ctx));
    EXPECT_EQ(m_storage->lastError(), STORAGE_ERR_DISK_FULL);
    EXPECT_EQ(reportedKinds(), std::vector<int>{STORAGE_WRITE_ERROR_DISK_NOT_WRITABLE});
    EXPECT_EQ(foundNames(cond(kBase, 0, 23)).size(), 1u) << "nothing is deleted";

    // Below the reserve again: the same span opens.
    m_storage->setReserve(50ULL << 20);
    EXPECT_TRUE(m_storage->openFile(kBase.c_str(), 0, &ctx));
    m_storage->closeFile(kBase.c_str(), &ctx);
}

TEST_F(StorageTest, ReserveComesFromTheEnvironmentWhenTheObjectIsMade)
{
    ::setenv("HARBROOK_STORAGE_RESERVE_MB", "3", 1);
    CellarixStorage *other = nullptr;
    ASSERT_TRUE(NewCellarixClass(&other));
    ::unsetenv("HARBROOK_STORAGE_RESERVE_MB");
    STORAGE_INIT_PARAM p{};
    std::strcpy(p.szRoot, "D:");
    ASSERT_TRUE(other->init(&p));
    std::atomic<uint64_t> free{2ULL << 20};
    cellarix::setFreeSpaceProbe([&](const std::string &) -> uint64_t { return free; });

    STORAGE_FILE_CONTEXT ctx = span(1, 2);
    EXPECT_FALSE(other->openFile(kBase.c_str(), 0, &ctx)) << "2 MiB free is below a 3 MiB reserve";
    free = 3ULL << 20;
    EXPECT_TRUE(other->openFile(kBase.c_str(), 0, &ctx));
    other->release();
    DelCellarixClass(&other);
    EXPECT_EQ(other, nullptr);
}

TEST_F(StorageTest, FullDiskWithOverwriteDeletesTheOldestRecordings)
{
    ASSERT_TRUE(initWith("D:", /*overwrite=*/true));
    const fs::path root = m_dir / "d" / "QuayholdBackup";
    // A 100 KiB disk.
    cellarix::setFreeSpaceProbe([root](const std::string &) -> uint64_t {
        const uint64_t used = bytesUnder(root);
        return used >= 100 * 1024 ? 0 : 100 * 1024 - used;
    });
    const std::string chunk(20 * 1024, 'v');
    ASSERT_TRUE(store(kBase, span(5, 6), chunk));
    ASSERT_TRUE(store("10.0.0.9_8000_2", span(1, 2), chunk)); // the oldest, of another channel
    ASSERT_TRUE(store(kBase, span(3, 4), chunk));

    // 60 KiB used, 40 KiB free, 70 KiB to keep free: the two oldest go.
    m_storage->setReserve(70 * 1024);
    ASSERT_TRUE(store(kBase, span(7, 8), chunk));

    EXPECT_TRUE(foundNames(cond("10.0.0.9_8000_2", 0, 23)).empty());
    EXPECT_EQ(foundNames(cond(kBase, 0, 23)),
              (std::vector<std::string>{"20240501050000_20240501060000_1.mp4", "20240501070000_20240501080000_1.mp4"}));
    EXPECT_TRUE(reportedKinds().empty());
}

TEST_F(StorageTest, FailedWriteReportsKindSix)
{
    ASSERT_TRUE(initWith("D:"));
    STORAGE_FILE_CONTEXT ctx = span(1, 2);
    ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &ctx));

    // A file-size limit makes the next write fail the way a full disk does.
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*oldHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string data(4096, 'z');
    const int written = m_storage->write(kBase.c_str(), 2, data.data(), static_cast<uint32_t>(data.size()), &ctx);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(written, 0);
    EXPECT_EQ(reportedKinds(), std::vector<int>{STORAGE_WRITE_ERROR_WRITE_FAILED});
    // The file stays open; later writes go on.
    EXPECT_NE(m_storage->write(kBase.c_str(), 2, "ok", 2, &ctx), 0);
    m_storage->closeFile(kBase.c_str(), &ctx);
}

TEST_F(StorageTest, ConcurrentWritersAndSearches)
{
    ASSERT_TRUE(initWith("D:E:"));
    constexpr int kWriters = 4;
    constexpr int kChunks = 200;
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([this, w, &failures] {
            STORAGE_FILE_CONTEXT ctx = span(w, w + 1);
            if (!m_storage->openFile(kBase.c_str(), 0, &ctx)) {
                ++failures;
                return;
            }
            const std::string chunk(512, static_cast<char>('a' + w));
            for (int i = 0; i < kChunks; ++i) {
                if (!m_storage->write(kBase.c_str(), 2, chunk.data(), static_cast<uint32_t>(chunk.size()), &ctx))
                    ++failures;
            }
            m_storage->closeFile(kBase.c_str(), &ctx);
        });
    }
    for (int i = 0; i < 50; ++i)
        found(cond(kBase, 0, 23));
    for (std::thread &t : writers)
        t.join();
    EXPECT_EQ(failures, 0);
    const std::vector<std::string> paths = found(cond(kBase, 0, 23));
    ASSERT_EQ(paths.size(), static_cast<size_t>(kWriters));
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(readFile(paths[w]), std::string(512 * kChunks, static_cast<char>('a' + w)));
}

// ---- drive map -------------------------------------------------------------

class DriveMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/drives-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        ::setenv("HARBROOK_APP_DIR", m_dir.c_str(), 1);
        ::unsetenv("HARBROOK_DRIVES");
    }
    void TearDown() override
    {
        ::unsetenv("HARBROOK_APP_DIR");
        ::unsetenv("HARBROOK_DRIVES");
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    fs::path m_dir;
};

TEST_F(DriveMapTest, OverrideListsValidPresentEntriesOnly)
{
    fs::create_directories(m_dir / "one");
    fs::create_directories(m_dir / "two");
    const std::string one = (m_dir / "one").string();
    const std::string two = (m_dir / "two").string();
    const std::string mapText = "E=" + two + "/;D=" + one + ";F=" + (m_dir / "missing").string() + ";g=" + one
        + ";H=relative;D=" + two + ";junk;;";
    ::setenv("HARBROOK_DRIVES", mapText.c_str(), 1);

    const std::vector<qrm::Drive> drives = qrm::listDrives();
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].letter, 'D');
    EXPECT_EQ(drives[0].folder, one);
    EXPECT_EQ(drives[1].letter, 'E');
    EXPECT_EQ(drives[1].folder, two);
    EXPECT_EQ(qrm::driveBackupRoot('E'), two + "/QuayholdBackup");
    EXPECT_EQ(qrm::driveFolder('F'), "");
    EXPECT_EQ(qrm::driveFolder('d'), "") << "letters are A-Z only";
    EXPECT_EQ(qrm::driveFolder('\0'), "");
    EXPECT_FALSE(fs::exists(m_dir / "drives.map")) << "the override writes no map";
}

TEST_F(DriveMapTest, LettersArePersistedAndNeverReassigned)
{
    const char *home = std::getenv("HOME");
    const std::vector<qrm::Drive> first = qrm::listDrives();
    if (first.empty() || !home)
        GTEST_SKIP() << "no real volume visible here";
    ASSERT_TRUE(fs::exists(m_dir / "drives.map"));
    EXPECT_EQ(first[0].letter, 'C');
    bool homeListed = false;
    for (const qrm::Drive &d : first)
        homeListed = homeListed || d.folder == fs::path(home).lexically_normal().string();
    EXPECT_TRUE(homeListed) << "the home volume is reached through the home folder";

    // A map that already gives C to a volume that is gone and D to the first
    // volume: both keep their letters, and nothing takes C.
    {
        std::ofstream map(m_dir / "drives.map", std::ios::trunc);
        map << "C=/no/such/volume\nD=" << first[0].folder << "\n";
    }
    const std::vector<qrm::Drive> again = qrm::listDrives();
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again[0].letter, 'D');
    EXPECT_EQ(again[0].folder, first[0].folder);
    EXPECT_EQ(qrm::driveFolder('C'), "") << "an absent drive is not present";
    EXPECT_EQ(qrm::driveFolder('D'), first[0].folder);
    EXPECT_NE(readFile((m_dir / "drives.map").string()).find("C=/no/such/volume"), std::string::npos);
}

} // namespace
