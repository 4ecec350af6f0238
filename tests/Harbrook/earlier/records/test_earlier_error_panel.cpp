// The earlier error panel: its rows, numbering, filter, sorting and toggle.
#include "earlier_records_support.h"
#include "widget_input.h"

#include "records/ErrorMessageWidget.h"
#include "records/ErrorModel.h"

#include <velui_inputs.h>
#include <widgets/CMutilColumnFilterProxyModel.h>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Drives an error panel through its slots, mouse clicks and typed filter text, then checks its
// source model, its proxy and its labels. Each test gets a fresh panel that is already shown. New
// errors enter the source model at row 0, and row() reads them there whatever the view's filter or
// order. shown() reads the proxy instead, so it reflects filtering and sorting, and an entry can
// be missing there while the source still has it.
class ErrorPanel : public ::testing::Test
{
protected:
    ErrorPanel()
    {
        panel.resize(1278, 356);
        // Child widgets report isVisible() as true only while the panel itself is shown, so the
        // checks on the summary and the warning sign need this.
        panel.show();
    }

    // The lookup goes by object name and class; if either changes in the panel, this returns null.
    velui::SearchEdit *filter() { return panel.findChild<velui::SearchEdit *>("ErrorMessageWidget_searchEdit"); }
    // The column's texts as the view shows them, top to bottom.
    QStringList shown(int column)
    {
        QStringList out;
        QAbstractItemModel *proxy = panel.proxy();
        for (int r = 0; r < proxy->rowCount(); ++r)
            out << proxy->index(r, column).data().toString();
        return out;
    }
    QStringList row(int sourceRow)
    {
        // item() gives null for a cell that was never set, so this relies on each row having an
        // item in every column, blank ones included.
        QStringList out;
        for (int c = 0; c < ErrorModel::ColumnCount; ++c)
            out << panel.model()->item(sourceRow, c)->text();
        return out;
    }
    void clickHeader(int column)
    {
        QHeaderView *header = panel.view()->header();
        // The point is the middle of the section: one that starts at 100 and is 80 wide is clicked
        // at x = 140. The position already allows for horizontal scrolling, and the click goes to
        // the viewport because that is where a header receives its mouse events.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    ErrorMessageWidget panel;
};

TEST_F(ErrorPanel, RowsAreNumberedNewestOnTopByAddressPortAndCamera)
{
    QSignalSpy spread(&panel, &ErrorMessageWidget::signalSpreadChanged);
    EXPECT_FALSE(panel.isSpread());
    // The three errors cover the three forms of the camera cell: -1 becomes "N/A",
    // onOstrandError() takes no camera and leaves the cell empty, and 12 is written as it is.
    panel.onError(QStringLiteral("10.0.0.2"), 8000, 1, 2, -1, 5);
    panel.onOstrandError(QStringLiteral("10.0.0.10"), 8001, 1, 3, 7);
    panel.onError(QStringLiteral(" 10.0.0.3 "), 10000, 2, 4, 12, 9);
    EXPECT_TRUE(panel.isSpread());
    EXPECT_EQ(spread.count(), 1) << "only the first row spreads the panel";

    ASSERT_EQ(panel.model()->rowCount(), 3);
    const QStringList newest = row(0);
    EXPECT_EQ(newest[ErrorModel::IdColumn], QStringLiteral("003"));
    EXPECT_EQ(newest[ErrorModel::AddressColumn], QStringLiteral(" 10.0.0.3 "));
    EXPECT_EQ(newest[ErrorModel::PortColumn], QStringLiteral("10000"));
    EXPECT_EQ(newest[ErrorModel::CameraColumn], QStringLiteral("12"));
    // The address cell keeps the blanks it was given, while this combined text drops them, so that
    // address and port are parted by a single space.
    EXPECT_EQ(newest[ErrorModel::AddressAndPortColumn], QStringLiteral("10.0.0.3 10000"));
    // The cell holds 19 characters of date and time, one separator at index 19 and the day name
    // from index 20. The five seconds allow for the time between adding the row and this check.
    const QDateTime time = QDateTime::fromString(newest[ErrorModel::TimeColumn].left(19), "yyyy-MM-dd hh:mm:ss");
    EXPECT_LE(qAbs(time.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(newest[ErrorModel::TimeColumn].mid(20), QDate::currentDate().toString("ddd"));

    const QStringList noCamera = row(1);
    EXPECT_EQ(noCamera[ErrorModel::IdColumn], QStringLiteral("002"));
    EXPECT_EQ(noCamera[ErrorModel::CameraColumn], QString()) << "an error of the whole device";
    EXPECT_EQ(row(2)[ErrorModel::CameraColumn], QStringLiteral("N/A"));
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(row(r)[ErrorModel::StatusColumn], QString()) << r;
        EXPECT_EQ(row(r)[ErrorModel::DetailsColumn], QString()) << r;
    }
    QStandardItem *address = panel.model()->item(0, ErrorModel::AddressColumn);
    // Standard items are not QObjects, so the class is checked with dynamic_cast; a plain
    // QStandardItem would give null.
    EXPECT_NE(dynamic_cast<velui::IpStandardItem *>(address), nullptr);
    EXPECT_EQ(address->foreground().color(), QColor(QStringLiteral("#262626")));
    EXPECT_EQ(address->data(velui::IpFullStringRole).toString(), velui::IPToFullString(QStringLiteral(" 10.0.0.3 ")));
    EXPECT_TRUE(panel.view()->isColumnHidden(ErrorModel::AddressAndPortColumn));
    EXPECT_EQ(shown(ErrorModel::IdColumn), QStringList({"003", "002", "001"}));

    // "Clear" empties the list; numbering starts again.
    QTest::mouseClick(panel.findChild<QPushButton *>("clearBtn"), Qt::LeftButton);
    EXPECT_EQ(panel.model()->rowCount(), 0);
    panel.onOstrandError(QStringLiteral("10.0.0.4"), 8000, 0, 0, 0);
    EXPECT_EQ(row(0)[ErrorModel::IdColumn], QStringLiteral("001"));
}

TEST_F(ErrorPanel, FilterFindsAnyColumnLiterallyAndANewRowClearsIt)
{
    panel.onError(QStringLiteral("10.0.0.2"), 8000, 0, 0, 1, 0);
    panel.onError(QStringLiteral("10.0.0.2"), 8001, 0, 0, 2, 0);
    panel.onError(QStringLiteral("nvr.Example"), 80, 0, 0, 3, 0);
    panel.onError(QStringLiteral("10a0b0c2"), 90, 0, 0, 4, 0);
    struct Case {
        const char *text;
        QStringList cameras;
    };
    const Case cases[] = {
        {"10.0.0.2 8001", {"2"}},         // address and port: the hidden column
        {"  10.0.0.2 8000 ", {"1"}},      // blanks around it do not count
        {"EXAMPLE", {"3"}},               // case does not matter
        {"10.0.0.*", {}},                 // no wildcards
        {"10.0.0.2", {"2", "1"}},         // a dot is a dot
        {"", {"4", "3", "2", "1"}},
    };
    // The cases share one panel, so each text has to replace the one before; the empty text at the
    // end brings all four rows back, newest first.
    for (const Case &c : cases) {
        harbrook_test::typeInto(filter()->lineEdit(), QString::fromLatin1(c.text));
        EXPECT_EQ(shown(ErrorModel::CameraColumn), c.cameras) << c.text;
    }

    panel.onFilter(QStringLiteral("nvr.Example 80"));
    EXPECT_EQ(filter()->text(), QStringLiteral("nvr.Example 80"));
    EXPECT_EQ(shown(ErrorModel::CameraColumn), QStringList({"3"}));
    // An empty text passed to onFilter() is ignored, so it cannot be used to clear the filter.
    panel.onFilter(QString());
    EXPECT_EQ(filter()->text(), QStringLiteral("nvr.Example 80"));
    // This address does not match the filter still in force, so five rows in the proxy, the four
    // earlier ones and this one, show that the filtering itself ended and not just the text in the
    // field.
    panel.onOstrandError(QStringLiteral("10.0.0.9"), 1, 0, 0, 0);
    EXPECT_EQ(filter()->text(), QString());
    EXPECT_EQ(panel.proxy()->rowCount(), 5) << "the new row is never filtered away";
}

TEST_F(ErrorPanel, AddressesSortByTheirFullFormOtherColumnsByText)
{
    panel.onError(QStringLiteral("10.0.0.10"), 8000, 0, 0, 1, 0);
    panel.onError(QStringLiteral("9.0.0.1"), 10000, 0, 0, 2, 0);
    panel.onError(QStringLiteral("10.0.0.9"), 9000, 0, 0, 3, 0);

    clickHeader(ErrorModel::AddressColumn);
    QStringList addresses = shown(ErrorModel::AddressColumn);
    // The test does not fix which direction the first click sorts in; a descending result is
    // turned round and compared with the same ascending list.
    if (panel.view()->header()->sortIndicatorOrder() == Qt::DescendingOrder)
        std::reverse(addresses.begin(), addresses.end());
    EXPECT_EQ(addresses, QStringList({"9.0.0.1", "10.0.0.9", "10.0.0.10"}));

    clickHeader(ErrorModel::PortColumn);
    QStringList ports = shown(ErrorModel::PortColumn);
    if (panel.view()->header()->sortIndicatorOrder() == Qt::DescendingOrder)
        std::reverse(ports.begin(), ports.end());
    // By number the order would be 8000, 9000, 10000; as text "10000" leads because "1" comes
    // before "8".
    EXPECT_EQ(ports, QStringList({"10000", "8000", "9000"})) << "ports sort as text";
}

TEST_F(ErrorPanel, ToggleOpensTheListAndTheBarCountsTheRowsWithoutSampleTexts)
{
    QSignalSpy popup(&panel, &ErrorMessageWidget::signalPopupErrWidget);
    auto *toggle = panel.findChild<QPushButton *>("m_ctrlBtn");
    QWidget *summary = panel.findChild<QWidget *>("widget");
    EXPECT_TRUE(summary->isVisible());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(summary->isHidden());
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(summary->isVisible());
    ASSERT_EQ(popup.count(), 2);
    // The signal's first argument is the new state: true when the list opens and the summary
    // hides, false when it closes.
    EXPECT_TRUE(popup.at(0).at(0).toBool());
    EXPECT_FALSE(popup.at(1).at(0).toBool());

    // Nothing fills the summary: it shows no made-up error, and the bar
    // counts the rows listed, its warning sign only while there is one.
    auto *count = panel.findChild<QLabel *>("m_errMsgLabel");
    auto *warning = panel.findChild<QLabel *>("m_warningIconLabel");
    // The texts are collected anew at each call, so the same check serves before and after rows
    // arrive. Labels with no text are dropped, as only visible wording counts.
    const auto summaryTexts = [&] {
        QStringList out;
        for (QLabel *label : summary->findChildren<QLabel *>())
            out << label->text();
        out.removeAll(QString());
        return out;
    };
    EXPECT_EQ(count->text(), QStringLiteral("Error Message (0)"));
    EXPECT_TRUE(summaryTexts().isEmpty()) << summaryTexts().join('|').toStdString();
    EXPECT_FALSE(warning->isVisible());
    panel.onError(QStringLiteral("10.0.0.2"), 8000, 0, 0, 1, 0);
    // One error has a camera and one does not; both kinds count in the bar.
    panel.onOstrandError(QStringLiteral("10.0.0.3"), 8000, 0, 0, 0);
    EXPECT_EQ(count->text(), QStringLiteral("Error Message (%1)").arg(panel.model()->rowCount()));
    // The label was compared with the model's own count, so this fixed number keeps the two from
    // agreeing on a wrong one.
    EXPECT_EQ(panel.model()->rowCount(), 2);
    EXPECT_TRUE(warning->isVisible());
    EXPECT_TRUE(summaryTexts().isEmpty());
    QTest::mouseClick(panel.findChild<QPushButton *>("clearBtn"), Qt::LeftButton);
    // Clearing has to reset the bar along with the model, or the old count and warning sign would
    // stay.
    EXPECT_EQ(count->text(), QStringLiteral("Error Message (0)"));
    EXPECT_FALSE(warning->isVisible());
    EXPECT_EQ(filter()->lineEdit()->placeholderText(), QStringLiteral("Filter"));
}

} // namespace
