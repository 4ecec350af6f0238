#pragma once
// The rows of the earlier log page: six columns (tick box, number, time,
// type, contents, and an empty "Operation" column). Rows are only appended:
// each search's rows go below those already shown.

#include "log/OperationLog.h"

#include <QStandardItemModel>

class LogListModel : public QStandardItemModel {
    Q_OBJECT
public:
    enum Column {
        CheckColumn = 0,
        IdColumn = 1,
        TimeColumn = 2,
        TypeColumn = 3,
        ContentColumn = 4,
        OperationColumn = 5,
        ColumnCount = 6
    };

    explicit LogListModel(QObject* parent = nullptr);

    // Appends the row, numbered "%03d" after the rows already there; the
    // row's own number (from its search) is kept in column 1's user role.
    void addLog(const LogToShow& log);
};
