// Tip line, table cell items and the filter over several columns.

#include "widgets/CMutilColumnFilterProxyModel.h"
#include "widgets/TableCellItems.h"
#include "widgets/TipMessageItem.h"

#include <velui_controls.h>

#include <QLabel>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

// Makes the row test callable, so a row can be asked about even when the proxy has no source.
class Proxy : public CMutilColumnFilterProxyModel {
public:
    using CMutilColumnFilterProxyModel::filterAcceptsRow;
};

// The middle column holds 8000 twice and 8001 once, which lets a test tell a match of the whole
// cell from a partial one.
void fill(QStandardItemModel& model)
{
    model.setColumnCount(3);
    const char* rows[][3] = {
        {"10.0.0.1", "8000", "login failed"},
        {"10.0.0.2", "8000", "timeout"},
        {"192.0.2.9", "8001", "storage full"},
    };
    for (auto& r : rows) {
        QList<QStandardItem*> items;
        for (const char* text : r) {
            items << new QStandardItem(QString(text));
        }
        model.appendRow(items);
    }
}

} // namespace

TEST(CMutilColumnFilterProxyModel, KeepsRowsWithAMatchInAnyColumn)
{
    QStandardItemModel model;
    fill(model);
    Proxy proxy;
    proxy.setSourceModel(&model);
    EXPECT_EQ(proxy.rowCount(), 3); // empty expression matches every text

    proxy.setFilterExp(QRegExp("TIMEOUT", Qt::CaseInsensitive));
    EXPECT_EQ(proxy.rowCount(), 3); // not re-filtered yet
    // Setting the base class's expression makes it filter again, even with an empty one; the rows
    // are still judged by the expression given to setFilterExp().
    proxy.setFilterRegExp(QRegExp()); // the owner makes it filter again
    ASSERT_EQ(proxy.rowCount(), 1);
    EXPECT_EQ(proxy.index(0, 0).data().toString(), QString("10.0.0.2"));

    // The anchors hold for each cell by itself, not for the row as one text: 8000 fills a cell in
    // the first two rows, and 8001 does not match.
    proxy.setFilterExp(QRegExp("^8000$"));
    proxy.invalidate();
    EXPECT_EQ(proxy.rowCount(), 2);

    proxy.setFilterExp(QRegExp("nothing"));
    proxy.invalidate();
    EXPECT_EQ(proxy.rowCount(), 0);
}

TEST(CMutilColumnFilterProxyModel, RowsOfAMissingOrColumnlessSourceAreRejected)
{
    Proxy proxy;
    EXPECT_FALSE(proxy.filterAcceptsRow(0, QModelIndex()));
    // Three rows without columns: there is no cell to match, so row 0 is rejected although the
    // empty expression matches every text.
    QStandardItemModel empty(3, 0);
    proxy.setSourceModel(&empty);
    EXPECT_FALSE(proxy.filterAcceptsRow(0, QModelIndex()));
}

TEST(TipMessageItem, LongTextWrapsBesideTheIconAtTheTopLeft)
{
    TipMessageItem tip;
    tip.setText(QString("The IP address is invalid. ").repeated(10));
    // The height of wrapped text depends on its width, so it is asked for the same 200 pixels the
    // item gets.
    tip.resize(200, tip.heightForWidth(200));
    // Showing the item makes its layout place the children; the positions and heights read below
    // depend on it.
    tip.show();
    auto* text = tip.findChild<QLabel*>("textLabel");
    auto* icon = tip.findChild<QLabel*>("iconLabel");
    ASSERT_TRUE(text && icon);
    EXPECT_TRUE(text->wordWrap());
    EXPECT_GT(text->height(), 2 * text->fontMetrics().height());
    EXPECT_EQ(icon->x(), 0);
    EXPECT_LE(icon->y(), 2);
    EXPECT_EQ(tip.text(), text->text());
}

TEST(TableCellItems, CellsHoldTheirControl)
{
    CheckBoxItem check;
    check.setText("Whole Week");
    EXPECT_EQ(check.checkBox()->text(), QString("Whole Week"));
    // The text belongs to the check box itself, with no label beside it.
    EXPECT_EQ(check.findChildren<QLabel*>().size(), 0);

    ComboBoxItem combo;
    combo.comboBox()->AddItem("all", "all", 0);
    EXPECT_EQ(combo.comboBox()->count(), 1);
    EXPECT_EQ(combo.comboBox()->objectName(), QString("comboBox"));
}
