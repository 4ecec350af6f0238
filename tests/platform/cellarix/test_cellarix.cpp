// Storage library: files on disk, search, full disks, several roots, and the
// drive-letter map it resolves its roots through.
#include "cellarix.h"
#include "cellarix_diskspace.h"
#include "cellarix_publish.h"
#include "qrm_clock.h"
#include "qrm_drives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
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

// The folder of a root where files are written until they are published,
// and the mark that the root's camera folders have been looked through for
// older left-overs.
const char *const kOpenFolder = "..open-files";
const char *const kSweptMark = "swept";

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
// The block size the program gives: bytes reach the disk in blocks of it.
constexpr uint32_t kBlockKB = 256;
constexpr size_t kBlock = kBlockKB * 1024;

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

    bool initWith(const char *roots, bool overwrite = false, uint32_t blockKB = kBlockKB)
    {
        STORAGE_INIT_PARAM p{};
        p.dwMaxOpenFiles = 64;
        p.byEnable = 1;
        p.pfnWriteError = overwrite ? nullptr : recordWriteError;
        std::strncpy(p.szRoot, roots, sizeof p.szRoot - 1);
        p.dwBlockSizeKB = blockKB;
        p.byOverwrite = overwrite ? 1 : 0;
        return m_storage->init(&p);
    }

    // Disks D and E with a 1 KiB reserve: files go to D until m_dFull makes
    // D look full, then to E.
    bool initTwoDisks()
    {
        if (!initWith("D:E:"))
            return false;
        const std::string d = (m_dir / "d" / "QuayholdBackup").string();
        cellarix::setFreeSpaceProbe([this, d](const std::string &folder) -> uint64_t {
            return m_dFull && folder == d ? 0 : 1ULL << 40;
        });
        m_storage->setReserve(1024);
        return true;
    }

    // Writes one whole file and publishes it.
    bool store(const std::string &base, STORAGE_FILE_CONTEXT ctx, const std::string &bytes)
    {
        if (!m_storage->openFile(base.c_str(), 0, &ctx))
            return false;
        const bool ok = m_storage->write(base.c_str(), 2, bytes.data(), static_cast<uint32_t>(bytes.size()), &ctx) != 0;
        return complete(base, ctx) && ok;
    }

    // Closes a file as complete.
    bool complete(const std::string &base, STORAGE_FILE_CONTEXT &ctx)
    {
        ctx.byFlag = STORAGE_FILE_COMPLETE;
        return m_storage->closeFile(base.c_str(), &ctx);
    }

    // Runs call while a file-size limit stops every file at `limit` bytes:
    // what the call writes is cut short the way a full disk does it.
    template <typename Call>
    int underFileSizeLimit(rlim_t limit, Call call)
    {
        struct rlimit old;
        if (::getrlimit(RLIMIT_FSIZE, &old) != 0)
            return -1;
        void (*oldHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = limit;
        int result = -1;
        if (::setrlimit(RLIMIT_FSIZE, &small) == 0)
            result = call();
        ::setrlimit(RLIMIT_FSIZE, &old);
        ::signal(SIGXFSZ, oldHandler);
        return result;
    }

    // Writes bytes to the open file under a file-size limit of `limit`
    // bytes. Only a write that fills a block reaches the disk at once.
    int writeCutShort(STORAGE_FILE_CONTEXT &ctx, const std::string &bytes, rlim_t limit)
    {
        return underFileSizeLimit(limit, [&] {
            return m_storage->write(kBase.c_str(), 2, bytes.data(), static_cast<uint32_t>(bytes.size()), &ctx);
        });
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
    std::atomic<bool> m_dFull{false};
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
    EXPECT_TRUE(complete(kBase, ctx));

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

// A storage that answers searches through another one, with the batch
// search every storage has unless it brings its own.
class ForwardingStorage : public CellarixStorage {
public:
    explicit ForwardingStorage(CellarixStorage *inner) : m_inner(inner) {}
    bool init(const STORAGE_INIT_PARAM *param) override { return m_inner->init(param); }
    void release() override { m_inner->release(); }
    bool openFile(const char *b, int r, STORAGE_FILE_CONTEXT *c) override { return m_inner->openFile(b, r, c); }
    bool closeFile(const char *b, STORAGE_FILE_CONTEXT *c) override { return m_inner->closeFile(b, c); }
    int write(const char *b, int k, const void *buf, uint32_t n, STORAGE_FILE_CONTEXT *c) override
    {
        return m_inner->write(b, k, buf, n, c);
    }
    int search(const STORAGE_SEARCH_COND *c, STORAGE_RESULT_NODE **h) override { return m_inner->search(c, h); }
    void setReserve(uint64_t bytes) override { m_inner->setReserve(bytes); }
    int32_t lastError() override { return m_inner->lastError(); }

private:
    CellarixStorage *m_inner;
};

TEST_F(StorageTest, SearchKeysListsWhatSearchListsPerKeyAndTypeWithSizes)
{
    ASSERT_TRUE(initTwoDisks());
    const std::string other = "10.0.0.9_8000_2";
    ASSERT_TRUE(store(kBase, span(10, 12, 2), "cc"));
    ASSERT_TRUE(store(kBase, span(6, 8, 4), "bbbb"));
    ASSERT_TRUE(store(other, span(3, 4, 5), "e"));
    m_dFull = true;
    ASSERT_TRUE(store(kBase, span(2, 4, 5), "a on E"));
    ASSERT_TRUE(store(other, span(1, 2, 2), "other on E"));
    ASSERT_TRUE(store(other, span(20, 21, 1), "outside the window"));

    struct Hit {
        size_t key, type;
        std::string path;
        uint64_t bytes;
        bool operator==(const Hit &o) const
        {
            return key == o.key && type == o.type && path == o.path && bytes == o.bytes;
        }
    };
    // What a search per key and type lists, in that order; with many keys
    // their folders are read side by side and still handed over in order.
    const std::vector<std::string> few = {kBase, "../escape", "10.0.0.8_8000_1", other, kBase};
    std::vector<std::string> many;
    for (int i = 0; i < 40; ++i)
        many.insert(many.end(), few.begin(), few.end());
    const std::vector<uint32_t> types = {2, 4, 5};
    for (const std::vector<std::string> *keys : {&few, static_cast<const std::vector<std::string> *>(&many)}) {
        SCOPED_TRACE(std::to_string(keys->size()) + " keys");
        std::vector<Hit> expected;
        for (size_t k = 0; k < keys->size(); ++k) {
            for (size_t t = 0; t < types.size(); ++t) {
                for (const std::string &path : found(cond((*keys)[k], 0, 12, types[t])))
                    expected.push_back({k, t, path, static_cast<uint64_t>(fs::file_size(path))});
            }
        }
        ASSERT_EQ(expected.size(), 8 * keys->size() / few.size());

        std::vector<const char *> keyPointers;
        for (const std::string &k : *keys)
            keyPointers.push_back(k.c_str());
        const STORAGE_SEARCH_COND c = cond("", 0, 12);
        ForwardingStorage forwarding(m_storage);
        struct Side {
            const char *what;
            CellarixStorage *storage;
        } sides[] = {{"the storage's own", m_storage}, {"the default", &forwarding}};
        for (const Side &side : sides) {
            std::vector<Hit> hits;
            auto collect = [](size_t key, size_t type, const char *path, uint64_t bytes, void *user) {
                static_cast<std::vector<Hit> *>(user)->push_back({key, type, path, bytes});
                return 1;
            };
            EXPECT_NE(side.storage->searchKeys(&c, keyPointers.data(), keyPointers.size(), types.data(),
                                               types.size(), collect, &hits),
                      0)
                << side.what;
            EXPECT_EQ(hits, expected) << side.what;

            // A zero from the callback ends the walk.
            size_t calls = 0;
            auto stopAtTwo = [](size_t, size_t, const char *, uint64_t, void *user) {
                return ++*static_cast<size_t *>(user) < 2 ? 1 : 0;
            };
            side.storage->searchKeys(&c, keyPointers.data(), keyPointers.size(), types.data(), types.size(),
                                     stopAtTwo, &calls);
            EXPECT_EQ(calls, 2u) << side.what;

            const char *none[] = {"10.0.0.8_8000_1"};
            EXPECT_EQ(side.storage->searchKeys(&c, none, 1, types.data(), types.size(), collect, &hits), 0)
                << side.what;
        }
    }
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
    // A context is its own key: a copy of one finds no file, and once the
    // copy opens a file of its own, its writes go there.
    STORAGE_FILE_CONTEXT copy = first;
    EXPECT_EQ(m_storage->write(kBase.c_str(), 2, "!", 1, &copy), 0);
    EXPECT_EQ(m_storage->lastError(), STORAGE_ERR_NOT_OPEN);
    copy = span(5, 6);
    ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &copy));
    ASSERT_NE(m_storage->write(kBase.c_str(), 2, "3", 1, &copy), 0);
    EXPECT_TRUE(foundNames(cond(kBase, 0, 23)).empty()) << "files being written are not listed";
    EXPECT_TRUE(complete(kBase, second));
    EXPECT_TRUE(complete(kBase, first));
    EXPECT_TRUE(complete(kBase, copy));

    const std::vector<std::string> paths = found(cond(kBase, 0, 23));
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(readFile(paths[0]), "111111");
    EXPECT_EQ(readFile(paths[1]), "222");
    EXPECT_EQ(readFile(paths[2]), "3");
}

TEST_F(StorageTest, RewritingASpanReplacesTheEarlierFileOnlyWhenComplete)
{
    ASSERT_TRUE(initWith("D:"));
    ASSERT_TRUE(store(kBase, span(1, 2), "first attempt"));
    ASSERT_TRUE(store(kBase, span(1, 2), "second"));
    std::vector<std::string> paths = found(cond(kBase, 0, 23));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(readFile(paths[0]), "second");

    // A complete re-open that receives nothing keeps the recording that is there.
    STORAGE_FILE_CONTEXT ctx = span(1, 2);
    ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &ctx));
    EXPECT_TRUE(complete(kBase, ctx));
    paths = found(cond(kBase, 0, 23));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(readFile(paths[0]), "second");

    // Opening a context that is still open gives the earlier file up.
    ctx = span(1, 2);
    ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &ctx));
    ASSERT_NE(m_storage->write(kBase.c_str(), 2, "third", 5, &ctx), 0);
    ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &ctx));
    ASSERT_NE(m_storage->write(kBase.c_str(), 2, "fourth", 6, &ctx), 0);
    EXPECT_TRUE(complete(kBase, ctx));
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

// Whatever interrupts a re-write, the complete recording of the span stays
// as it was, on its own disk as on another one, and no temporary file is
// left behind.
TEST_F(StorageTest, InterruptedRewriteNeverTouchesTheCompleteRecording)
{
    enum Interruption { CloseWithoutFlag, ReopenSameContext, Release, FailedWrite, FailedLastBlock };
    const std::string whole(1000, 'w');
    for (const char *roots : {"D:", "D:E:"}) {
        for (Interruption how : {CloseWithoutFlag, ReopenSameContext, Release, FailedWrite, FailedLastBlock}) {
            SCOPED_TRACE(std::string(roots) + " case " + std::to_string(how));
            std::error_code ec;
            fs::remove_all(m_dir / "d" / "QuayholdBackup", ec);
            fs::remove_all(m_dir / "e" / "QuayholdBackup", ec);
            const bool twoDisks = std::strlen(roots) > 2;
            // With two disks the complete copy is on E and the re-write goes to D.
            if (twoDisks)
                ASSERT_TRUE(initWith("E:"));
            else
                ASSERT_TRUE(initWith(roots));
            ASSERT_TRUE(store(kBase, span(1, 2), whole));
            const std::vector<std::string> before = found(cond(kBase, 0, 23));
            ASSERT_EQ(before.size(), 1u);
            ASSERT_TRUE(initWith(roots));

            STORAGE_FILE_CONTEXT ctx = span(1, 2);
            ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &ctx));
            ASSERT_NE(m_storage->write(kBase.c_str(), 1, "HDR", 3, &ctx), 0);
            switch (how) {
            case CloseWithoutFlag:
                EXPECT_TRUE(m_storage->closeFile(kBase.c_str(), &ctx)) << "a discard is done as asked";
                break;
            case ReopenSameContext:
                ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &ctx));
                EXPECT_TRUE(m_storage->closeFile(kBase.c_str(), &ctx));
                break;
            case Release:
                m_storage->release();
                break;
            case FailedWrite: {
                // A write that cannot be done: the file is failed and even a
                // close as complete does not publish it.
                EXPECT_EQ(writeCutShort(ctx, std::string(kBlock, 'f'), 16), 0);
                EXPECT_FALSE(complete(kBase, ctx));
                EXPECT_EQ(m_storage->lastError(), STORAGE_ERR_INCOMPLETE);
                break;
            }
            case FailedLastBlock:
                // The bytes still gathered cannot be written when the file
                // is published: the close fails and publishes nothing.
                ASSERT_NE(m_storage->write(kBase.c_str(), 2, whole.data(), 500, &ctx), 0);
                EXPECT_EQ(underFileSizeLimit(16, [&] { return complete(kBase, ctx) ? 1 : 0; }), 0);
                EXPECT_EQ(m_storage->lastError(), STORAGE_ERR_IO);
                break;
            }
            if (how == Release) {
                ASSERT_TRUE(initWith(roots));
            }
            EXPECT_EQ(found(cond(kBase, 0, 23)), before);
            EXPECT_EQ(readFile(before[0]), whole);
            EXPECT_EQ(bytesUnder(m_dir / "d") + bytesUnder(m_dir / "e"), whole.size()) << "no temporary file is left";
        }
    }
}

// A second context on a span that is being written is refused as busy (and
// not reported as a disk fault); the first writer's file is the one stored.
TEST_F(StorageTest, SecondWriterOfAnOpenSpanIsBusy)
{
    ASSERT_TRUE(initWith("D:"));
    STORAGE_FILE_CONTEXT first = span(1, 2);
    STORAGE_FILE_CONTEXT second = span(1, 2);
    STORAGE_FILE_CONTEXT otherType = span(1, 2, 2);
    ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &first));
    EXPECT_FALSE(m_storage->openFile(kBase.c_str(), 0, &second));
    EXPECT_EQ(m_storage->lastError(), STORAGE_ERR_BUSY);
    EXPECT_TRUE(m_storage->openFile(kBase.c_str(), 0, &otherType)) << "another type is another file";
    EXPECT_TRUE(m_storage->closeFile(kBase.c_str(), &otherType));

    const std::string whole(1000, 'a');
    ASSERT_NE(m_storage->write(kBase.c_str(), 2, whole.data(), 1000, &first), 0);
    EXPECT_TRUE(complete(kBase, first));

    std::vector<std::string> paths = found(cond(kBase, 0, 23));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(readFile(paths[0]), whole);
    EXPECT_TRUE(reportedKinds().empty());

    // Once the first has ended the span can be written again.
    EXPECT_TRUE(store(kBase, span(1, 2), "again"));
    EXPECT_EQ(readFile(found(cond(kBase, 0, 23)).at(0)), "again");
}

// The refused context holds no file: neither its writes nor its close reach
// the first writer's file, and the complete recording of the span stays.
TEST_F(StorageTest, ARefusedContextCanNeitherWriteNorPublish)
{
    ASSERT_TRUE(initWith("D:"));
    const std::string complete1(1000000, 'c');
    ASSERT_TRUE(store(kBase, span(1, 2), complete1));
    const std::string published = found(cond(kBase, 0, 23)).at(0);

    STORAGE_FILE_CONTEXT first = span(1, 2);
    ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &first));
    const std::string part(300000, 'p');
    ASSERT_NE(m_storage->write(kBase.c_str(), 2, part.data(), static_cast<uint32_t>(part.size()), &first), 0);
    STORAGE_FILE_CONTEXT second = span(1, 2);
    EXPECT_FALSE(m_storage->openFile(kBase.c_str(), 0, &second));
    EXPECT_EQ(m_storage->lastError(), STORAGE_ERR_BUSY);

    const std::string stray(1000, 's');
    EXPECT_EQ(m_storage->write(kBase.c_str(), 2, stray.data(), static_cast<uint32_t>(stray.size()), &second), 0);
    EXPECT_EQ(m_storage->lastError(), STORAGE_ERR_NOT_OPEN);
    EXPECT_FALSE(complete(kBase, second));
    EXPECT_EQ(m_storage->lastError(), STORAGE_ERR_NOT_OPEN);
    EXPECT_EQ(found(cond(kBase, 0, 23)), std::vector<std::string>{published});
    EXPECT_EQ(readFile(published), complete1);

    // The first writer's file is still its own and is discarded as asked.
    EXPECT_TRUE(m_storage->closeFile(kBase.c_str(), &first));
    EXPECT_EQ(readFile(published), complete1);
    EXPECT_EQ(bytesUnder(m_dir / "d"), complete1.size());
    EXPECT_TRUE(reportedKinds().empty());
}

// A complete file reaches the disk before it gets its name, and its name
// before the close returns; a step that fails fails the close. The closes
// that publish nothing flush nothing.
TEST_F(StorageTest, PublishFlushesTheBytesThenTheNameBeforeTheCloseReturns)
{
    struct Step {
        cellarix::PublishStep step;
        std::string path;
    };
    std::vector<Step> steps;
    cellarix::PublishStep failing = cellarix::PublishStep::SyncFile;
    bool inject = false;
    cellarix::setPublishHook([&](cellarix::PublishStep step, const std::string &path) {
        steps.push_back({step, path});
        return inject && step == failing ? EIO : 0;
    });
    struct HookGuard {
        ~HookGuard() { cellarix::setPublishHook(nullptr); }
    } hookGuard;

    ASSERT_TRUE(initWith("D:"));
    const fs::path folder = m_dir / "d" / "QuayholdBackup" / kBase;
    const std::string finalPath = (folder / "20240501010000_20240501020000_1.mp4").string();
    ASSERT_TRUE(store(kBase, span(1, 2), "whole"));
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].step, cellarix::PublishStep::SyncFile);
    EXPECT_EQ(fs::path(steps[0].path).parent_path(), m_dir / "d" / "QuayholdBackup" / kOpenFolder)
        << "the bytes are flushed under the temporary name";
    EXPECT_EQ(steps[1].step, cellarix::PublishStep::Rename);
    EXPECT_EQ(steps[1].path, finalPath);
    EXPECT_EQ(steps[2].step, cellarix::PublishStep::SyncFolder);
    EXPECT_EQ(steps[2].path, folder.string());

    // A discard and a complete close without bytes change no name.
    steps.clear();
    STORAGE_FILE_CONTEXT ctx = span(1, 2);
    ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &ctx));
    ASSERT_NE(m_storage->write(kBase.c_str(), 2, "x", 1, &ctx), 0);
    EXPECT_TRUE(m_storage->closeFile(kBase.c_str(), &ctx));
    ctx = span(1, 2);
    ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &ctx));
    EXPECT_TRUE(complete(kBase, ctx));
    EXPECT_TRUE(steps.empty());

    // A failed flush or rename publishes nothing; a failed flush of the name
    // leaves the new file in place but does not report it stored.
    const struct {
        cellarix::PublishStep step;
        const char *after;
    } failures[] = {
        {cellarix::PublishStep::SyncFile, "whole"},
        {cellarix::PublishStep::Rename, "whole"},
        {cellarix::PublishStep::SyncFolder, "newer"},
    };
    inject = true;
    for (const auto &f : failures) {
        SCOPED_TRACE(static_cast<int>(f.step));
        failing = f.step;
        EXPECT_FALSE(store(kBase, span(1, 2), "newer"));
        EXPECT_EQ(m_storage->lastError(), STORAGE_ERR_IO);
        ASSERT_FALSE(reportedKinds().empty());
        EXPECT_EQ(reportedKinds().back(), STORAGE_WRITE_ERROR_WRITE_FAILED);
        EXPECT_EQ(readFile(finalPath), f.after);
        EXPECT_EQ(bytesUnder(m_dir / "d"), 5u) << "no temporary file is left";
        failing = cellarix::PublishStep::SyncFile;
        inject = false;
        ASSERT_TRUE(store(kBase, span(1, 2), "whole"));
        inject = true;
    }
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

    // Nothing was made (but the folder of files being written, when the
    // disk's first look-through has ended).
    std::vector<std::string> made;
    for (const auto &entry : fs::directory_iterator(m_dir / "d" / "QuayholdBackup")) {
        if (entry.path().filename() != kOpenFolder)
            made.push_back(entry.path().filename().string());
    }
    EXPECT_TRUE(made.empty());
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
    ASSERT_TRUE(initTwoDisks());

    ASSERT_TRUE(store(kBase, span(5, 6), "on D"));
    m_dFull = true;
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

// ---- overwrite --------------------------------------------------------------

// Installs a clock for the scope of a test.
struct ClockGuard {
    explicit ClockGuard(qrm::ClockSeam *clock) { qrm::setClock(clock); }
    ~ClockGuard() { qrm::setClock(nullptr); }
};

// Disks modelled by a probe: each root's size and the bytes of other data on
// it; the recordings are real files.
class OverwriteTest : public StorageTest {
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        m_storage->setReserve(2ULL << 30); // the default
    }

    void model(const std::map<char, std::pair<uint64_t, uint64_t>> &disks, bool sizeKnown)
    {
        auto shared = std::make_shared<std::map<std::string, std::pair<uint64_t, uint64_t>>>();
        for (const auto &d : disks)
            (*shared)[root(d.first).string()] = d.second;
        cellarix::setDiskSpaceProbe([shared, sizeKnown](const std::string &folder) {
            cellarix::DiskSpace space;
            const auto it = shared->find(folder);
            if (it == shared->end())
                return space;
            const uint64_t used = bytesUnder(folder) + it->second.second;
            space.free = used >= it->second.first ? 0 : it->second.first - used;
            space.total = sizeKnown ? it->second.first : 0;
            return space;
        });
    }

    fs::path root(char letter) const
    {
        return m_dir / std::string(1, static_cast<char>(letter - 'A' + 'a')) / "QuayholdBackup";
    }

    // A recording of an earlier run on a disk, written `hoursAgo` ago.
    void seed(char letter, const std::string &base, const STORAGE_FILE_CONTEXT &ctx, size_t bytes, int hoursAgo)
    {
        char name[64];
        std::snprintf(name, sizeof name, "%04u%02u%02u%02u0000_%04u%02u%02u%02u0000_%u.mp4",
                      ctx.struStartTime.wYear, ctx.struStartTime.byMonth, ctx.struStartTime.byDay,
                      ctx.struStartTime.byHour, ctx.struStopTime.wYear, ctx.struStopTime.byMonth,
                      ctx.struStopTime.byDay, ctx.struStopTime.byHour, ctx.dwFileType);
        const fs::path dir = root(letter) / base;
        fs::create_directories(dir);
        std::ofstream(dir / name, std::ios::binary) << std::string(bytes, 's');
        fs::last_write_time(dir / name, fs::file_time_type::clock::now() - std::chrono::hours(hoursAgo));
    }

    // The recordings under a root, "<folder>/<name>" (files being written
    // left out).
    std::vector<std::string> namesUnder(char letter) const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root(letter), ec); it != fs::recursive_directory_iterator();
             ++it) {
            if (it->path().filename() == kOpenFolder)
                it.disable_recursion_pending();
            else if (it->is_regular_file())
                names.push_back(it->path().parent_path().filename().string() + "/" + it->path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string n(int h1, int h2, const std::string &base = kBase)
    {
        char name[80];
        std::snprintf(name, sizeof name, "%s/20240501%02d0000_20240501%02d0000_1.mp4", base.c_str(), h1, h2);
        return name;
    }
};

// The earliest written recordings go first, whatever time they show; the
// sweep stops as soon as there is room.
TEST_F(OverwriteTest, DeletesTheEarliestWrittenFirst)
{
    ASSERT_TRUE(initWith("D:", /*overwrite=*/true));
    model({{'D', {100 * 1024, 0}}}, false);
    m_storage->setReserve(45 * 1024);
    seed('D', kBase, span(1, 2), 20 * 1024, 1);            // shows the earliest time, written last
    seed('D', "10.0.0.9_8000_2", span(5, 6), 20 * 1024, 3); // written first
    seed('D', kBase, span(3, 4), 20 * 1024, 2);
    // 60 KiB used, 40 KiB free: one file is enough.
    ASSERT_TRUE(store(kBase, span(7, 8), std::string(1024, 'n')));
    EXPECT_EQ(namesUnder('D'), (std::vector<std::string>{n(1, 2), n(3, 4), n(7, 8)}));
    EXPECT_TRUE(reportedKinds().empty());
}

// A manual backup of older footage stays once stored, and so does every
// file of the current run: when only they could make room, the open fails.
TEST_F(OverwriteTest, NeverDeletesAFileOfTheCurrentRun)
{
    qrm::FastClock clock(qrm::nowMs());
    ClockGuard guard(&clock);
    ASSERT_TRUE(initWith("D:", /*overwrite=*/true));
    model({{'D', {100 * 1024, 0}}}, false);
    m_storage->setReserve(30 * 1024);
    seed('D', kBase, span(10, 11), 30 * 1024, 24);
    STORAGE_FILE_CONTEXT old = span(1, 2); // older footage than the earlier run's
    old.struStartTime.wYear = old.struStopTime.wYear = 2020;
    const std::string oldName = kBase + "/20200501010000_20200501020000_1.mp4";
    ASSERT_TRUE(store(kBase, old, std::string(30 * 1024, 'o')));
    ASSERT_TRUE(store(kBase, span(12, 13), std::string(20 * 1024, 'a')));
    // 80 KiB used: the next file makes room by deleting the earlier run's.
    ASSERT_TRUE(store(kBase, span(13, 14), std::string(25 * 1024, 'b')));
    EXPECT_EQ(namesUnder('D'), (std::vector<std::string>{oldName, n(12, 13), n(13, 14)}));

    STORAGE_FILE_CONTEXT next = span(14, 15);
    EXPECT_FALSE(m_storage->openFile(kBase.c_str(), 0, &next)) << "only this run's files are left";
    EXPECT_EQ(m_storage->lastError(), STORAGE_ERR_DISK_FULL);
    EXPECT_EQ(namesUnder('D').size(), 3u);

    // After a quiet spell a new run begins: its earliest written file may go.
    clock.advance(11 * 60 * 1000);
    EXPECT_TRUE(m_storage->openFile(kBase.c_str(), 0, &next));
    EXPECT_TRUE(m_storage->closeFile(kBase.c_str(), &next));
    EXPECT_EQ(namesUnder('D'), (std::vector<std::string>{n(12, 13), n(13, 14)}));
}

// Low space that deleting recordings cannot cure (other data) deletes
// nothing; with two disks only the disk that can gain room is swept.
TEST_F(OverwriteTest, DeletesOnlyWhereRoomCanBeMade)
{
    ASSERT_TRUE(initWith("D:E:", /*overwrite=*/true));
    m_storage->setReserve(40 * 1024);
    // D: 100 KiB with 70 KiB of other data and 20 KiB of recordings; E:
    // 100 KiB full of recordings.
    model({{'D', {100 * 1024, 70 * 1024}}, {'E', {100 * 1024, 0}}}, false);
    seed('D', kBase, span(1, 2), 10 * 1024, 10); // the earliest written of all
    seed('D', kBase, span(2, 3), 10 * 1024, 9);
    for (int h = 3; h < 8; ++h)
        seed('E', kBase, span(h, h + 1), 20 * 1024, 8 - (h - 3));

    STORAGE_FILE_CONTEXT ctx = span(20, 21);
    ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &ctx));
    EXPECT_TRUE(complete(kBase, ctx));
    EXPECT_EQ(namesUnder('D'), (std::vector<std::string>{n(1, 2), n(2, 3)}));
    EXPECT_EQ(namesUnder('E'), (std::vector<std::string>{n(5, 6), n(6, 7), n(7, 8)}));

    // One disk only, and its recordings cannot make the room: none is deleted
    // and the open fails as on a full disk.
    ASSERT_TRUE(initWith("D:", /*overwrite=*/true));
    STORAGE_FILE_CONTEXT more = span(22, 23);
    EXPECT_FALSE(m_storage->openFile(kBase.c_str(), 0, &more));
    EXPECT_EQ(m_storage->lastError(), STORAGE_ERR_DISK_FULL);
    EXPECT_EQ(namesUnder('D'), (std::vector<std::string>{n(1, 2), n(2, 3)}));
}

// Files are flushed side by side: while one close waits for its flush, the
// others open and close; its span stays busy and its context finds no file
// until it is published.
TEST_F(StorageTest, AFlushHoldsUpNoOtherFile)
{
    ASSERT_TRUE(initWith("D:"));
    STORAGE_FILE_CONTEXT slow = span(1, 2);
    ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &slow));
    ASSERT_NE(m_storage->write(kBase.c_str(), 2, "slow", 4, &slow), 0);

    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> first{true};
    cellarix::setPublishHook([&](cellarix::PublishStep step, const std::string &) {
        if (step == cellarix::PublishStep::SyncFile && first.exchange(false)) {
            entered.set_value();
            released.wait_for(std::chrono::seconds(10));
        }
        return 0;
    });
    struct HookGuard {
        ~HookGuard() { cellarix::setPublishHook(nullptr); }
    } hookGuard;
    std::future<bool> slowClose = std::async(std::launch::async, [&] { return complete(kBase, slow); });
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);

    EXPECT_TRUE(store(kBase, span(3, 4), "fast")) << "another file is stored meanwhile";
    EXPECT_EQ(m_storage->write(kBase.c_str(), 2, "late", 4, &slow), 0);
    EXPECT_EQ(m_storage->lastError(), STORAGE_ERR_NOT_OPEN);
    STORAGE_FILE_CONTEXT again = span(1, 2);
    EXPECT_FALSE(m_storage->openFile(kBase.c_str(), 0, &again));
    EXPECT_EQ(m_storage->lastError(), STORAGE_ERR_BUSY);
    EXPECT_EQ(slowClose.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);

    release.set_value();
    EXPECT_TRUE(slowClose.get());
    const std::vector<std::string> paths = found(cond(kBase, 0, 23));
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(readFile(paths[0]), "slow");
    EXPECT_EQ(readFile(paths[1]), "fast");
}

// The recording of a span that is downloaded again stays until the new
// download is complete: overwrite passes it over, also when it is the
// earliest written, whether the span is being opened or already open.
TEST_F(OverwriteTest, NeverDeletesTheRecordingOfASpanOpenForWriting)
{
    for (bool alreadyOpen : {false, true}) {
        SCOPED_TRACE(alreadyOpen ? "span already open" : "span being opened");
        std::error_code ec;
        fs::remove_all(root('D'), ec);
        ASSERT_TRUE(initWith("D:", /*overwrite=*/true));
        model({{'D', {100 * 1024, 0}}}, false);
        const std::string otherBase = "10.0.0.9_8000_2";
        seed('D', kBase, span(1, 2), 20 * 1024, 3); // the earliest written
        seed('D', otherBase, span(5, 6), 20 * 1024, 2);
        seed('D', kBase, span(3, 4), 20 * 1024, 1);

        // 60 KiB used, 40 KiB free: below a reserve of 45 KiB, one deletion
        // makes room.
        STORAGE_FILE_CONTEXT again = span(1, 2);
        m_storage->setReserve(alreadyOpen ? 0 : 45 * 1024);
        ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &again));
        if (alreadyOpen) {
            m_storage->setReserve(45 * 1024);
            STORAGE_FILE_CONTEXT other = span(9, 10);
            ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &other));
            EXPECT_TRUE(m_storage->closeFile(kBase.c_str(), &other));
        }

        // Room was made with the other recording; the new download breaks
        // off, and the span keeps its recording.
        ASSERT_NE(m_storage->write(kBase.c_str(), 2, "part", 4, &again), 0);
        EXPECT_TRUE(m_storage->closeFile(kBase.c_str(), &again));
        EXPECT_EQ(namesUnder('D'), (std::vector<std::string>{n(1, 2), n(3, 4)}));
        EXPECT_EQ(readFile((root('D') / n(1, 2)).string()), std::string(20 * 1024, 's'));
    }
}

// A disk smaller than the reserve keeps a tenth of itself free instead of
// being wiped at every open.
TEST_F(OverwriteTest, ReserveScalesDownForASmallDisk)
{
    ASSERT_TRUE(initWith("D:", /*overwrite=*/true));
    model({{'D', {100 * 1024, 0}}}, true); // 2 GiB reserve, 100 KiB disk
    seed('D', kBase, span(1, 2), 20 * 1024, 5);
    for (int h = 2; h < 6; ++h)
        ASSERT_TRUE(store(kBase, span(h, h + 1), std::string(15 * 1024, 'x'))) << h;
    EXPECT_EQ(namesUnder('D').size(), 5u) << "80 KiB used, nothing deleted";
    ASSERT_TRUE(store(kBase, span(6, 7), std::string(15 * 1024, 'x')));
    const std::vector<std::string> names = namesUnder('D');
    EXPECT_EQ(names.size(), 5u) << "5 KiB free would be below a tenth: the earlier run's file made room";
    EXPECT_EQ(names.front(), n(2, 3));
}

// Several files written at once on one disk: each write's bytes count
// against the disk's free space together with the other files' bytes since
// the disk was last measured, so the writers never pass the reserve; the
// earlier run's recordings make the room, the earliest written first.
TEST_F(OverwriteTest, WritersOfOneDiskNeverPassTheReserveBetweenChecks)
{
    constexpr uint64_t kDisk = 200 * 1024;
    constexpr uint64_t kReserve = 40 * 1024;
    ASSERT_TRUE(initWith("D:", /*overwrite=*/true, /*blockKB=*/4));
    model({{'D', {kDisk, 0}}}, false);
    m_storage->setReserve(kReserve);
    const std::string otherBase = "10.0.0.9_8000_2";
    seed('D', otherBase, span(1, 2), 40 * 1024, 3);
    seed('D', otherBase, span(2, 3), 40 * 1024, 2);
    seed('D', otherBase, span(3, 4), 40 * 1024, 1);

    // 120 KiB used: three files of 33 KiB go in turn, 4 KiB a write (each
    // a whole block, so it reaches the disk at once), the last KiB at the
    // close.
    STORAGE_FILE_CONTEXT files[3] = {span(10, 11), span(11, 12), span(12, 13)};
    for (STORAGE_FILE_CONTEXT &ctx : files)
        ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &ctx));
    for (int chunk = 0; chunk < 8; ++chunk) {
        for (int f = 0; f < 3; ++f) {
            const std::string bytes(4096, static_cast<char>('a' + f));
            ASSERT_NE(m_storage->write(kBase.c_str(), 2, bytes.data(), 4096, &files[f]), 0) << f << "/" << chunk;
            const uint64_t used = bytesUnder(root('D'));
            EXPECT_LE(used, kDisk - kReserve) << "after write " << chunk << " of file " << f;
        }
    }
    for (int f = 0; f < 3; ++f) {
        const std::string tail(1024, static_cast<char>('a' + f));
        ASSERT_NE(m_storage->write(kBase.c_str(), 2, tail.data(), 1024, &files[f]), 0);
        ASSERT_TRUE(complete(kBase, files[f])) << f;
        EXPECT_LE(bytesUnder(root('D')), kDisk - kReserve) << "after the close of file " << f;
    }
    // 99 KiB written: the two earliest written recordings made the room.
    EXPECT_EQ(namesUnder('D'), (std::vector<std::string>{n(10, 11), n(11, 12), n(12, 13), n(3, 4, otherBase)}));
    for (int f = 0; f < 3; ++f)
        EXPECT_TRUE(readFile((root('D') / n(10 + f, 11 + f)).string()) == std::string(33 * 1024, static_cast<char>('a' + f)))
            << f;
}

// ---- a real full disk (a small tmpfs) ---------------------------------------

// Disk D is a tmpfs of a few MiB, so writes meet a real full disk. Mounting
// needs the right to mount; without it these tests are skipped.
class FullDiskTest : public OverwriteTest {
protected:
    void TearDown() override
    {
        if (m_storage)
            m_storage->release();
        if (m_mounted)
            ::umount2((m_dir / "d").c_str(), MNT_DETACH);
        OverwriteTest::TearDown();
    }

    // Mounts a tmpfs of `mib` MiB on disk D; false (with the reason) when
    // this system does not allow it.
    bool mountDisk(int mib, std::string &why)
    {
        const std::string options = "size=" + std::to_string(mib) + "m,mode=0755";
        if (::mount("tmpfs", (m_dir / "d").c_str(), "tmpfs", 0, options.c_str()) != 0) {
            why = std::string("mounting a tmpfs is not allowed here: ") + std::strerror(errno);
            return false;
        }
        m_mounted = true;
        cellarix::setDiskSpaceProbe(nullptr); // the file system's own figures
        return true;
    }

    // Writes a file of `bytes` bytes in writes of 64 KiB and closes it as
    // complete; false as soon as a write or the close fails.
    bool download(STORAGE_FILE_CONTEXT &ctx, size_t bytes, char fill, int32_t *error = nullptr)
    {
        if (!m_storage->openFile(kBase.c_str(), 0, &ctx)) {
            if (error)
                *error = m_storage->lastError();
            return false;
        }
        const std::string chunk(64 * 1024, fill);
        for (size_t done = 0; done < bytes; done += chunk.size()) {
            const uint32_t length = static_cast<uint32_t>(std::min(chunk.size(), bytes - done));
            if (m_storage->write(kBase.c_str(), 2, chunk.data(), length, &ctx) == 0) {
                if (error)
                    *error = m_storage->lastError();
                m_storage->closeFile(kBase.c_str(), &ctx);
                return false;
            }
        }
        const bool closed = complete(kBase, ctx);
        if (!closed && error)
            *error = m_storage->lastError();
        return closed;
    }

    // Temporary files left anywhere on disk D.
    size_t partFiles() const
    {
        size_t count = 0;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root('D'), ec); it != fs::recursive_directory_iterator(); ++it) {
            if (it->path().extension() == ".part")
                ++count;
        }
        return count;
    }

    bool m_mounted = false;
};

// A 16 MiB disk with two 6 MiB recordings of an earlier run: with overwrite
// on, a new 6 MiB recording makes room as it is written (whatever the
// reserve), the earliest written first; once only this run's recordings are
// left, the file fails cleanly. With overwrite off the full disk fails the
// file cleanly and deletes nothing.
TEST_F(FullDiskTest, AWriteThatMeetsAFullDiskMakesRoomWithOverwrite)
{
    constexpr size_t kMiB = 1024 * 1024;
    const std::string otherBase = "10.0.0.9_8000_2";
    struct Case {
        const char *what;
        bool overwrite;
        uint64_t reserve;
    } cases[] = {
        {"overwrite, reserve 0", true, 0},
        {"overwrite, default reserve (a tenth of the disk)", true, 2ULL << 30},
        {"no overwrite", false, 0},
    };
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.what);
        if (m_mounted) {
            m_storage->release();
            ASSERT_EQ(::umount2((m_dir / "d").c_str(), MNT_DETACH), 0);
            m_mounted = false;
        }
        std::string why;
        if (!mountDisk(16, why))
            GTEST_SKIP() << why;
        {
            std::lock_guard<std::mutex> lock(g_reportMutex);
            g_reports.clear();
        }
        ASSERT_TRUE(initWith("D:", tc.overwrite));
        m_storage->setReserve(tc.reserve);
        seed('D', otherBase, span(1, 2), 6 * kMiB, 2);
        seed('D', otherBase, span(2, 3), 6 * kMiB, 1);

        STORAGE_FILE_CONTEXT first = span(10, 11);
        int32_t error = STORAGE_OK;
        if (!tc.overwrite) {
            EXPECT_FALSE(download(first, 6 * kMiB, 'a', &error));
            EXPECT_EQ(error, STORAGE_ERR_DISK_FULL);
            EXPECT_EQ(namesUnder('D'), (std::vector<std::string>{n(1, 2, otherBase), n(2, 3, otherBase)}));
            EXPECT_EQ(partFiles(), 0u) << "nothing is left half written";
            EXPECT_EQ(reportedKinds(), std::vector<int>{STORAGE_WRITE_ERROR_WRITE_FAILED});
            continue;
        }
        ASSERT_TRUE(download(first, 6 * kMiB, 'a', &error)) << "error " << error;
        EXPECT_EQ(namesUnder('D'), (std::vector<std::string>{n(10, 11), n(2, 3, otherBase)}));
        STORAGE_FILE_CONTEXT second = span(11, 12);
        ASSERT_TRUE(download(second, 6 * kMiB, 'b', &error)) << "error " << error;
        EXPECT_EQ(namesUnder('D'), (std::vector<std::string>{n(10, 11), n(11, 12)}));
        EXPECT_TRUE(readFile((root('D') / n(10, 11)).string()) == std::string(6 * kMiB, 'a'));
        EXPECT_TRUE(readFile((root('D') / n(11, 12)).string()) == std::string(6 * kMiB, 'b'));

        // Only this run's recordings are left: the third fails, and they stay.
        STORAGE_FILE_CONTEXT third = span(12, 13);
        EXPECT_FALSE(download(third, 6 * kMiB, 'c', &error));
        EXPECT_EQ(error, STORAGE_ERR_DISK_FULL);
        EXPECT_EQ(namesUnder('D'), (std::vector<std::string>{n(10, 11), n(11, 12)}));
        EXPECT_EQ(partFiles(), 0u);
    }
}

// Other data fills the disk while a file is written, between two
// measurements: the write that meets the full disk makes room and goes on.
TEST_F(FullDiskTest, AFullDiskMetBetweenMeasurementsMakesRoomAndTriesAgain)
{
    constexpr size_t kMiB = 1024 * 1024;
    std::string why;
    if (!mountDisk(16, why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(initWith("D:", /*overwrite=*/true));
    m_storage->setReserve(0);
    const std::string otherBase = "10.0.0.9_8000_2";
    seed('D', otherBase, span(1, 2), 4 * kMiB, 2);
    seed('D', otherBase, span(2, 3), 4 * kMiB, 1);

    STORAGE_FILE_CONTEXT ctx = span(10, 11);
    ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &ctx));
    const std::string chunk(kMiB, 'n');
    ASSERT_NE(m_storage->write(kBase.c_str(), 2, chunk.data(), kMiB, &ctx), 0);
    // Another program takes the rest of the disk.
    {
        std::ofstream filler(m_dir / "d" / "other-data", std::ios::binary);
        const std::string block(64 * 1024, 'o');
        while (filler.write(block.data(), block.size()))
            ;
    }
    for (int i = 0; i < 2; ++i)
        ASSERT_NE(m_storage->write(kBase.c_str(), 2, chunk.data(), kMiB, &ctx), 0) << i;
    ASSERT_TRUE(complete(kBase, ctx));
    EXPECT_EQ(namesUnder('D'), (std::vector<std::string>{n(10, 11), n(2, 3, otherBase)}));
    EXPECT_TRUE(readFile((root('D') / n(10, 11)).string()) == std::string(3 * kMiB, 'n'));
}

// Four files written at once on a 32 MiB disk that holds three 8 MiB
// recordings of an earlier run: none of them fails; the two earliest
// written recordings make the room and the latest stays.
TEST_F(FullDiskTest, ConcurrentWritersOfAFullDiskAllFinishWithOverwrite)
{
    constexpr size_t kMiB = 1024 * 1024;
    std::string why;
    if (!mountDisk(32, why))
        GTEST_SKIP() << why;
    ASSERT_TRUE(initWith("D:", /*overwrite=*/true));
    const std::string otherBase = "10.0.0.9_8000_2";
    seed('D', otherBase, span(1, 2), 8 * kMiB, 3);
    seed('D', otherBase, span(2, 3), 8 * kMiB, 2);
    seed('D', otherBase, span(3, 4), 8 * kMiB, 1);

    constexpr int kWriters = 4;
    std::vector<std::future<int32_t>> writers;
    std::vector<STORAGE_FILE_CONTEXT> files;
    for (int w = 0; w < kWriters; ++w)
        files.push_back(span(10 + w, 11 + w));
    for (int w = 0; w < kWriters; ++w) {
        writers.push_back(std::async(std::launch::async, [this, &files, w] {
            int32_t error = STORAGE_OK;
            return download(files[w], 4 * kMiB, static_cast<char>('a' + w), &error) ? STORAGE_OK : error;
        }));
    }
    for (int w = 0; w < kWriters; ++w)
        EXPECT_EQ(writers[w].get(), STORAGE_OK) << "writer " << w;
    EXPECT_EQ(namesUnder('D'),
              (std::vector<std::string>{n(10, 11), n(11, 12), n(12, 13), n(13, 14), n(3, 4, otherBase)}));
    for (int w = 0; w < kWriters; ++w)
        EXPECT_TRUE(readFile((root('D') / n(10 + w, 11 + w)).string()) == std::string(4 * kMiB, static_cast<char>('a' + w)))
            << "writer " << w;
    EXPECT_EQ(partFiles(), 0u);
}

TEST_F(StorageTest, FailedOrShortWriteFailsTheFile)
{
    ASSERT_TRUE(initWith("D:"));
    STORAGE_FILE_CONTEXT ctx = span(1, 2);
    ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &ctx));

    // The write that fills a block is cut short after 1 KiB, as on a full disk.
    EXPECT_EQ(writeCutShort(ctx, std::string(kBlock, 'z'), 1024), 0);
    EXPECT_EQ(reportedKinds(), std::vector<int>{STORAGE_WRITE_ERROR_WRITE_FAILED});
    // No byte goes in after the gap, and the file is not published.
    EXPECT_EQ(m_storage->write(kBase.c_str(), 2, "ok", 2, &ctx), 0);
    EXPECT_EQ(m_storage->lastError(), STORAGE_ERR_INCOMPLETE);
    EXPECT_FALSE(complete(kBase, ctx));
    EXPECT_TRUE(found(cond(kBase, 0, 23)).empty());
    EXPECT_EQ(bytesUnder(m_dir / "d"), 0u);
    EXPECT_EQ(reportedKinds().size(), 1u) << "the failure is reported once";
}

// Writes are gathered into whole blocks of the size given at init; the rest
// reaches the disk when the file is published. Block size 0 writes at once.
TEST_F(StorageTest, BytesReachTheDiskInWholeBlocks)
{
    const size_t sizes[] = {100, 3000, 996, 5000, 10000, 7, 4096};
    for (uint32_t blockKB : {4u, 0u}) {
        SCOPED_TRACE("block " + std::to_string(blockKB) + " KiB");
        fs::remove_all(m_dir / "d" / "QuayholdBackup");
        ASSERT_TRUE(initWith("D:", false, blockKB));
        STORAGE_FILE_CONTEXT ctx = span(1, 2);
        ASSERT_TRUE(m_storage->openFile(kBase.c_str(), 0, &ctx));
        const fs::path dir = m_dir / "d" / "QuayholdBackup" / kOpenFolder;
        std::string all;
        for (size_t n : sizes) {
            std::string bytes(n, '\0');
            for (size_t i = 0; i < n; ++i)
                bytes[i] = static_cast<char>('a' + (all.size() + i) % 26);
            ASSERT_NE(m_storage->write(kBase.c_str(), 2, bytes.data(), static_cast<uint32_t>(n), &ctx), 0);
            all += bytes;
            const size_t block = blockKB * 1024;
            EXPECT_EQ(bytesUnder(dir), block ? all.size() / block * block : all.size()) << "after " << n;
        }
        EXPECT_TRUE(complete(kBase, ctx));
        EXPECT_EQ(readFile(found(cond(kBase, 0, 23)).at(0)), all);
    }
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
            if (!complete(kBase, ctx))
                ++failures;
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

// Two letters that name one folder (through a link) are one disk: a file
// published through either is never deleted as a copy on "the other" disk,
// and search lists it once.
TEST_F(StorageTest, LettersNamingOneFolderAreOneDisk)
{
    fs::create_directory_symlink(m_dir / "d", m_dir / "d-link");
    const std::string drives = "D=" + (m_dir / "d").string() + ";E=" + (m_dir / "d-link").string();
    ::setenv("HARBROOK_DRIVES", drives.c_str(), 1);
    for (const char *roots : {"D:E:", "E:D:"}) {
        SCOPED_TRACE(roots);
        ASSERT_TRUE(initWith(roots));
        ASSERT_TRUE(store(kBase, span(1, 2), std::string(1000, 'k')));
        const std::vector<std::string> paths = found(cond(kBase, 0, 23));
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(readFile(paths[0]), std::string(1000, 'k'));
        ASSERT_TRUE(store(kBase, span(1, 2), std::string(999, 'r')));
        EXPECT_EQ(readFile(found(cond(kBase, 0, 23)).at(0)), std::string(999, 'r'));
    }
}

// Search returns paths of at most STORAGE_MAX_PATH bytes, so openFile
// writes only where the path fits: on another disk, or nowhere.
TEST_F(StorageTest, PathTooLongForSearchIsNotWritten)
{
    const fs::path deep = m_dir / std::string(100, 'p');
    fs::create_directories(deep);
    const std::string drives = "D=" + deep.string() + ";E=" + (m_dir / "e").string();
    ::setenv("HARBROOK_DRIVES", drives.c_str(), 1);
    const size_t rootLength = (deep / "QuayholdBackup").string().size();
    const size_t nameLength = std::strlen("20240501010000_20240501020000_1.mp4");
    // The longest base name whose path still fits on D, and one byte more.
    const std::string fits(STORAGE_MAX_PATH - rootLength - nameLength - 2, 'f');
    const std::string tooLong = fits + "g";
    ASSERT_LE(tooLong.size(), 127u);

    ASSERT_TRUE(initWith("D:"));
    ASSERT_TRUE(store(fits, span(1, 2), "fits"));
    EXPECT_EQ(found(cond(fits, 0, 23)).at(0).size(), STORAGE_MAX_PATH);
    STORAGE_FILE_CONTEXT ctx = span(1, 2);
    EXPECT_FALSE(m_storage->openFile(tooLong.c_str(), 0, &ctx));
    EXPECT_EQ(m_storage->lastError(), STORAGE_ERR_PATH_TOO_LONG);
    EXPECT_EQ(reportedKinds(), std::vector<int>{STORAGE_WRITE_ERROR_DISK_NOT_WRITABLE});
    EXPECT_FALSE(fs::exists(deep / "QuayholdBackup" / tooLong));

    // With a second disk whose path is short enough the file goes there.
    ASSERT_TRUE(initWith("D:E:"));
    ASSERT_TRUE(store(tooLong, span(1, 2), "on E"));
    const std::vector<std::string> paths = found(cond(tooLong, 0, 23));
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].rfind((m_dir / "e").string(), 0), 0u);
}

// Links under the backup folder are never followed: a base folder that is a
// link is refused, and linked folders or files are neither listed nor
// deleted.
TEST_F(StorageTest, LinksUnderTheBackupFolderAreNeverFollowed)
{
    ASSERT_TRUE(initWith("D:", /*overwrite=*/true));
    const fs::path root = m_dir / "d" / "QuayholdBackup";
    const fs::path outside = m_dir / "outside";
    fs::create_directories(outside);
    const std::string name = "20240501010000_20240501020000_1.mp4";
    std::ofstream(outside / name) << "not ours";
    fs::create_directory_symlink(outside, root / "10.0.0.8_8000_1");
    fs::create_directories(root / kBase);
    fs::create_symlink(outside / name, root / kBase / name);

    EXPECT_TRUE(found(cond("10.0.0.8_8000_1", 0, 23)).empty());
    EXPECT_TRUE(found(cond(kBase, 0, 23)).empty());
    STORAGE_FILE_CONTEXT ctx = span(3, 4);
    EXPECT_FALSE(m_storage->openFile("10.0.0.8_8000_1", 0, &ctx)) << "the base folder is a link";

    // A full disk: the sweep finds nothing of ours to delete.
    cellarix::setFreeSpaceProbe([](const std::string &) -> uint64_t { return 0; });
    m_storage->setReserve(1);
    EXPECT_FALSE(m_storage->openFile(kBase.c_str(), 0, &ctx));
    EXPECT_EQ(readFile((outside / name).string()), "not ours");
    EXPECT_TRUE(fs::is_symlink(root / kBase / name));
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
}

// Waits (at most 10 s) until done() holds.
template <typename Done>
bool eventually(Done done)
{
    for (int i = 0; i < 1000; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// The names of the temporary files in a folder.
std::vector<std::string> partsIn(const fs::path &dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::directory_iterator(dir, ec); it != fs::directory_iterator(); ++it) {
        if (it->path().extension() == ".part")
            names.push_back(it->path().filename().string());
    }
    return names;
}

// A download killed in the middle of a file leaves its temporary file; the
// next start removes it without looking through the camera folders (files
// are written in the root's open-files folder, each locked by its writer),
// and it is never published or listed. The files of a writer at work stay.
TEST_F(StorageTest, AKilledDownloadsTemporaryFileGoesAtTheNextStartWithoutAWalk)
{
    const fs::path root = m_dir / "d" / "QuayholdBackup";
    // A start on the empty disk looks it through once (in the background).
    ASSERT_TRUE(initWith("D:"));
    ASSERT_TRUE(eventually([&] { return fs::exists(root / kOpenFolder / kSweptMark); }));
    m_storage->release();
    // A file this process is writing through another storage object.
    CellarixStorage *other = nullptr;
    ASSERT_TRUE(NewCellarixClass(&other));
    STORAGE_INIT_PARAM p{};
    std::strcpy(p.szRoot, "D:");
    ASSERT_TRUE(other->init(&p));
    STORAGE_FILE_CONTEXT working = span(3, 4);
    ASSERT_TRUE(other->openFile(kBase.c_str(), 0, &working));
    ASSERT_NE(other->write(kBase.c_str(), 2, "work", 4, &working), 0);

    const std::string killedBase = "10.0.0.7_8000_5";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The download: a file open and partly written when the kill comes.
        ::close(ready[0]);
        CellarixStorage *storage = nullptr;
        p.dwBlockSizeKB = kBlockKB;
        STORAGE_FILE_CONTEXT ctx = span(1, 2);
        const std::string bytes(3 * kBlock / 2, 'k');
        if (NewCellarixClass(&storage) && storage->init(&p) && storage->openFile(killedBase.c_str(), 0, &ctx)
            && storage->write(killedBase.c_str(), 2, bytes.data(), static_cast<uint32_t>(bytes.size()), &ctx))
            (void)!::write(ready[1], "r", 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    struct pollfd wait = {ready[0], POLLIN, 0};
    char answer = 0;
    const bool written = ::poll(&wait, 1, 10000) == 1 && ::read(ready[0], &answer, 1) == 1;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ASSERT_TRUE(written) << "the child did not start its download";
    ASSERT_EQ(partsIn(root / kOpenFolder).size(), 2u);

    // A left-over of an older build, in a camera folder: the start does not
    // look for it.
    const std::string oldBase = "10.0.0.7_8000_6";
    fs::create_directories(root / oldBase);
    const std::string older = ".20240501010000_20240501020000_1.mp4." + std::to_string(child) + ".1.part";
    std::ofstream(root / oldBase / older) << "x";

    ASSERT_TRUE(initWith("D:"));
    EXPECT_EQ(partsIn(root / kOpenFolder).size(), 1u) << "the killed download's file goes during the start";
    EXPECT_TRUE(found(cond(killedBase, 0, 23)).empty());
    EXPECT_FALSE(fs::exists(root / killedBase / "20240501010000_20240501020000_1.mp4"));
    EXPECT_TRUE(fs::exists(root / oldBase / older)) << "the start looked through the camera folders";

    working.byFlag = STORAGE_FILE_COMPLETE;
    EXPECT_TRUE(other->closeFile(kBase.c_str(), &working)) << "the file at work was left alone";
    EXPECT_EQ(readFile((root / kBase / "20240501030000_20240501040000_1.mp4").string()), "work");
    EXPECT_TRUE(partsIn(root / kOpenFolder).empty());
    other->release();
    DelCellarixClass(&other);
}

// A disk that was never looked through (written by an older build, which
// kept its temporary files in the camera folders, or its open-files folder
// was removed): its camera folders are looked through once, in the
// background, and the temporary files of processes that no longer run are
// removed; those of running processes and other files stay.
TEST_F(StorageTest, LeftOversOfADiskNeverLookedThroughGoInTheBackground)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);

    const fs::path root = m_dir / "d" / "QuayholdBackup";
    const fs::path dir = root / kBase;
    fs::create_directories(dir);
    const std::string stem = ".20240501010000_20240501020000_1.mp4.";
    const std::string dead = stem + std::to_string(child) + ".3.part";
    const std::string alive = stem + std::to_string(::getppid()) + ".3.part";
    const std::string own = stem + std::to_string(::getpid()) + ".3.part";
    const std::string other = ".hidden.part";
    for (const std::string &n : {dead, alive, own, other})
        std::ofstream(dir / n) << "x";

    ASSERT_TRUE(initWith("D:"));
    ASSERT_TRUE(eventually([&] { return fs::exists(root / kOpenFolder / kSweptMark); }));
    EXPECT_FALSE(fs::exists(dir / dead));
    for (const std::string &n : {alive, own, other})
        EXPECT_TRUE(fs::exists(dir / n)) << n;
    EXPECT_TRUE(found(cond(kBase, 0, 23)).empty());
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
