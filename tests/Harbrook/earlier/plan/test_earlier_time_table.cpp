// The earlier weekly schedule table (cells and their enabled states) and the
// "Copy Time" pop-up.
#include "earlier_plan_support.h"

#include "frame/TimeWidget.h"
#include "plan/BackupTimeTable.h"
#include "plan/CopyBackupTimeWidget.h"
#include "utils/utils.h"

#include <velui_controls.h>

#include <QEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <cstring>

namespace {

// Checks two widgets of weekly backup scheduling: a table with one row for the whole week and
// seven for the days, and a pop-up that copies one plan's schedule into another. The table tests
// look up cells by row and column, click the check boxes and read back which editors are enabled.
// The pop-up tests fill an array of plans, hand it over through setPlans(), click a button and
// compare the array with its earlier state. The pop-up writes straight into that array, so the
// array is declared first and outlives it.
template <typename T>
T *cell(const BackupTimeTable &table, int row, int column)
{
    // qobject_cast gives null when the cell holds a widget of another class, so T has to match the
    // column: a CheckBox in 0, a TimeWidget in 1 and 3, a ComboBox in 2 and 4.
    return qobject_cast<T *>(table.GetItemWidget(row, column));
}

// The four editors of a row, enabled or not.
QVector<bool> cellsEnabled(const BackupTimeTable &table, int row)
{
    QVector<bool> out;
    // Column 0 is left out because it holds the row's own check box, whose enabled state follows
    // another rule than the editors'.
    for (int c = 1; c <= 4; ++c)
        out << table.GetItemWidget(row, c)->isEnabled();
    return out;
}

// A row with only some of its four editors switched equals neither constant, so one comparison
// also catches a half-switched row.
const QVector<bool> kOn{true, true, true, true};
const QVector<bool> kOff{false, false, false, false};

TEST(EarlierTimeTable, StartsOnTheWholeWeekWithItsDefaults)
{
    BackupTimeTable table;
    EXPECT_EQ(table.ColumnCount(), 5);
    EXPECT_EQ(table.RowCount(), 8);
    EXPECT_EQ(table.header()->height(), 36);
    const QStringList headers{"Week", "FileTime", "FileType", "BackupTime", "BackupDate"};
    const int widths[] = {118, 209, 104, 209, 158};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(table.model()->headerData(c, Qt::Horizontal).toString(), headers[c]);
        if (c < 4) { // the last column stretches
            EXPECT_EQ(table.columnWidth(c), widths[c]) << c;
        }
    }

    const QStringList days{"Whole Week", "Monday", "Tuesday", "Wednesday", "Thusday", "Friday", "Saturday", "Sunday"};
    for (int r = 0; r < 8; ++r) {
        auto *box = cell<velui::CheckBox>(table, r, 0);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), days[r]);
        EXPECT_EQ(box->isChecked(), r == 0) << r;
        EXPECT_EQ(box->isEnabled(), r == 0) << r;
        EXPECT_EQ(cellsEnabled(table, r), r == 0 ? kOn : kOff) << r;
        EXPECT_EQ(cell<TimeWidget>(table, r, 1)->startTime(), QTime(0, 0));
        EXPECT_EQ(cell<TimeWidget>(table, r, 1)->endTime(), QTime(0, 0));
        EXPECT_EQ(cell<velui::ComboBox>(table, r, 2)->currentText(), QStringLiteral("all"));
        EXPECT_EQ(cell<TimeWidget>(table, r, 3)->startTime(), QTime(18, 0));
        EXPECT_EQ(cell<TimeWidget>(table, r, 3)->endTime(), QTime(18, 0));
        // The item index is the number of days back, so index 1 means one day before.
        EXPECT_EQ(cell<velui::ComboBox>(table, r, 4)->currentIndex(), 1);
    }

    // File types with their codes; 31 days-back items, 0 to 30.
    auto *types = cell<velui::ComboBox>(table, 3, 2);
    const QStringList typeTexts{"all", "Schedule", "Motion Detection", "Alarm", "Manual Record"};
    const int codes[] = {0, 1, 2, 3, 8};
    ASSERT_EQ(types->count(), 5);
    // The code has to be read from the item's data, as it is not the index: "Manual Record" is
    // item 4 but carries 8.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(types->itemText(i), typeTexts[i]);
        EXPECT_EQ(types->itemData(i, Qt::UserRole).toInt(), codes[i]);
    }
    auto *daysBack = cell<velui::ComboBox>(table, 3, 4);
    ASSERT_EQ(daysBack->count(), 31);
    EXPECT_EQ(daysBack->itemText(0), QStringLiteral("0days ago"));
    EXPECT_EQ(daysBack->itemText(30), QStringLiteral("30days ago"));
}

TEST(EarlierTimeTable, WholeWeekAndWeekdayBoxesSwitchTheirRows)
{
    BackupTimeTable table;
    table.show();
    auto *wholeWeek = cell<velui::CheckBox>(table, 0, 0);
    auto *thursday = cell<velui::CheckBox>(table, 4, 0);

    // The box starts ticked, so this click clears it and hands control to the weekday rows.
    wholeWeek->click();
    EXPECT_EQ(cellsEnabled(table, 0), kOff);
    for (int r = 1; r < 8; ++r) {
        EXPECT_TRUE(cell<velui::CheckBox>(table, r, 0)->isEnabled()) << r;
        // Enabled whatever the (clear) boxes show.
        EXPECT_EQ(cellsEnabled(table, r), kOn) << r;
    }

    // The editors of row 4 are already on while its box is clear, so ticking changes nothing; only
    // the next click, which clears the box, switches them off.
    thursday->click();
    EXPECT_EQ(cellsEnabled(table, 4), kOn);
    thursday->click();
    EXPECT_EQ(cellsEnabled(table, 4), kOff);

    // Ticking the whole week again clears and disables the weekday boxes.
    thursday->click();
    // Thursday has just been ticked again, so the clear box below can only come from this click.
    wholeWeek->click();
    EXPECT_FALSE(thursday->isChecked());
    EXPECT_FALSE(thursday->isEnabled());
    EXPECT_EQ(cellsEnabled(table, 4), kOff);
    EXPECT_EQ(cellsEnabled(table, 0), kOn);
}

// ---- The copy pop-up ----------------------------------------------------------

GROUP_INFO plan(const char *name, int startHour)
{
    GROUP_INFO p;
    copyTextCut(p.GroupName, name);
    // The rows differ in weekday, flag and start time, and the plans differ through startHour, so
    // a copy from the wrong plan or with rows mixed up fails the byte comparison. A startHour of 3
    // gives a Duration of 10800.
    for (int r = 0; r < 8; ++r) {
        p.Schedule[r].GroupID = 0;
        p.Schedule[r].Weekday = static_cast<int16_t>(r);
        p.Schedule[r].IsEanbel = static_cast<uint8_t>(r % 2);
        p.Schedule[r].TaskStartTime = {static_cast<int16_t>(startHour), static_cast<int16_t>(r), 0};
        p.Schedule[r].Duration = 3600 * startHour;
    }
    return p;
}

TEST(EarlierCopyTime, CopiesTheChosenPlansScheduleIntoTheCurrentPlan)
{
    struct Case {
        const char *what;
        QVector<int> namedOthers; // named slots besides the current plan 2
        // This is a position among the buttons, not a slot. Buttons follow slot order whatever the
        // order of naming: slots 5 and 0 are listed as plan-0, plan-5, so button 1 copies from
        // slot 5.
        int choose;               // button to select, -1 none
        QStringList listed;
        int copiedFrom;           // -1 nothing copied
    };
    const Case cases[] = {
        {"only the current plan", {}, -1, {}, -1},
        {"two others, the second chosen", {5, 0}, 1, {"plan-0", "plan-5"}, 5},
        {"two others, the first chosen", {0, 5}, 0, {"plan-0", "plan-5"}, 0},
        {"nothing chosen", {0, 5}, -1, {"plan-0", "plan-5"}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // setPlans() is given no length, so the array gets the full MAX_GROUP_NUM slots.
        std::unique_ptr<GROUP_INFO[]> plans(new GROUP_INFO[MAX_GROUP_NUM]);
        plans[2] = plan("current", 3);
        // Slot 5 gets start hour 15 and slot 0 gets 10, both apart from the current plan's 3, so a
        // copy cannot pass unnoticed.
        for (int slot : c.namedOthers)
            plans[slot] = plan(("plan-" + std::to_string(slot)).c_str(), 10 + slot);
        const GROUP_INFO before = plans[2];

        CopyBackupTimeWidget popup;
        popup.setPlans(2, plans.get());
        popup.show();
        QStringList listed;
        for (QRadioButton *b : popup.planButtons())
            listed << b->text();
        EXPECT_EQ(listed, c.listed);
        if (c.choose >= 0)
            popup.planButtons()[c.choose]->click();

        // The spy is attached after the choice, so it counts only what the OK click sends.
        QSignalSpy shown(&popup, &CopyBackupTimeWidget::signalDiapalySchedule);
        popup.findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        // OK without a choice leaves the plan as it was and keeps the pop-up open.
        if (c.copiedFrom < 0) {
            EXPECT_EQ(std::memcmp(&plans[2], &before, sizeof before), 0);
            EXPECT_EQ(shown.count(), 0);
            EXPECT_TRUE(popup.isVisible());
        } else {
            EXPECT_EQ(std::memcmp(plans[2].Schedule, plans[c.copiedFrom].Schedule, sizeof before.Schedule), 0);
            // Only the schedule is taken over; copying the whole struct would also replace the
            // name and fail here.
            EXPECT_STREQ(plans[2].GroupName, "current");
            EXPECT_EQ(shown.count(), 1);
            EXPECT_FALSE(popup.isVisible());
        }
    }
}

TEST(EarlierCopyTime, OnePlanAtATimeAndAClickElsewhereCopiesNothing)
{
    std::unique_ptr<GROUP_INFO[]> plans(new GROUP_INFO[MAX_GROUP_NUM]);
    plans[0] = plan("a", 1);
    plans[1] = plan("b", 2);
    plans[2] = plan("c", 3);
    const GROUP_INFO before = plans[0];
    CopyBackupTimeWidget popup;
    popup.setPlans(0, plans.get());
    popup.show();
    ASSERT_EQ(popup.planButtons().size(), 2);
    popup.planButtons()[0]->click();
    popup.planButtons()[1]->click();
    // The buttons exclude each other, so OK never has two sources to choose from.
    EXPECT_FALSE(popup.planButtons()[0]->isChecked());

    // Sending the event directly stands for a click elsewhere and does not depend on a window
    // manager moving the focus.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&popup, &deactivate);
    EXPECT_FALSE(popup.isVisible());
    // Button 1 was still selected when the pop-up closed, so the unchanged bytes show that closing
    // this way does not act as OK.
    EXPECT_EQ(std::memcmp(&plans[0], &before, sizeof before), 0);

    // A new list drops the choice.
    popup.setPlans(1, plans.get());
    // With slot 1 now current, the two buttons stand for slots 0 and 2.
    ASSERT_EQ(popup.planButtons().size(), 2);
    EXPECT_FALSE(popup.planButtons()[0]->isChecked());
    EXPECT_FALSE(popup.planButtons()[1]->isChecked());
}

} // namespace
