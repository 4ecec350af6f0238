#pragma once
// The rows of the log page: one per operation-log entry of the last search,
// six columns (tick box, number, time, type, contents, action icons). The
// export writes the display texts of columns 1 to 4.

#include "log/OperationLog.h"

#include <QPixmap>
#include <QStandardItemModel>

class LogListModel : public QStandardItemModel
{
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

    explicit LogListModel(QObject *parent = nullptr);

    // Appends the entry as the next row, numbered "%03d" from 001.
    void addLog(const LogToShow &log);

signals:
    void signalCheckBoxClicked();

private:
    // The action icons, loaded once for every row.
    QPixmap m_exportIcon;
    QPixmap m_deleteIcon;
};
