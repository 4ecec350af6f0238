/*
 * Tests a source row's display texts column by column and keeps the row at the first match.
 * Without a source model no row passes.
 */
#include "CMutilColumnFilterProxyModel.h"

CMutilColumnFilterProxyModel::CMutilColumnFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent)
{
}

void CMutilColumnFilterProxyModel::setFilterExp(const QRegExp& expression)
{
    m_filterExp = expression;
}

bool CMutilColumnFilterProxyModel::filterAcceptsRow(int sourceRow,
                                                    const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source) {
        return false;
    }
    // Counted at the root, so child rows are tested over the same number of columns.
    const int columns = source->columnCount(QModelIndex());
    for (int column = 0; column < columns; ++column) {
        const QModelIndex index = source->index(sourceRow, column, sourceParent);
        const QString text = source->data(index, Qt::DisplayRole).toString();
        // An empty expression matches any text, even an empty one.
        if (text.contains(m_filterExp)) {
            return true;
        }
    }
    return false;
}
