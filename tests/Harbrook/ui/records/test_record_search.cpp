// The record search page against the real data store, settings and storage
// library in a temporary program folder: recordings written through the
// storage library are found by camera, type and time range, listed, played
// through the program folder's "Player.exe", opened in their folder and
// copied.
#include "records/ExportFileThread.h"
#include "records/RetrievalViews.h"
#include "records/VideoRetrievalMainPage.h"
#include "records/VideoRetrievalWidget.h"

#include "datacenter/DataCenter.h"
#include "db/CSQLite3DB.h"
#include "program_folder.h"
#include "settings/settings.h"
#include "storage/StorageSetup.h"

#include <velui.h>

#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPluginLoader>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Borrowed pointer to the temporary folder that the ProgramFolder environment owns. It is null
// until that environment's SetUp has run, so code that runs during static initialization must not
// use it or diskFolder().
QTemporaryDir *g_dir = nullptr;

QString diskFolder()
{
    return g_dir->filePath(QStringLiteral("diskD"));
}

// A temporary program folder with drive D in it (drive E is configured by
// some tests but never present).
class ProgramFolder : public ::testing::Environment
{
public:
    // gtest calls this once, before the first test. The folder has to exist and g_dir has to be
    // set before diskFolder() is first used below. The first failed ASSERT leaves the method, so
    // the steps after it are not tried on a half made folder.
    void SetUp() override
    {
        m_dir.reset(new QTemporaryDir);
        ASSERT_TRUE(m_dir->isValid());
        g_dir = m_dir.get();
        ASSERT_TRUE(harbrook_test::setUpProgramFolder(m_dir->path(), harbrook_test::testKeySettings()));
        ASSERT_TRUE(QDir(m_dir->path()).mkdir(QStringLiteral("diskD")));
        // One string maps drive letters to folders: for a temporary folder /tmp/t it is
        // "D=/tmp/t/diskD;E=/tmp/t/diskE".
        const QString drives = QStringLiteral("D=%1;E=%2").arg(diskFolder(), m_dir->filePath(QStringLiteral("diskE")));
        ::setenv("HARBROOK_DRIVES", drives.toUtf8().constData(), 1);
        ::setenv("HARBROOK_STORAGE_RESERVE_MB", "0", 1);
        ASSERT_TRUE(CSQLite3DB::instance()->isOpen());
        CSQLite3DB::instance()->execDML("PRAGMA synchronous = OFF");
        // The skin carries the page's images.
        m_skin.reset(new QPluginLoader(QStringLiteral(HARBROOK_BIN_DIR "/libTapestra.so")));
        ASSERT_TRUE(m_skin->load()) << m_skin->errorString().toStdString();
    }

    // Runs once after the last test. The storage is released before the database closes, so it
    // does not outlive the connection. The folder itself goes later, when m_dir is destroyed
    // together with the environment.
    void TearDown() override
    {
        releaseStorage();
        CSQLite3DB::instance()->close();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QPluginLoader> m_skin;
};

::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new ProgramFolder);

// Changes the disk letters and keeps the rest of the stored configuration by reading it first.
// Each letter is a drive: "ED" means E, then D. The copy stops one byte short of the field and the
// memset has cleared that last byte, so the string is terminated even when the letters fill the
// field. A failed ASSERT ends this helper but not the test that called it.
void setDisks(const char *letters)
{
    SYSTEM_CONFIG config;
    g_systemConfig->get(&config);
    std::memset(config.Disk, 0, sizeof config.Disk);
    std::strncpy(config.Disk, letters, sizeof config.Disk - 1);
    ASSERT_TRUE(g_systemConfig->set(config));
}

// A stored device with cameras 1..channels ("Osd n" on screen).
void addDevice(const char *name, const char *ip, uint16_t port, int channels)
{
    std::unique_ptr<DEVICE_INFO> d(new DEVICE_INFO);
    d->IsUsed = 1;
    std::strcpy(d->DeviceIP, ip);
    std::strcpy(d->DeviceName, name);
    std::strcpy(d->Username, "admin");
    std::strcpy(d->Password, "pw");
    d->Port = port;
    d->ChannelCount = static_cast<int16_t>(channels);
    for (int i = 0; i < channels; ++i) {
        d->Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
        std::snprintf(d->Channels[i].OsdChannelName, 256, "%s Osd %d", name, i + 1);
    }
    ASSERT_EQ(g_dataCenter->addDevice(*d), 0);
}

// The text must match the format in full, such as "2018-10-20 09:30:33"; otherwise Qt yields an
// invalid date and time and the recording would not get the intended range.
STORAGE_TIME at(const char *text)
{
    return toStorageTime(QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

// Writes one complete recording through the storage library; its path.
QString writeRecording(const char *key, const char *start, const char *end, uint32_t type,
                       const QByteArray &bytes)
{
    // Holds a share of the storage for the whole open, write, close and search sequence. The same
    // key and context go through the first three calls, since the context carries the times and
    // the type of the recording.
    std::shared_ptr<CellarixStorage> storage = g_storage.get();
    STORAGE_FILE_CONTEXT context;
    std::memset(&context, 0, sizeof context);
    context.struStartTime = at(start);
    context.struStopTime = at(end);
    context.dwFileType = type;
    EXPECT_TRUE(storage->openFile(key, 0, &context));
    EXPECT_NE(storage->write(key, 2, bytes.constData(), static_cast<uint32_t>(bytes.size()), &context), 0);
    // Set after the write and before the close, so that closeFile() is the call that receives the
    // flag.
    context.byFlag = STORAGE_FILE_COMPLETE;
    EXPECT_TRUE(storage->closeFile(key, &context));
    // The storage picks the file's name, so the path is asked back with a search for exactly the
    // same key, times and type. The first hit is taken, so a test should give each recording its
    // own combination of these.
    STORAGE_SEARCH_COND cond;
    std::memset(&cond, 0, sizeof cond);
    cond.struStartTime = context.struStartTime;
    cond.struStopTime = context.struStopTime;
    cond.dwFileType = type;
    std::strcpy(cond.szChannelKey, key);
    STORAGE_RESULT_NODE *head = nullptr;
    EXPECT_NE(storage->search(&cond, &head), 0);
    // The result list starts with a head node that carries no file; the first recording is in
    // head->pNext. Without a list the path is empty.
    return head ? QString::fromUtf8(head->pNext->szFilePath) : QString();
}

// A file that cannot be opened gives "<missing>" instead of no bytes, so a comparison tells an
// absent file from an empty one and the failure message shows which it was.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Byte i is seed + 7 * i, cut to eight bits: 'a' gives 97, 104, 111 and so on. As 7 and 256 share
// no factor, the values repeat after 256 bytes and not sooner, so a copy with lost or shifted
// bytes is very likely to compare unequal.
QByteArray pattern(int size, char seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7);
    return bytes;
}

// Forwards to a real storage object and keeps every search condition.
class RecordingStorage : public CellarixStorage
{
public:
    explicit RecordingStorage(std::shared_ptr<CellarixStorage> inner) : m_inner(std::move(inner)) {}
    bool init(const STORAGE_INIT_PARAM *p) override { return m_inner->init(p); }
    // Left empty on purpose of the wrapper's role: releasing the wrapper does not release the real
    // storage, which other holders of the shared pointer may still use.
    void release() override {}
    bool openFile(const char *b, int r, STORAGE_FILE_CONTEXT *c) override { return m_inner->openFile(b, r, c); }
    bool closeFile(const char *b, STORAGE_FILE_CONTEXT *c) override { return m_inner->closeFile(b, c); }
    int write(const char *b, int k, const void *d, uint32_t l, STORAGE_FILE_CONTEXT *c) override
    {
        return m_inner->write(b, k, d, l, c);
    }
    int search(const STORAGE_SEARCH_COND *cond, STORAGE_RESULT_NODE **head) override
    {
        // Stores a copy, because the condition belongs to the caller and may be reused for the
        // next camera or file type. It is stored before the call is forwarded, so a search that
        // finds nothing is recorded too.
        conditions.push_back(*cond);
        return m_inner->search(cond, head);
    }
    void setReserve(uint64_t bytes) override { m_inner->setReserve(bytes); }
    int32_t lastError() override { return m_inner->lastError(); }

    // One entry per search call, in the order of the calls. Tests read it after the page has
    // finished searching and clear it to look at one search alone.
    std::vector<STORAGE_SEARCH_COND> conditions;

private:
    // Keeps the real storage alive after g_storage has been pointed at the wrapper.
    std::shared_ptr<CellarixStorage> m_inner;
};

// Forwards to a real storage object; each search waits until the test opens
// the gate (or 10 s pass).
class GatedStorage : public RecordingStorage
{
public:
    using RecordingStorage::RecordingStorage;
    // Reports its arrival first and then waits, so a test can know that a worker is inside the
    // storage before it goes on. The lock ends with the inner block: the real search runs without
    // it. While waiting, the condition variable gives up the mutex, which lets open() and
    // entered() in. After 10 seconds the search goes on anyway, so a gate left shut slows a test
    // down but does not hang it.
    int search(const STORAGE_SEARCH_COND *cond, STORAGE_RESULT_NODE **head) override
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_entered;
            // Two kinds of waiters share this condition variable, the test waiting for a count and
            // searches waiting for the gate. notify_all wakes both kinds, and each checks its own
            // predicate again.
            m_changed.notify_all();
            m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_open; });
        }
        return RecordingStorage::search(cond, head);
    }
    // There is no way to shut the gate again: m_open stays true, so searches that come after this
    // call pass without waiting.
    void open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Returns true as soon as at least count searches have arrived, or false after 10 seconds. The
    // number covers all calls since the object was made, including those that have already gone
    // through.
    bool waitForEntered(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_entered >= count; });
    }
    int entered()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entered;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_entered = 0;
};

// The page with two devices ("North" with 2 cameras, "South" with 1) kept in
// slots 0 and 2 (slot 1 was freed), the storage on drive D, and the toolkit's
// hook recording every tip and dialog.
class RecordSearch : public ::testing::Test
{
protected:
    // The order matters. The drive folder is emptied and the disk setting written before the
    // storage is created, and the devices are stored before the page is made, because the tests
    // expect them in its tree without asking for a rebuild. A failed ASSERT here also keeps gtest
    // from running the test body, so tests can use the pointers below without checking them.
    void SetUp() override
    {
        ASSERT_TRUE(QDir(diskFolder()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(diskFolder()));
        setDisks("D");
        ASSERT_EQ(createStorage(nullptr), 0);
        ASSERT_TRUE(g_storage);
        addDevice("North", "10.1.2.3", 8000, 2);
        addDevice("Gone", "10.1.2.4", 8000, 1);
        addDevice("South", "127.0.0.1", 80, 1);
        // Deleting the middle device leaves a gap in the slots, so the tests notice code that
        // takes a tree row for a slot number: South is in slot 2 but in row 1.
        ASSERT_EQ(g_dataCenter->deleteDevice("Gone", false), 0);

        page.reset(new VideoRetrievalWidget);
        page->resize(1280, 743);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        main = page->findChild<VideoRetrievalMainPage *>();
        tree = page->findChild<DeviceTreeView *>();
        results = page->findChild<RetrievalResultView *>();
        ASSERT_TRUE(main && tree && results);
        treeModel = qobject_cast<QStandardItemModel *>(tree->model());
        resultModel = results->model();
        ASSERT_TRUE(treeModel && resultModel);
        // The whole day on which the tests place most of their recordings. A test that needs
        // another range calls setRange() itself.
        setRange("2018-10-20 00:00:00", "2018-10-20 23:59:59");
    }

    // The page goes first, while the storage and the data center it works with still exist. The
    // devices are copied into a vector before the deletions, so the loop does not walk a list that
    // is changing. They must all go, because the database lives on for the next test, which
    // expects its own devices in fixed rows.
    void TearDown() override
    {
        page.reset();
        std::vector<DEVICE_INFO> devices;
        g_dataCenter->usedDevices(devices);
        for (const DEVICE_INFO &d : devices)
            g_dataCenter->deleteDevice(d.DeviceName, false);
        releaseStorage();
    }

    // Looks a widget up by its type and its object name. It returns null when nothing matches and
    // the tests use the result directly, so renaming a widget of the page means changing the name
    // here as well.
    template <typename T> T *child(const char *name) { return page->findChild<T *>(QLatin1String(name)); }

    void setRange(const char *from, const char *to)
    {
        auto *range = child<velui::RangeDateTimeEdit>("m_dateEdit");
        range->startEdit()->setDateTime(QDateTime::fromString(QLatin1String(from), "yyyy-MM-dd hh:mm:ss"));
        range->endEdit()->setDateTime(QDateTime::fromString(QLatin1String(to), "yyyy-MM-dd hh:mm:ss"));
    }

    // The device number is the row in the tree, not the storage slot.
    QStandardItem *camera(int device, int row) { return treeModel->item(device)->child(row); }

    // "Search", and the wait for its rows (the search runs on a worker).
    void search()
    {
        // The wait keeps processing events, which the worker's results need in order to reach the
        // page on the main thread. A refused search starts no worker, so the wait ends at once and
        // the helper serves the tests that expect a tip as well. The last processEvents() handles
        // what is still queued when the search has ended.
        child<QPushButton>("searchBtn")->click();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !main->isSearching(); }, 30000));
        QCoreApplication::processEvents();
    }

    QString cell(int row, int column) { return resultModel->index(row, column).data().toString(); }
    QString pathOfRow(int row)
    {
        // The path is not shown as text; it is kept as data on the cell with the action pixmaps.
        return resultModel->index(row, RetrievalResultModel::OperatorColumn).data(velui::PixmapDataRole).toString();
    }
    Qt::CheckState tick(int row) const
    {
        return Qt::CheckState(resultModel->index(row, 0).data(Qt::CheckStateRole).toInt());
    }
    void setTick(int row, Qt::CheckState state) { resultModel->setData(resultModel->index(row, 0), state, Qt::CheckStateRole); }

    // Clicks the action pixmap of a row as a user would.
    void clickAction(int row, int role)
    {
        // The delegate is asked where it draws the pixmap, so the click follows a change of
        // layout. visualRect() gives viewport coordinates, hence the click goes to the viewport
        // and not to the view. A row that is not laid out has an empty rectangle and fails the
        // check instead of clicking somewhere else. In the tests the first pixmap plays, the
        // second opens the folder and the third copies.
        const QModelIndex index = resultModel->index(row, RetrievalResultModel::OperatorColumn);
        auto *delegate = qobject_cast<velui::TableDelegate *>(results->itemDelegate(index));
        ASSERT_NE(delegate, nullptr);
        QStyleOptionViewItem option;
        option.rect = results->visualRect(index);
        const QRect rect = delegate->pixmapRect(option, index, role);
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(results->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }

    // Constructed with the fixture, before SetUp makes the page, and destroyed after TearDown has
    // dropped it, so the hook is in place for the whole life of the page.
    velui::testing::ScopedHook hook;
    std::unique_ptr<VideoRetrievalWidget> page;
    // This pointer and the ones below belong to the page or its widgets. They dangle once
    // page.reset() has run.
    VideoRetrievalMainPage *main = nullptr;
    DeviceTreeView *tree = nullptr;
    RetrievalResultView *results = nullptr;
    QStandardItemModel *treeModel = nullptr;
    QAbstractItemModel *resultModel = nullptr;
};

TEST_F(RecordSearch, TreeShowsTheStoredDevicesAndTheirCameras)
{
    EXPECT_EQ(child<QLabel>("m_titleLabel")->text(), QStringLiteral("Video Retrieval"));
    EXPECT_TRUE(child<QWidget>("bottomWidget")->isHidden());

    ASSERT_EQ(treeModel->rowCount(), 2);
    // The expected data of one camera. The text is the device name with a two digit camera number;
    // the key, under Qt::UserRole + 1, is address, port and camera number joined by underscores;
    // the on-screen name is under Qt::UserRole + 2.
    struct Camera {
        int device, row;
        const char *text, *key, *osd;
    };
    const Camera cameras[] = {
        {0, 0, "North_Camera 01", "10.1.2.3_8000_1", "North Osd 1"},
        {0, 1, "North_Camera 02", "10.1.2.3_8000_2", "North Osd 2"},
        {1, 0, "South_Camera 01", "127.0.0.1_80_1", "South Osd 1"}, // kept behind a freed slot
    };
    EXPECT_EQ(treeModel->item(0)->text(), QStringLiteral("North"));
    EXPECT_EQ(treeModel->item(1)->text(), QStringLiteral("South"));
    EXPECT_EQ(treeModel->item(1)->rowCount(), 1);
    for (const Camera &c : cameras) {
        QStandardItem *item = camera(c.device, c.row);
        EXPECT_EQ(item->text(), QLatin1String(c.text));
        EXPECT_EQ(item->data(Qt::UserRole + 1).toString(), QLatin1String(c.key));
        EXPECT_EQ(item->data(Qt::UserRole + 2).toString(), QLatin1String(c.osd));
        EXPECT_TRUE(tree->isExpanded(item->parent()->index()));
    }

    // Ticks do not survive a rebuild; a device added meanwhile appears.
    camera(0, 0)->setCheckState(Qt::Checked);
    // East takes the freed slot 1, so it is listed between North and South. Row 0 is still North,
    // and the checks below look at the row that was ticked before.
    addDevice("East", "10.1.2.5", 8000, 1);
    page->initChannelTree();
    ASSERT_EQ(treeModel->rowCount(), 3);
    EXPECT_EQ(treeModel->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(camera(0, 0)->checkState(), Qt::Unchecked);
}

TEST_F(RecordSearch, DeviceAndCameraTicksStayConsistent)
{
    QStandardItem *device = treeModel->item(0);
    // A user ticks the device with the space key: all its cameras follow.
    tree->setCurrentIndex(device->index());
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(device->checkState(), Qt::Checked);
    EXPECT_EQ(camera(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(camera(0, 1)->checkState(), Qt::Checked);

    // With one of two cameras ticked the device is partly ticked, and this change of the device
    // must not spread back down to the other camera.
    camera(0, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(device->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(camera(0, 1)->checkState(), Qt::Checked);

    // Ticking the partly ticked device ticks every camera again.
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(device->checkState(), Qt::Checked);
    EXPECT_EQ(camera(0, 0)->checkState(), Qt::Checked);

    // The device follows its cameras in both directions: none of two ticked clears it, both ticked
    // tick it fully. The last check makes sure that South took no part in any of this.
    camera(0, 0)->setCheckState(Qt::Unchecked);
    camera(0, 1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(device->checkState(), Qt::Unchecked);
    camera(0, 0)->setCheckState(Qt::Checked);
    camera(0, 1)->setCheckState(Qt::Checked);
    EXPECT_EQ(device->checkState(), Qt::Checked);
    EXPECT_EQ(treeModel->item(1)->checkState(), Qt::Unchecked);
}

TEST_F(RecordSearch, FindsTheTickedCamerasRecordingsInTheRange)
{
    // 7,200,000 bytes are 6.87 MB: shown as 7, as every size is rounded.
    const QString first = writeRecording("10.1.2.3_8000_1", "2018-10-20 09:30:33", "2018-10-20 10:00:00", 1,
                                         pattern(7200000, 'a'));
    const QString second = writeRecording("127.0.0.1_80_1", "2018-10-20 11:00:00", "2018-10-20 11:10:00", 1,
                                          QByteArray("x"));
    writeRecording("10.1.2.3_8000_1", "2018-10-21 09:00:00", "2018-10-21 09:10:00", 1, "late");   // out of range
    writeRecording("10.1.2.3_8000_2", "2018-10-20 09:00:00", "2018-10-20 09:10:00", 1, "nope");   // not ticked
    // An empty file listed by the storage (a download that got no byte yet).
    const QString empty = QFileInfo(first).path() + QStringLiteral("/20181020120000_20181020121500_1.mp4");
    // Opening for writing creates the file, and the temporary QFile closes it again at the end of
    // the statement with nothing in it.
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));

    camera(0, 0)->setCheckState(Qt::Checked);
    camera(1, 0)->setCheckState(Qt::Checked);
    search();

    ASSERT_EQ(resultModel->rowCount(), 3);
    EXPECT_EQ(child<QLabel>("currentVideoNumLabel")->text(), QStringLiteral("3"));
    struct Row {
        const char *id, *channel, *osd, *start, *end, *size;
        QString path;
    };
    // The rows are grouped by camera in tree order and sorted by time within a camera, so South's
    // 11:00 recording comes after North's 12:00 one. The numbers run on across cameras. The single
    // byte of the second recording rounds down to a size of 0, like the empty file.
    const Row rows[] = {
        {"0001", "North_Camera 01", "North Osd 1", "2018-10-20 09:30:33", "2018-10-20 10:00:00", "7", first},
        {"0002", "North_Camera 01", "North Osd 1", "2018-10-20 12:00:00", "2018-10-20 12:15:00", "0", empty},
        {"0003", "South_Camera 01", "South Osd 1", "2018-10-20 11:00:00", "2018-10-20 11:10:00", "0", second},
    };
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(tick(r), Qt::Unchecked);
        EXPECT_EQ(cell(r, 1), QLatin1String(rows[r].id));
        EXPECT_EQ(cell(r, 2), QLatin1String(rows[r].channel));
        EXPECT_EQ(cell(r, 3), QLatin1String(rows[r].osd));
        EXPECT_EQ(cell(r, 4), QLatin1String(rows[r].start));
        EXPECT_EQ(cell(r, 5), QLatin1String(rows[r].end));
        EXPECT_EQ(cell(r, 6), QLatin1String(rows[r].size));
        EXPECT_EQ(pathOfRow(r), rows[r].path);
    }
    EXPECT_TRUE(velui::testing::texts(velui::testing::Kind::Tip).isEmpty());

    // A new search numbers from 0001 again.
    camera(1, 0)->setCheckState(Qt::Unchecked);
    search();
    ASSERT_EQ(resultModel->rowCount(), 2);
    EXPECT_EQ(cell(0, 1), QStringLiteral("0001"));
    EXPECT_EQ(child<QLabel>("currentVideoNumLabel")->text(), QStringLiteral("2"));
}

TEST_F(RecordSearch, FileTypeChoosesTheSearchedCodes)
{
    // The type doubles as the hour: type 3 is recorded from 03:00:00 to 03:30:00. The start time
    // of a listed row thus tells which type was found.
    const uint32_t types[] = {1, 2, 3, 4, 5, 8};
    for (uint32_t type : types) {
        const QString start = QStringLiteral("2018-10-20 0%1:00:00").arg(type);
        const QString end = QStringLiteral("2018-10-20 0%1:30:00").arg(type);
        writeRecording("10.1.2.3_8000_1", start.toLatin1().constData(), end.toLatin1().constData(), type, "v");
    }
    // Wrap the real storage to see the conditions it is asked.
    auto recorder = std::make_shared<RecordingStorage>(g_storage.get());
    // The page is already open, but it takes the storage from g_storage when it searches, so later
    // searches go through the recorder.
    g_storage.reset(recorder);

    // What each radio button must lead to. The codes are compared in order, one search call for
    // each: motion detection asks three times, for 2, 4 and 5. Types 4 and 5 are listed under
    // motion detection and under alarm. "All" asks once with 0, and the storage then returns every
    // type.
    struct Case {
        const char *radio;
        std::vector<uint32_t> codes;
        QStringList starts; // listed rows
    };
    const Case cases[] = {
        {"allRBtn", {0}, {"01", "02", "03", "04", "05", "08"}},
        {"fixedTimeRBtn", {1}, {"01"}},
        {"motionDetectionRBtn", {2, 4, 5}, {"02", "04", "05"}},
        {"alarmRBtn", {3, 4, 5}, {"03", "04", "05"}},
        {"manualVideoRBtn", {8}, {"08"}},
    };
    camera(0, 0)->setCheckState(Qt::Checked);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.radio);
        child<QRadioButton>(c.radio)->click();
        recorder->conditions.clear();
        search();
        std::vector<uint32_t> codes;
        for (const STORAGE_SEARCH_COND &cond : recorder->conditions)
            codes.push_back(cond.dwFileType);
        EXPECT_EQ(codes, c.codes);
        QStringList starts;
        // Characters 11 and 12 of "2018-10-20 03:00:00" are the hour, here "03".
        for (int r = 0; r < resultModel->rowCount(); ++r)
            starts << cell(r, 4).mid(11, 2);
        EXPECT_EQ(starts, c.starts);
    }
}

TEST_F(RecordSearch, EachCameraIsSearchedWithExactlyItsOwnKey)
{
    auto recorder = std::make_shared<RecordingStorage>(g_storage.get());
    g_storage.reset(recorder);
    treeModel->item(0)->setCheckState(Qt::Checked); // "10.1.2.3_8000_n", the longer keys first
    treeModel->item(1)->setCheckState(Qt::Checked); // "127.0.0.1_80_1"
    search();

    const char *keys[] = {"10.1.2.3_8000_1", "10.1.2.3_8000_2", "127.0.0.1_80_1"};
    ASSERT_EQ(recorder->conditions.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        char expected[128] = {};
        std::strcpy(expected, keys[i]);
        EXPECT_EQ(std::memcmp(recorder->conditions[i].szChannelKey, expected, sizeof expected), 0) << keys[i];
        EXPECT_EQ(recorder->conditions[i].struStartTime.wYear, 2018);
        EXPECT_EQ(recorder->conditions[i].struStopTime.bySecond, 59);
    }
}

TEST_F(RecordSearch, RefusedSearchesSayWhyAndKeepTheResults)
{
    writeRecording("10.1.2.3_8000_1", "2018-10-20 09:00:00", "2018-10-20 09:10:00", 1, "v");
    camera(0, 0)->setCheckState(Qt::Checked);
    search();
    ASSERT_EQ(resultModel->rowCount(), 1);
    // The ticked row enables the export button, so the checks below can tell whether a refused
    // search has left both the rows and the button alone.
    setTick(0, Qt::Checked);
    ASSERT_TRUE(child<QPushButton>("m_exportBtn")->isEnabled());
    velui::testing::clearRecords();

    const QString alarm = QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/alarm.png");
    // The first refusal: no camera is ticked. The second one follows with a camera ticked again
    // and a disk that is not there, so each search has just one reason to be refused.
    camera(0, 0)->setCheckState(Qt::Unchecked);
    search();
    camera(0, 0)->setCheckState(Qt::Checked);
    setDisks("ED"); // E is configured but absent
    search();
    setDisks("D");
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Tip),
              (QStringList{"Please select camera.", "Cannot find disk 'E'."}));
    EXPECT_EQ(velui::testing::icons(velui::testing::Kind::Tip), (QStringList{alarm, alarm}));
    EXPECT_EQ(resultModel->rowCount(), 1);
    EXPECT_TRUE(child<QPushButton>("m_exportBtn")->isEnabled());

    // Without a storage object the search shows nothing and keeps the rows;
    // the export button waits for the next tick.
    velui::testing::clearRecords();
    releaseStorage();
    search();
    EXPECT_EQ(resultModel->rowCount(), 1);
    EXPECT_EQ(child<QLabel>("currentVideoNumLabel")->text(), QStringLiteral("1"));
    EXPECT_FALSE(child<QPushButton>("m_exportBtn")->isEnabled());
    // Neither a tip nor a dialog of any kind may have appeared.
    EXPECT_TRUE(velui::testing::records().isEmpty());

    // With the storage back and a range that holds no recording, the search does run. In contrast
    // to a refused search, it clears the old rows and says that nothing was found.
    ASSERT_EQ(createStorage(nullptr), 0);
    setRange("2019-01-01 00:00:00", "2019-01-01 23:59:59");
    search();
    EXPECT_EQ(resultModel->rowCount(), 0);
    EXPECT_EQ(child<QLabel>("currentVideoNumLabel")->text(), QStringLiteral("0"));
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Tip), QStringList{"The retrival result is empty."});
}

// The search runs on a worker: a second search asked for while the first one
// waits on the storage lists only its own recordings; the first is stopped
// after the call it is in.
TEST_F(RecordSearch, ANewSearchReplacesTheRunningOne)
{
    writeRecording("10.1.2.3_8000_1", "2018-10-20 09:00:00", "2018-10-20 09:10:00", 1, "first");
    writeRecording("10.1.2.3_8000_2", "2018-10-20 09:00:00", "2018-10-20 09:10:00", 1, "second");
    const QString south = writeRecording("127.0.0.1_80_1", "2018-10-20 10:00:00", "2018-10-20 10:10:00", 1, "v");
    auto gate = std::make_shared<GatedStorage>(g_storage.get());
    g_storage.reset(gate);

    // Both of North's cameras are ticked, so the first search still has a second camera ahead of
    // it while it is held at the gate.
    treeModel->item(0)->setCheckState(Qt::Checked);
    child<QPushButton>("searchBtn")->click();
    // Without this wait the second click could come before the first worker has reached the
    // storage, and the list of keys checked at the end would depend on timing.
    ASSERT_TRUE(gate->waitForEntered(1));
    EXPECT_TRUE(main->isSearching());
    // The window goes on answering while the worker waits.
    QTest::qWait(20);
    treeModel->item(0)->setCheckState(Qt::Unchecked);
    treeModel->item(1)->setCheckState(Qt::Checked);
    child<QPushButton>("searchBtn")->click();
    // Opened after the second click, so the first search gets its answer when it has already been
    // replaced, and its recording must not be listed.
    gate->open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !main->isSearching(); }, 20000));
    QCoreApplication::processEvents();

    ASSERT_EQ(resultModel->rowCount(), 1);
    EXPECT_EQ(pathOfRow(0), south);
    EXPECT_EQ(cell(0, 1), QStringLiteral("0001"));
    EXPECT_EQ(child<QLabel>("currentVideoNumLabel")->text(), QStringLiteral("1"));
    // North's second camera was never asked for.
    QStringList keys;
    for (const STORAGE_SEARCH_COND &cond : gate->conditions)
        keys << QLatin1String(cond.szChannelKey);
    // The exact list shows both halves of the rule: the call already under way is finished, and
    // after it the old search asks for nothing more.
    EXPECT_EQ(keys, (QStringList{"10.1.2.3_8000_1", "127.0.0.1_80_1"}));
    EXPECT_TRUE(velui::testing::texts(velui::testing::Kind::Tip).isEmpty());
}

// A page that goes while its search waits on the storage stops the search
// and is gone without touching it again.
TEST_F(RecordSearch, APageClosedDuringASearchStopsIt)
{
    writeRecording("10.1.2.3_8000_1", "2018-10-20 09:00:00", "2018-10-20 09:10:00", 1, "v");
    auto gate = std::make_shared<GatedStorage>(g_storage.get());
    g_storage.reset(gate);
    treeModel->item(0)->setCheckState(Qt::Checked); // two cameras
    child<QPushButton>("searchBtn")->click();
    ASSERT_TRUE(gate->waitForEntered(1));

    // Destroying the page may block this thread until the worker leaves the storage, so the gate
    // has to be opened from another one. The delay gives page.reset() time to begin first. The
    // lambda holds its own share of the gate.
    std::thread opener([gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gate->open();
    });
    page.reset();
    // A std::thread must be joined before it is destroyed, or the program is terminated.
    opener.join();
    // Delivers whatever the worker may still have posted. A result aimed at the page that is gone
    // would show up here.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    // Two cameras were ticked but the storage was asked once, so the search stopped between them.
    EXPECT_EQ(gate->entered(), 1);
    EXPECT_TRUE(velui::testing::records().isEmpty());
}

// With more cameras than the open tree takes, the devices are listed closed
// and a device's cameras are made when it is opened or ticked; a later visit
// keeps the rows of unchanged devices and only clears the ticks.
TEST_F(RecordSearch, ALargeTreeMakesACamerasRowsWhenNeeded)
{
    // One device more than the limit divided by 64, so the cameras exceed it whatever its value.
    // Were the limit 256, this would give 5 devices with 320 cameras.
    const int devices = VideoRetrievalMainPage::kOpenTreeCameras / 64 + 1;
    for (int n = 0; n < devices; ++n) {
        const QByteArray name = "Big" + QByteArray::number(n);
        const QByteArray ip = "10.9.0." + QByteArray::number(n + 1);
        addDevice(name.constData(), ip.constData(), 8000, 64);
    }
    const QString big1 = writeRecording("10.9.0.2_8000_64", "2018-10-20 09:00:00", "2018-10-20 09:10:00", 1, "v");
    page->initChannelTree();
    ASSERT_EQ(treeModel->rowCount(), devices + 2);
    // Big0 took the freed slot 1, before South.
    QStandardItem *first = treeModel->item(1);
    // The rows are now North, Big0, South, Big1 and then the remaining large devices.
    QStandardItem *second = treeModel->item(3);
    ASSERT_EQ(second->text(), QStringLiteral("Big1"));
    EXPECT_EQ(first->text(), QStringLiteral("Big0"));
    EXPECT_EQ(first->rowCount(), 0);
    // The model claims children although no rows exist yet; without that the view would offer no
    // way to open the device.
    EXPECT_TRUE(treeModel->hasChildren(first->index()));
    EXPECT_FALSE(tree->isExpanded(first->index()));

    // Opened: its cameras, as the small tree shows them.
    tree->expand(first->index());
    // The rows may come after expand() has returned, so the test waits for them. Ticking a closed
    // device, further down, has to make them at once and is checked without a wait.
    ASSERT_TRUE(QTest::qWaitFor([first] { return first->rowCount() == 64; }, 5000));
    EXPECT_TRUE(tree->isExpanded(first->index()));
    EXPECT_EQ(first->child(63)->text(), QStringLiteral("Big0_Camera 64"));
    EXPECT_EQ(first->child(63)->data(Qt::UserRole + 1).toString(), QStringLiteral("10.9.0.1_8000_64"));
    EXPECT_EQ(first->child(63)->data(Qt::UserRole + 2).toString(), QStringLiteral("Big0 Osd 64"));

    // Ticked while closed: every camera is made and ticked; the search finds
    // its recordings.
    second->setCheckState(Qt::Checked);
    ASSERT_EQ(second->rowCount(), 64);
    EXPECT_EQ(second->child(0)->checkState(), Qt::Checked);
    search();
    ASSERT_EQ(resultModel->rowCount(), 1);
    EXPECT_EQ(pathOfRow(0), big1);
    EXPECT_EQ(cell(0, 2), QStringLiteral("Big1_Camera 64"));

    // Every device ticked: the cameras are searched in shares side by side,
    // and the rows still come in the tree's order.
    const QString early = writeRecording("10.9.0.1_8000_1", "2018-10-20 09:00:00", "2018-10-20 09:10:00", 1, "v");
    // The last camera of the last device, whose address ends in the number of devices. With early
    // from the first large device and big1 in between, the three rows cover the beginning and the
    // end of the tree, so shares joined in the wrong order would show.
    const QString late = writeRecording("10.9.0." + QByteArray::number(devices) + "_8000_64", "2018-10-20 09:00:00",
                                        "2018-10-20 09:10:00", 1, "v");
    for (int row = 0; row < treeModel->rowCount(); ++row)
        treeModel->item(row)->setCheckState(Qt::Checked);
    search();
    ASSERT_EQ(resultModel->rowCount(), 3);
    EXPECT_EQ(pathOfRow(0), early);
    EXPECT_EQ(pathOfRow(1), big1);
    EXPECT_EQ(pathOfRow(2), late);
    for (int row = 0; row < treeModel->rowCount(); ++row)
        treeModel->item(row)->setCheckState(Qt::Unchecked);
    second->setCheckState(Qt::Checked);

    // The next visit keeps the rows and drops the ticks.
    second->child(5)->setCheckState(Qt::Unchecked);
    page->initChannelTree();
    // Compares the item's address: the row must be the same object, not a new one with equal text.
    // The checks after it rely on that, as they go on using the pointer.
    EXPECT_EQ(treeModel->item(3), second);
    EXPECT_EQ(second->rowCount(), 64);
    EXPECT_EQ(second->checkState(), Qt::Unchecked);
    EXPECT_EQ(second->child(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(second->child(63)->checkState(), Qt::Unchecked);

    // A device renamed meanwhile is shown anew.
    std::unique_ptr<DEVICE_INFO> renamed(new DEVICE_INFO);
    // The stored record is copied and just its name is changed, so the address and the cameras
    // stay the same and the name alone must be enough to make the page show the device anew.
    ASSERT_TRUE(g_dataCenter->copyDevice(g_dataCenter->findDevice("Big1"), *renamed));
    std::strcpy(renamed->DeviceName, "Renamed");
    ASSERT_EQ(g_dataCenter->modifyDevice("Big1", *renamed, false), 0);
    page->initChannelTree();
    QStringList names;
    for (int row = 0; row < treeModel->rowCount(); ++row)
        names << treeModel->item(row)->text();
    EXPECT_TRUE(names.contains(QStringLiteral("Renamed")));
    EXPECT_FALSE(names.contains(QStringLiteral("Big1")));
    // The row is looked up by name, so the test does not depend on where the renamed device is
    // placed.
    const int row = names.indexOf(QStringLiteral("Renamed"));
    treeModel->item(row)->setCheckState(Qt::Checked);
    EXPECT_EQ(treeModel->item(row)->child(0)->text(), QStringLiteral("Renamed_Camera 01"));
}

TEST_F(RecordSearch, ResultListsAreReadUpToTheFirstForeignName)
{
    const QString folder = diskFolder() + QStringLiteral("/QuayholdBackup/k");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The file names, in list order: a good one; one whose start is too short, listed with an
    // empty start time; one whose file is not created; one without underscores, which ends the
    // list; and a good one after it that must not be read. That leaves two rows.
    const QStringList names = {"20181020093033_20181020100000_x", "201810_20181020100000_1.mp4",
                               "20181020110000_20181020111000_missing", "notarecording.mp4",
                               "20181020120000_20181020121000_1.mp4"};
    // One node more than there are names, because node 0 is the head that carries no file.
    std::vector<STORAGE_RESULT_NODE> nodes(names.size() + 1);
    for (int i = 0; i < names.size(); ++i) {
        const QString path = folder + QLatin1Char('/') + names[i];
        if (!names[i].endsWith(QLatin1String("missing")))
            QFile(path).open(QIODevice::WriteOnly);
        std::memset(nodes[i + 1].szFilePath, 0, sizeof nodes[i + 1].szFilePath);
        std::strcpy(nodes[i + 1].szFilePath, path.toUtf8().constData());
    }
    // Links the nodes into a ring, the form in which the storage hands out its results: with 6
    // nodes, node 5 points back to (5 + 1) % 6 = 0, and reaching the head again means the end.
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i].pNext = &nodes[(i + 1) % nodes.size()];

    // Called directly, without a search. The nodes belong to the vector in this test, so the
    // method may read them but must not free them.
    main->addResultRows(&nodes[0], QStringLiteral("cam"), QStringLiteral("osd"));
    // The missing file is skipped; the name without three parts ends the list.
    ASSERT_EQ(resultModel->rowCount(), 2);
    EXPECT_EQ(cell(0, 4), QStringLiteral("2018-10-20 09:30:33"));
    EXPECT_EQ(cell(0, 5), QStringLiteral("2018-10-20 10:00:00"));
    // The numbers count listed rows, not files read.
    EXPECT_EQ(cell(1, 1), QStringLiteral("0002"));
    EXPECT_EQ(cell(1, 4), QString()); // not 14 digits
    EXPECT_EQ(cell(1, 5), QStringLiteral("2018-10-20 10:00:00"));
}

TEST_F(RecordSearch, PlaybackStartsThePlayerOfTheProgramFolder)
{
    // A stand-in launcher that keeps its arguments.
    const QString launcher = g_dir->filePath(QStringLiteral("Player.exe"));
    const QString argsFile = g_dir->filePath(QStringLiteral("player-args.txt"));
    {
        QFile script(launcher);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // Writes each argument on a line of its own, so an extra argument or a path split at a
        // space would change the file.
        script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n")
                         .arg(argsFile)
                         .toUtf8());
    }
    // Done after the block above has closed the file, since Linux refuses to execute a file that
    // is still open for writing.
    QFile::setPermissions(launcher, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    const QString path = writeRecording("10.1.2.3_8000_1", "2018-10-20 09:00:00", "2018-10-20 09:10:00", 1, "v");
    camera(0, 0)->setCheckState(Qt::Checked);
    search();
    ASSERT_EQ(resultModel->rowCount(), 1);

    clickAction(0, velui::FirstPixmapRole);
    // The player is a separate process, so the test polls its output. Exactly one argument is
    // expected, the path of the recording followed by a line feed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bytesOf(argsFile) == (path + QLatin1Char('\n')).toUtf8(); }, 10000))
        << bytesOf(argsFile).constData();
    QFile::remove(launcher);
}

// Receives the URLs the page asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // Qt calls this slot by its name, "open", which is why the class needs Q_OBJECT and the moc
    // file included at the end.
    void open(const QUrl &url) { urls << url; }
};

TEST_F(RecordSearch, ListOpensTheFolderOfTheRecording)
{
    const QString path = writeRecording("10.1.2.3_8000_1", "2018-10-20 09:00:00", "2018-10-20 09:10:00", 1, "v");
    camera(0, 0)->setCheckState(Qt::Checked);
    search();
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    clickAction(0, velui::SecondPixmapRole);
    // The handler is registered for the whole process and must be removed before the catcher goes
    // out of scope.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), QFileInfo(path).path() + QLatin1Char('/'));
}

// Play and list say what is missing and where the recording is: a missing
// launcher, no video player (the real launcher with nothing on PATH), no
// file manager. The user has to act on it, so it is a warning that stays
// until it is closed (not a tip that goes by itself), the folder on a line
// of its own.
TEST_F(RecordSearch, PlayAndListWithoutAPlayerSayWhatIsMissing)
{
    const QString path = writeRecording("10.1.2.3_8000_1", "2018-10-20 09:00:00", "2018-10-20 09:10:00", 1, "v");
    camera(0, 0)->setCheckState(Qt::Checked);
    search();
    ASSERT_EQ(resultModel->rowCount(), 1);
    const QString folder = QFileInfo(path).path() + QLatin1Char('/');
    // Clicks one action and returns the warnings it led to. The records are cleared first, so each
    // call sees its own result. The wait is needed because the outcome of a started program can
    // arrive after the click has returned.
    const auto warningAfter = [&](int role) {
        velui::testing::clearRecords();
        clickAction(0, role);
        EXPECT_TRUE(QTest::qWaitFor([] { return !velui::testing::texts(velui::testing::Kind::Warning).isEmpty(); },
                                    10000));
        EXPECT_TRUE(velui::testing::texts(velui::testing::Kind::Tip).isEmpty());
        EXPECT_EQ(velui::testing::icons(velui::testing::Kind::Warning),
                  QStringList{":/Tapestra/Harbrook/Images/Harbrook/icon/alarm.png"});
        return velui::testing::texts(velui::testing::Kind::Warning);
    };

    const QString launcher = g_dir->filePath(QStringLiteral("Player.exe"));
    QFile::remove(launcher);
    EXPECT_EQ(warningAfter(velui::FirstPixmapRole),
              QStringList{"Player.exe is missing from the program folder. The recording is in:\n" + folder});

    ASSERT_TRUE(QFile::copy(QStringLiteral(HARBROOK_BIN_DIR "/Player.exe"), launcher));
    const QByteArray searchPath = qgetenv("PATH");
    // An empty folder as the whole PATH hides the installed programs. The launcher is still found,
    // since it is in the program folder, so it is the launcher's own search for a player that
    // fails.
    QTemporaryDir nothing;
    qputenv("PATH", nothing.path().toUtf8());
    EXPECT_EQ(warningAfter(velui::FirstPixmapRole),
              QStringList{"No video player found (ffplay or xdg-open). The recording is in:\n" + folder});
    EXPECT_EQ(warningAfter(velui::SecondPixmapRole),
              QStringList{"No file manager found (xdg-open). The recording is in:\n" + folder});
    // The variable belongs to the whole process, so later tests would otherwise run without their
    // programs too.
    qputenv("PATH", searchPath);
    QFile::remove(launcher);
}

TEST_F(RecordSearch, CopiesTickedRecordingsUnderTheirLastTwoFolders)
{
    const QString a = writeRecording("10.1.2.3_8000_1", "2018-10-20 09:00:00", "2018-10-20 09:10:00", 1,
                                     pattern(300000, 'a'));
    const QString b = writeRecording("127.0.0.1_80_1", "2018-10-20 10:00:00", "2018-10-20 10:10:00", 8,
                                     pattern(1000, 'b'));
    const QString c = writeRecording("10.1.2.3_8000_2", "2018-10-20 11:00:00", "2018-10-20 11:10:00", 1, "c");
    treeModel->item(0)->setCheckState(Qt::Checked);
    treeModel->item(1)->setCheckState(Qt::Checked);
    search();
    ASSERT_EQ(resultModel->rowCount(), 3);

    auto *exportBtn = child<QPushButton>("m_exportBtn");
    EXPECT_FALSE(exportBtn->isEnabled());
    // Maps each row to its recording, 0 for a, 1 for b and 2 for c, so that exactly c stays
    // unticked whatever the order of the rows.
    int rowOf[3];
    for (int r = 0; r < 3; ++r)
        rowOf[r] = pathOfRow(r) == a ? 0 : pathOfRow(r) == b ? 1 : 2;
    for (int r = 0; r < 3; ++r)
        if (rowOf[r] != 2)
            setTick(r, Qt::Checked);
    EXPECT_TRUE(exportBtn->isEnabled());

    QTemporaryDir out;
    // The expected target: the chosen folder, then the last two folders of the source, then its
    // file name. A longer or different file is placed there beforehand to check that the copy
    // replaces it completely.
    const QString older = out.filePath(QStringLiteral("QuayholdBackup/10.1.2.3_8000_1/") + QFileInfo(a).fileName());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(older).path()));
    {
        QFile stale(older);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("an older copy that is longer than nothing");
    }
    // The answer is queued before the click, because the folder dialog asks for it during the
    // click. The checks follow without a wait, so the click has to return after the copying is
    // done.
    velui::testing::pushFileAnswer(out.path());
    QTest::mouseClick(exportBtn, Qt::LeftButton);

    EXPECT_EQ(bytesOf(older), bytesOf(a));
    EXPECT_EQ(bytesOf(out.filePath(QStringLiteral("QuayholdBackup/127.0.0.1_80_1/") + QFileInfo(b).fileName())),
              bytesOf(b));
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("QuayholdBackup/10.1.2.3_8000_2"))));
    EXPECT_EQ(QDir(QFileInfo(older).path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::File), QStringList{"Export Path"});
    // For a file dialog the hook keeps the folder it opened in under icons. Nothing has been
    // chosen before in this page, so it is the home folder.
    EXPECT_EQ(velui::testing::icons(velui::testing::Kind::File), QStringList{QDir::homePath()});
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Busy), QStringList{"Copying..."});
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Tip), QStringList{"exported."});

    // Unticking the last ticked row disables the button again.
    for (int r = 0; r < 3; ++r)
        setTick(r, Qt::Unchecked);
    EXPECT_FALSE(exportBtn->isEnabled());
    Q_UNUSED(c);
}

TEST_F(RecordSearch, CopyOntoItselfKeepsTheRecording)
{
    const QByteArray bytes = pattern(5000, 'k');
    const QString path = writeRecording("10.1.2.3_8000_1", "2018-10-20 09:00:00", "2018-10-20 09:10:00", 1, bytes);
    camera(0, 0)->setCheckState(Qt::Checked);
    search();
    ASSERT_EQ(resultModel->rowCount(), 1);

    // The drive folder itself, reached through a link, is chosen as target.
    QTemporaryDir elsewhere;
    // Through the link, source and target have different paths but are the same file. A comparison
    // of the path texts would not notice, and opening the target for writing would empty the
    // recording before it was read.
    const QString link = elsewhere.filePath(QStringLiteral("drive"));
    ASSERT_TRUE(QFile::link(diskFolder(), link));
    velui::testing::pushFileAnswer(link);
    clickAction(0, velui::ThirdPixmapRole);

    EXPECT_EQ(bytesOf(path), bytes);
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Tip), QStringList{"exported."});

    // Cancelling the folder dialog copies nothing. The dialog opens in the
    // folder chosen last.
    velui::testing::clearRecords();
    // No answer is queued this time, which counts as cancelling the dialog.
    clickAction(0, velui::ThirdPixmapRole);
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::File), QStringList{"Export Path"});
    EXPECT_EQ(velui::testing::icons(velui::testing::Kind::File), QStringList{link});
    EXPECT_TRUE(velui::testing::texts(velui::testing::Kind::Busy).isEmpty());

    // An empty list is refused with a tip. It is the one tip since the records were cleared, so
    // the cancelled dialog gave none.
    main->exportFiles(QStringList());
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Tip), QStringList{"Please select the list first."});
}

TEST(ExportFileThread, RefusesHostileOrShortPaths)
{
    struct Case {
        const char *source;
        const char *file; // null: refused
    };
    // The last three parts of the source are appended to the target folder, so what comes before
    // them does not matter and a relative path will do. Fewer than three parts are refused, and so
    // is an empty part, "." or ".." among them: "/d/x/../name" ends in "x", ".." and "name", and
    // ".." would lead out of the folder meant for the copy.
    const Case cases[] = {
        {"/d/QuayholdBackup/key/name.mp4", "/out/QuayholdBackup/key/name.mp4"},
        {"A/B/name", "/out/A/B/name"},
        {"B/name", nullptr},
        {"name", nullptr},
        {"/d/../../name", nullptr},
        {"/d/x/../name", nullptr},
        {"/d/./x/name", nullptr},
        {"/d/x//name", nullptr},
        {"/d/x/y/..", nullptr},
        {"/d/x/y/.", nullptr},
        {"/d/x/y/", nullptr},
    };
    for (const Case &c : cases) {
        QString file;
        const bool ok = ExportFileThread::targetOf(QLatin1String(c.source), QStringLiteral("/out/"), nullptr, &file);
        EXPECT_EQ(ok, c.file != nullptr) << c.source;
        if (c.file) {
            EXPECT_EQ(file, QLatin1String(c.file)) << c.source;
        }
    }

    // A refused path stops the copy with a failure and writes nothing.
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("a/b/good.mp4"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(good).path()));
    QFile(good).open(QIODevice::WriteOnly);
    ExportFileThread thread;
    QSignalSpy over(&thread, &ExportFileThread::signalCopyOver);
    // The refused path comes first and a good one second, so a missing "out" folder shows that the
    // copy stopped at the refusal and did not skip to the next file.
    thread.setParam({dir.filePath(QStringLiteral("a/../good.mp4")), good}, dir.filePath(QStringLiteral("out/")));
    thread.start();
    // The spy records in the thread that emits the signal, so no event loop is needed: once wait()
    // has returned, the count is final.
    ASSERT_TRUE(thread.wait(10000));
    ASSERT_EQ(over.count(), 1);
    EXPECT_FALSE(over.at(0).at(0).toBool());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("out"))));
}

} // namespace

#include "test_record_search.moc"
