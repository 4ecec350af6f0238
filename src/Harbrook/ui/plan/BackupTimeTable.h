#pragma once
// The weekly schedule editor of a scheduled plan: eight rows (whole week,
// then Monday to Sunday) of a plan's WEEKDAY_SCHEDULE, each with a check box
// that enables the row, the file time, the file type, the daily backup time
// and the days back. The whole-week box enables row 0's editors and disables
// the day boxes; each day box enables its own row's editors.
//
// Cells are reached through GetItemWidget(row, column) or the typed
// accessors below; displaySchedule and storeSchedule show and read a plan.

#include <velui_tablewidget.h>

#include "records/records.h"

class CheckBoxItem;
class ComboBoxItem;
class TimeWidget;

namespace velui {
class CheckBox;
class ComboBox;
}

class BackupTimeTable : public velui::TableWidget {
    Q_OBJECT
public:
    enum Column {
        WeekColumn = 0,
        FileTimeColumn = 1,
        FileTypeColumn = 2,
        BackupTimeColumn = 3,
        BackupDateColumn = 4,
    };
    static const int kScheduleRows = WEEKDAY_SCHEDULE_NUM;

    explicit BackupTimeTable(QWidget* parent = nullptr);

    // The cells of row 0..7; null when the cell is missing.
    velui::CheckBox* rowCheckBox(int row) const;
    TimeWidget* timeEditor(int row, Column column) const;
    velui::ComboBox* comboBox(int row, Column column) const;

    // Shows the plan's eight schedule rows. A missing cell ends the walk.
    void displaySchedule(const GROUP_INFO& plan);
    // Reads the table back into the plan's eight rows, with GroupID = plan
    // index and Weekday = row; StreamType stays. A missing cell ends the walk.
    void storeSchedule(GROUP_INFO& plan, int planIndex) const;

private:
    // The five cells of a schedule row.
    struct RowCells {
        velui::CheckBox* box;
        TimeWidget* fileTime;
        velui::ComboBox* fileType;
        TimeWidget* backupTime;
        velui::ComboBox* backupDate;
        bool complete() const { return box && fileTime && fileType && backupTime && backupDate; }
    };
    RowCells rowCells(int row) const;

    void initHeader();
    void initUI();
    void setRowEditorsEnabled(const RowCells& cells, bool enabled);
};
