// The earlier channel picker and the channel details panel against
// recorder-sim: what an opening builds (the device list, a device's panel
// when it is first chosen, the "All" view), the chosen channels, channels
// held by plans, thumbnails taken in the background (devices without a name
// too), Refresh, what a closed picker lets go of, the waiting animation, and
// destruction while pictures are still being taken.
#include "earlier_device_support.h"

#include "device/AddChannelWidget.h"
#include "device/AllDeviceChannelView.h"
#include "device/BaseRightPushWidget.h"
#include "device/ChannelItem.h"
#include "device/ChannelPickModel.h"
#include "device/ChannelShowMoreInfo.h"
#include "device/DeviceListWidget.h"
#include "device/SingleDeviceChannelWidget.h"
#include "recorder_sim_fixture.h"
#include "stored_device.h"

#include <velui_views.h>
#include <widgets/WaitingAnimation.h>

#include <QCheckBox>
#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMovie>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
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
    tick(card->checkBox());
}

// A click on a card's box in the "All" view.
void tick(AllDeviceChannelView *view, int row, int position)
{
    const QRect box = view->cardBoxRect(row, position);
    ASSERT_TRUE(box.isValid()) << row << " " << position;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(), QPoint(box.left() + 6, box.center().y()));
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

QString tickCount(const AddChannelWidget &picker)
{
    return picker.deviceList()->findChild<QLabel *>(QStringLiteral("channelNum"))->text();
}

// The "All" view laid out at its size.
AllDeviceChannelView *showAll(AddChannelWidget &picker)
{
    choose(picker.deviceList(), 0);
    AllDeviceChannelView *view = picker.allView();
    view->doItemsLayout();
    QCoreApplication::processEvents();
    return view;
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

    QString bText() const
    {
        return QStringLiteral("%1:%2").arg(QString::fromStdString(m_sim->address("b"))).arg(m_sim->port("b"));
    }

    std::unique_ptr<RecorderSim> m_sim;
};

TEST_F(Picker, NothingIsBuiltBeforeTheFirstOpeningAndADevicesPanelWhenItIsFirstChosen)
{
    writeFile(pictureFolder() + QStringLiteral("old.jpg"));
    AddChannelWidget picker;
    picker.show();
    EXPECT_EQ(listTexts(picker.deviceList()), QStringList{"All"});
    EXPECT_EQ(picker.pickModel()->rowCount(), 0);
    EXPECT_TRUE(QFile::exists(pictureFolder() + QStringLiteral("old.jpg")));

    picker.open();
    EXPECT_FALSE(QFile::exists(pictureFolder() + QStringLiteral("old.jpg")))
        << "the folder is found below a program folder whose name is not Latin-1";
    // A device without a name is listed by its address and port.
    EXPECT_EQ(listTexts(picker.deviceList()), (QStringList{"All", "a", bText()}));
    EXPECT_TRUE(picker.devicePanels().isEmpty());
    EXPECT_TRUE(column(picker).isEmpty()) << "nothing shows until a list entry is chosen";
    EXPECT_FALSE(picker.pictureThread()->isRunning()) << "no picture is taken of a device not shown";

    choose(picker.deviceList(), 2);
    ASSERT_EQ(picker.devicePanels().keys(), QList<int>{1});
    SingleDeviceChannelWidget *b = picker.devicePanels()[1];
    EXPECT_EQ(column(picker), QList<QWidget *>{b});
    ASSERT_EQ(b->channelItems().size(), 1);
    EXPECT_EQ(b->channelItems()[0]->name(), QStringLiteral("_IPCamera 01")) << "found by its slot, not by its empty name";
    EXPECT_TRUE(picker.pictureTimer()->isActive());
    EXPECT_EQ(picker.pictureTimer()->interval(), 500);
    waitForPictures(picker);
    EXPECT_TRUE(showsFile(b->channelItems()[0]));
    EXPECT_FALSE(b->channelItems()[0]->isLoading());
    EXPECT_FALSE(picker.pictureTimer()->isActive()) << "nothing more comes once the thread has ended";
    EXPECT_FALSE(QFile::exists(pictureFolder() + QStringLiteral("127.0.0.1_%1_0.jpg").arg(m_sim->port("a"))));

    choose(picker.deviceList(), 1);
    ASSERT_EQ(picker.devicePanels().size(), 2);
    const QVector<ChannelItem *> &a = picker.devicePanels()[0]->channelItems();
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[1]->name(), QStringLiteral("a_Camera 02"));
    EXPECT_EQ(column(picker), QList<QWidget *>{picker.devicePanels()[0]});
    EXPECT_TRUE(b->isHidden());
    waitForPictures(picker);
    for (const ChannelItem *card : a) {
        EXPECT_TRUE(showsFile(card)) << card->name().toStdString();
        EXPECT_EQ(card->picturePath(), card->pictureFile());
    }

    // Chosen again, a panel is the one built before: its pictures are there.
    choose(picker.deviceList(), 2);
    EXPECT_EQ(column(picker), QList<QWidget *>{b});
    EXPECT_FALSE(picker.pictureThread()->isRunning());
}

TEST_F(Picker, AllShowsEveryDeviceOneBelowTheOtherAndADeviceItsOwnPanel)
{
    AddChannelWidget picker;
    picker.resize(640, 600);
    picker.show();
    picker.open();
    AllDeviceChannelView *view = showAll(picker);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(picker.findChild<QScrollArea *>(QStringLiteral("deviceScrollArea"))->isHidden());
    EXPECT_TRUE(picker.devicePanels().isEmpty()) << "the view builds no panel";

    // Device a's panel above device b's; cards three a row as on a panel.
    const QRect a = view->pageRect(0);
    const QRect b = view->pageRect(1);
    ASSERT_TRUE(a.isValid() && b.isValid());
    EXPECT_LT(a.bottom(), b.top());
    EXPECT_EQ(view->cardRect(0, 1).top(), view->cardRect(0, 0).top());
    EXPECT_GT(view->cardRect(0, 1).left(), view->cardRect(0, 0).right());
    EXPECT_EQ(view->cardRect(0, 0).size(), QSize(128, 100));
    EXPECT_FALSE(view->cardRect(1, 1).isValid());
    // Both devices' pictures are taken as they are drawn.
    QTest::qWait(50);
    EXPECT_EQ(picker.queuedDevices(), (QSet<int>{0, 1}));
    waitForPictures(picker);

    // A device: its panel alone; its header names it; its button folds the
    // cards away, also in the view.
    choose(picker.deviceList(), 2);
    EXPECT_TRUE(view->isHidden());
    SingleDeviceChannelWidget *panel = picker.devicePanels().value(1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(column(picker), QList<QWidget *>{panel});
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("label"))->text(), bText());
    QWidget *cards = panel->findChild<QWidget *>(QStringLiteral("channelWidget"));
    panel->findChild<QToolButton *>(QStringLiteral("openButton"))->click();
    EXPECT_TRUE(cards->isHidden());
    view = showAll(picker);
    EXPECT_FALSE(view->cardRect(1, 0).isValid());
    EXPECT_LT(view->pageHeight(1), view->pageHeight(0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::KeyboardModifiers(), view->openButtonRect(1).center());
    view->doItemsLayout();
    EXPECT_TRUE(view->cardRect(1, 0).isValid());
    EXPECT_FALSE(panel->isFolded());

    // Refresh twice: one entry per device, the choice kept.
    choose(picker.deviceList(), 2);
    QPushButton *refresh = picker.findChild<QPushButton *>(QStringLiteral("refreshPushButton"));
    refresh->click();
    refresh->click();
    EXPECT_EQ(picker.deviceList()->listWidget()->count(), 3);
    ASSERT_EQ(picker.devicePanels().keys(), QList<int>{1});
    EXPECT_EQ(column(picker), QList<QWidget *>{picker.devicePanels()[1]});
    waitForPictures(picker);
}

// Switching between "All" and a device keeps the column's background: the
// view is not drawn on the white the skin gives lists.
TEST_F(Picker, AllHasTheBackgroundOfTheDevicesColumn)
{
    const QString skin = qApp->styleSheet();
    qApp->setStyleSheet(QStringLiteral("QListView { background: #FFFFFF; }"));
    struct Restore {
        QString sheet;
        ~Restore() { qApp->setStyleSheet(sheet); }
    } restore{skin};
    AddChannelWidget picker;
    picker.resize(640, 600);
    picker.show();
    picker.open();
    choose(picker.deviceList(), 1);
    QWidget *column = picker.findChild<QScrollArea *>(QStringLiteral("deviceScrollArea"))->viewport();
    const QImage device = column->grab().toImage();
    AllDeviceChannelView *view = showAll(picker);
    const QImage all = view->viewport()->grab().toImage();
    // Below the last panel: background only.
    const QPoint below(all.width() / 2, all.height() - 3);
    ASSERT_TRUE(view->indexAt(below) == QModelIndex());
    EXPECT_EQ(QColor(all.pixel(below)).name(), QColor(device.pixel(device.width() / 2, device.height() - 3)).name());
    waitForPictures(picker);
}

TEST_F(Picker, TicksInTheAllViewAndOnAPanelAreOneChoiceInDeviceAndChannelOrder)
{
    AddChannelWidget picker;
    picker.resize(640, 600);
    picker.show();
    picker.open();
    AllDeviceChannelView *view = showAll(picker);
    tick(view, 1, 0);
    tick(view, 0, 1);
    EXPECT_EQ(tickCount(picker), QStringLiteral("2"));

    // The panel built afterwards shows the view's ticks; its ticks show in
    // the view.
    choose(picker.deviceList(), 1);
    const QVector<ChannelItem *> &a = picker.devicePanels()[0]->channelItems();
    EXPECT_FALSE(a[0]->isChecked());
    EXPECT_TRUE(a[1]->isChecked());
    tick(a[0]);
    EXPECT_EQ(tickCount(picker), QStringLiteral("3"));
    EXPECT_TRUE(picker.pickModel()->device(0).channels[0].checked);
    view = showAll(picker);
    tick(view, 0, 0);
    EXPECT_FALSE(a[0]->isChecked()) << "the view's tick reaches the panel";
    EXPECT_EQ(tickCount(picker), QStringLiteral("2"));
    tick(view, 0, 0);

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

TEST_F(Picker, ChannelsHeldByAPlanCannotBeChosenOnPanelsBuiltAnyTime)
{
    GROUP_INFO &night = g_dataCenter->m_groups[2];
    copyTextCut(night.GroupName, "night");
    night.Channels[0] = PLAN_CHANNEL(1, 2);
    night.Channels[1] = PLAN_CHANNEL(4, 33);
    // A free slot's zeroed pairs hold nothing.
    g_dataCenter->m_groups[3].Channels[0] = PLAN_CHANNEL(1, 1);

    AddChannelWidget picker;
    picker.resize(640, 600);
    picker.show();
    picker.open();
    // The marks are there before any panel: the view shows them.
    AllDeviceChannelView *view = showAll(picker);
    tick(view, 0, 1);
    tick(view, 0, 0);
    EXPECT_EQ(tickCount(picker), QStringLiteral("1"));
    QHelpEvent help(QEvent::ToolTip, view->cardRect(0, 1).center() + QPoint(0, 20),
                    view->viewport()->mapToGlobal(view->cardRect(0, 1).center() + QPoint(0, 20)));
    QCoreApplication::sendEvent(view->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("this channel have been add to plan night"));
    QToolTip::hideText();

    // A panel built after the first use carries the same marks.
    choose(picker.deviceList(), 1);
    const QVector<ChannelItem *> &a = picker.devicePanels()[0]->channelItems();
    EXPECT_TRUE(a[0]->isCheckable());
    EXPECT_TRUE(a[0]->isChecked());
    EXPECT_FALSE(a[1]->isCheckable());
    EXPECT_EQ(a[1]->toolTip(), QStringLiteral("this channel have been add to plan night"));
    tick(a[1]);
    EXPECT_FALSE(a[1]->isChecked());

    // The plan page's working copy: "night" gave device a's channel up, "day"
    // took the first one, which loses its tick, in the panel and the count.
    std::unique_ptr<GROUP_INFO[]> working(new GROUP_INFO[MAX_GROUP_NUM]);
    g_dataCenter->copyGroups(working.get());
    working[2].Channels[0] = PLAN_CHANNEL(4, 33);
    working[2].Channels[1] = PLAN_CHANNEL();
    copyTextCut(working[5].GroupName, "day");
    working[5].Channels[0] = PLAN_CHANNEL(1, 1);
    picker.open(working.get());
    EXPECT_TRUE(a[1]->isCheckable());
    EXPECT_EQ(a[1]->toolTip(), QString());
    EXPECT_FALSE(a[0]->isCheckable());
    EXPECT_FALSE(a[0]->isChecked());
    EXPECT_EQ(tickCount(picker), QStringLiteral("0"));
    EXPECT_FALSE(picker.pickModel()->device(1).channels[0].enabled);
    picker.collectSelectedChannels();
    EXPECT_TRUE(picker.selectedChannels().isEmpty());

    // The rule holds for the panels that Refresh builds.
    picker.findChild<QPushButton *>(QStringLiteral("refreshPushButton"))->click();
    EXPECT_FALSE(picker.devicePanels()[0]->channelItems()[0]->isCheckable());
    EXPECT_TRUE(picker.devicePanels()[0]->channelItems()[1]->isCheckable());
    waitForPictures(picker);
}

TEST_F(Picker, AClosedPickerLetsGoOfWhatItBuilt)
{
    AddChannelWidget picker;
    picker.resize(640, 600);
    picker.show();
    picker.open();
    showAll(picker);
    tick(picker.allView(), 0, 0);
    choose(picker.deviceList(), 1);
    choose(picker.deviceList(), 2);
    ASSERT_EQ(picker.devicePanels().size(), 2);
    ASSERT_EQ(tickCount(picker), QStringLiteral("1"));
    waitForPictures(picker);
    showAll(picker);
    QTest::qWait(50);
    EXPECT_GT(picker.allView()->pictureCount(), 0);

    picker.release();
    EXPECT_FALSE(picker.isOpen());
    EXPECT_TRUE(picker.devicePanels().isEmpty());
    EXPECT_TRUE(picker.findChild<QWidget *>(QStringLiteral("singleDeviceWidget"))->findChildren<QWidget *>().isEmpty());
    EXPECT_EQ(picker.pickModel()->rowCount(), 0);
    EXPECT_EQ(picker.allView()->pictureCount(), 0);
    EXPECT_TRUE(picker.allView()->isHidden());
    EXPECT_TRUE(picker.queuedDevices().isEmpty());
    EXPECT_FALSE(picker.pictureTimer()->isActive());
    EXPECT_EQ(listTexts(picker.deviceList()), QStringList{"All"});
    EXPECT_EQ(tickCount(picker), QStringLiteral("0"));

    // The next opening starts afresh: no tick, no choice, no panel.
    picker.open();
    EXPECT_EQ(listTexts(picker.deviceList()), (QStringList{"All", "a", bText()}));
    EXPECT_EQ(picker.deviceList()->currentDeviceId(), -2);
    EXPECT_TRUE(column(picker).isEmpty());
    picker.collectSelectedChannels();
    EXPECT_TRUE(picker.selectedChannels().isEmpty());
    // The pictures taken before are not taken again.
    choose(picker.deviceList(), 1);
    EXPECT_FALSE(picker.pictureThread()->isRunning());
    EXPECT_TRUE(showsFile(picker.devicePanels()[0]->channelItems()[0]));
}

TEST(EarlierPickerAlone, WithoutDevicesTheColumnIsEmptyAndNoTimerRuns)
{
    earlier_device_test::resetStore();
    AddChannelWidget picker;
    picker.open();
    EXPECT_EQ(listTexts(picker.deviceList()), QStringList{"All"});
    picker.deviceList()->listWidget()->setCurrentRow(0);
    EXPECT_TRUE(column(picker).isEmpty());
    EXPECT_TRUE(picker.allView()->isHidden());
    EXPECT_FALSE(picker.pictureTimer()->isActive());
    picker.collectSelectedChannels();
    EXPECT_TRUE(picker.selectedChannels().isEmpty());
}

// ---- The waiting animation --------------------------------------------------

TEST_F(Picker, NothingAnimatesWhileHidden)
{
    // Every login takes a while: the cards wait for their pictures.
    m_sim->command("fault a login_delay_ms=1500");
    m_sim->command("fault b login_delay_ms=1500");
    QMovie *movie = WaitingAnimation::movie();

    ChannelItem alone;
    alone.setLoading(true);
    EXPECT_FALSE(alone.holdsAnimation()) << "a hidden card";
    EXPECT_EQ(movie->state(), QMovie::NotRunning);
    alone.show();
    EXPECT_TRUE(alone.holdsAnimation());
    EXPECT_EQ(movie->state(), QMovie::Running);
    alone.hide();
    EXPECT_EQ(movie->state(), QMovie::NotRunning);
    alone.show();
    alone.setLoading(false);
    EXPECT_EQ(movie->state(), QMovie::NotRunning);

    AddChannelWidget picker;
    picker.resize(640, 600);
    picker.show();
    picker.open();
    choose(picker.deviceList(), 1);
    ASSERT_TRUE(picker.pictureThread()->isRunning());
    ChannelItem *card = picker.devicePanels()[0]->channelItems()[0];
    EXPECT_TRUE(card->isLoading());
    EXPECT_TRUE(card->holdsAnimation());
    EXPECT_EQ(movie->state(), QMovie::Running);

    // The view draws the waiting cards with the same animation, while shown.
    AllDeviceChannelView *view = showAll(picker);
    QTest::qWait(50);
    EXPECT_FALSE(card->holdsAnimation()) << "its panel is hidden";
    EXPECT_TRUE(view->holdsAnimation());
    EXPECT_EQ(movie->state(), QMovie::Running);
    picker.hide();
    EXPECT_FALSE(view->holdsAnimation());
    EXPECT_EQ(movie->state(), QMovie::NotRunning);
    picker.show();
    picker.release();
    QTest::qWait(50);
    EXPECT_EQ(movie->state(), QMovie::NotRunning) << "a closed picker";
    EXPECT_EQ(WaitingAnimation::holders(), 0);

    // The capture the close let go of (its login asked for before the close,
    // answered 1.5 s later) ends with its logout; the picker's end then waits
    // for it, so that it reads nothing of the store the next test empties.
    QElapsedTimer sinceClose;
    sinceClose.start();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return sinceClose.elapsed() > 1700 && m_sim->counters("a").sessions == 0 &&
                   m_sim->counters("b").sessions == 0;
        },
        15000));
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

TEST_F(Details, RefreshDeletesEveryPictureAndTakesThemAgainThenTheTimerStops)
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
    EXPECT_FALSE(panel.pictureTimer()->isActive()) << "nothing more comes once the thread has ended";
    // Every used device's channels, not only the plan's.
    for (const QString &file : {QStringLiteral("127.0.0.1_%1_0.jpg").arg(m_sim->port("a")),
                                QStringLiteral("127.0.0.1_%1_32.jpg").arg(m_sim->port("b"))})
        EXPECT_TRUE(QFile::exists(pictureFolder() + file)) << file.toStdString();

    // Slid out, the panel lets go of its cards and pictures.
    panel.findChild<QPushButton *>(QStringLiteral("refreshBtn"))->click();
    panel.release();
    EXPECT_TRUE(panel.cards().isEmpty());
    EXPECT_TRUE(panel.findChildren<ChannelItem *>().isEmpty());
    EXPECT_FALSE(panel.pictureTimer()->isActive());
    ASSERT_TRUE(panel.pictureThread()->wait(10000));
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
    // machine): a picker closed with Cancel, or a picker or details panel
    // that ends, stops its thread after the login in hand, adding at most
    // that one and the next.
    auto frame = std::make_unique<BaseRightPushWidget>();
    auto *picker = new AddChannelWidget(frame.get());
    frame->addMainWidget(picker);
    frame->show();
    picker->open();
    choose(picker->deviceList(), 1);
    ASSERT_TRUE(picker->pictureThread()->isRunning());
    QSignalSpy hidden(frame.get(), &BaseRightPushWidget::signalHideWidget);
    uint64_t logins = sim.counters("slow").logins;
    frame->findChild<QPushButton *>(QStringLiteral("m_cancelBtn"))->click();
    picker->release();
    EXPECT_EQ(hidden.count(), 1);
    // A closed picker takes no more pictures.
    EXPECT_TRUE(picker->pictureThread()->wait(10000));
    EXPECT_LE(sim.counters("slow").logins, logins + 2);

    picker->open();
    choose(picker->deviceList(), 1);
    ASSERT_TRUE(picker->pictureThread()->isRunning());
    std::atomic<bool> ended{false};
    QObject::connect(picker->pictureThread(), &QThread::finished, [&ended] { ended = true; });
    logins = sim.counters("slow").logins;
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
            channels->open();
            choose(channels->deviceList(), 1);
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
