/*
 * Lays out widgets in a grid on a tree view. The QStandardItemModel supplies the cell indexes and
 * header texts, and the widgets themselves hang on those indexes through setIndexWidget. Setters
 * that name a row or column beyond the grid enlarge it, while GetItemWidget answers null there and
 * leaves the size alone.
 */
#include "velui_tablewidget.h"

#include <QHeaderView>
#include <QStandardItemModel>

namespace velui {

TableWidget::TableWidget(QWidget* parent)
    : QTreeView(parent)
    , m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    header()->setStretchLastSection(true);
}

void TableWidget::SetColumnCount(int count)
{
    if (count >= 0) {
        m_model->setColumnCount(count);
    }
}

int TableWidget::ColumnCount() const
{
    return m_model->columnCount();
}

void TableWidget::SetHeaderLabel(int column, const QString& text)
{
    if (column < 0) {
        return;
    }
    // setHeaderData fails for a column the model doesn't have, so the model grows first: a label
    // for column 3 of a two-column table makes four columns.
    if (column >= m_model->columnCount()) {
        m_model->setColumnCount(column + 1);
    }
    m_model->setHeaderData(column, Qt::Horizontal, text, Qt::DisplayRole);
}

int TableWidget::AddBottomLevelItem()
{
    const int row = m_model->rowCount();
    m_model->insertRow(row);
    return row;
}

int TableWidget::RowCount() const
{
    return m_model->rowCount();
}

void TableWidget::SetItemWidget(int row, int column, QWidget* widget)
{
    if (row < 0 || column < 0) {
        return;
    }
    if (column >= m_model->columnCount()) {
        m_model->setColumnCount(column + 1);
    }
    while (row >= m_model->rowCount()) {
        AddBottomLevelItem();
    }
    // setIndexWidget deletes a widget that was there before.
    setIndexWidget(m_model->index(row, column), widget);
}

QWidget* TableWidget::GetItemWidget(int row, int column) const
{
    if (row < 0 || column < 0 || row >= m_model->rowCount() || column >= m_model->columnCount()) {
        return nullptr;
    }
    return indexWidget(m_model->index(row, column));
}

void TableWidget::Clear()
{
    // The model's own clear() would also drop the columns and header texts.
    m_model->removeRows(0, m_model->rowCount());
}

} // namespace velui
