/*
 * Builds the eight-row schedule grid and ties the cells' enabled states to the row boxes. initUI
 * makes each row's five widgets and their connections in one pass, and ticks the whole-week box
 * last so that those connections set the first state. Afterwards the plan page reaches the widgets
 * by row through rowCells, which looks them up in the table instead of keeping pointers.
 */
#include "plan/BackupTimeTable.h"

#include "frame/TimeWidget.h"

#include <velui_controls.h>
#include <widgets/ConnectReport.h>

#include <QHeaderView>
#include <QTime>

std::array<QWidget*, 4> BackupTimeTable::RowCells::editors() const
{
    // Without the box: a caller that disables these four leaves the row's tick box usable.
    return {fileTime, fileType, backupTime, backupDate};
}

BackupTimeTable::RowCells BackupTimeTable::rowCells(int row) const
{
    // qobject_cast yields null for an absent cell and for one of another type, so callers test
    // complete() before using the pointers.
    RowCells cells;
    cells.box = qobject_cast<velui::CheckBox*>(GetItemWidget(row, WeekColumn));
    cells.fileTime = qobject_cast<TimeWidget*>(GetItemWidget(row, FileTimeColumn));
    cells.fileType = qobject_cast<velui::ComboBox*>(GetItemWidget(row, FileTypeColumn));
    cells.backupTime = qobject_cast<TimeWidget*>(GetItemWidget(row, BackupTimeColumn));
    cells.backupDate = qobject_cast<velui::ComboBox*>(GetItemWidget(row, BackupDateColumn));
    return cells;
}

BackupTimeTable::BackupTimeTable(QWidget* parent)
    : velui::TableWidget(parent)
{
    initUI();
}

void BackupTimeTable::initUI()
{
    const struct {
        QString text;
        int width;
    } columns[] = {
        {tr("Week"), 118}, {tr("FileTime"), 209}, {tr("FileType"), 104}, {tr("BackupTime"), 209}, {tr("BackupDate"), 158},
    };
    SetColumnCount(5);
    for (int c = 0; c < 5; ++c) {
        SetHeaderLabel(c, columns[c].text);
        setColumnWidth(c, columns[c].width);
    }
    for (int r = 0; r < kRows; ++r)
        AddBottomLevelItem();
    header()->setFixedHeight(36);

    const QString dayNames[kRows] = {tr("Whole Week"), tr("Monday"), tr("Tuesday"),  tr("Wednesday"),
                                     tr("Thusday"),    tr("Friday"), tr("Saturday"), tr("Sunday")};
    // Item index and code differ for the last entry: Manual Record is item 4 with code 8. Reading
    // and setting a type therefore go by the code, not the index.
    const struct {
        QString text;
        int code;
    } fileTypes[] = {{tr("all"), 0}, {tr("Schedule"), 1}, {tr("Motion Detection"), 2}, {tr("Alarm"), 3},
                     {tr("Manual Record"), 8}};

    auto* wholeWeek = new velui::CheckBox(dayNames[0], this);
    SetItemWidget(0, WeekColumn, wholeWeek);

    for (int r = 0; r < kRows; ++r) {
        velui::CheckBox* dayBox = wholeWeek;
        if (r > 0) {
            dayBox = new velui::CheckBox(dayNames[r], this);
            SetItemWidget(r, WeekColumn, dayBox);
        }

        auto* fileTime = new TimeWidget(this);
        fileTime->setTime(QTime(0, 0, 0), QTime(0, 0, 0));
        SetItemWidget(r, FileTimeColumn, fileTime);

        auto* fileType = new velui::ComboBox;
        for (const auto& type : fileTypes)
            fileType->AddItem(type.text, type.text, type.code);
        fileType->setCurrentIndex(0);
        SetItemWidget(r, FileTypeColumn, fileType);

        auto* backupTime = new TimeWidget(this);
        backupTime->setTime(QTime(18, 0, 0), QTime(18, 0, 0));
        SetItemWidget(r, BackupTimeColumn, backupTime);

        auto* backupDate = new velui::ComboBox;
        // Item index equals the days back, 0 to 30, so the page stores the index itself; the
        // default 1 is yesterday.
        for (int days = 0; days < kDaysBackItems; ++days)
            backupDate->addItem(QString::number(days) + tr("days ago"));
        backupDate->setCurrentIndex(1);
        SetItemWidget(r, BackupDateColumn, backupDate);

        // Order matters for row 0: its cells get this setDisabled first and the setEnabled of the
        // else branch after it. Slots run in connection order, so ticking the whole week leaves
        // row 0 enabled.
        for (QWidget* cell : {static_cast<QWidget*>(fileTime), static_cast<QWidget*>(fileType),
                              static_cast<QWidget*>(backupTime), static_cast<QWidget*>(backupDate)})
            HARBROOK_CHECK_CONNECT(connect(wholeWeek, SIGNAL(toggled(bool)), cell, SLOT(setDisabled(bool))));
        if (r > 0) {
            HARBROOK_CHECK_CONNECT(connect(wholeWeek, SIGNAL(toggled(bool)), dayBox, SLOT(setDisabled(bool))));
            // Clearing the box emits its own toggled(false), which disables the row's cells
            // through the connections below.
            HARBROOK_CHECK_CONNECT(
                connect(wholeWeek, SIGNAL(toggled(bool)), dayBox, SLOT(SetUnChecked(bool)), Qt::DirectConnection));
            for (QWidget* cell : {static_cast<QWidget*>(backupTime), static_cast<QWidget*>(backupDate),
                                  static_cast<QWidget*>(fileTime), static_cast<QWidget*>(fileType)})
                HARBROOK_CHECK_CONNECT(connect(dayBox, SIGNAL(toggled(bool)), cell, SLOT(setEnabled(bool))));
        } else {
            for (QWidget* cell : {static_cast<QWidget*>(backupTime), static_cast<QWidget*>(fileTime),
                                  static_cast<QWidget*>(backupDate), static_cast<QWidget*>(fileType)})
                connect(wholeWeek, SIGNAL(toggled(bool)), cell, SLOT(setEnabled(bool)));
        }
    }
    wholeWeek->setChecked(true);
}
