// Storage set-up: the init record, the one storage object with its shared
// ownership, and the report of write errors to the panel's sink.
#include "storage/StorageSetup.h"

#include "cellarix_diskspace.h"

#include "cipher/StringCipher.h"
#include "db/CSQLite3DB.h"
#include "log/LogTable.h"
#include "program_folder.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Points into the directory that ProgramFolder owns. It is null until SetUp has made the
// directory, so only code running inside a test may read it.
QTemporaryDir *g_dir = nullptr;

// A temporary program folder (copy of the shipped database) and one drive D
// in it, in place before the first database or drive use of the process.
class ProgramFolder : public ::testing::Environment
{
public:
    // The environment variables and the cipher key go in before CSQLite3DB::instance() is first
    // called. A failed ASSERT leaves SetUp at once, so later steps never work on a half-made
    // folder.
    void SetUp() override
    {
        m_dir.reset(new QTemporaryDir);
        ASSERT_TRUE(m_dir->isValid());
        g_dir = m_dir.get();
        ASSERT_TRUE(harbrook_test::setUpProgramFolder(m_dir->path()));
        ASSERT_TRUE(QDir(m_dir->path()).mkdir("diskD"));
        setenv("HARBROOK_DRIVES", ("D=" + m_dir->filePath("diskD")).toUtf8().constData(), 1);
        setenv("HARBROOK_STORAGE_RESERVE_MB", "0", 1);
        swapCipherKey(CipherKey{"storage key 16 b", "storage iv 16 by"});
        ASSERT_TRUE(CSQLite3DB::instance()->isOpen());
    }

    // The storage goes first, while the database is still open. The directory is deleted later,
    // with the member m_dir, so both have let go of their files by then.
    void TearDown() override
    {
        releaseStorage();
        CSQLite3DB::instance()->close();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new ProgramFolder);

// Reads the stored record, changes two fields and writes it back, so the other settings survive. A
// failed ASSERT here returns from this helper only; the calling test goes on.
void setDisks(const char *letters, int16_t diskMode)
{
    SYSTEM_CONFIG config;
    g_systemConfig->get(&config);
    // strncpy copies at most size - 1 bytes, so the last byte keeps this zero and the text stays
    // terminated.
    std::memset(config.Disk, 0, sizeof config.Disk);
    std::strncpy(config.Disk, letters, sizeof config.Disk - 1);
    config.DiskMode = diskMode;
    ASSERT_TRUE(g_systemConfig->set(config));
}

// Only its address counts: the init record test compares pfnWriteError with it.
int dummyCallback(int, const char *, const STORAGE_FILE_CONTEXT *, int)
{
    return 0;
}

// Describes a half-hour recording, 08:00 to 08:30. Zeroing the record first means that byFlag
// starts at 0, so a file counts as unfinished until a test sets STORAGE_FILE_COMPLETE.
STORAGE_FILE_CONTEXT fileContext()
{
    STORAGE_FILE_CONTEXT context;
    std::memset(&context, 0, sizeof context);
    context.struStartTime = {2019, 3, 1, 8, 0, 0, 0};
    context.struStopTime = {2019, 3, 1, 8, 30, 0, 0};
    context.dwFileType = 1;
    return context;
}

// Hidden files are listed too, so a leftover part file would show up in the count. Sorting makes
// the result independent of the directory order.
QStringList backedUpFiles()
{
    QStringList files;
    QDirIterator it(g_dir->filePath("diskD"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(g_dir->filePath("diskD")).relativeFilePath(it.next());
    files.sort();
    return files;
}

TEST(StorageSetup, InitRecordFromTheDiskSettings)
{
    // DiskMode 1 passes the callback on and turns overwriting off; DiskMode 0 does the reverse.
    // Each letter becomes a pair such as "D:": 12 letters give 24 characters, while 13 would need
    // 26, and then the letters are passed on unchanged.
    struct Case {
        const char *disk;
        int16_t diskMode;
        const char *root;
        bool callback;
        uint8_t overwrite;
    };
    const Case cases[] = {
        {"D", 1, "D:", true, 0},
        {"DE", 0, "D:E:", false, 1},
        {"CDEFGHIJKLMN", 1, "C:D:E:F:G:H:I:J:K:L:M:N:", true, 0},
        {"CDEFGHIJKLMNO", 1, "CDEFGHIJKLMNO", true, 0}, // pairs would not fit
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.disk);
        SYSTEM_CONFIG config;
        std::strncpy(config.Disk, c.disk, sizeof config.Disk - 1);
        config.DiskMode = c.diskMode;
        const STORAGE_INIT_PARAM p = makeStorageInitParam(config, dummyCallback);
        EXPECT_STREQ(p.szRoot, c.root);
        EXPECT_EQ(p.pfnWriteError, c.callback ? &dummyCallback : nullptr);
        EXPECT_EQ(p.byOverwrite, c.overwrite);
        EXPECT_EQ(p.dwMaxOpenFiles, 64u);
        EXPECT_EQ(p.byEnable, 1);
        EXPECT_EQ(p.dwBlockSizeKB, 256u);
    }
}

TEST(StorageSetup, CreateAgainstTheDriveMap)
{
    // The result alone does not tell whether a storage exists: an empty disk list also returns 0.
    // Callers have to test g_storage as well.
    struct Case {
        const char *disk;
        int result;
        bool storage;
    };
    const Case cases[] = {
        {"", 0, false},                   // no backup disk: runs without storage
        {"Q", STORAGE_ERR_NO_DISK, false}, // letter not in the drive map
        {"D", 0, true},
        {"QD", 0, true},                  // one present disk is enough
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.disk);
        setDisks(c.disk, 1);
        EXPECT_EQ(createStorage(onStorageWriteError), c.result);
        EXPECT_EQ(static_cast<bool>(g_storage), c.storage);
    }
}

TEST(StorageSetup, ReferenceOutlivesAReset)
{
    // An earlier test may have left a storage object behind. It is released before its folder is
    // removed, and the empty folder lets the file count at the end cover this test alone.
    releaseStorage();
    QDir(g_dir->filePath("diskD/QuayholdBackup")).removeRecursively();
    setDisks("D", 1);
    ASSERT_EQ(createStorage(onStorageWriteError), 0);
    // This copy is a second owner. It keeps the object alive when createStorage below drops the
    // one in g_storage.
    std::shared_ptr<CellarixStorage> storage = g_storage.get();
    ASSERT_TRUE(storage);
    STORAGE_FILE_CONTEXT context = fileContext();
    ASSERT_TRUE(storage->openFile("127.0.0.1_8000_1", 0, &context));

    // The disks change while a download still holds its reference.
    setDisks("", 1);
    ASSERT_EQ(createStorage(onStorageWriteError), 0);
    EXPECT_FALSE(g_storage);
    const char data[] = "stream bytes";
    // Success is nonzero here, unlike createStorage, where it is 0. sizeof counts the terminating
    // zero, so 13 bytes are written.
    EXPECT_NE(storage->write("127.0.0.1_8000_1", 2, data, sizeof data, &context), 0);
    context.byFlag = STORAGE_FILE_COMPLETE;
    EXPECT_TRUE(storage->closeFile("127.0.0.1_8000_1", &context));

    // The last reference releases the object, which gives up a file still
    // open: it is incomplete.
    STORAGE_FILE_CONTEXT unfinished = fileContext();
    ASSERT_TRUE(storage->openFile("127.0.0.1_8000_2", 0, &unfinished));
    EXPECT_NE(storage->write("127.0.0.1_8000_2", 2, data, sizeof data, &unfinished), 0);
    storage.reset();
    const QStringList files = backedUpFiles();
    // One file means that the completed recording stayed and the unfinished one left nothing, not
    // even a hidden file. The ASSERT also guards the access to files[0].
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith("QuayholdBackup/127.0.0.1_8000_1/")) << files[0].toStdString();
    EXPECT_TRUE(files[0].endsWith(".mp4"));
}

// ---- Write errors ------------------------------------------------------------------

class RecordingSink : public StorageErrorSink
{
public:
    // The sink is registered for exactly its own lifetime, so a block around it decides when
    // errors have a receiver. A newly registered sink gets a report even if an earlier one has
    // used its own up.
    RecordingSink() { setStorageErrorSink(this); }
    ~RecordingSink() override { clearStorageErrorSink(this); }
    QStringList shown;

protected:
    // The list has no lock. The test with several threads reads it only after joining them.
    void emitStorageError(const QString &text) override { shown << text; }
};

// The window reaches 600 seconds to either side of now, so rows written moments ago are inside it.
std::vector<LOG_INFO> storageLogRows()
{
    std::vector<LOG_INFO> rows;
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    selectLogRows(rows, 2, now - 600, now + 600);
    return rows;
}

TEST(StorageWriteError, OneReportPerSetUp)
{
    // The first reportable error uses up the report: {1, 6} shows the text for 1 and drops the 6.
    // Kind 3 gives neither a text nor a log row.
    struct Case {
        const char *name;
        std::vector<int> kinds;
        QStringList shown;
    };
    const Case cases[] = {
        {"two write failures", {6, 6}, {"Write File Error."}},
        {"disk not writable first", {1, 6}, {"Disk cannot be writen."}},
        {"other kind", {3}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, rows of the previous case would be counted in the comparison below.
        ASSERT_TRUE(CSQLite3DB::instance()->execDML("DELETE FROM Log_Table;"));
        RecordingSink sink;
        for (int kind : c.kinds)
            EXPECT_EQ(onStorageWriteError(kind, "127.0.0.1_8000_1", nullptr, 5), 0);
        EXPECT_EQ(sink.shown, c.shown);
        const std::vector<LOG_INFO> rows = storageLogRows();
        ASSERT_EQ(rows.size(), static_cast<size_t>(c.shown.size()));
        for (const LOG_INFO &row : rows) {
            EXPECT_EQ(row.LogSubType, 9);
            EXPECT_EQ(QString::fromUtf8(row.LogContents), c.shown.value(0));
        }
    }
}

TEST(StorageWriteError, ArmedAgainAfterAResetAndDroppedWithoutPanel)
{
    ASSERT_TRUE(CSQLite3DB::instance()->execDML("DELETE FROM Log_Table;"));
    {
        RecordingSink sink;
        onStorageWriteError(6, nullptr, nullptr, 0);
        // Without arming again, the next error would be dropped, as the second one is in
        // OneReportPerSetUp.
        sink.armStorageErrorNotice();
        onStorageWriteError(1, nullptr, nullptr, 0);
        EXPECT_EQ(sink.shown, QStringList({"Write File Error.", "Disk cannot be writen."}));
    }
    // The panel is gone: nothing is logged or shown.
    onStorageWriteError(6, nullptr, nullptr, 0);
    EXPECT_EQ(storageLogRows().size(), 2u);
}

TEST(StorageWriteError, ConcurrentErrorsReportOnce)
{
    RecordingSink sink;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] {
            for (int n = 0; n < 20; ++n)
                onStorageWriteError(6, nullptr, nullptr, 0);
        });
    // The joins must come before the check and before the sink is destroyed. By then 4 threads
    // have made 80 calls, of which one may report.
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(sink.shown.size(), 1);
}

TEST(StorageWriteError, RealWriteFailureReachesTheSink)
{
    RecordingSink sink;
    setDisks("D", 1);
    ASSERT_EQ(createStorage(onStorageWriteError), 0);
    std::shared_ptr<CellarixStorage> storage = g_storage.get();
    ASSERT_TRUE(storage);
    // Every disk lacks room: the library reports the disk as not writable.
    cellarix::setFreeSpaceProbe([](const std::string &) -> uint64_t { return 0; });
    // The environment sets the reserve to 0; with a reserve of 1, the probe's answer of 0 bytes is
    // too little.
    storage->setReserve(1);
    STORAGE_FILE_CONTEXT context = fileContext();
    EXPECT_FALSE(storage->openFile("127.0.0.1_8000_2", 0, &context));
    // The probe is shared by the whole process, so it is taken out before later tests. The check
    // above is an EXPECT, so this line is reached even when it fails.
    cellarix::setFreeSpaceProbe(nullptr);
    EXPECT_EQ(sink.shown, QStringList({"Disk cannot be writen."}));
}

TEST(StorageSetup, TimeText)
{
    // The moment is built from local time, so the expected text holds in any time zone. The second
    // value, 2^50 seconds, lies some 35 million years ahead, and its year alone has eight digits.
    const int64_t moment = QDateTime(QDate(2019, 3, 1), QTime(8, 5, 9)).toSecsSinceEpoch();
    EXPECT_EQ(timeText(moment), "2019-03-01 08:05:09");
    EXPECT_EQ(timeText(int64_t(1) << 50), ""); // does not fit 19 characters
}

} // namespace
