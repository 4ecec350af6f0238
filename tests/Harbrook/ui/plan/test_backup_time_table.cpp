// The weekly schedule table: its cells, the enabling rules and the show/read
// round trip of a plan's eight schedule rows.

#include "plan/BackupTimeTable.h"

#include <velui_controls.h>
#include <widgets/TableCellItems.h>
#include <widgets/TimeWidget.h>

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

namespace {

using Column = BackupTimeTable::Column;

const Column kEditorColumns[] = {BackupTimeTable::FileTimeColumn, BackupTimeTable::FileTypeColumn,
                                 BackupTimeTable::BackupTimeColumn, BackupTimeTable::BackupDateColumn};

// The four editors of a row, each as its cell: enabled, or not.
std::vector<bool> editorsEnabled(const BackupTimeTable& table, int row)
{
    // The order is that of the columns, left to right, leaving out the check box column 0.
    return {table.timeEditor(row, BackupTimeTable::FileTimeColumn)->isEnabled(),
            table.comboBox(row, BackupTimeTable::FileTypeColumn)->isEnabled(),
            table.timeEditor(row, BackupTimeTable::BackupTimeColumn)->isEnabled(),
            table.comboBox(row, BackupTimeTable::BackupDateColumn)->isEnabled()};
}

// The vectors are compared whole, so a row with just some of its editors enabled equals neither of
// these.
const std::vector<bool> kAllOn{true, true, true, true};
const std::vector<bool> kAllOff{false, false, false, false};

SCHEDULE_TIME hms(int h, int m, int s)
{
    // The casts are needed because braces refuse to narrow an int to int16_t.
    return SCHEDULE_TIME{int16_t(h), int16_t(m), int16_t(s)};
}

bool sameTime(const SCHEDULE_TIME& a, const SCHEDULE_TIME& b)
{
    return a.Hour == b.Hour && a.Minute == b.Minute && a.Second == b.Second;
}

TEST(BackupTimeTable, ShapeHeadersAndItems)
{
    // No plan is shown here, so everything below is the state the constructor leaves.
    BackupTimeTable table;
    EXPECT_EQ(table.ColumnCount(), 5);
    // Eight schedule rows, 0 to 7, and one more without any cell widgets.
    EXPECT_EQ(table.RowCount(), 9);
    EXPECT_EQ(table.header()->height(), 35);
    const struct {
        const char* text;
        int width;
    } headers[] = {{"Week", 118}, {"FileTime", 209}, {"FileType", 104}, {"BackupTime", 209}, {"BackupDate", 158}};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(table.model()->headerData(c, Qt::Horizontal).toString(), QString::fromLatin1(headers[c].text));
        if (c < 4) { // the last section stretches
            EXPECT_EQ(table.columnWidth(c), headers[c].width) << c;
        }
    }
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(table.GetItemWidget(8, c), nullptr) << "row 8 stays empty";
    }

    // The index is the row and also the Weekday that storeSchedule writes: 0 for the whole week, 1
    // for Monday, 7 for Sunday.
    const char* days[] = {"Whole Week", "Monday", "Tuesday", "Wednesday", "Thusday", "Friday", "Saturday", "Sunday"};
    for (int r = 0; r < 8; ++r) {
        ASSERT_NE(qobject_cast<CheckBoxItem*>(table.GetItemWidget(r, 0)), nullptr) << r;
        EXPECT_EQ(table.rowCheckBox(r)->text(), QString::fromLatin1(days[r]));
        // Only the backup window hints at the next day, as it may run past midnight, for example
        // from 22:00 to 02:00.
        EXPECT_FALSE(table.timeEditor(r, BackupTimeTable::FileTimeColumn)->isNextDayHintEnabled());
        EXPECT_TRUE(table.timeEditor(r, BackupTimeTable::BackupTimeColumn)->isNextDayHintEnabled());
        EXPECT_EQ(table.timeEditor(r, BackupTimeTable::BackupTimeColumn)->startTime(), QTime(18, 0));
        EXPECT_EQ(table.timeEditor(r, BackupTimeTable::FileTimeColumn)->endTime(), QTime(0, 0));
    }

    velui::ComboBox* types = table.comboBox(3, BackupTimeTable::FileTypeColumn);
    // The code kept as item data is what a plan stores, and it is not the item's position: "Manual
    // Record" is item 4 but has code 8. A new item therefore needs its own code here.
    const struct {
        const char* text;
        int code;
    } typeItems[] = {{"all", 0}, {"Schedule", 1}, {"Motion Detection", 2}, {"Alarm", 3}, {"Manual Record", 8}};
    ASSERT_EQ(types->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(types->itemText(i), QString::fromLatin1(typeItems[i].text));
        EXPECT_EQ(types->itemData(i, Qt::UserRole).toInt(), typeItems[i].code);
    }
    EXPECT_EQ(types->currentIndex(), 0);

    velui::ComboBox* back = table.comboBox(3, BackupTimeTable::BackupDateColumn);
    // Item index and number of days are the same, 0 to 30, and a new row starts at one day ago.
    ASSERT_EQ(back->count(), 31);
    EXPECT_EQ(back->itemText(0), QStringLiteral("0days ago"));
    EXPECT_EQ(back->itemText(30), QStringLiteral("30days ago"));
    EXPECT_EQ(back->currentIndex(), 1);
}

TEST(BackupTimeTable, WholeWeekBoxRulesTheDayBoxesAndEachDayBoxItsRow)
{
    BackupTimeTable table;
    velui::CheckBox* wholeWeek = table.rowCheckBox(0);
    // A new table stands for "whole week": row 0 is checked and the day boxes are locked.
    EXPECT_TRUE(wholeWeek->isChecked());
    EXPECT_EQ(editorsEnabled(table, 0), kAllOn);
    for (int r = 1; r < 8; ++r) {
        EXPECT_FALSE(table.rowCheckBox(r)->isChecked()) << r;
        EXPECT_FALSE(table.rowCheckBox(r)->isEnabled()) << r;
        EXPECT_EQ(editorsEnabled(table, r), kAllOn) << r; // until a plan is shown
    }

    table.show();
    QTest::mouseClick(wholeWeek, Qt::LeftButton);
    EXPECT_FALSE(wholeWeek->isChecked());
    EXPECT_EQ(editorsEnabled(table, 0), kAllOff);
    for (int r = 1; r < 8; ++r) {
        EXPECT_TRUE(table.rowCheckBox(r)->isEnabled()) << r;
    }

    velui::CheckBox* friday = table.rowCheckBox(5);
    // Each call changes the state, so both directions are tested. The last one leaves Friday
    // checked, which gives the whole week box something to clear below.
    friday->setChecked(true);
    EXPECT_EQ(editorsEnabled(table, 5), kAllOn);
    friday->setChecked(false);
    EXPECT_EQ(editorsEnabled(table, 5), kAllOff);
    friday->setChecked(true);

    // Checking the whole week again unchecks and disables every day box.
    QTest::mouseClick(wholeWeek, Qt::LeftButton);
    EXPECT_TRUE(wholeWeek->isChecked());
    EXPECT_EQ(editorsEnabled(table, 0), kAllOn);
    EXPECT_FALSE(friday->isChecked());
    EXPECT_FALSE(friday->isEnabled());
    EXPECT_EQ(editorsEnabled(table, 5), kAllOff);

    // Friday was checked a moment ago, so a 0 in row 5 shows that the clearing reaches the stored
    // plan and not just the screen.
    GROUP_INFO plan;
    table.storeSchedule(plan, 4);
    EXPECT_EQ(plan.Schedule[0].IsEanbel, 1);
    for (int r = 1; r < 8; ++r) {
        EXPECT_EQ(plan.Schedule[r].IsEanbel, 0) << r;
    }
}

// A plan whose rows use every shape of value the table must carry.
GROUP_INFO samplePlan()
{
    GROUP_INFO plan;
    for (int r = 0; r < 8; ++r) {
        // Values are derived from the row number so that a value landing in the wrong row shows
        // up. Row 2, for example, starts at 03:04:06, lasts 1800 seconds, and takes files from
        // 02:10:00 to 20:02:59, two days back.
        WEEKDAY_SCHEDULE& row = plan.Schedule[r];
        row.IsEanbel = 0;
        // The table has no column for this value; the mark would show up if storing copied it from
        // the plan.
        row.StreamType = 40 + r;
        row.TaskStartTime = hms(1 + r, 2 * r, 3 * r);
        row.Duration = 600 * (r + 1);
        row.FileStartTime = hms(r, 10, 0);
        row.FileEndTime = hms(20, r, 59);
        row.FileType = 0;
        row.FileDate = int16_t(r);
    }
    // Rows 1, 3 and 7 are on while row 0 stays off, so that the day boxes decide.
    plan.Schedule[1].IsEanbel = 1;
    plan.Schedule[1].TaskStartTime = hms(22, 0, 0); // crosses midnight
    plan.Schedule[1].Duration = 14400;
    plan.Schedule[1].FileType = 8;
    plan.Schedule[1].FileDate = 30;
    plan.Schedule[3].IsEanbel = 1;
    plan.Schedule[3].TaskStartTime = hms(18, 0, 0);
    // Start and end are then the same time, which has to come back as 0 and not as a full day.
    plan.Schedule[3].Duration = 0;
    plan.Schedule[3].FileType = 2;
    plan.Schedule[7].IsEanbel = 1;
    plan.Schedule[7].FileType = 3;
    return plan;
}

TEST(BackupTimeTable, ShownPlanReadsBackUnchanged)
{
    BackupTimeTable table;
    const GROUP_INFO shown = samplePlan();
    table.displaySchedule(shown);

    EXPECT_FALSE(table.rowCheckBox(0)->isChecked());
    EXPECT_EQ(editorsEnabled(table, 0), kAllOff);
    for (int r = 1; r < 8; ++r) {
        const bool on = shown.Schedule[r].IsEanbel == 1;
        EXPECT_EQ(table.rowCheckBox(r)->isChecked(), on) << r;
        EXPECT_EQ(editorsEnabled(table, r), on ? kAllOn : kAllOff) << r;
    }
    // 22:00 plus 14400 seconds is 02:00. The editor holds just the time of day, so the length has
    // to be worked out again when the row is stored.
    EXPECT_EQ(table.timeEditor(1, BackupTimeTable::BackupTimeColumn)->endTime(), QTime(2, 0));

    GROUP_INFO read;
    // The 6 is not part of the plan shown: GroupID comes from this argument and Weekday from the
    // row.
    table.storeSchedule(read, 6);
    // Rows that are off are compared too: disabling the editors must not lose their values, or
    // showing and storing a plan would change it.
    for (int r = 0; r < 8; ++r) {
        const WEEKDAY_SCHEDULE& a = shown.Schedule[r];
        const WEEKDAY_SCHEDULE& b = read.Schedule[r];
        EXPECT_EQ(b.GroupID, 6) << r;
        EXPECT_EQ(b.Weekday, r) << r;
        EXPECT_EQ(b.IsEanbel, a.IsEanbel) << r;
        EXPECT_TRUE(sameTime(b.TaskStartTime, a.TaskStartTime)) << r;
        EXPECT_EQ(b.Duration, a.Duration) << r;
        EXPECT_EQ(b.FileDate, a.FileDate) << r;
        EXPECT_TRUE(sameTime(b.FileStartTime, a.FileStartTime)) << r;
        EXPECT_TRUE(sameTime(b.FileEndTime, a.FileEndTime)) << r;
        EXPECT_EQ(b.FileType, a.FileType) << r;
        // storeSchedule leaves this field as it finds it, so a caller who wants another stream
        // type must set it in the record.
        EXPECT_EQ(b.StreamType, WEEKDAY_SCHEDULE().StreamType) << "untouched";
    }
}

TEST(BackupTimeTable, ValuesTheTableCannotShowReadBackAsItsDefaults)
{
    // A type without an item selects nothing and is stored as 0. Days outside 0 to 30 are stored
    // as -1, in both directions. The last case keeps its type 1, so a bad date does not disturb
    // the type beside it.
    const struct {
        const char* what;
        int fileType;
        int fileDate;
        int storedType;
        int storedDate;
    } cases[] = {
        {"record's default type", 255, 1, 0, 1},
        {"more days back than listed", 0, 31, 0, -1},
        {"negative days back", 1, -1, 1, -1},
    };
    for (const auto& c : cases) {
        // A new table for each case keeps the selection of the case before from hiding a value
        // that was not taken over.
        BackupTimeTable table;
        GROUP_INFO plan;
        plan.Schedule[2].IsEanbel = 1;
        plan.Schedule[2].FileType = c.fileType;
        plan.Schedule[2].FileDate = int16_t(c.fileDate);
        table.displaySchedule(plan);
        if (c.fileType == 255) {
            EXPECT_EQ(table.comboBox(2, BackupTimeTable::FileTypeColumn)->currentIndex(), -1) << c.what;
        }
        GROUP_INFO read;
        table.storeSchedule(read, 0);
        EXPECT_EQ(read.Schedule[2].FileType, c.storedType) << c.what;
        EXPECT_EQ(read.Schedule[2].FileDate, c.storedDate) << c.what;
    }
}

TEST(BackupTimeTable, BackupWindowLengthFromTheTwoTimes)
{
    // An end before the start counts as the next day: 02:00 minus 22:00 is -72000 seconds, and
    // adding 86400 gives 14400. Equal times give 0, so 86399 is the longest window that two times
    // in whole seconds can express.
    const struct {
        QTime start;
        QTime end;
        int duration;
    } cases[] = {
        {QTime(22, 0), QTime(2, 0), 14400},
        {QTime(18, 0), QTime(18, 0), 0},
        {QTime(18, 0), QTime(6, 0), 43200},
        {QTime(0, 0), QTime(23, 59, 59), 86399},
    };
    BackupTimeTable table;
    for (const auto& c : cases) {
        // The times are set in the editor directly, without displaySchedule, and row 4 is not
        // checked: its window is stored all the same.
        table.timeEditor(4, BackupTimeTable::BackupTimeColumn)->setTime(c.start, c.end);
        GROUP_INFO read;
        table.storeSchedule(read, 0);
        EXPECT_EQ(read.Schedule[4].Duration, c.duration) << c.start.toString().toStdString();
        EXPECT_TRUE(sameTime(read.Schedule[4].TaskStartTime, hms(c.start.hour(), c.start.minute(), c.start.second())));
    }
}

TEST(BackupTimeTable, ShowingAnotherPlanReenablesRowsThatTurnOn)
{
    BackupTimeTable table;
    GROUP_INFO off; // every row disabled
    for (WEEKDAY_SCHEDULE& row : off.Schedule) {
        row.IsEanbel = 0;
    }
    // Needed first, because the editors of a new table are all enabled and the checks for kAllOn
    // below would pass without any work by displaySchedule.
    table.displaySchedule(off);
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(editorsEnabled(table, r), kAllOff) << r;
    }

    GROUP_INFO wholeWeek = off;
    wholeWeek.Schedule[0].IsEanbel = 1;
    // Row 0 and a day are on together, a state that clicking cannot reach, since checking the
    // whole week clears the days.
    wholeWeek.Schedule[2].IsEanbel = 1;
    table.displaySchedule(wholeWeek);
    EXPECT_TRUE(table.rowCheckBox(0)->isChecked());
    EXPECT_EQ(editorsEnabled(table, 0), kAllOn);
    // The editors follow the row's own flag while its box stays locked by the whole week. This
    // differs from a click on the whole week box, which switches the day's editors off.
    EXPECT_EQ(editorsEnabled(table, 2), kAllOn);
    EXPECT_FALSE(table.rowCheckBox(2)->isEnabled());
    EXPECT_EQ(editorsEnabled(table, 3), kAllOff);
}

} // namespace
