// The earlier plan list with its row icons and name pop-ups, and the
// immediate backup page, which owns one and keeps manual plans by name only.
#include "earlier_plan_support.h"

#include "plan/ImmediateBackupMainPage.h"
#include "plan/ImmediateBackupWidget.h"
#include "plan/PlanItemWidget.h"
#include "plan/PlanListWidget.h"
#include "plan/SetPlanNameWidget.h"

#include <velui_inputs.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <cstring>

using earlier_plan_test::clickIcon;
using earlier_plan_test::count;
using earlier_plan_test::sql;
using earlier_plan_test::enterName;
using earlier_plan_test::rowWidget;
using earlier_plan_test::PlanStoreTest;

namespace {

// Texts come from the list items, top to bottom, so a comparison checks the row order as well as
// the names. A name that is cut in the plan array still shows here in full.
QStringList rowTexts(const PlanListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->listWidget()->count(); ++i)
        out << list->listWidget()->item(i)->text();
    return out;
}

// The slot is read from the item's UserRole data. Rows are appended while slots are filled from
// the lowest free one, so row and slot differ: rows 0, 1, 2 can hold slots 1, 0, 2.
QList<int> rowSlots(const PlanListWidget *list)
{
    QList<int> out;
    for (int i = 0; i < list->listWidget()->count(); ++i)
        out << list->listWidget()->item(i)->data(Qt::UserRole).toInt();
    return out;
}

// Writes straight into the table and leaves the store as it is, so the row is seen only after the
// next open(), which reloads the store. The ASSERT ends this helper, not the test that called it.
void storeManualPlan(int slot, const char *name)
{
    ASSERT_TRUE(sql("INSERT INTO ScheduleManul_Table (ManualPlanId, GroupName, FileStartTime, FileEndTime, "
                    "FileType, FilePath, OrderIndex, State) VALUES (?, ?, '2019-03-01 08:00:00', "
                    "'2019-03-01 09:00:00', 255, '', 0, 0)",
                    {slot, name}));
}

// Fixture for the immediate backup page in its frame. m_page points at the page of the frame held
// by m_frame, so a pointer taken from list() or m_page before an open() must not be used after it.
class ImmediatePage : public PlanStoreTest
{
protected:
    int stackPage(const char *name = "stackedWidget") const
    {
        return m_page->findChild<QStackedWidget *>(QString::fromLatin1(name))->currentIndex();
    }
    PlanListWidget *list() const { return m_page->planList(); }
    // Goes through the button and the name pop-up, so the name checks apply. A refused name adds
    // no row and leaves the pop-up open with its error.
    void addPlan(const QString &name)
    {
        list()->addPlanButton()->click();
        enterName(list()->addNamePopup(), name);
    }
    // Acts as a restart: the store is read from the database again before the new frame is built,
    // so edits held only by the former page are gone.
    void open()
    {
        g_dataCenter->loadFromDatabase();
        m_frame.reset(new ImmediateBackupWidget);
        m_page = m_frame->mainPage();
        m_frame->show();
    }

    std::unique_ptr<ImmediateBackupWidget> m_frame;
    ImmediateBackupMainPage *m_page = nullptr;
};

TEST_F(ImmediatePage, OpensEmptyThenListsStoredPlansWithoutSelectingOne)
{
    open();
    EXPECT_EQ(stackPage(), 0);
    EXPECT_EQ(m_page->findChild<QLabel *>(QStringLiteral("m_noDataText"))->text(),
              QStringLiteral("No data, please add a plan"));
    EXPECT_EQ(list()->currentPage(), 0);
    EXPECT_EQ(list()->findChild<QLabel *>(QStringLiteral("m_noPlanText"))->text(),
              QStringLiteral("No plan, Please add one"));
    EXPECT_EQ(m_frame->findChild<QLabel *>(QStringLiteral("m_titleLabel"))->text(), QStringLiteral("Backup Now"));
    EXPECT_EQ(m_page->findChild<QLabel *>(QStringLiteral("m_fileTypeLabel"))->text(),
              QStringLiteral("<font color = red>*</font><font color = #333333>FileType</font>"));

    // Stored with the higher slot first, so the expected order "early", "late" shows that rows
    // follow the slot and not the order of insertion.
    storeManualPlan(4, "late");
    storeManualPlan(1, "early");
    open();
    EXPECT_EQ(rowTexts(list()), (QStringList{"early", "late"}));
    EXPECT_EQ(rowSlots(list()), (QList<int>{1, 4}));
    EXPECT_EQ(stackPage(), 0);
    // Opening selects no row, which keeps the empty page up. Selecting row 1 switches the page,
    // and the current plan is reported as slot 4, not as row 1.
    list()->listWidget()->setCurrentRow(1);
    EXPECT_EQ(stackPage(), 1);
    EXPECT_EQ(m_page->currentPlan(), 4);
}

TEST_F(ImmediatePage, AddsRenamesAndDeletesInItsOwnCopyOnly)
{
    storeManualPlan(1, "stored");
    open();
    // This dump does not cover ScheduleManul_Table, which is why the rows of that table are
    // counted separately at the end of the test.
    const QStringList tablesBefore = earlier_plan_test::planTables();

    addPlan(QStringLiteral("first"));
    addPlan(QStringLiteral("second"));
    // Slot 1 is taken by the stored plan, so "first" gets slot 0 and "second" skips to 2. The
    // newest plan becomes the current one.
    EXPECT_EQ(rowSlots(list()), (QList<int>{1, 0, 2}));
    EXPECT_EQ(stackPage(), 1);
    EXPECT_EQ(m_page->currentPlan(), 2);
    EXPECT_EQ(list()->listWidget()->currentRow(), 2);

    // Delete "first" (slot 0), add another: it takes the freed slot.
    list()->listWidget()->setCurrentRow(1);
    clickIcon(rowWidget(list(), 1), false);
    EXPECT_STREQ(m_page->plans()[0].GroupName, "");
    addPlan(QStringLiteral("third"));
    // "third" reuses slot 0 but is appended as the last row: the order of the rows is not sorted
    // by slot again.
    EXPECT_EQ(rowSlots(list()), (QList<int>{1, 2, 0}));
    EXPECT_STREQ(m_page->plans()[0].GroupName, "third");

    // Rename "stored"; its own name again is taken.
    list()->listWidget()->setCurrentRow(0);
    clickIcon(rowWidget(list(), 0), true);
    SetPlanNameWidget *rename = list()->renameNamePopup();
    EXPECT_TRUE(rename->isVisible());
    EXPECT_EQ(rename->lineEdit()->text(), QStringLiteral("stored"));
    // The repeat check makes no exception for the plan being renamed, so confirming the prefilled
    // name unchanged is refused like a name of another plan.
    enterName(rename, QStringLiteral("stored"));
    EXPECT_EQ(rename->errorText(), QStringLiteral("Nick name is repeat."));
    EXPECT_TRUE(rename->isWarningShown());
    enterName(rename, QStringLiteral("renamed"));
    EXPECT_FALSE(rename->isVisible());
    EXPECT_EQ(list()->listWidget()->item(0)->text(), QStringLiteral("renamed"));
    EXPECT_STREQ(m_page->plans()[1].GroupName, "renamed");

    // OK and Cancel of the frame do nothing; nothing reached the store or the
    // database, and a restart shows the stored plans again.
    m_frame->findChild<QPushButton *>(QStringLiteral("m_okBtn"))->click();
    m_frame->findChild<QPushButton *>(QStringLiteral("m_cancelBtn"))->click();
    EXPECT_TRUE(m_frame->isVisible());
    EXPECT_STREQ(g_dataCenter->m_manualPlans[1].GroupName, "stored");
    EXPECT_STREQ(g_dataCenter->m_manualPlans[0].GroupName, "");
    EXPECT_EQ(earlier_plan_test::planTables(), tablesBefore);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ScheduleManul_Table"), 1);
    // The stored plan comes back under its old name, and "second" and "third" are gone, since they
    // lived only in the former page's copy.
    open();
    EXPECT_EQ(rowTexts(list()), QStringList{"stored"});
}

// Names: trimmed, checked, refused in the pop-up; long names compare as they
// are stored (cut to 32 bytes).
TEST_F(ImmediatePage, NamePopupRefusesEmptyInvalidAndTakenNames)
{
    open();
    addPlan(QStringLiteral("  spaced  "));
    EXPECT_EQ(rowTexts(list()), QStringList{"spaced"});
    EXPECT_STREQ(m_page->plans()[0].GroupName, "spaced");

    const QString longName = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCD"); // 40 bytes
    addPlan(longName);
    // The row keeps all 40 characters while the plan array holds the first 32: ten digits and the
    // letters a to v.
    EXPECT_EQ(rowTexts(list()).last(), longName);
    EXPECT_STREQ(m_page->plans()[1].GroupName, "0123456789abcdefghijklmnopqrstuv");

    struct Case {
        QString typed;
        QString error;
    };
    // The last entry differs from the long name only after byte 32, so both would be stored alike
    // and it counts as taken. " spaced " shows that trimming comes before the comparison.
    const Case cases[] = {
        {"   ", "Schedule name cannot be empty."},
        {"a/b", "Nick name is Invalid."},
        {"spaced", "Nick name is repeat."},
        {" spaced ", "Nick name is repeat."},
        {longName, "Nick name is repeat."},
        {"0123456789abcdefghijklmnopqrstuvOTHER", "Nick name is repeat."},
    };
    // One pop-up serves all the cases and is still open from the refusal before, so each turn also
    // checks that the old error text is replaced.
    SetPlanNameWidget *popup = list()->addNamePopup();
    for (const Case &c : cases) {
        list()->addPlanButton()->click();
        enterName(popup, c.typed);
        EXPECT_EQ(popup->errorText(), c.error) << c.typed.toStdString();
        EXPECT_TRUE(popup->isWarningShown());
        EXPECT_TRUE(popup->isVisible());
    }
    EXPECT_EQ(list()->planCount(), 2);

    // Closing by a click elsewhere adds nothing.
    QSignalSpy added(list(), &PlanListWidget::signalAddNewPlan);
    // The event is sent by hand because the test has no other window to click on; losing the
    // activation is what closes the pop-up.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(popup, &deactivate);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(added.count(), 0);
}

TEST_F(ImmediatePage, TheAnswerGoesToThePopupOpenedLast)
{
    open();
    addPlan(QStringLiteral("one"));
    list()->listWidget()->setCurrentRow(0);
    clickIcon(rowWidget(list(), 0), true);
    list()->addPlanButton()->click();
    SetPlanNameWidget *rename = list()->renameNamePopup();
    SetPlanNameWidget *add = list()->addNamePopup();
    // The rename pop-up's name goes out, but its answer reaches the add pop-up.
    enterName(rename, QStringLiteral("one"));
    // The rename pop-up shows no error although its own name was refused: the add pop-up was
    // opened last and takes the answer.
    EXPECT_EQ(rename->errorText(), QString());
    EXPECT_EQ(add->errorText(), QStringLiteral("Nick name is repeat."));
}

TEST_F(ImmediatePage, RemovingTheLastRowShowsTheEmptyPages)
{
    open();
    addPlan(QStringLiteral("only"));
    QStringList order;
    // The row count is taken inside the handler. The expected "rows 1" pins that the deletion is
    // announced while the row is still in the list, and that signalNoPlan follows it.
    QObject::connect(list(), &PlanListWidget::signalDelPlan, [&](int slot) {
        order << QStringLiteral("del %1 rows %2").arg(slot).arg(list()->planCount());
    });
    QObject::connect(list(), &PlanListWidget::signalNoPlan, [&] { order << QStringLiteral("none"); });
    clickIcon(rowWidget(list(), 0), false);
    EXPECT_EQ(order, (QStringList{"del 0 rows 1", "none"}));
    EXPECT_EQ(list()->currentPage(), 0);
    EXPECT_EQ(stackPage(), 0);
}

TEST_F(ImmediatePage, AddPlanIsDisabledByTheThirtySecondNewPlan)
{
    open();
    // These rows are put in without the pop-up, with slot numbers 40 to 70, so the limit is tested
    // on the number of rows alone.
    for (int i = 0; i < 31; ++i)
        list()->addPlanlist(QStringLiteral("row %1").arg(i), 40 + i);
    // 32 rows given at start-up leave the button enabled.
    list()->addPlanlist(QStringLiteral("row 31"), 71);
    EXPECT_TRUE(list()->addPlanButton()->isEnabled());
    // takeItem hands the item over to the caller, so it is deleted here. That leaves 31 rows, and
    // the next plan added by name is the thirty-second.
    delete list()->listWidget()->takeItem(31);

    addPlan(QStringLiteral("thirty-second"));
    EXPECT_EQ(list()->planCount(), 32);
    EXPECT_FALSE(list()->addPlanButton()->isEnabled());

    list()->listWidget()->setCurrentRow(0);
    clickIcon(rowWidget(list(), 0), false);
    EXPECT_TRUE(list()->addPlanButton()->isEnabled());
}

TEST_F(ImmediatePage, APressOnARowIconMakesTheRowCurrent)
{
    open();
    addPlan(QStringLiteral("a"));
    addPlan(QStringLiteral("b"));
    // Row 1 is made current first, so the removal of slot 0 below proves that the press moved the
    // current row to "a" before the icon acted.
    list()->listWidget()->setCurrentRow(1);
    QSignalSpy removed(list(), &PlanListWidget::signalDelPlan);
    clickIcon(rowWidget(list(), 0), false);
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toInt(), 0);
    EXPECT_EQ(rowTexts(list()), QStringList{"b"});

    // Without hovering, a click on an icon is an ordinary click.
    PlanItemWidget *row = rowWidget(list(), 0);
    // After the Leave event the same spot on the row no longer acts as the remove icon, so the row
    // must survive the click.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->removeRect().center());
    EXPECT_EQ(list()->planCount(), 1);
}

} // namespace
