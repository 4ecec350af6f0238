// The plan cards (PlanView, PlanScene, PlanItem) and the detail popup.

#include "running/PlanDetailWidget.h"
#include "running/PlanItem.h"
#include "running/PlanView.h"

#include "datacenter/DataCenter.h"
#include "qrm_clock.h"

#include <velui_testing.h>
#include <widgets/NameElide.h>
#include <widgets/QRoundProgressBar.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPaintEvent>
#include <QPushButton>
#include <QGraphicsProxyWidget>
#include <QSignalSpy>
#include <QTest>

#include <cstring>

namespace {

PLAN_ITEM_INFO cardInfo(int planId, int backupType, int flag, double total = 100)
{
    PLAN_ITEM_INFO info;
    info.name = QStringLiteral("plan %1").arg(planId);
    info.planId = planId;
    info.backupType = backupType;
    info.flag = flag;
    info.totalSize = total;
    info.timeTexts[0] = QStringLiteral("2024-05-01 10:00:00");
    info.timeTexts[1] = QStringLiteral("2024-05-01 12:00:00");
    return info;
}

template <typename T>
T* part(QWidget* card, const char* name)
{
    T* widget = card->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

QString text(QWidget* card, const char* name)
{
    return part<QLabel>(card, name)->text();
}

// Lets the cards removed from the scene go.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class PlanViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(800, 500);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void TearDown() override
    {
        view.clearPlans();
        settle();
    }

    void add(const PLAN_ITEM_INFO& info)
    {
        PLAN_ITEM_INFO copy = info;
        view.addPlan(copy);
    }

    PlanItem* card(int index) { return view.planScene()->cards().value(index); }

    PlanView view;
};

TEST_F(PlanViewTest, OneCardPerPlanAndFlagWhateverTheType)
{
    add(cardInfo(3, 0, 0));
    add(cardInfo(3, 1, 0)); // a manual card of the same slot and flag is refused
    add(cardInfo(3, 0, 1)); // the past window's card is another card
    ASSERT_EQ(view.planCount(), 2);
    EXPECT_EQ(card(0)->info().backupType, 0);
    EXPECT_EQ(text(card(0), "m_timeLabel"), QStringLiteral("2024-05-01 10:00:00 / 2024-05-01 12:00:00"));

    // Operations by (plan, flag) reach the right card; deleting needs the type too.
    view.updateProgress(3, 1, 7, 40, -1, -1);
    EXPECT_EQ(text(card(1), "m_percentLabel"), QStringLiteral("40%"));
    EXPECT_EQ(text(card(0), "m_percentLabel"), QStringLiteral("0%"));
    view.deletePlan(3, 1, 0);
    EXPECT_EQ(view.planCount(), 2);
    view.deletePlan(3, 0, 0);
    EXPECT_EQ(view.planCount(), 1);
    EXPECT_EQ(card(0)->info().flag, 1);
    EXPECT_EQ(card(0)->graphicsProxyWidget()->pos(), QPointF(0, 0)); // moved up to the first place
}

TEST_F(PlanViewTest, SceneRectangleFollowsTheCards)
{
    struct Case {
        int cards;
        int height;
    };
    for (const Case c : {Case{0, 500}, Case{3, 500}, Case{5, 600}}) {
        view.clearPlans();
        for (int i = 0; i < c.cards; ++i)
            add(cardInfo(i, 1, 0));
        EXPECT_EQ(view.sceneRect(), QRectF(0, 0, 770, c.height)) << c.cards << " cards";
    }
    view.clearPlans();
    EXPECT_EQ(view.planCount(), 0);
    EXPECT_EQ(view.sceneRect().height(), 500);
}

TEST_F(PlanViewTest, DeletingPutsDraggedCardsBack)
{
    for (int i = 0; i < 3; ++i)
        add(cardInfo(i, 1, 0));
    auto* proxy = qgraphicsitem_cast<QGraphicsProxyWidget*>(card(1)->graphicsProxyWidget());
    ASSERT_NE(proxy, nullptr);
    proxy->setPos(40, 333); // as if dragged
    view.deletePlan(9, 1, 0); // matches nothing
    EXPECT_EQ(view.planCount(), 3);
    EXPECT_EQ(proxy->pos(), QPointF(0, 120));
}

TEST_F(PlanViewTest, ProgressStatesAndCompletion)
{
    add(cardInfo(0, 1, 0, -1)); // a manual run that waits for a place
    add(cardInfo(1, 0, 1));     // yesterday's window
    PlanItem* waiting = card(0);
    PlanItem* past = card(1);
    EXPECT_EQ(waiting->planState(), PlanItem::StateWaiting);
    EXPECT_EQ(waiting->totalSize(), -1);
    EXPECT_TRUE(part<QLabel>(waiting, "m_flagIconLabel")->styleSheet().contains("ic_waiting.png"));
    EXPECT_TRUE(part<QLabel>(past, "m_flagIconLabel")->styleSheet().contains("ic_past.png"));
    // A waiting total counts as it is until the real one comes.
    EXPECT_EQ(view.currentTotalSize(), -1);
    EXPECT_EQ(view.pastTotalSize(), 100);

    view.setChannelInfo(0, 0, QStringLiteral("nvr_Camera 01"), 50);
    view.updateProgress(0, 0, 12, 30, 6, 12);
    EXPECT_EQ(waiting->planState(), PlanItem::StateRunning);
    EXPECT_TRUE(part<QLabel>(waiting, "m_flagIconLabel")->styleSheet().contains("ic_minutes.png"));
    EXPECT_EQ(text(waiting, "channelNameLabel_1"), QStringLiteral("nvr_Camera 01"));
    EXPECT_EQ(text(waiting, "m_channelTotalSizeLabel"), QStringLiteral("/50MB"));
    EXPECT_EQ(text(waiting, "m_channelBackupSizeLabel"), QStringLiteral("6MB"));
    EXPECT_EQ(text(waiting, "m_channelPercentLabel"), QStringLiteral("12%"));
    view.setTotalSize(0, 0, 40);
    EXPECT_EQ(view.currentTotalSize(), 40);
    EXPECT_EQ(view.currentBackupSize(), 12);

    // A negative channel figure leaves the channel part alone.
    view.updateProgress(0, 0, 40, 100, -1, -1);
    EXPECT_EQ(text(waiting, "m_channelPercentLabel"), QStringLiteral("12%"));
    QPushButton* pause = part<QPushButton>(waiting, "m_pauseBtn");
    EXPECT_TRUE(pause->isHidden());
    EXPECT_EQ(part<QLabel>(waiting, "m_percentLabel")->styleSheet(), QStringLiteral("color: #3BCD8D"));
    // Completion stays.
    view.updateProgress(0, 0, 39, 99, -1, -1);
    EXPECT_TRUE(pause->isHidden());
    EXPECT_EQ(part<QLabel>(waiting, "m_percentLabel")->styleSheet(), QStringLiteral("color: #3BCD8D"));

    view.setVideoTime(0, 0, QStringLiteral("2019-03-01 08:05:09"), QStringLiteral("2019-03-01 08:10:00"));
    EXPECT_EQ(text(waiting, "m_videoTimeLabel"), QStringLiteral("2019-03-01 08:05:09/2019-03-01 08:10:00"));

    // Only setPlanState turns a running card back to waiting; other values do nothing.
    view.setPlanState(0, 1, 0, 7);
    EXPECT_EQ(waiting->planState(), PlanItem::StateRunning);
    view.setPlanState(0, 1, 0, 2);
    EXPECT_EQ(waiting->planState(), PlanItem::StateWaiting);
}

// A channel that waits to retry: the card says so until the run's next
// progress, and the words stay gone when the card is laid out again.
TEST_F(PlanViewTest, RetryWaitShowsUntilTheNextProgress)
{
    add(cardInfo(0, 1, 0));
    PlanItem* c = card(0);
    QLabel* speed = part<QLabel>(c, "m_speedLabel");
    view.setRetryWait(0, 0, QStringLiteral("nvr_Camera 02"), QStringLiteral("10:05"));
    EXPECT_EQ(c->planState(), PlanItem::StateWaiting);
    EXPECT_EQ(view.retryChannels(), QStringList{QStringLiteral("nvr_Camera 02")});
    EXPECT_EQ(NameElide::fullName(speed), QStringLiteral("nvr_Camera 02: waiting to retry at 10:05"));
    EXPECT_TRUE(part<QLabel>(c, "m_flagIconLabel")->styleSheet().contains("ic_waiting.png"));

    view.updateProgress(0, 0, 5, 10, 1, 10);
    EXPECT_EQ(c->planState(), PlanItem::StateRunning);
    EXPECT_TRUE(view.retryChannels().isEmpty());
    EXPECT_TRUE(part<QLabel>(c, "m_flagIconLabel")->styleSheet().contains("ic_minutes.png"));
    view.resize(900, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(speed->text(), QString()) << speed->text().toStdString();
    EXPECT_EQ(speed->toolTip(), QString()) << speed->toolTip().toStdString();
}

// Collects the regions the view's viewport paints.
class PaintSpy : public QObject
{
public:
    explicit PaintSpy(QWidget* target) { target->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

TEST_F(PlanViewTest, ANewValueDrawsTheWholeBarAgainInTheView)
{
    add(cardInfo(0, 1, 0));
    PlanItem* c = card(0);
    ASSERT_NE(c->graphicsProxyWidget(), nullptr);
    QTest::qWait(50);
    PaintSpy spy(view.viewport());
    // Where a bar of the card shows on the view's viewport.
    auto shown = [&](const char* name) {
        QWidget* bar = part<QProgressBar>(c, name);
        const QRectF inCard(bar->mapTo(c, QPoint(0, 0)), bar->size());
        return view.mapFromScene(c->graphicsProxyWidget()->mapToScene(inCard)).boundingRect();
    };
    // Each value is drawn over the whole bar, so its fill starts at the left
    // edge: in steps of one, as the runs report it, and in jumps.
    for (int percent : {1, 2, 3, 4, 5, 23, 24, 25, 47, 50, 74, 99}) {
        SCOPED_TRACE(percent);
        spy.painted = QRegion();
        view.updateProgress(0, 0, percent, percent, percent, percent);
        // (The card's clock paints apart from it once a second.)
        (void)QTest::qWaitFor([&] { return spy.painted.intersects(shown("m_totalProgressBar")); }, 300);
        EXPECT_EQ(spy.painted.intersected(shown("m_totalProgressBar")), QRegion(shown("m_totalProgressBar")));
        EXPECT_EQ(spy.painted.intersected(shown("m_channelProgressBar")), QRegion(shown("m_channelProgressBar")));
        if (::testing::Test::HasFailure())
            break;
    }
}

TEST_F(PlanViewTest, ButtonsOfTheCards)
{
    add(cardInfo(0, 0, 0)); // scheduled: no delete, pause or detail button
    add(cardInfo(4, 1, 0)); // manual: delete and pause
    PlanItem* scheduled = card(0);
    PlanItem* manual = card(1);
    for (const char* name : {"deleteBtn", "m_pauseBtn", "detailBtn"})
        EXPECT_TRUE(part<QPushButton>(scheduled, name)->isHidden()) << name;
    EXPECT_FALSE(part<QPushButton>(manual, "deleteBtn")->isHidden());
    EXPECT_TRUE(part<QPushButton>(manual, "detailBtn")->isHidden());

    QSignalSpy deletes(&view, &PlanView::signalDelete);
    QSignalSpy pauses(&view, &PlanView::signalPause);
    QSignalSpy continues(&view, &PlanView::signalContinue);

    // The panel's pause state checks every card's button and makes no signal.
    view.setPaused(true);
    EXPECT_TRUE(part<QPushButton>(scheduled, "m_pauseBtn")->isChecked());
    EXPECT_EQ(part<QPushButton>(manual, "m_pauseBtn")->toolTip(), QStringLiteral("Continue"));
    view.setPaused(false);
    EXPECT_EQ(pauses.count() + continues.count(), 0);

    // Clicks reach the buttons through the scene: pause, continue, delete.
    auto clickOn = [this](PlanItem* item, const char* name) {
        QWidget* button = part<QWidget>(item, name);
        const QPointF inScene = item->graphicsProxyWidget()->mapToScene(
            QRectF(button->mapTo(item, QPoint(0, 0)), button->size()).center());
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.mapFromScene(inScene));
    };
    clickOn(manual, "m_pauseBtn");
    clickOn(manual, "m_pauseBtn");
    ASSERT_EQ(pauses.count(), 1);
    EXPECT_EQ(pauses.at(0), (QList<QVariant>{4, 1, 0}));
    EXPECT_EQ(continues.count(), 1);

    velui::testing::ScopedHook hook;
    velui::testing::pushAnswer(0);
    clickOn(manual, "deleteBtn");
    EXPECT_EQ(deletes.count(), 0);
    velui::testing::pushAnswer(1);
    clickOn(manual, "deleteBtn");
    ASSERT_EQ(deletes.count(), 1);
    EXPECT_EQ(deletes.at(0), (QList<QVariant>{4, 1, 0}));
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Question),
              (QStringList{QStringLiteral("Confirm to Delete Schedule?"), QStringLiteral("Confirm to Delete Schedule?")}));
    // The card stays until the panel deletes it.
    EXPECT_EQ(view.planCount(), 2);

    // A press where the hidden detail button lies selects the card for dragging.
    QWidget* detail = part<QWidget>(manual, "detailBtn");
    EXPECT_FALSE(manual->isOnButton(detail->geometry().center()));
    EXPECT_TRUE(manual->isOnButton(part<QWidget>(manual, "deleteBtn")->mapTo(manual, QPoint(5, 5))));
}

TEST_F(PlanViewTest, ElapsedTimeOfAManualRunStandsStillWhileItsPlanIsStopped)
{
    qrm::FastClock clock(1700000000000);
    qrm::setClock(&clock);
    const int plan = 5;
    g_dataCenter->m_manualPlans[plan].State = 0;
    add(cardInfo(plan, 1, 0));
    PlanItem* item = card(0);
    EXPECT_EQ(text(item, "m_timeLabel"), QStringLiteral("00:00:00"));
    view.updateProgress(plan, 0, 1, 1, 1, 1); // the first progress starts the count

    auto tick = [&](int64_t ms) {
        clock.advance(ms);
        QMetaObject::invokeMethod(item, "onUpdateTime");
    };
    tick(3000);
    EXPECT_EQ(text(item, "m_timeLabel"), QStringLiteral("00:00:03"));
    g_dataCenter->m_manualPlans[plan].State = 1;
    tick(1000);
    tick(1000);
    EXPECT_EQ(text(item, "m_timeLabel"), QStringLiteral("00:00:03"));
    g_dataCenter->m_manualPlans[plan].State = 0;
    tick(1000);
    EXPECT_EQ(text(item, "m_timeLabel"), QStringLiteral("00:00:04"));
    qrm::setClock(nullptr);
}

// Devices and plans put straight into the store's memory, and taken out
// again at the end.
class CardStoreTest : public PlanViewTest
{
protected:
    void TearDown() override
    {
        PlanViewTest::TearDown();
        for (int slot : {5, 6})
            g_dataCenter->m_devices[slot] = DEVICE_INFO();
        g_dataCenter->m_groups[3] = GROUP_INFO();
        g_dataCenter->m_manualPlans[4] = MANUAL_PLAN_INFO();
    }
    static void putDevice(int slot, const char* name)
    {
        DEVICE_INFO& device = g_dataCenter->m_devices[slot];
        device = DEVICE_INFO();
        device.IsUsed = 1;
        device.DeviceID = static_cast<int16_t>(slot);
        std::strcpy(device.DeviceName, name);
        device.ChannelCount = 2;
        for (int k = 0; k < 2; ++k) {
            device.Channels[k].DeviceID = static_cast<int16_t>(slot);
            device.Channels[k].CameraIndex = static_cast<int16_t>(k + 1);
        }
    }
};

TEST_F(CardStoreTest, ACardStartsWithItsPlansChannelAndSpanAndKeepsChannelsOfManyDevicesApart)
{
    putDevice(5, "Recorder at the north gate 0001");
    putDevice(6, "Recorder at the north gate 0011");
    MANUAL_PLAN_INFO& manual = g_dataCenter->m_manualPlans[4];
    std::strcpy(manual.GroupName, "Both gates");
    manual.FileStartTime = KVX_TIME{2024, 5, 1, 0, 0, 0};
    manual.FileEndTime = KVX_TIME{2024, 5, 1, 23, 59, 59};
    manual.Channels[0] = PLAN_CHANNEL(6, 2);
    manual.Channels[1] = PLAN_CHANNEL(5, 1);
    GROUP_INFO& weekly = g_dataCenter->m_groups[3];
    weekly.IsUsed = 1;
    std::strcpy(weekly.GroupName, "Nightly");
    weekly.Channels[0] = PLAN_CHANNEL(5, 1);

    add(cardInfo(4, 1, 0, -1)); // a manual run waiting for a place
    add(cardInfo(3, 0, 1));     // a scheduled run
    add(cardInfo(9, 1, 0));     // a plan the store does not hold
    const QString gate1 = QStringLiteral("Recorder at the north gate 0001_Camera 01");
    const QString gate11 = QStringLiteral("Recorder at the north gate 0011_Camera 02");
    const QString none(QChar(0x2014));
    struct Expected {
        QString channel;
        QString span;
    };
    const Expected expected[] = {
        {gate11, QStringLiteral("2024-05-01 00:00:00/2024-05-01 23:59:59")},
        {gate1, none}, // the window shows on the card's first line
        {QString(), none},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        PlanItem* c = card(i);
        EXPECT_EQ(NameElide::fullName(part<QLabel>(c, "channelNameLabel_1")), expected[i].channel);
        EXPECT_EQ(text(c, "m_videoTimeLabel"), expected[i].span);
        EXPECT_EQ(text(c, "m_channelBackupSizeLabel") + text(c, "m_channelTotalSizeLabel"), none);
    }

    // The manual plan mixes two recorders: the channel being fetched keeps
    // its recorder's number in the card's narrow place, the whole name as
    // tool tip.
    QLabel* channel = part<QLabel>(card(0), "channelNameLabel_1");
    QStringList shown;
    for (const QString& name : {gate1, gate11}) {
        view.setChannelInfo(4, 0, name, 50);
        shown << channel->text();
        EXPECT_NE(channel->text(), name);
        EXPECT_EQ(channel->toolTip(), name);
    }
    EXPECT_TRUE(shown[0].contains(QStringLiteral("0001"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[1].contains(QStringLiteral("0011"))) << shown[1].toStdString();
    EXPECT_EQ(text(card(0), "m_channelTotalSizeLabel"), QStringLiteral("/50MB"));
    // A channel that waits to retry is named as the fetched ones are.
    view.setRetryWait(4, 0, gate11, QStringLiteral("10:05"));
    EXPECT_EQ(channel->toolTip(), gate11);
    EXPECT_TRUE(channel->text().contains(QStringLiteral("0011"))) << channel->text().toStdString();
}

TEST(PlanDetailWidget, SizesAndPercentages)
{
    PlanDetailWidget popup;
    auto* bar = popup.findChild<QRoundProgressBar*>(QStringLiteral("m_progressBar"));
    auto* pastBar = popup.findChild<QRoundProgressBar*>(QStringLiteral("m_pastProgressBar"));
    ASSERT_TRUE(bar && pastBar);
    auto label = [&](const char* name) { return popup.findChild<QLabel*>(QString::fromLatin1(name))->text(); };

    struct Case {
        int total, backedUp;
        double value;
    };
    for (const Case c : {Case{400, 150, 37}, Case{0, 150, 0}, Case{-1, 20, 0}, Case{100, 100, 100}}) {
        popup.setTotalSize(c.total);
        popup.setBackupSize(c.backedUp);
        EXPECT_EQ(bar->value(), c.value) << c.backedUp << " of " << c.total;
        popup.setPastTotalSize(c.total);
        popup.setPastBackupSize(c.backedUp);
        EXPECT_EQ(pastBar->value(), c.value) << c.backedUp << " of " << c.total;
    }
    popup.setTotalSize(400);
    popup.setBackupSize(150);
    EXPECT_EQ(label("m_backupSizeLabel"), QStringLiteral("150MB"));
    EXPECT_EQ(label("m_totalSizeLabel"), QStringLiteral("/400MB"));

    popup.setMode(1);
    popup.setMode(2);
    EXPECT_EQ(label("m_backupModeLabel"), QStringLiteral("Immediate Backup"));
    popup.setParallelNum(3);
    EXPECT_EQ(label("m_parallelNumLabel"), QStringLiteral("3"));

    QWidget* pastColumn = popup.findChild<QWidget*>(QStringLiteral("m_pastProgressWidget"));
    QLabel* retry = popup.findChild<QLabel*>(QStringLiteral("m_retryLabel"));
    EXPECT_TRUE(retry->isHidden());
    popup.setRetryChannels({QStringLiteral("nvr_Camera 01"), QStringLiteral("hall_Camera 02")});
    EXPECT_FALSE(retry->isHidden());
    EXPECT_EQ(retry->toolTip(), QStringLiteral("nvr_Camera 01, hall_Camera 02"));
    popup.setPastVisible(true);
    EXPECT_FALSE(pastColumn->isHidden());
    EXPECT_EQ(popup.size(), QSize(430, 320));
    popup.reset();
    EXPECT_TRUE(pastColumn->isHidden());
    EXPECT_TRUE(retry->isHidden());
    EXPECT_EQ(popup.size(), QSize(350, 320));
    EXPECT_EQ(bar->value(), 0);
    // The texts keep their values until the next refresh.
    EXPECT_EQ(label("m_backupSizeLabel"), QStringLiteral("150MB"));

    popup.show();
    popup.findChild<QPushButton*>(QStringLiteral("m_closeBtn"))->click();
    EXPECT_TRUE(popup.isHidden());
}

} // namespace
