/*
 * Turns a plan's weekly schedule into a table of editor widgets and back. The header step creates
 * the columns and rows, the next step fills them with widgets and connects the check boxes to the
 * editors they enable. No widget pointers are kept: showing and storing a plan both look up a
 * row's cells again and stop at a row that is incomplete. Some values are held as combo box
 * positions and others as item data, so the item order set up here matters to both directions.
 */
#include "plan/BackupTimeTable.h"

#include "records/schedule_time.h"

#include <velui_controls.h>
#include <widgets/ConnectReport.h>
#include <widgets/TableCellItems.h>
#include <widgets/TimeWidget.h>

#include <QHeaderView>
#include <QTime>

namespace {

const int kTableRows = 9; // rows 0..7 carry cells, row 8 stays empty

} // namespace

BackupTimeTable::BackupTimeTable(QWidget* parent)
    : velui::TableWidget(parent)
{
    // Must come first: it adds the rows and columns into which initUI places its widgets.
    initHeader();
    initUI();
}

void BackupTimeTable::initHeader()
{
    struct HeaderColumn {
        QString text;
        int width;
    };
    // Listed in the order of the Column enum, whose values are used later to address the cells.
    const HeaderColumn columns[] = {
        {tr("Week"), 118}, {tr("FileTime"), 209}, {tr("FileType"), 104}, {tr("BackupTime"), 209}, {tr("BackupDate"), 158},
    };
    SetColumnCount(5);
    for (int c = 0; c < 5; ++c) {
        SetHeaderLabel(c, columns[c].text);
        setColumnWidth(c, columns[c].width);
    }
    for (int r = 0; r < kTableRows; ++r) {
        AddBottomLevelItem();
    }
    header()->setFixedHeight(35);
}

void BackupTimeTable::initUI()
{
    const QString dayNames[kScheduleRows] = {tr("Whole Week"), tr("Monday"),   tr("Tuesday"),  tr("Wednesday"),
                                             tr("Thusday"),    tr("Friday"),   tr("Saturday"), tr("Sunday")};
    // Row 0's box is made ahead of the loop because the day rows connect to it as their sender.
    CheckBoxItem* wholeWeekItem = new CheckBoxItem(viewport());
    wholeWeekItem->setText(dayNames[0]);
    SetItemWidget(0, WeekColumn, wholeWeekItem);
    velui::CheckBox* wholeWeek = wholeWeekItem->checkBox();

    for (int r = 0; r < kScheduleRows; ++r) {
        // In row 0 this stays the whole-week box; the day rows replace it with their own.
        velui::CheckBox* dayBox = wholeWeek;
        if (r > 0) {
            CheckBoxItem* dayItem = new CheckBoxItem(viewport());
            dayItem->setText(dayNames[r]);
            SetItemWidget(r, WeekColumn, dayItem);
            dayBox = dayItem->checkBox();
        }

        TimeWidget* fileTime = new TimeWidget(viewport());
        fileTime->setNextDayHintEnabled(false);
        fileTime->setTime(QTime(0, 0, 0), QTime(0, 0, 0));
        SetItemWidget(r, FileTimeColumn, fileTime);

        ComboBoxItem* fileTypeItem = new ComboBoxItem(viewport());
        velui::ComboBox* fileType = fileTypeItem->comboBox();
        // The codes differ from the item positions: "Manual Record" is item 4 but code 8. The code
        // therefore travels as item data, which displaySchedule searches and storeSchedule reads
        // back.
        const struct {
            QString text;
            int code;
        } fileTypes[] = {{tr("all"), 0}, {tr("Schedule"), 1}, {tr("Motion Detection"), 2}, {tr("Alarm"), 3},
                         {tr("Manual Record"), 8}};
        for (const auto& type : fileTypes) {
            fileType->addItem(type.text);
            fileType->setItemData(fileType->count() - 1, type.code, Qt::UserRole);
        }
        fileType->setCurrentIndex(0);
        SetItemWidget(r, FileTypeColumn, fileTypeItem);

        TimeWidget* backupTime = new TimeWidget(viewport());
        backupTime->setTime(QTime(18, 0, 0), QTime(18, 0, 0));
        SetItemWidget(r, BackupTimeColumn, backupTime);

        ComboBoxItem* backupDateItem = new ComboBoxItem(viewport());
        velui::ComboBox* backupDate = backupDateItem->comboBox();
        // Starts at 0 without gaps, so an item's index equals its number of days. FileDate is
        // stored and shown as that index; adding or reordering items would change the meaning of
        // stored plans.
        for (int days = 0; days <= 30; ++days) {
            backupDate->addItem(QString::number(days) + tr("days ago"));
        }
        backupDate->setCurrentIndex(1);
        SetItemWidget(r, BackupDateColumn, backupDateItem);

        if (r > 0) {
            // The whole-week state is passed on as it is: true disables the day box, false frees
            // it.
            HARBROOK_CHECK_CONNECT(connect(wholeWeek, SIGNAL(toggled(bool)), dayBox, SLOT(setDisabled(bool))));
            // Runs inside the toggle, after the disabling above, because slots are called in the
            // order they were connected.
            HARBROOK_CHECK_CONNECT(
                connect(wholeWeek, SIGNAL(toggled(bool)), dayBox, SLOT(SetUnChecked(bool)), Qt::DirectConnection));
            // toggled fires just on a change of state. Setting a box to the state it already has
            // leaves its editors as they are, which displaySchedule has to allow for.
            HARBROOK_CHECK_CONNECT(connect(dayBox, SIGNAL(toggled(bool)), backupTime, SLOT(setEnabled(bool))));
            HARBROOK_CHECK_CONNECT(connect(dayBox, SIGNAL(toggled(bool)), backupDate, SLOT(setEnabled(bool))));
            HARBROOK_CHECK_CONNECT(connect(dayBox, SIGNAL(toggled(bool)), fileTime, SLOT(setEnabled(bool))));
            HARBROOK_CHECK_CONNECT(connect(dayBox, SIGNAL(toggled(bool)), fileType, SLOT(setEnabled(bool))));
        } else {
            connect(wholeWeek, SIGNAL(toggled(bool)), backupTime, SLOT(setEnabled(bool)));
            connect(wholeWeek, SIGNAL(toggled(bool)), fileTime, SLOT(setEnabled(bool)));
            connect(wholeWeek, SIGNAL(toggled(bool)), backupDate, SLOT(setEnabled(bool)));
            connect(wholeWeek, SIGNAL(toggled(bool)), fileType, SLOT(setEnabled(bool)));
        }
    }
    // Checked after the loop so that the toggle reaches the connections made there, enabling row
    // 0's editors and disabling the day boxes.
    wholeWeek->setChecked(true);
}

velui::CheckBox* BackupTimeTable::rowCheckBox(int row) const
{
    // The cast gives null for an empty cell as well as for a widget of another type.
    CheckBoxItem* item = qobject_cast<CheckBoxItem*>(GetItemWidget(row, WeekColumn));
    return item ? item->checkBox() : nullptr;
}

TimeWidget* BackupTimeTable::timeEditor(int row, Column column) const
{
    return qobject_cast<TimeWidget*>(GetItemWidget(row, column));
}

velui::ComboBox* BackupTimeTable::comboBox(int row, Column column) const
{
    ComboBoxItem* item = qobject_cast<ComboBoxItem*>(GetItemWidget(row, column));
    return item ? item->comboBox() : nullptr;
}

BackupTimeTable::RowCells BackupTimeTable::rowCells(int row) const
{
    // Any of the five may be null, so callers test complete() before using them.
    return RowCells{rowCheckBox(row), timeEditor(row, FileTimeColumn), comboBox(row, FileTypeColumn),
                    timeEditor(row, BackupTimeColumn), comboBox(row, BackupDateColumn)};
}

void BackupTimeTable::setRowEditorsEnabled(const RowCells& cells, bool enabled)
{
    // Uses the pointers unchecked; the caller must have found the row complete.
    cells.fileTime->setEnabled(enabled);
    cells.fileType->setEnabled(enabled);
    cells.backupTime->setEnabled(enabled);
    cells.backupDate->setEnabled(enabled);
}

void BackupTimeTable::displaySchedule(const GROUP_INFO& plan)
{
    velui::CheckBox* wholeWeek = rowCheckBox(0);
    if (!wholeWeek) {
        return;
    }
    // Set ahead of the loop because its toggle also acts on the day boxes. Done later, it would
    // disturb the day states just shown.
    wholeWeek->setChecked(plan.Schedule[0].IsEanbel != 0);

    for (int r = 0; r < kScheduleRows; ++r) {
        const WEEKDAY_SCHEDULE& row = plan.Schedule[r];
        const RowCells cells = rowCells(r);
        if (!cells.complete()) {
            return;
        }
        velui::ComboBox* fileType = cells.fileType;
        cells.fileTime->setTime(timeOf(row.FileStartTime), timeOf(row.FileEndTime));

        // No item with that code: one past the last leaves no current item.
        int typeIndex = fileType->count();
        // Looks for the item by its code: FileType 8 is found at index 4.
        for (int i = 0; i < fileType->count(); ++i) {
            if (fileType->itemData(i, Qt::UserRole).toInt() == row.FileType) {
                typeIndex = i;
                break;
            }
        }
        fileType->setCurrentIndex(typeIndex);

        const QTime start = timeOf(row.TaskStartTime);
        // The plan stores a start and a length in seconds. addSecs wraps at midnight, so 22:00:00
        // with a Duration of 14400 shows an end of 02:00:00.
        cells.backupTime->setTime(start, start.addSecs(row.Duration));
        cells.backupDate->setCurrentIndex(row.FileDate);

        // Row 0 counts as enabled for any non-zero value, a day row for exactly 1: a value of 2
        // checks the whole week but not Monday.
        const bool enabled = r == 0 ? row.IsEanbel != 0 : row.IsEanbel == 1;
        if (r > 0) {
            cells.box->setChecked(enabled);
        }
        // Enabling is left to the toggled connections. Disabling is done here because a box that
        // was already unchecked emits nothing, and its editors would stay as they were.
        if (!enabled) {
            setRowEditorsEnabled(cells, false);
        }
    }
}

void BackupTimeTable::storeSchedule(GROUP_INFO& plan, int planIndex) const
{
    for (int r = 0; r < kScheduleRows; ++r) {
        WEEKDAY_SCHEDULE& row = plan.Schedule[r];
        const RowCells cells = rowCells(r);
        if (!cells.complete()) {
            return;
        }
        row.GroupID = static_cast<int16_t>(planIndex);
        // 0 stands for the whole week and 1 to 7 for Monday to Sunday.
        row.Weekday = static_cast<int16_t>(r);
        row.IsEanbel = cells.box->isChecked() ? 1 : 0;
        // Lasts just for rows the walk does not reach: if row 3 lacks a cell, rows 3 to 7 stay at
        // 0.
        if (r == 0 && row.IsEanbel) {
            // The day rows give way to the whole week; each takes its own
            // box's state again below.
            for (int day = 1; day < kScheduleRows; ++day) {
                plan.Schedule[day].IsEanbel = 0;
            }
        }
        row.FileStartTime = scheduleTime(cells.fileTime->startTime());
        row.FileEndTime = scheduleTime(cells.fileTime->endTime());
        // With no current item the data is invalid and toInt gives 0, the code of "all".
        row.FileType = cells.fileType->currentData(Qt::UserRole).toInt();

        const QTime start = cells.backupTime->startTime();
        row.TaskStartTime = scheduleTime(start);
        // Must be in seconds, since displaySchedule adds it to the start to get the end back.
        row.Duration = windowSeconds(start, cells.backupTime->endTime());
        row.FileDate = static_cast<int16_t>(cells.backupDate->currentIndex());
    }
}
