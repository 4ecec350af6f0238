// The plan list on its own: rows and selection, the naming popups with the
// naming rules, the 32-plan limit and the removal question. A small stand-in
// page answers the name check the way both plan pages do.
#include "plan/PlanItemWidget.h"
#include "plan/PlanListWidget.h"
#include "plan/SetPlanNameWidget.h"

#include <widgets/TipMessageItem.h>

#include <velui_testing.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

namespace {

using Kind = velui::testing::Kind;

// Answers the name check against its own names, keeps the rows in step.
struct StandInPage {
    PlanListWidget list;
    // Holds 32 entries from the constructor on, indexed by slot. A slot is not a row: rows follow
    // the order in which plans were added, so a plan in slot 5 can sit in row 1.
    QStringList names; // by slot; empty = free
    // Every signalModifyPlanName in the order it came, with the name exactly as sent, so a test
    // can see trimming and a rename to the same name.
    std::vector<std::pair<int, QString>> renamed;

    StandInPage()
    {
        for (int i = 0; i < 32; ++i) {
            names << QString();
        }
        // Answers while the list is still emitting, since the connection is direct. The slot being
        // renamed is skipped, so a plan may keep its own name. The comparison is case sensitive:
        // "night" passes beside "Night".
        QObject::connect(&list, &PlanListWidget::signalNewPlanName, [this](const QString& name, int planId) {
            for (int slot = 0; slot < 32; ++slot) {
                if (slot != planId && names[slot] == name) {
                    emit list.signalPlanNameRepeat();
                    // Leaves before the valid signal; without this a repeated name would get both
                    // answers.
                    return;
                }
            }
            emit list.signalPlanNameValid();
        });
        // The new plan takes the lowest free slot; indexOf() matches cleared entries too, because
        // a null and an empty string compare equal. It needs a free slot, as indexOf() gives -1
        // when all 32 are taken, so it relies on the list refusing a 33rd plan.
        QObject::connect(&list, &PlanListWidget::signalAddNewPlan, [this](const QString& name) {
            const int slot = names.indexOf(QString());
            names[slot] = name;
            list.addPlanlist(name, slot);
        });
        // Only the names are updated here. The row's new text, which the rename test expects, has
        // to come from the list itself.
        QObject::connect(&list, &PlanListWidget::signalModifyPlanName, [this](int slot, const QString& name) {
            renamed.emplace_back(slot, name);
            names[slot] = name;
        });
        // Frees the slot, then hands every remaining plan to the list again in slot order, so the
        // rows after a removal are the ones the page supplies.
        QObject::connect(&list, &PlanListWidget::signalDelPlan, [this](int slot) {
            names[slot].clear();
            for (int s = 0; s < 32; ++s) {
                if (!names[s].isEmpty()) {
                    list.addPlanlist(names[s], s);
                }
            }
        });
        list.resize(250, 500);
        list.show();
    }

    // Puts a plan into a chosen slot without the popup, so neither the name check nor the 32-plan
    // limit is passed through. The row goes where the call order puts it, whatever the slot.
    void add(const QString& name, int slot)
    {
        names[slot] = name;
        list.addPlanlist(name, slot);
    }
};

QPushButton* okButton(SetPlanNameWidget* popup)
{
    return popup->findChild<QPushButton*>(QStringLiteral("m_confirmBtn"));
}

// A synthetic press brings no Enter event, so one is sent first. The image rectangle is in the
// row's own coordinates. The release uses the same pointer as the press, so the row must survive
// what the press sets off; the removal test therefore flushes deferred deletes only after this
// returns.
void pressImage(PlanItemWidget* row, const QRect& image)
{
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(row, &enter);
    QTest::mousePress(row, Qt::LeftButton, Qt::NoModifier, image.center());
    QTest::mouseRelease(row, Qt::LeftButton, Qt::NoModifier, image.center());
}

// Message recording is switched on for one test at a time and reset on both sides, so an answer
// left in the queue cannot reach the next test.
class PlanListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        velui::testing::enable(true);
        velui::testing::reset();
    }
    void TearDown() override
    {
        velui::testing::reset();
        velui::testing::enable(false);
    }
};

// All cases share one page and one popup, so accepted names pile up: "Night" plus four accepted
// cases end as five rows, and each case is also checked against the names before it.
TEST_F(PlanListTest, NamingRules)
{
    StandInPage page;
    page.add(QStringLiteral("Night"), 0);
    SetPlanNameWidget* popup = page.list.addPopup();
    const QString longName(40, QLatin1Char('x'));
    const struct {
        QString typed;
        // Forbidden characters and excess length are dropped while typing: 21 typed characters
        // become the 11 letters a to k, and 40 become 32. Outer spaces stay in the field and go
        // only on confirming.
        QString field;    // what the field holds after typing
        QString error;    // the popup's tip, empty when accepted
        bool errorIcon;
        int confirmKey;   // the key that confirms, 0 for the OK button
    } cases[] = {
        {QStringLiteral("   "), QStringLiteral("   "), QStringLiteral("Schedule name cannot be empty."), true, 0},
        {QString(), QString(), QStringLiteral("Schedule name cannot be empty."), true, Qt::Key_Return},
        {QStringLiteral("."), QStringLiteral("."), QStringLiteral("Nick name is Invalid."), true, Qt::Key_Return},
        {QStringLiteral("Night"), QStringLiteral("Night"), QStringLiteral("Nick name is repeat."), false, 0},
        {QStringLiteral("night"), QStringLiteral("night"), QString(), false, Qt::Key_Return},
        {QStringLiteral("  Day  "), QStringLiteral("  Day  "), QString(), false, Qt::Key_Enter},
        {QStringLiteral("a:b/c*d?e\"f<g>h|i'j\\k"), QStringLiteral("abcdefghijk"), QString(), false, 0},
        {longName, longName.left(32), QString(), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QTest::mouseClick(page.list.addButton(), Qt::LeftButton);
        ASSERT_TRUE(popup->isVisible());
        EXPECT_TRUE(popup->lineEdit()->text().isEmpty());
        EXPECT_FALSE(popup->isErrorShown());
        QTest::keyClicks(popup->lineEdit(), c.typed);
        EXPECT_EQ(popup->lineEdit()->text(), c.field);
        // Taken before confirming, so it is both the old count and the index of the row an
        // accepted name adds.
        const int rows = page.list.count();
        if (c.confirmKey)
            QTest::keyClick(popup->lineEdit(), Qt::Key(c.confirmKey));
        else
            QTest::mouseClick(okButton(popup), Qt::LeftButton);
        if (c.error.isEmpty()) {
            EXPECT_FALSE(popup->isVisible());
            ASSERT_EQ(page.list.count(), rows + 1);
            EXPECT_EQ(page.list.rowWidget(rows)->planName(), c.field.trimmed());
            EXPECT_EQ(popup->planName(), c.field.trimmed());
        } else {
            EXPECT_TRUE(popup->isVisible());
            EXPECT_EQ(page.list.count(), rows);
            EXPECT_TRUE(popup->isErrorShown());
            EXPECT_EQ(popup->errorFrame()->text(), c.error);
            // isHidden() reads the label's own flag and so does not depend on whether its parents
            // are shown.
            EXPECT_EQ(!popup->findChild<QLabel*>(QStringLiteral("errorLabel"))->isHidden(), c.errorIcon);
            // A press in the field hides the error; a click elsewhere closes the popup.
            QTest::mousePress(popup->lineEdit(), Qt::LeftButton);
            EXPECT_FALSE(popup->isErrorShown());
            // Sent by hand in place of a real change of the active window. It also leaves the
            // popup closed for the next case.
            QEvent deactivate(QEvent::WindowDeactivate);
            QCoreApplication::sendEvent(popup, &deactivate);
            EXPECT_FALSE(popup->isVisible());
            EXPECT_EQ(page.list.count(), rows);
        }
    }
}

// Slots 3 and 5 sit in rows 0 and 1, so a mix-up of row and slot shows: the popup for row 1 must
// carry plan id 5.
TEST_F(PlanListTest, RenameKeepsItsOwnNameAndRefusesAnother)
{
    StandInPage page;
    page.add(QStringLiteral("Night"), 3);
    page.add(QStringLiteral("Day"), 5);
    page.list.selectFirst();
    SetPlanNameWidget* popup = page.list.renamePopup();

    // The edit image of the row that is not current makes it current and
    // opens the popup with its name.
    pressImage(page.list.rowWidget(1), page.list.rowWidget(1)->editRect());
    EXPECT_EQ(page.list.currentRow(), 1);
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->lineEdit()->text(), QStringLiteral("Day"));
    EXPECT_EQ(popup->planId(), 5);

    QTest::mouseClick(okButton(popup), Qt::LeftButton); // its own name again
    EXPECT_FALSE(popup->isVisible());
    // An unchanged name still counts as a rename and is reported.
    ASSERT_EQ(page.renamed.size(), 1u);
    EXPECT_EQ(page.renamed[0], std::make_pair(5, QStringLiteral("Day")));

    pressImage(page.list.rowWidget(1), page.list.rowWidget(1)->editRect());
    popup->lineEdit()->clear();
    QTest::keyClicks(popup->lineEdit(), QStringLiteral("Night"));
    QTest::mouseClick(okButton(popup), Qt::LeftButton);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->errorFrame()->text(), QStringLiteral("Nick name is repeat."));

    // The refused popup is still open and is used again. The trailing space is gone by the time
    // the name reaches the page.
    popup->lineEdit()->clear();
    QTest::keyClicks(popup->lineEdit(), QStringLiteral("Evening "));
    QTest::mouseClick(okButton(popup), Qt::LeftButton);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(page.renamed.back(), std::make_pair(5, QStringLiteral("Evening")));
    EXPECT_EQ(page.list.rowWidget(1)->planName(), QStringLiteral("Evening"));
}

TEST_F(PlanListTest, SelectionColoursTheRowAndNamesItsSlot)
{
    StandInPage page;
    page.add(QStringLiteral("A"), 4);
    page.add(QStringLiteral("B"), 1);
    // Created after the adds, so it counts selections alone. The first argument is the slot: row 0
    // gives 4 and row 1 gives 1.
    QSignalSpy selected(&page.list, &PlanListWidget::signalSelectPlan);
    page.list.selectFirst();
    page.list.setCurrentRow(1);
    page.list.setCurrentRow(7); // past the last row: nothing
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 4);
    EXPECT_EQ(selected.at(1).at(0).toInt(), 1);
    EXPECT_EQ(page.list.planIdAt(1), 1);
    const QLabel* nameOfB = page.list.rowWidget(1)->findChild<QLabel*>(QStringLiteral("nameLabel"));
    const QLabel* nameOfA = page.list.rowWidget(0)->findChild<QLabel*>(QStringLiteral("nameLabel"));
    EXPECT_EQ(nameOfB->styleSheet(), QStringLiteral("color:#FFFFFF;"));
    EXPECT_EQ(nameOfA->styleSheet(), QStringLiteral("color:#666666;"));

    // The no-channel mark: -1 is the current row, rows past the end are ignored.
    page.list.setNoChannelTip(-1, true);
    page.list.setNoChannelTip(2, true);
    // The answer follows the current row: true while B is current, false once A is.
    EXPECT_TRUE(page.list.isCurrentNoChannel());
    EXPECT_FALSE(page.list.rowWidget(0)->isNoChannelTipVisible());
    page.list.setCurrentRow(0);
    EXPECT_FALSE(page.list.isCurrentNoChannel());

    // An empty list: selectFirst shows the empty state.
    page.list.clearPlans();
    page.list.selectFirst();
    EXPECT_EQ(page.list.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentIndex(), 0);
}

TEST_F(PlanListTest, ThirtyTwoPlansAtMostAndRemovalAsksFirst)
{
    StandInPage page;
    QSignalSpy counts(&page.list, &PlanListWidget::signalPlanNumChanged);
    QSignalSpy removed(&page.list, &PlanListWidget::signalDelPlan);
    // Fills slots 0 to 30 directly, one below the limit, so the button is still enabled and slot
    // 31 is left for the plan added through the popup.
    for (int slot = 0; slot < 31; ++slot) {
        page.add(QStringLiteral("Plan %1").arg(slot), slot);
    }
    QPushButton* add = page.list.addButton();
    EXPECT_TRUE(add->isEnabled());

    // The add that makes the 32nd row disables "Add Plan" at once.
    QTest::mouseClick(add, Qt::LeftButton);
    QTest::keyClicks(page.list.addPopup()->lineEdit(), QStringLiteral("Last"));
    QTest::mouseClick(okButton(page.list.addPopup()), Qt::LeftButton);
    ASSERT_EQ(page.list.count(), 32);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(add->toolTip(), QStringLiteral("32 schedules are already added. No more schedules can be added."));
    EXPECT_EQ(counts.last().at(0).toInt(), 32);
    // Called directly because a disabled button ignores clicks; this reaches the list's own limit
    // check.
    page.list.onAddPlan();
    EXPECT_EQ(velui::testing::texts(Kind::Warning), QStringList{"The backup plan cannot exceed 32."});
    EXPECT_FALSE(page.list.addPopup()->isVisible());

    // Declined: rows, selection and page untouched.
    page.list.setCurrentRow(5);
    velui::testing::clearRecords();
    // No answer is queued, and the question then comes out as declined.
    pressImage(page.list.rowWidget(7), page.list.rowWidget(7)->removeRect());
    EXPECT_EQ(velui::testing::texts(Kind::Question), QStringList{"Confirm to Delete Schedule?"});
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(page.list.count(), 32);
    EXPECT_EQ(page.list.currentRow(), 7); // the press made it current

    // Confirmed: the page drops the plan; "Add Plan" comes back.
    velui::testing::pushAnswer(1);
    pressImage(page.list.rowWidget(7), page.list.rowWidget(7)->removeRect());
    // Widgets released with deleteLater() wait for an event loop, which this test does not run, so
    // their deletion is forced here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(removed.count(), 1);
    // Slots were filled in row order, so row 7 is also slot 7.
    EXPECT_EQ(removed.at(0).at(0).toInt(), 7);
    EXPECT_EQ(page.list.count(), 31);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_TRUE(add->toolTip().isEmpty());
    // Just the last count is checked, as the page adds the remaining plans back one by one.
    EXPECT_EQ(counts.last().at(0).toInt(), 31);
}

} // namespace
