// The earlier plan cards (PlanView, PlanScene, PlanItem) and the details
// popup, headless.
#include "running/PlanDetailWidget.h"
#include "running/PlanItem.h"
#include "running/PlanView.h"

#include <widgets/QRoundProgressBar.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QMouseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Fixed start and end times let the tests compare the joined time label with a literal. Plan, flag
// and name are what a caller varies; no channel size is set here, which is why a new card is later
// expected to read "/800MB".
PLAN_ITEM_INFO cardInfo(int plan, uint8_t flag, const char *name = "plan")
{
    PLAN_ITEM_INFO info;
    info.name = QString::fromLatin1(name);
    info.planId = plan;
    info.flag = flag;
    info.startTime = QStringLiteral("2024-05-01 10:00:00");
    info.endTime = QStringLiteral("2024-05-01 12:00:00");
    return info;
}

// A missing label is recorded as a failure under its object name and read as an empty string, so
// the test goes on without touching a null pointer.
QString text(QWidget *card, const char *name)
{
    auto *label = card->findChild<QLabel *>(QString::fromLatin1(name));
    EXPECT_NE(label, nullptr) << name;
    return label ? label->text() : QString();
}

// Like text(), but a missing bar gives -1, which cannot match the percentages the tests expect.
int bar(QWidget *card, const char *name)
{
    auto *progress = card->findChild<QProgressBar *>(QString::fromLatin1(name));
    EXPECT_NE(progress, nullptr) << name;
    return progress ? progress->value() : -1;
}

class EarlierPlanCards : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.resize(1000, 400);
        view.show();
        // The mouse tests need a window that is really on screen. A fatal failure here keeps the
        // test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }

    // An index past the end gives null rather than a crash inside the list, so the tests assert
    // planCount() before they use a card.
    PlanItem *card(int index) const { return view.planScene()->cards().value(index); }

    // A point of the card in the view's coordinates.
    QPoint inView(PlanItem *item, QPoint point) const
    {
        // The proxy holds the card's place in the scene, so the result is valid until the card is
        // dragged; ask again after a move.
        return view.mapFromScene(item->graphicsProxyWidget()->mapToScene(point));
    }

    PlanView view;
};

TEST_F(EarlierPlanCards, CardsAreKeyedByPlanAndPastFlag)
{
    view.addPlan(cardInfo(3, 0, "today"));
    view.addPlan(cardInfo(3, 1, "past"));
    // The key is the pair of plan and flag. (3, 0) and (3, 1) are two cards, while the second (3,
    // 0) changes nothing: the count stays 2 and the first card keeps the name "today".
    view.addPlan(cardInfo(3, 0, "again")); // refused
    ASSERT_EQ(view.planCount(), 2);
    EXPECT_EQ(text(card(0), "planNameLabel"), QStringLiteral("today"));
    EXPECT_EQ(text(card(0), "m_timeLabel"), QStringLiteral("2024-05-01 10:00:00 / 2024-05-01 12:00:00"));
    EXPECT_EQ(text(card(0), "m_channelTotalSizeLabel"), QStringLiteral("/800MB"));
    for (PlanItem *item : view.planScene()->cards())
        EXPECT_EQ(item->graphicsProxyWidget()->pos(), QPointF(0, 0)) << "every card starts at the origin";

    // Channel and progress reach only the card of their key.
    view.setChannelInfo(3, 0, QStringLiteral("nvr_Camera 01"), 250);
    // No card has plan 7, so this update must vanish without altering the channel name that card 0
    // has just received.
    view.setChannelInfo(7, 0, QStringLiteral("nobody"), 1);
    // For key (3, 1), 45 goes to the total bar and its label, 120 to the channel size label as
    // "120MB", and 80 to the channel bar and its label.
    view.updateTaskInfo(3, 1, 700, 45, 120, 80);
    EXPECT_EQ(text(card(0), "channelNameLabel_1"), QStringLiteral("nvr_Camera 01"));
    EXPECT_EQ(text(card(0), "m_channelTotalSizeLabel"), QStringLiteral("/250MB"));
    // "TextLabel" is the text the label has before a channel is set, so the update for flag 0 did
    // not leak to flag 1.
    EXPECT_EQ(text(card(1), "channelNameLabel_1"), QStringLiteral("TextLabel"));
    EXPECT_EQ(text(card(1), "m_channelBackupSizeLabel"), QStringLiteral("120MB"));
    EXPECT_EQ(text(card(1), "m_percentLabel"), QStringLiteral("45%"));
    EXPECT_EQ(text(card(1), "m_channelPercentLabel"), QStringLiteral("80%"));
    EXPECT_EQ(bar(card(1), "m_totalProgressBar"), 45);
    EXPECT_EQ(bar(card(1), "m_channelProgressBar"), 80);
    EXPECT_EQ(text(card(0), "m_percentLabel"), QStringLiteral("0%"));

    // Progress records reach every card; a total of 0 leaves its bar alone.
    PlanProgress progress;
    // 50 of 200 gives 25 percent on the total bar. No channel sizes are filled in, so the channel
    // bar of card 1 must keep its 80.
    progress.totalSize = 200;
    progress.backupSize = 50;
    progress.channelName = QStringLiteral("ch");
    emit view.signalProgress(progress);
    for (PlanItem *item : view.planScene()->cards()) {
        // The record replaces the times in this label with sizes.
        EXPECT_EQ(text(item, "m_timeLabel"), QStringLiteral("50MB/200MB"));
        EXPECT_EQ(bar(item, "m_totalProgressBar"), 25);
    }
    EXPECT_EQ(bar(card(1), "m_channelProgressBar"), 80);

    // Removal takes the first card of the plan, whatever its flag.
    view.planScene()->deletePlan(3);
    // Both cards belong to plan 3 and the one with flag 0 was added first, so the survivor has
    // flag 1 and moves up to index 0.
    ASSERT_EQ(view.planCount(), 1);
    EXPECT_EQ(card(0)->planInfo().flag, 1);
    view.updateTaskInfo(3, 0, 1, 99, 1, 99); // the removed card is not found any more
    // Still the 45% from updateTaskInfo: the progress record moved the bar to 25 but did not
    // rewrite this label.
    EXPECT_EQ(text(card(0), "m_percentLabel"), QStringLiteral("45%"));
}

TEST_F(EarlierPlanCards, ButtonsReachTheViewAndCardsAreDragged)
{
    view.addPlan(cardInfo(1, 0));
    view.addPlan(cardInfo(2, 0));
    // Both cards sit at the origin with equal z values, so the one added later is on top.
    PlanItem *lower = card(0);
    PlanItem *upper = card(1);
    // One spy for each hop, card, scene and view, so that a signal lost or doubled on the way
    // shows up as a wrong count.
    QSignalSpy fromCard(upper, SIGNAL(signalDelete(int)));
    QSignalSpy fromScene(view.planScene(), SIGNAL(signalDelete(int)));
    QSignalSpy fromView(&view, SIGNAL(signalDelete(int)));
    QSignalSpy details(&view, SIGNAL(signalShowDetail(int)));

    // The two cards lie on each other: a click on a button reaches the upper one.
    auto *deleteBtn = upper->findChild<QPushButton *>(QStringLiteral("deleteBtn"));
    auto *detailBtn = upper->findChild<QPushButton *>(QStringLiteral("detailBtn"));
    ASSERT_TRUE(deleteBtn && detailBtn);
    // The button's centre is taken to card coordinates, then to the view. The click goes to the
    // viewport, so it has to travel through the scene and the proxy as a user's click would.
    const QPoint deleteAt = inView(upper, deleteBtn->mapTo(upper, deleteBtn->rect().center()));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, deleteAt);
    const QPoint detailAt = inView(upper, detailBtn->mapTo(upper, detailBtn->rect().center()));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, detailAt);
    EXPECT_EQ(fromCard.count(), 1);
    EXPECT_EQ(fromScene.count(), 1);
    ASSERT_EQ(fromView.count(), 1);
    EXPECT_EQ(fromView.at(0).at(0).toInt(), 2);
    ASSERT_EQ(details.count(), 1);
    EXPECT_EQ(details.at(0).at(0).toInt(), 2);
    EXPECT_EQ(view.planCount(), 2) << "the card stays";
    EXPECT_EQ(upper->graphicsProxyWidget()->pos(), QPointF(0, 0)) << "a button press does not drag";

    // A drag away from the buttons moves the upper card and uncovers the
    // other; the card's own widgets get nothing.
    QSignalSpy pressed(deleteBtn, SIGNAL(pressed()));
    // The point has to be clear of the buttons, because a press on a button does not start a drag.
    const QPoint from = inView(upper, QPoint(300, 40));
    const QPoint to = from + QPoint(0, 120);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // The card is raised while the button is held and falls back to 0 on release.
    EXPECT_EQ(upper->graphicsProxyWidget()->zValue(), 2000);
    // The event is built by hand so that it reports the left button as held during the move.
    // sendEvent delivers it at once, before the release.
    QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(upper->graphicsProxyWidget()->pos(), QPointF(0, 120));
    EXPECT_EQ(upper->graphicsProxyWidget()->zValue(), 0);
    EXPECT_EQ(lower->graphicsProxyWidget()->pos(), QPointF(0, 0));
    // The upper card now starts at y 120, so the point at y 40 finds the lower one.
    EXPECT_EQ(view.itemAt(inView(lower, QPoint(300, 40))), lower->graphicsProxyWidget());
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(fromView.count(), 1);
}

TEST_F(EarlierPlanCards, SceneFollowsTheViewSize)
{
    view.resize(800, 400);
    QApplication::processEvents();
    // The scene starts at (0, 0) and has the view's size, one unit to a pixel, which the drag
    // distances above also rely on.
    EXPECT_EQ(view.sceneRect(), QRectF(0, 0, 800, 400));
}

TEST(EarlierPlanDetails, ShowsFixedTextsAndHidesOnClose)
{
    QWidget page;
    page.resize(800, 600);
    // The popup is declared after its parent, so it is destroyed first and leaves the page's child
    // list; the other order would delete a stack object.
    PlanDetailWidget popup(&page);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    EXPECT_EQ(popup.size(), QSize(430, 351));
    // No plan data is handed to the popup, so these are the texts it has from construction.
    const struct {
        const char *label;
        const char *text;
    } expected[] = {{"m_backupModeLabel", "Plan Backup"},     {"m_backupTimeLabel", "00:15:30"},
                    {"m_parallelNumLabel", "4"},              {"m_sizeTextLabel", "613MB/5707MB"},
                    {"m_pastSizeTextLabel", "613MB/5707MB"}, {"label_6", "backup size/Total Size"}};
    for (const auto &e : expected)
        EXPECT_EQ(text(&popup, e.label), QString::fromLatin1(e.text));
    for (const char *ring : {"m_progressBar", "m_pastProgressBar"}) {
        auto *bar = popup.findChild<QRoundProgressBar *>(QString::fromLatin1(ring));
        ASSERT_NE(bar, nullptr) << ring;
        EXPECT_EQ(bar->value(), 75) << ring;
    }
    popup.show();
    ASSERT_TRUE(popup.isVisible());
    QTest::mouseClick(popup.findChild<QPushButton *>(QStringLiteral("m_closeBtn")), Qt::LeftButton);
    EXPECT_FALSE(popup.isVisible());
}

} // namespace
