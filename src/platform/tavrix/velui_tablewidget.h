#pragma once
// The toolkit's table of cell widgets, on a tree view.

#include <QTreeView>

class QStandardItemModel;

namespace velui {

class TableWidget : public QTreeView {
    Q_OBJECT
public:
    explicit TableWidget(QWidget* parent = nullptr);

    void SetColumnCount(int count);
    int ColumnCount() const;
    void SetHeaderLabel(int column, const QString& text);
    // Appends an empty row at the bottom; returns its row number.
    int AddBottomLevelItem();
    int RowCount() const;
    // Places a widget in a cell (the table takes it over; a widget already
    // there is deleted). Rows and columns are added as needed.
    void SetItemWidget(int row, int column, QWidget* widget);
    // The widget in the cell, or null.
    QWidget* GetItemWidget(int row, int column) const;
    // Removes every row and its cell widgets; columns and headers stay.
    void Clear();

    QStandardItemModel* standardModel() const { return m_model; }

private:
    QStandardItemModel* m_model;
};

} // namespace velui
