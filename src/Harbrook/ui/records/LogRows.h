#pragma once
// The table of the log page, which the log models of both builds share: six
// columns (tick box, number, time, type, contents, action column) over the
// rows of one search; nothing can be edited but the tick boxes. The rows are
// kept as the search delivered them and each cell is made when a view asks
// for it, so that a search of 30,000 rows goes into the table at once,
// without building a cell object per cell on the GUI thread.

#include "log/OperationLog.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <vector>

class LogRowsModel : public QAbstractTableModel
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

    explicit LogRowsModel(QObject *parent = nullptr);

    // Appends the entry as the next row, numbered "%03d" from 001, unticked.
    void addLog(const LogToShow &log);
    // Shows these rows instead of those shown, in one change of the table:
    // numbered from 001, all unticked.
    void setLogs(const QList<LogToShow> &logs);

    // How many rows carry a tick.
    int checkedCount() const { return m_checked; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    // Column 0: the tick box (Qt::CheckStateRole); 1: "%03d" of the row's
    // place, the search's own row number under Qt::UserRole; 2: the time, also
    // under Qt::UserRole; 3: the type; 4: the contents; 5: operationData.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Only the tick boxes change (Qt::CheckStateRole in column 0).
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Every header aligned left and vertically centred; column 0's carries
    // the toolkit's tick box.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    // What the action column holds under a role: nothing here.
    virtual QVariant operationData(int role) const;

private:
    QList<LogToShow> m_rows;
    std::vector<char> m_ticks;
    int m_checked = 0;
    QStringList m_headers;
};
