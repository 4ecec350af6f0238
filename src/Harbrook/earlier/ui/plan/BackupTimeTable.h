#pragma once
// The earlier weekly schedule grid of the plan page: eight rows (the whole
// week, then Monday to Sunday) of five cells each: the row's check box, the
// file time, the file type, the backup time and the days back. It holds no
// plan data; it only creates its cells and wires their enabled states to the
// check boxes. The plan page fills and reads the cells (rowCells).
//
// Wiring: "Whole Week" enables its own row's cells and disables the weekday
// boxes and all weekday cells (clearing the boxes); clearing it enables the
// weekday boxes and all weekday cells, whatever the boxes show. A weekday box
// enables or disables its own row's cells.

#include <velui_tablewidget.h>

#include <array>

class TimeWidget;
namespace velui {
class CheckBox;
class ComboBox;
} // namespace velui

class BackupTimeTable : public velui::TableWidget {
    Q_OBJECT
public:
    enum Column {
        WeekColumn = 0,       // velui::CheckBox
        FileTimeColumn = 1,   // TimeWidget
        FileTypeColumn = 2,   // velui::ComboBox, file type code under Qt::UserRole
        BackupTimeColumn = 3, // TimeWidget
        BackupDateColumn = 4, // velui::ComboBox, index = days back
    };
    static const int kRows = 8;
    static const int kDaysBackItems = 31;

    explicit BackupTimeTable(QWidget* parent = nullptr);

    // The five cells of a row, null where a cell is missing.
    struct RowCells {
        velui::CheckBox* box = nullptr;
        TimeWidget* fileTime = nullptr;
        velui::ComboBox* fileType = nullptr;
        TimeWidget* backupTime = nullptr;
        velui::ComboBox* backupDate = nullptr;

        bool complete() const { return box && fileTime && fileType && backupTime && backupDate; }
        // The four editors after the box.
        std::array<QWidget*, 4> editors() const;
    };
    RowCells rowCells(int row) const;

private:
    void initUI();
};
