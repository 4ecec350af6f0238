/*
 * Holds retrieval results as table rows and makes their cells when a view asks. Start and end
 * times are parsed from the file name in a row's path each time those cells are read. Ticks are
 * part of the rows, and m_checked carries their number, which appending, clearing and ticking must
 * keep right. Icons, tips and header values belong to no row and are set separately.
 */
#include "RetrievalResultModel.h"

#include "utils/utils.h"

#include <velui_views.h>

RetrievalResultModel::RetrievalResultModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// The array reference accepts exactly three pixmaps at compile time. No change signal goes out, so
// call this before rows are shown.
void RetrievalResultModel::setActions(const QPixmap (&pixmaps)[3], const QStringList& tips)
{
    for (int i = 0; i < 3; ++i)
        m_pixmaps[i] = pixmaps[i];
    m_tips = tips;
}

QString RetrievalResultModel::storedTimeText(const QString& digits)
{
    // Only the length is tested, not whether the characters are digits.
    if (digits.size() != 14)
        return QString();
    QString text = digits;
    // Inserting from the back keeps the earlier positions valid: "20240131093005" becomes
    // "2024-01-31 09:30:05".
    text.insert(12, QLatin1Char(':'));
    text.insert(10, QLatin1Char(':'));
    text.insert(8, QLatin1Char(' '));
    text.insert(6, QLatin1Char('-'));
    text.insert(4, QLatin1Char('-'));
    return text;
}

bool RetrievalResultModel::nameTimes(const QString& path, QString* start, QString* end)
{
    // Without a slash lastIndexOf() gives -1, so the name starts at 0 and is the whole path.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const QStringList parts = name.split(QLatin1Char('_'));
    // The name needs exactly two underscores, as in "20240131093005_20240131094005_1.mp4". On
    // false the outputs stay untouched; on true either can still be empty, if its part is not 14
    // characters long.
    if (parts.size() != 3)
        return false;
    if (start)
        *start = storedTimeText(parts.at(0));
    if (end)
        *end = storedTimeText(parts.at(1));
    return true;
}

void RetrievalResultModel::appendRows(const QVector<Row>& rows)
{
    // An empty batch would announce a range that ends before it starts, for example 5 to 4 with
    // five rows present, which Qt does not allow.
    if (rows.isEmpty())
        return;
    beginInsertRows(QModelIndex(), m_rows.size(), m_rows.size() + rows.size() - 1);
    m_rows += rows;
    // Rows may arrive already ticked, so they are counted here.
    for (const Row& row : rows)
        m_checked += row.checked ? 1 : 0;
    endInsertRows();
}

void RetrievalResultModel::clear()
{
    if (m_rows.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, m_rows.size() - 1);
    m_rows.clear();
    // clear() may keep the vector's capacity; squeeze() gives the memory back.
    m_rows.squeeze();
    m_checked = 0;
    endRemoveRows();
}

QString RetrievalResultModel::path(int row) const
{
    // A row out of range yields an empty path instead of reading past the vector.
    return row >= 0 && row < m_rows.size() ? m_rows[row].path : QString();
}

bool RetrievalResultModel::isChecked(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows[row].checked;
}

int RetrievalResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int RetrievalResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString RetrievalResultModel::text(const Row& row, int rowNumber, int column) const
{
    QString start;
    QString end;
    switch (column) {
    case IdColumn:
        return QString::asprintf("%04d", rowNumber + 1);
    case ChannelNameColumn:
        return row.channelName;
    case OsdNameColumn:
        return row.osdName;
    case StartTimeColumn:
        // The result is ignored on purpose of the display: when the name does not fit, start stays
        // empty and so does the cell.
        nameTimes(row.path, &start, nullptr);
        return start;
    case EndTimeColumn:
        nameTimes(row.path, nullptr, &end);
        return end;
    case SizeColumn:
        // Whole megabytes, as every size is shown.
        return QString::number(wholeUnits(row.bytes, kBytesPerMB));
    default:
        return QString();
    }
}

QVariant RetrievalResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= ColumnCount)
        return QVariant();
    const Row& row = m_rows[index.row()];
    const int column = index.column();
    if (column == CheckColumn) {
        if (role == Qt::CheckStateRole)
            return row.checked ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    if (column == OperatorColumn) {
        switch (role) {
        case velui::FirstPixmapRole:
        case velui::SecondPixmapRole:
        case velui::ThirdPixmapRole:
            // The role's distance from the first is the array index: First gives 0, Second 1,
            // Third 2. This needs the toolkit's three pixmap roles to be consecutive, and the tip
            // roles below likewise.
            return m_pixmaps[role - velui::FirstPixmapRole];
        case velui::FirstPixmapTipRole:
        case velui::SecondPixmapTipRole:
        case velui::ThirdPixmapTipRole:
            // value() returns an empty string when fewer than three tips were set, where at()
            // would require the index to exist.
            return m_tips.value(role - velui::FirstPixmapTipRole);
        case velui::PixmapDataRole:
            return row.path;
        default:
            return QVariant();
        }
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(row, index.row(), column);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return QVariant();
    }
}

bool RetrievalResultModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() != CheckColumn
        || role != Qt::CheckStateRole)
        return false;
    Row& row = m_rows[index.row()];
    const bool checked = value.toInt() == Qt::Checked;
    // The count moves only when the state flips, while the signal below goes out even for an
    // unchanged tick.
    if (row.checked != checked) {
        row.checked = checked;
        m_checked += checked ? 1 : -1;
    }
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags RetrievalResultModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == CheckColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant RetrievalResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Horizontal values come from the map alone, so a section or role that was never set yields an
    // invalid QVariant.
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The text is one value, under either role.
    return m_header.value(qMakePair(section, role == Qt::EditRole ? int(Qt::DisplayRole) : role));
}

bool RetrievalResultModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return false;
    // Edit and display role share one key, so text set under Qt::EditRole is found when a view
    // asks for Qt::DisplayRole. A second call for the same key replaces the value.
    m_header.insert(qMakePair(section, role == Qt::EditRole ? int(Qt::DisplayRole) : role), value);
    emit headerDataChanged(orientation, section, section);
    return true;
}
