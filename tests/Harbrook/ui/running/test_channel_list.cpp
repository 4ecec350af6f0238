// The channel list of a plan ("Channel Infomation"): its grid of thumbnail
// cards, removing channels, and new thumbnails taken from recorder-sim.

#include "running/ChannelShowMoreInfo.h"
#include "running/ChannelShowMoreWidget.h"

#include "datacenter/DataCenter.h"
#include "device/ChannelItem.h"
#include "program_folder.h"
#include "qrm_clock.h"
#include "recorder_sim_fixture.h"
#include "stored_device.h"
#include "thumbnail/LoadPicThread.h"
#include "utils/utils.h"

#include <korvex.h>
#include <velui_controls.h>
#include <velui_testing.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPluginLoader>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QToolButton>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

using harbrook_test::RecorderSim;
using velui::testing::Kind;

namespace {

// Filled once by ProgramFolder::SetUp, so it is still empty during static initialisation. The
// value ends in a slash, so names are appended to it directly. ChannelList deletes the whole
// folder before and after each test.
QString g_pictureFolder;

// A temporary program folder with the shipped database (devices are taken out of
// the store as the device page does), the skin, and a clock whose sleeps return
// at once so each run of the picture thread ends quickly.
class ProgramFolder : public ::testing::Environment {
public:
    // GoogleTest runs this once, before the first test and so before any KVX_Init(). The program
    // folder has to be set up before getExeDir() is asked for the picture path.
    void SetUp() override
    {
        m_dir.reset(new QTemporaryDir);
        ASSERT_TRUE(m_dir->isValid());
        ASSERT_TRUE(harbrook_test::setUpProgramFolder(m_dir->path()));
        // The last argument, 1, overwrites a value already in the environment, so the outer shell
        // cannot change the timeouts the tests run with.
        setenv("HARBROOK_KVX_CONNECT_TIMEOUT_MS", "3000", 1);
        setenv("HARBROOK_KVX_RECV_TIMEOUT_MS", "5000", 1);
        g_pictureFolder = QString::fromStdString(getExeDir()) + QStringLiteral("ChannelPicture/");
        qrm::setClock(&m_clock);
        ASSERT_TRUE(m_skin.load()) << m_skin.errorString().toStdString();
    }
    // The installed clock is a member of this object, so the global pointer is cleared before the
    // object is destroyed.
    void TearDown() override { qrm::setClock(nullptr); }

private:
    // Created in SetUp, not with the object, because the object itself is made during static
    // initialisation. Destroying it removes the directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    qrm::FastClock m_clock{0};
    QPluginLoader m_skin{QStringLiteral(HARBROOK_BIN_DIR "/libTapestra.so")}; // pictures and icons
};

// The initialiser registers the environment before main() starts the tests. GoogleTest takes
// ownership of the object, so nothing here deletes it.
[[maybe_unused]] const auto* g_env = ::testing::AddGlobalTestEnvironment(new ProgramFolder);

QString picturePath(const std::string& address, unsigned port, int camera)
{
    return g_pictureFolder + QString::fromStdString(address) + QStringLiteral("_%1_%2.jpg").arg(port).arg(camera - 1);
}

// The folder is made first because ChannelList::SetUp removes it and QFile does not create parent
// folders. A failed ASSERT leaves only this helper: the calling test is marked failed but goes on.
// The file is closed on return, so its content is complete for the caller.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class ChannelList : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(KVX_Init(), 1);
        QDir(g_pictureFolder).removeRecursively();
        m_panel.reset(new ChannelShowMoreWidget);
        m_panel->resize(722, 473);
        // Borrowed from the panel, which owns it; the pointer is valid only until m_panel is
        // reset.
        m_info = m_panel->info();
    }
    void TearDown() override
    {
        // The panel goes first because destroying it waits for the picture thread. Only then are
        // the stored devices and the KVX library, which that thread works with, taken away.
        m_panel.reset();
        harbrook_test::removeStoredDevices();
        KVX_Cleanup();
        QDir(g_pictureFolder).removeRecursively();
    }

    // The slot is the device number that plan entries refer to: a device put in slot 5 is reached
    // with PLAN_CHANNEL(5, camera). No card appears until showPlan() is called.
    void putDevice(int slot, const char* name, const std::string& address, unsigned port, int cameras)
    {
        harbrook_test::storeDevice(slot, name, address, port, cameras);
    }
    // Opens the panel on a plan of the fixture's records (kind 1 scheduled,
    // 0 manual), as the main window does.
    void showPlan(int plan, int kind)
    {
        m_panel->setPlanData(m_groups.get());
        m_panel->setManualPlanData(m_manual.get());
        // The records and the plan index are set before showChannels(), which builds the cards
        // from them for the given kind.
        m_panel->setCurrentPlan(plan);
        m_panel->showChannels(kind);
        m_panel->show();
    }

    QStringList cardNames() const
    {
        QStringList names;
        for (const ChannelItem* card : m_info->cards()) {
            names << card->channelName();
        }
        return names;
    }
    template <class T>
    T* child(const char* name) const
    {
        // Searches below m_info only; the OK and close buttons are looked up from m_panel instead.
        // The name must match the object name exactly, since a miss gives null and the callers use
        // the result at once.
        return m_info->findChild<T*>(QString::fromLatin1(name));
    }
    // The index is the card's position in the grid, not the plan entry; the two differ as soon as
    // an entry has no card.
    void selectCard(int i) { QTest::mouseClick(m_info->cards()[i]->findChild<QLabel*>("pictureLabel"), Qt::LeftButton); }
    void clickDelete() { child<QPushButton>("delChannelBtn")->click(); }
    // The refresh button is hidden for as long as loading lasts. isHidden() reports the button's
    // own state, so the answer holds even when the panel itself is closed or not yet shown.
    bool loading() const { return child<QPushButton>("refreshBtn")->isHidden(); }
    bool loadingShown() const
    {
        return !child<QLabel>("m_gifLabel")->isHidden() && !child<QLabel>("m_loadingLabel")->isHidden();
    }

    std::unique_ptr<ChannelShowMoreWidget> m_panel;
    ChannelShowMoreInfo* m_info = nullptr;
    // The caller's 32 records of each kind.
    std::unique_ptr<GROUP_INFO[]> m_groups{new GROUP_INFO[MAX_GROUP_NUM]};
    // Members are destroyed in reverse order, so these records would go before the panel that was
    // given pointers to them. TearDown() avoids that by resetting the panel first.
    std::unique_ptr<MANUAL_PLAN_INFO[]> m_manual{new MANUAL_PLAN_INFO[MAX_MANUAL_PLAN_NUM]};
};

// ---- The grid and removing channels ---------------------------------------------------

TEST_F(ChannelList, SameCameraOnTwoDevicesFreesExactlyTheSelectedEntry)
{
    // Both devices have a camera 1, so the channel number alone cannot tell cards 0 and 1 apart.
    // Removal has to go by plan entry.
    putDevice(2, "nvrA", "127.0.0.1", 8000, 2);
    putDevice(5, "nvrB", "127.0.0.2", 8000, 2);
    GROUP_INFO& plan = m_groups[3];
    plan.Channels[0] = PLAN_CHANNEL(2, 1);
    plan.Channels[1] = PLAN_CHANNEL(5, 1);
    plan.Channels[2] = PLAN_CHANNEL(2, 2);
    // Same plan index in the other kind of records, to show that removal stays within the kind
    // being displayed.
    m_manual[3].Channels[0] = PLAN_CHANNEL(5, 2);

    showPlan(3, 1);
    ASSERT_EQ(cardNames(), (QStringList{"nvrA_Camera 01", "nvrB_Camera 01", "nvrA_Camera 02"}));
    EXPECT_EQ(m_info->cards()[1]->channelId(), 1);
    EXPECT_EQ(m_info->cards()[1]->picturePath(), picturePath("127.0.0.2", 8000, 1));

    velui::testing::ScopedHook hook;
    // The answer is queued before the click because the question is asked and answered inside it.
    // Here 1 confirms and 0 cancels.
    velui::testing::pushAnswer(1);
    selectCard(1);
    clickDelete();
    EXPECT_EQ(velui::testing::texts(Kind::Question), QStringList{"Sure to delete selected channels?"});
    EXPECT_EQ(cardNames(), (QStringList{"nvrA_Camera 01", "nvrA_Camera 02"}));
    // Entry 1 is gone, so the cards now stand for entries 0 and 2: card position 1 maps to entry
    // 2.
    EXPECT_EQ(m_info->entryOfCard(1), 2);

    // Nothing reaches the caller before the panel is confirmed.
    EXPECT_EQ(plan.Channels[1].DeviceID, 5);
    QSignalSpy ok(m_panel.get(), &BaseRightPushWidget::signalOkWidget);
    m_panel->findChild<QPushButton*>(QStringLiteral("m_okBtn"))->click();
    ASSERT_EQ(ok.count(), 1);
    m_panel->applyChanges();
    EXPECT_EQ(plan.Channels[0].DeviceID, 2);
    EXPECT_EQ(plan.Channels[0].CameraIndex, 1);
    // The removed entry is freed in place. Entry 2 keeps its index and is not moved up to close
    // the gap.
    EXPECT_TRUE(plan.Channels[1].isFree());
    EXPECT_EQ(plan.Channels[2].DeviceID, 2);
    EXPECT_EQ(plan.Channels[2].CameraIndex, 2);
    EXPECT_EQ(m_manual[3].Channels[0].DeviceID, 5) << "manual plans untouched";
}

TEST_F(ChannelList, CancelOrNoSelectionKeepsTheGridAndThePlan)
{
    putDevice(1, "nvr", "127.0.0.1", 8000, 3);
    for (int c = 0; c < 3; ++c) {
        m_groups[0].Channels[c] = PLAN_CHANNEL(1, int16_t(c + 1));
    }
    showPlan(0, 1);

    velui::testing::ScopedHook hook;
    clickDelete();
    EXPECT_EQ(velui::testing::texts(Kind::Question), QStringList{"Please select at least one channel."});
    EXPECT_EQ(velui::testing::icons(Kind::Question),
              QStringList{":/Tapestra/Harbrook/Images/Harbrook/icon/tip.png"});

    // Drops the first prompt from the record, so the next check sees only the question asked for
    // the two selected cards.
    velui::testing::clearRecords();
    velui::testing::pushAnswer(0);
    selectCard(0);
    selectCard(2);
    clickDelete();
    EXPECT_EQ(velui::testing::texts(Kind::Question), QStringList{"Sure to delete selected channels?"});
    ASSERT_EQ(m_info->cards().size(), 3);
    for (const ChannelItem* card : m_info->cards()) {
        EXPECT_FALSE(card->isChecked());
    }
    // Applying after a cancelled delete must leave all three entries as they were.
    m_panel->applyChanges();
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(m_groups[0].Channels[c].CameraIndex, c + 1);
    }
}

TEST_F(ChannelList, NineCardsLieFourFourOneAndEntriesWithoutAChannelGetNone)
{
    putDevice(4, "cam", "127.0.0.1", 8000, 9);
    m_groups[1].Channels[0] = PLAN_CHANNEL(4, 9);
    MANUAL_PLAN_INFO& plan = m_manual[1];
    // Cameras 1 to 9 go into the even entries 0 to 16, leaving gaps for the two entries below that
    // must get no card.
    for (int c = 0; c < 9; ++c) {
        plan.Channels[2 * c] = PLAN_CHANNEL(4, int16_t(c + 1));
    }
    plan.Channels[1] = PLAN_CHANNEL(4, -1);   // no camera
    plan.Channels[3] = PLAN_CHANNEL(700, 1);  // device not in the store

    showPlan(1, 0);
    ASSERT_EQ(m_info->cards().size(), 9);
    auto* grid = qobject_cast<QGridLayout*>(child<QWidget>("showMoreChannelWidget")->layout());
    ASSERT_NE(grid, nullptr);
    for (int i = 0; i < 9; ++i) {
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(m_info->cards()[i]), &row, &column, &rowSpan, &columnSpan);
        // Four cards to a row: card 5 lies in row 1, column 1, and card 8 alone in row 2, column
        // 0.
        EXPECT_EQ(row, i / 4) << i;
        EXPECT_EQ(column, i % 4) << i;
        EXPECT_EQ(m_info->cards()[i]->channelId(), i + 1);
    }

    // Removing one channel of the manual plan writes the manual records only.
    velui::testing::ScopedHook hook;
    velui::testing::pushAnswer(1);
    selectCard(8);
    clickDelete();
    EXPECT_EQ(m_info->cards().size(), 8);
    m_panel->applyChanges();
    // Card 8 is camera 9, stored in entry 2 * 8 = 16. Entry 3 never had a card, yet it must
    // survive the write.
    EXPECT_TRUE(m_manual[1].Channels[16].isFree());
    EXPECT_EQ(m_manual[1].Channels[3].DeviceID, 700);
    EXPECT_EQ(m_groups[1].Channels[0].CameraIndex, 9);

    // An unknown kind, or no plan, shows nothing.
    m_panel->showChannels(2);
    EXPECT_TRUE(m_info->cards().isEmpty());
    m_panel->setCurrentPlan(-1);
    m_panel->showChannels(0);
    EXPECT_TRUE(m_info->cards().isEmpty());
}

TEST_F(ChannelList, ChannelsOfManyRecordersKeepTheRecordersNumbers)
{
    // Recorders named as a thousand are: their channels' names differ in
    // the number inside, which the cards must not cut away.
    const int recorders[] = {1, 11, 1021};
    for (int i = 0; i < 3; ++i) {
        // Pads the number to four digits, so 11 gives "Recorder 0011". The temporary byte array
        // lives until the call ends, which keeps the pointer valid.
        putDevice(recorders[i], QStringLiteral("Recorder %1").arg(recorders[i], 4, 10, QLatin1Char('0')).toLatin1().constData(),
                  "127.0.0.1", 8000, 2);
        m_manual[2].Channels[i] = PLAN_CHANNEL(int16_t(recorders[i]), 2);
    }
    showPlan(2, 0);
    // Wait for the window to be on screen, so the box texts are read from a panel that is really
    // displayed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_panel.get()));
    ASSERT_EQ(m_info->cards().size(), 3);
    QSet<QString> shown;
    for (int i = 0; i < 3; ++i) {
        const QString number = QStringLiteral("%1").arg(recorders[i], 4, 10, QLatin1Char('0'));
        const QAbstractButton* box = m_info->cards()[i]->findChild<QAbstractButton*>(QStringLiteral("checkBox"));
        EXPECT_TRUE(box->text().contains(number)) << box->text().toStdString();
        // The tool tip carries the full name, while the box text is only required to contain the
        // number.
        EXPECT_EQ(box->toolTip(), QStringLiteral("Recorder %1_Camera 02").arg(number));
        shown.insert(box->text());
    }
    // A set drops duplicates, so three members prove that all three visible texts differ.
    EXPECT_EQ(shown.size(), 3);
}

// ---- New thumbnails ---------------------------------------------------------------------

TEST_F(ChannelList, RefreshTakesRealThumbnailsFromTheRecorders)
{
    // The script gives port 0, so the ports in use are read back with sim.port(). Each device has
    // its own loopback address.
    RecorderSim sim(
        "device a address=127.0.0.1 port=0 password=pw analog=2\n"
        "device b address=127.0.0.2 port=0 password=pw analog=2\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    putDevice(10, "a", sim.address("a"), sim.port("a"), 2);
    putDevice(11, "b", sim.address("b"), sim.port("b"), 2);
    m_groups[0].Channels[0] = PLAN_CHANNEL(10, 1);
    m_groups[0].Channels[1] = PLAN_CHANNEL(11, 1);
    m_groups[0].Channels[2] = PLAN_CHANNEL(10, 2);
    // A picture left from an earlier refresh: Refresh replaces it.
    const QString stale = picturePath(sim.address("a"), sim.port("a"), 1);
    // These bytes are no JPEG, so the header check further down fails if the old file is still
    // there.
    writeFile(stale, "stale picture");

    showPlan(0, 1);
    ASSERT_EQ(m_info->cards().size(), 3);
    // Card 1 belongs to device b, which has no file yet, so no picture may be set. The same label
    // is grabbed after the refresh, to see the new picture on it.
    QLabel* picture = m_info->cards()[1]->findChild<QLabel*>(QStringLiteral("pictureLabel"));
    EXPECT_FALSE(picture->styleSheet().contains(QStringLiteral("border-image")));

    QTest::mouseClick(child<QPushButton>("refreshBtn"), Qt::LeftButton);
    EXPECT_TRUE(loading());
    EXPECT_TRUE(loadingShown());
    // The timer looks for the files every two seconds until all are there.
    QTRY_VERIFY_WITH_TIMEOUT(!loading(), 20000);
    EXPECT_FALSE(loadingShown());

    for (const ChannelItem* card : m_info->cards()) {
        QFile file(card->picturePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << card->picturePath().toStdString();
        const QByteArray jpeg = file.readAll();
        // A JPEG file starts with the bytes FF D8. Decoding it as well shows that the rest is
        // usable.
        EXPECT_EQ(jpeg.left(2), QByteArray("\xFF\xD8", 2));
        EXPECT_FALSE(QImage::fromData(jpeg).isNull());
        const QString sheet = card->findChild<QLabel*>(QStringLiteral("pictureLabel"))->styleSheet();
        EXPECT_TRUE(sheet.startsWith(QStringLiteral("QLabel{border-image:url("))) << sheet.toStdString();
    }
    // The simulator's picture is plain mid grey: the card shows it.
    const QImage shown = picture->grab().toImage();
    const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    // Accepts 116 to 140, leaving room for JPEG compression and scaling.
    EXPECT_NEAR(centre.red(), 128, 12);
    EXPECT_NEAR(centre.green(), 128, 12);
    EXPECT_NEAR(centre.blue(), 128, 12);

    // Every channel of every stored device was asked for, one login each.
    EXPECT_TRUE(QFile::exists(picturePath(sim.address("b"), sim.port("b"), 2)));
    EXPECT_EQ(sim.counters("a").logins, 2u);
    EXPECT_EQ(sim.counters("b").logins, 2u);
}

TEST_F(ChannelList, RefreshWithoutAnyChannelEndsTheLoadingDisplayAtOnce)
{
    // A device with no cameras leaves no picture to wait for. The checks follow the click
    // directly, with no event loop in between, so the display must end within the click itself.
    putDevice(3, "empty", "127.0.0.1", 8000, 0);
    m_panel->show();
    child<QPushButton>("refreshBtn")->click();
    EXPECT_FALSE(loading());
    EXPECT_FALSE(loadingShown());
}

TEST_F(ChannelList, LoadingGoesOnWhileAnyDeviceStillWaits)
{
    // a answers its logins late, so the loader is still busy with it while
    // b, the last device in the list, leaves the store.
    RecorderSim sim(
        "device a address=127.0.0.1 port=0 password=pw analog=1\n"
        "fault a login_delay_ms=1500\n"
        "device b address=127.0.0.2 port=0 password=pw analog=1\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    putDevice(1, "a", sim.address("a"), sim.port("a"), 1);
    putDevice(4, "b", sim.address("b"), sim.port("b"), 1);
    m_panel->show();

    child<QPushButton>("refreshBtn")->click();
    // The rest means something only while the loader is still busy with a's delayed login.
    ASSERT_TRUE(m_info->pictureLoader()->isRunning());
    // As the device page removes it.
    ASSERT_EQ(g_dataCenter->deleteDevice("b", false), DC_OK);
    // Called directly instead of waiting for the timer. With b gone from the store, a alone must
    // keep the loading display up.
    m_info->onLoadPicture();
    EXPECT_TRUE(loading()) << "a's picture is still missing";

    // wait() blocks this thread, so the timer cannot fire meanwhile; the explicit call below is
    // what notices the finished picture.
    ASSERT_TRUE(m_info->pictureLoader()->wait(20000));
    EXPECT_TRUE(QFile::exists(picturePath(sim.address("a"), sim.port("a"), 1)));
    m_info->onLoadPicture();
    EXPECT_FALSE(loading());
}

TEST_F(ChannelList, OnlyPicturesOfNumericAddressesAreDeleted)
{
    // A name-like address must never reach a file name: this one would
    // point outside the picture folder.
    putDevice(6, "odd", "../victim", 8000, 1);
    putDevice(7, "nvr", "127.0.0.3", 9, 1); // nothing listens there
    // Where the address "../victim" would lead from the picture folder: one level up, into the
    // program folder.
    const QString outside = QString::fromStdString(getExeDir()) + QStringLiteral("victim_8000_0.jpg");
    const QString own = picturePath("127.0.0.3", 9, 1);
    writeFile(outside, "not a thumbnail");
    writeFile(own, "old picture");

    m_groups[2].Channels[0] = PLAN_CHANNEL(6, 1);
    m_groups[2].Channels[1] = PLAN_CHANNEL(7, 1);
    showPlan(2, 1);
    ASSERT_EQ(m_info->cards().size(), 2);
    // An address that is not numeric gives an empty path, so there is no file name to delete or
    // load.
    EXPECT_EQ(m_info->cards()[0]->picturePath(), QString());
    EXPECT_EQ(m_info->cards()[1]->picturePath(), own);

    child<QPushButton>("refreshBtn")->click();
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_FALSE(QFile::exists(own));

    // Neither device gives a picture; once the loader is done, both cards
    // show the default picture and the loading display ends.
    ASSERT_TRUE(m_info->pictureLoader()->wait(20000));
    m_info->onLoadPicture();
    EXPECT_FALSE(loading());
    for (const ChannelItem* card : m_info->cards()) {
        EXPECT_TRUE(card->findChild<QLabel*>(QStringLiteral("pictureLabel"))
                        ->styleSheet()
                        .contains(QStringLiteral("videodefaulf.png")));
    }
    // This file lies outside the picture folder, so TearDown() would not remove it.
    QFile::remove(outside);
}

TEST_F(ChannelList, ClosingStopsTheLoadingAndDestroyingWaitsForTheLoader)
{
    RecorderSim sim(
        "device a address=127.0.0.1 port=0 password=pw analog=3\n"
        "fault a login_delay_ms=1000\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    putDevice(1, "a", sim.address("a"), sim.port("a"), 3);
    m_panel->show();

    child<QPushButton>("refreshBtn")->click();
    ASSERT_TRUE(loading());
    m_panel->findChild<QToolButton*>(QStringLiteral("m_closeBtn"))->click();
    m_panel->stopLoading(); // as the main window does on signalHideWidget
    EXPECT_FALSE(loading());
    EXPECT_FALSE(loadingShown());

    // A second refresh, then the panel goes while a login is under way.
    child<QPushButton>("refreshBtn")->click();
    // Atomic because the lambda is connected without a receiver object and so runs in the thread
    // that emits finished(), not in the test's thread.
    std::atomic<bool> ended{false};
    QObject::connect(m_info->pictureLoader(), &QThread::finished, [&ended] { ended = true; });
    // Has to block until the loader has ended, although a login takes a second to be answered.
    m_panel.reset();
    EXPECT_TRUE(ended) << "the loader ended before the panel was gone";
    // Each refresh asks for three cameras, so two full runs would make six logins. At most two
    // shows that waiting requests were given up both on closing and on destruction.
    EXPECT_LE(sim.counters("a").logins, 2u) << "queued requests were dropped";
}

} // namespace
