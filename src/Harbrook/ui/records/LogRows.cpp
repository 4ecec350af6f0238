/*
 * Serves log rows to a view straight from the stored list, making each cell's value on demand.
 * Tick states live beside the rows in a vector of the same length, and a running count of them
 * spares a scan. Adding, replacing and ticking rows must keep the list, the vector and the count
 * in step. A subclass fills the action column through operationData().
 */
#include "LogRows.h"

#include <velui_views.h>

#include <QCoreApplication>

LogRowsModel::LogRowsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // Both builds' models are named LogListModel: one translation context.
    m_headers = QStringList{QString(),
                            QCoreApplication::translate("LogListModel", "ID"),
                            QCoreApplication::translate("LogListModel", "Log Time"),
                            QCoreApplication::translate("LogListModel", "Log Type"),
                            QCoreApplication::translate("LogListModel", "Content"),
                            QCoreApplication::translate("LogListModel", "Operation")};
}

void LogRowsModel::addLog(const LogToShow &log)
{
    const int row = m_rows.size();
    // List and vector both grow before endInsertRows(), because views may read the new row as soon
    // as it is announced.
    beginInsertRows(QModelIndex(), row, row);
    m_rows.append(log);
    m_ticks.push_back(0);
    endInsertRows();
}

void LogRowsModel::setLogs(const QList<LogToShow> &logs)
{
    beginResetModel();
    m_rows = logs;
    m_ticks.assign(static_cast<size_t>(logs.size()), 0);
    m_checked = 0;
    endResetModel();
}

int LogRowsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent means a cell is being asked for children; a table has none.
    return parent.isValid() ? 0 : m_rows.size();
}

int LogRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant LogRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const LogToShow &log = m_rows.at(index.row());
    const bool text = role == Qt::DisplayRole || role == Qt::EditRole;
    switch (index.column()) {
    case CheckColumn:
        if (role == Qt::CheckStateRole)
            return m_ticks[static_cast<size_t>(index.row())] ? Qt::Checked : Qt::Unchecked;
        if (text)
            return QString();
        break;
    case IdColumn:
        // The number comes from the position: row 0 shows "001", and row 999 shows "1000", since
        // the format pads but does not cut.
        if (text)
            return QString::asprintf("%03d", index.row() + 1);
        if (role == Qt::UserRole)
            return log.number;
        break;
    case TimeColumn:
        if (text || role == Qt::UserRole)
            return log.timeText;
        break;
    case TypeColumn:
        if (text)
            return log.typeText;
        break;
    case ContentColumn:
        if (text)
            return log.contents;
        break;
    case OperationColumn:
        return operationData(role);
    default:
        break;
    }
    return QVariant();
}

bool LogRowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() != CheckColumn
        || role != Qt::CheckStateRole)
        return false;
    // Only Qt::Checked (2) counts as ticked; Qt::PartiallyChecked (1) is stored as unticked.
    const char ticked = value.toInt() == Qt::Checked ? 1 : 0;
    char &tick = m_ticks[static_cast<size_t>(index.row())];
    // Only a real change moves the count, so ticking a ticked row twice cannot count it twice. The
    // call still returns true.
    if (tick != ticked) {
        tick = ticked;
        m_checked += ticked ? 1 : -1;
        // Sent after the count is updated, so that a slot reading checkedCount() gets the new
        // number.
        emit dataChanged(index, index, {Qt::CheckStateRole});
    }
    return true;
}

Qt::ItemFlags LogRowsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (index.column() == CheckColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant LogRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // This range check also guards m_headers.at(), which requires an existing index.
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return m_headers.at(section);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::CheckStateRole:
        return section == CheckColumn ? QVariant(QString()) : QVariant();
    case velui::HeaderCheckBoxRole:
        return section == CheckColumn ? QVariant(true) : QVariant();
    default:
        return QVariant();
    }
}

QVariant LogRowsModel::operationData(int role) const
{
    Q_UNUSED(role);
    return QVariant();
}
