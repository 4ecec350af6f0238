// The earlier channel picker and the channel details panel against
// recorder-sim: device list and panels, the chosen channels, channels held by
// plans, thumbnails taken in the background (devices without a name too),
// Refresh, and destruction while pictures are still being taken.
#include "earlier_device_support.h"

#include "device/AddChannelWidget.h"
#include "device/BaseRightPushWidget.h"
#include "device/ChannelItem.h"
#include "device/ChannelShowMoreInfo.h"
#include "device/DeviceListWidget.h"
#include "device/SingleDeviceChannelWidget.h"
#include "recorder_sim_fixture.h"
#include "stored_device.h"

#include <velui_views.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

using earlier_device_test::pictureFolder;
using harbrook_test::RecorderSim;
using harbrook_test::storeDevice;

namespace {

void writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
}

bool showsFile(const ChannelItem *card)
{
    return card->findChild<QLabel *>(QStringLiteral("pictureLabel"))->styleSheet() ==
           QStringLiteral("QLabel{background-image:url(") + velui::ParseUrl(card->pictureFile()) +
               QStringLiteral(");}");
}

void tick(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(6, box->height() / 2));
}

void tick(ChannelItem *card)
{
    tick(card->findChild<QCheckBox *>(QStringLiteral("checkBox")));
}

QStringList listTexts(const DeviceListWidget *list)
{
    QStringList out;
    for (int r = 0; r < list->listWidget()->count(); ++r)
        out << list->listWidget()->item(r)->text();
    return out;
}

void choose(DeviceListWidget *list, int row)
{
    list->listWidget()->setCurrentRow(row);
}

// Panels in the picker's column, top to bottom.
QList<QWidget *> column(const AddChannelWidget &picker)
{
    QList<QWidget *> out;
    for (int i = 0; i < picker.columnLayout()->count(); ++i)
        out << picker.columnLayout()->itemAt(i)->widget();
    return out;
}

// Device "a" (two analog channels, slot 1) and device "b" (one IP channel,
// camera 33, slot 4, stored without a name as the earlier device page does).
class Picker : public earlier_device_test::StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        m_sim.reset(new RecorderSim(R"(
            device a password=pw analog=2
            device b password=pw analog=0 ip_first=33
            ipchannel b 0 kind=1 enabled=1
        )"));
        ASSERT_TRUE(m_sim->ok()) << m_sim->error();
        storeDevice(1, "a", m_sim->address("a"), m_sim->port("a"), 2);
        DEVICE_INFO &b = storeDevice(4, "", m_sim->address("b"), m_sim->port("b"), 1);
        b.Channels[0].CameraIndex = 33;
        b.Channels[0].IsIP = 1;
        b.StartIP = 33;
    }

    // Waits until the picture thread has ended and one tick has run.
    static void waitForPictures(AddChannelWidget &picker)
    {
        ASSERT_TRUE(picker.pictureThread()->wait(60000));
        picker.onLoadPicture();
    }

    std::unique_ptr<RecorderSim> m_sim;
};

TEST_F(Picker, BuildingDeletesOldPicturesAndTakesEveryChannelsPicture)
{
    writeFile(pictureFolder() + QStringLiteral("old.jpg"));
    AddChannelWidget picker;
    EXPECT_FALSE(QFile::exists(pictureFolder() + QStringLiteral("old.jpg")))
        << "the folder is found below a program folder whose name is not Latin-1";
    EXPECT_TRUE(picker.pictureTimer()->isActive());
    EXPECT_EQ(picker.pictureTimer()->interval(), 500);

    // A device without a name is listed by its address and port.
    EXPECT_EQ(listTexts(picker.deviceList()),
              (QStringList{"All", "a", QStringLiteral("%1:%2").arg(QString::fromStdString(m_sim->address("b"))).arg(m_sim->port("b"))}));
    ASSERT_EQ(picker.devicePanels().size(), 2);
    const QVector<ChannelItem *> &a = picker.devicePanels()[0]->channelItems();
    const QVector<ChannelItem *> &b = picker.devicePanels()[1]->channelItems();
    ASSERT_EQ(a.size(), 2);
    ASSERT_EQ(b.size(), 1);
    EXPECT_EQ(a[1]->name(), QStringLiteral("a_Camera 02"));
    EXPECT_EQ(b[0]->name(), QStringLiteral("_IPCamera 01")) << "found by its slot, not by its empty name";
    EXPECT_TRUE(column(picker).isEmpty()) << "nothing shows until a list entry is chosen";

    waitForPictures(picker);
    for (const ChannelItem *card : {a[0], a[1], b[0]}) {
        EXPECT_TRUE(showsFile(card)) << card->name().toStdString();
        EXPECT_EQ(card->picturePath(), card->pictureFile());
        EXPECT_FALSE(card->isLoading());
    }
    EXPECT_TRUE(QFile::exists(pictureFolder() +
                              QStringLiteral("127.0.0.1_%1_32.jpg").arg(m_sim->port("b"))));
}

TEST_F(Picker, AllShowsEveryPanelInOrderAndADeviceItsOwn)
{
    AddChannelWidget picker;
    picker.show();
    SingleDeviceChannelWidget *a = picker.devicePanels()[0];
    SingleDeviceChannelWidget *b = picker.devicePanels()[1];
    choose(picker.deviceList(), 0);
    EXPECT_EQ(column(picker), (QList<QWidget *>{a, b}));
    EXPECT_TRUE(a->isVisible() && b->isVisible());
    choose(picker.deviceList(), 2);
    EXPECT_EQ(column(picker), QList<QWidget *>{b});
    EXPECT_TRUE(a->isHidden());

    // A panel's header names its device as the list does; its button folds
    // the cards away.
    EXPECT_EQ(a->findChild<QLabel *>(QStringLiteral("label"))->text(), QStringLiteral("a"));
    EXPECT_EQ(b->findChild<QLabel *>(QStringLiteral("label"))->text(), picker.deviceList()->listWidget()->item(2)->text());
    QWidget *cards = b->findChild<QWidget *>(QStringLiteral("channelWidget"));
    b->findChild<QToolButton *>(QStringLiteral("openButton"))->click();
    EXPECT_TRUE(cards->isHidden());
    b->findChild<QToolButton *>(QStringLiteral("openButton"))->click();
    EXPECT_FALSE(cards->isHidden());

    // Refresh twice: one entry and one panel per device, the choice kept.
    QPushButton *refresh = picker.findChild<QPushButton *>(QStringLiteral("refreshPushButton"));
    refresh->click();
    refresh->click();
    EXPECT_EQ(picker.deviceList()->listWidget()->count(), 3);
    ASSERT_EQ(picker.devicePanels().size(), 2);
    EXPECT_EQ(column(picker), QList<QWidget *>{picker.devicePanels()[1]});
    waitForPictures(picker);
}

TEST_F(Picker, TickedChannelsComeInDeviceAndChannelOrderWithTheDeviceSlot)
{
    AddChannelWidget picker;
    picker.show();
    choose(picker.deviceList(), 0);
    tick(picker.devicePanels()[1]->channelItems()[0]);
    tick(picker.devicePanels()[0]->channelItems()[1]);
    tick(picker.devicePanels()[0]->channelItems()[0]);
    auto *ticked = picker.deviceList()->findChild<QLabel *>(QStringLiteral("channelNum"));
    EXPECT_EQ(ticked->text(), QStringLiteral("3"));
    tick(picker.devicePanels()[0]->channelItems()[0]);
    EXPECT_EQ(ticked->text(), QStringLiteral("2"));
    tick(picker.devicePanels()[0]->channelItems()[0]);

    for (int round = 0; round < 2; ++round) {
        picker.collectSelectedChannels();
        const QVector<SELECTED_CHANNEL> chosen = picker.selectedChannels();
        ASSERT_EQ(chosen.size(), 3) << "rebuilt, not appended";
        const struct { const char *name; int camera; int slot; } expected[] = {{"a", 1, 1}, {"a", 2, 1}, {"", 33, 4}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_STREQ(chosen[i].DeviceName, expected[i].name) << i;
            EXPECT_EQ(chosen[i].CameraIndex, expected[i].camera) << i;
            EXPECT_EQ(chosen[i].DeviceID, expected[i].slot) << i;
            EXPECT_EQ(chosen[i].Channel, expected[i].camera) << i;
        }
    }
    waitForPictures(picker);
}

TEST_F(Picker, ChannelsHeldByAPlanCannotBeChosen)
{
    GROUP_INFO &night = g_dataCenter->m_groups[2];
    copyTextCut(night.GroupName, "night");
    night.Channels[0] = PLAN_CHANNEL(1, 2);
    // A free slot's zeroed pairs hold nothing.
    g_dataCenter->m_groups[3].Channels[0] = PLAN_CHANNEL(1, 1);

    AddChannelWidget picker;
    picker.show();
    const QVector<ChannelItem *> &a = picker.devicePanels()[0]->channelItems();
    ChannelItem *b = picker.devicePanels()[1]->channelItems()[0];
    EXPECT_TRUE(a[0]->isCheckable());
    EXPECT_FALSE(a[1]->isCheckable());
    EXPECT_EQ(a[1]->toolTip(), QStringLiteral("this channel have been add to plan night"));
    tick(a[1]);
    tick(b);
    EXPECT_FALSE(a[1]->isChecked());

    // The plan page's working copy: "night" gave the channel up, "day" took
    // the one of device b, which loses its tick.
    std::unique_ptr<GROUP_INFO[]> working(new GROUP_INFO[MAX_GROUP_NUM]);
    g_dataCenter->copyGroups(working.get());
    working[2].Channels[0] = PLAN_CHANNEL();
    copyTextCut(working[5].GroupName, "day");
    working[5].Channels[0] = PLAN_CHANNEL(4, 33);
    picker.setPlanData(working.get());
    EXPECT_TRUE(a[1]->isCheckable());
    EXPECT_EQ(a[1]->toolTip(), QString());
    EXPECT_FALSE(b->isCheckable());
    EXPECT_FALSE(b->isChecked());
    picker.collectSelectedChannels();
    EXPECT_TRUE(picker.selectedChannels().isEmpty());

    // The rule holds for the panels that Refresh builds.
    picker.findChild<QPushButton *>(QStringLiteral("refreshPushButton"))->click();
    EXPECT_FALSE(picker.devicePanels()[1]->channelItems()[0]->isCheckable());
    waitForPictures(picker);
}

TEST(EarlierPickerAlone, WithoutDevicesTheColumnIsEmptyAndNoTimerRuns)
{
    earlier_device_test::resetStore();
    AddChannelWidget picker;
    EXPECT_EQ(listTexts(picker.deviceList()), QStringList{"All"});
    picker.deviceList()->listWidget()->setCurrentRow(0);
    EXPECT_TRUE(column(picker).isEmpty());
    EXPECT_FALSE(picker.pictureTimer()->isActive());
    picker.collectSelectedChannels();
    EXPECT_TRUE(picker.selectedChannels().isEmpty());
}

// ---- The details panel ----------------------------------------------------

class Details : public Picker
{
protected:
    void SetUp() override
    {
        Picker::SetUp();
        m_plans.reset(new GROUP_INFO[MAX_GROUP_NUM]);
        copyTextCut(m_plans[3].GroupName, "week");
    }

    void show(ChannelShowMoreInfo &panel, std::initializer_list<PLAN_CHANNEL> pairs)
    {
        int i = 0;
        for (const PLAN_CHANNEL &p : pairs)
            m_plans[3].Channels[i++] = p;
        panel.setPlanData(m_plans.get());
        panel.setCurrentPlan(3);
        panel.showChannels();
    }

    QStringList pairs() const
    {
        QStringList out;
        for (const PLAN_CHANNEL &p : m_plans[3].Channels)
            out << QStringLiteral("%1,%2").arg(p.DeviceID).arg(p.CameraIndex);
        while (!out.isEmpty() && out.last() == QStringLiteral("-1,-1"))
            out.removeLast();
        return out;
    }

    std::unique_ptr<GROUP_INFO[]> m_plans;
};

TEST_F(Details, DelChannelFreesTheTickedPairsAndClosesThemUp)
{
    ChannelShowMoreInfo panel;
    panel.show();
    // Slot 9 holds no device: its pair shows no card and stays.
    show(panel, {PLAN_CHANNEL(1, 1), PLAN_CHANNEL(9, 1), PLAN_CHANNEL(1, 2), PLAN_CHANNEL(4, 33)});
    ASSERT_EQ(panel.cards().size(), 3);
    EXPECT_EQ(panel.cards()[2]->name(), QStringLiteral("_IPCamera 01"));
    tick(panel.cards()[1]);
    panel.findChild<QPushButton *>(QStringLiteral("delChannelBtn"))->click();
    EXPECT_EQ(pairs(), (QStringList{"1,1", "9,1", "4,33"}));
    ASSERT_EQ(panel.cards().size(), 2);
    tick(panel.cards()[1]);
    panel.findChild<QPushButton *>(QStringLiteral("delChannelBtn"))->click();
    EXPECT_EQ(pairs(), (QStringList{"1,1", "9,1"}));

    // Nothing ticked: nothing changes.
    panel.findChild<QPushButton *>(QStringLiteral("delChannelBtn"))->click();
    EXPECT_EQ(pairs(), (QStringList{"1,1", "9,1"}));
    panel.setCurrentPlan(-1);
    panel.showChannels();
    EXPECT_TRUE(panel.cards().isEmpty());
}

TEST_F(Details, CardsGoFourARow)
{
    storeDevice(6, "five", "127.0.0.1", 1, 5);
    ChannelShowMoreInfo panel;
    show(panel, {PLAN_CHANNEL(6, 1), PLAN_CHANNEL(6, 2), PLAN_CHANNEL(6, 3), PLAN_CHANNEL(6, 4), PLAN_CHANNEL(6, 5)});
    ASSERT_EQ(panel.cards().size(), 5);
    auto *grid = qobject_cast<QGridLayout *>(panel.cards()[0]->parentWidget()->layout());
    ASSERT_NE(grid, nullptr);
    int row = 0, col = 0, span = 0;
    grid->getItemPosition(grid->indexOf(panel.cards()[3]), &row, &col, &span, &span);
    EXPECT_EQ(QPoint(col, row), QPoint(3, 0));
    grid->getItemPosition(grid->indexOf(panel.cards()[4]), &row, &col, &span, &span);
    EXPECT_EQ(QPoint(col, row), QPoint(0, 1));
}

TEST_F(Details, RefreshDeletesEveryPictureAndTakesThemAgain)
{
    writeFile(pictureFolder() + QStringLiteral("shown-elsewhere.jpg"));
    ChannelShowMoreInfo panel;
    show(panel, {PLAN_CHANNEL(1, 2)});
    panel.findChild<QPushButton *>(QStringLiteral("refreshBtn"))->click();
    EXPECT_FALSE(QFile::exists(pictureFolder() + QStringLiteral("shown-elsewhere.jpg")));
    EXPECT_TRUE(panel.pictureTimer()->isActive());
    ASSERT_TRUE(panel.pictureThread()->wait(60000));
    panel.onLoadPicture();
    EXPECT_TRUE(showsFile(panel.cards()[0]));
    // Every used device's channels, not only the plan's.
    for (const QString &file : {QStringLiteral("127.0.0.1_%1_0.jpg").arg(m_sim->port("a")),
                                QStringLiteral("127.0.0.1_%1_32.jpg").arg(m_sim->port("b"))})
        EXPECT_TRUE(QFile::exists(pictureFolder() + file)) << file.toStdString();
}

// ---- Closing and destruction while pictures are being taken ----------------

TEST(EarlierPictureThreads, ClosingAndDestroyingWhileLoadingReturnPromptly)
{
    earlier_device_test::resetStore();
    // Sixteen slow logins: taking every picture would last over six seconds.
    RecorderSim sim("device slow password=pw analog=16\nfault slow login_delay_ms=400\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    storeDevice(0, "slow", sim.address("slow"), sim.port("slow"), 16);

    // Promptly, counted rather than timed (a timed limit fails on a loaded
    // machine): Cancel only hides the panel, so the thread is still at its
    // sixteen logins afterwards; a picker or details panel that ends stops its
    // thread after the login in hand, adding at most that one and the next.
    auto frame = std::make_unique<BaseRightPushWidget>();
    auto *picker = new AddChannelWidget(frame.get());
    frame->addMainWidget(picker);
    frame->show();
    ASSERT_TRUE(picker->pictureThread()->isRunning());
    QSignalSpy hidden(frame.get(), &BaseRightPushWidget::signalHideWidget);
    frame->findChild<QPushButton *>(QStringLiteral("m_cancelBtn"))->click();
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_TRUE(picker->pictureThread()->isRunning()) << "Cancel waited for the pictures";

    std::atomic<bool> ended{false};
    QObject::connect(picker->pictureThread(), &QThread::finished, [&ended] { ended = true; });
    uint64_t logins = sim.counters("slow").logins;
    frame.reset();
    EXPECT_TRUE(ended) << "the picker waited for its picture thread";
    EXPECT_LE(sim.counters("slow").logins, logins + 2);

    auto details = std::make_unique<ChannelShowMoreInfo>();
    details->findChild<QPushButton *>(QStringLiteral("refreshBtn"))->click();
    ASSERT_TRUE(details->pictureThread()->isRunning());
    std::atomic<bool> detailsEnded{false};
    QObject::connect(details->pictureThread(), &QThread::finished, [&detailsEnded] { detailsEnded = true; });
    logins = sim.counters("slow").logins;
    details.reset();
    EXPECT_TRUE(detailsEnded) << "the details panel waited for its picture thread";
    EXPECT_LE(sim.counters("slow").logins, logins + 2);
    earlier_device_test::resetStore();
}

TEST(EarlierPictureThreads, DestructionWaitsForACaptureInHandOnlyBriefly)
{
    // The device accepts the login and answers it only after 3 s; on the
    // real clock, so that the picture thread's waits are real too.
    qrm::ClockSeam *fast = qrm::currentClock();
    qrm::setClock(nullptr);
    earlier_device_test::resetStore();
    RecorderSim sim("device slow password=pw analog=2\nfault slow login_delay_ms=3000\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    // The path the capture records, read under the store's lock.
    auto recorded = [] {
        std::unique_ptr<DEVICE_INFO> device(new DEVICE_INFO);
        return g_dataCenter->copyDevice(0, *device) ? QString::fromLocal8Bit(device->Channels[0].PicturePath)
                                                    : QString();
    };

    for (const bool picker : {true, false}) {
        QDir(pictureFolder()).removeRecursively();
        storeDevice(0, "slow", sim.address("slow"), sim.port("slow"), 2);
        std::unique_ptr<QWidget> panel;
        CLoadPicThread *thread = nullptr;
        if (picker) {
            auto *frame = new BaseRightPushWidget;
            auto *channels = new AddChannelWidget(frame);
            frame->addMainWidget(channels);
            frame->show();
            panel.reset(frame);
            thread = channels->pictureThread();
        } else {
            auto *details = new ChannelShowMoreInfo;
            details->findChild<QPushButton *>(QStringLiteral("refreshBtn"))->click();
            panel.reset(details);
            thread = details->pictureThread();
        }
        ASSERT_TRUE(thread->isRunning());
        QTest::qWait(300); // the first login is under way
        QElapsedTimer clock;
        clock.start();
        panel.reset();
        EXPECT_LT(clock.elapsed(), CLoadPicThread::kEndWaitMs + 500) << (picker ? "picker" : "details");

        // The capture finishes on its own and records its picture.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !recorded().isEmpty(); }, 10000));
        EXPECT_TRUE(QFile::exists(recorded()));
    }
    qrm::setClock(fast);
    earlier_device_test::resetStore();
}

} // namespace
