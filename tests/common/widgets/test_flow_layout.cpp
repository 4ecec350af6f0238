// Flow layout: rows, height for width, and the edges of its item list.

#include "widgets/QFlowLayout.h"

#include <QSpacerItem>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Both hints return the same size, so expected positions follow from the numbers in the test, not
// from style or font.
class FixedHint : public QWidget {
public:
    explicit FixedHint(QSize hint)
        : m_hint(hint)
    {
    }
    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

} // namespace

TEST(QFlowLayout, FiveItemsTwoPerRowMakeThreeRows)
{
    // The host is never shown; the tests call setGeometry themselves to run the layout. The host
    // owns the layout and the widgets added to it.
    QWidget host;
    auto* flow = new QFlowLayout(&host, 10, 4, 6);
    QList<QWidget*> items;
    for (int i = 0; i < 5; ++i) {
        items << new FixedHint(QSize(50, 20));
        flow->addWidget(items.last());
    }
    // Inner width 110 holds two items (50 + 4 + 50) but not three.
    flow->setGeometry(QRect(0, 0, 130, 200));
    // The second column is at 10 + 50 + 4 = 64; the rows are at 10, 10 + 20 + 6 = 36, and 62.
    const QPoint expected[] = {{10, 10}, {64, 10}, {10, 36}, {64, 36}, {10, 62}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(items[i]->geometry(), QRect(expected[i], QSize(50, 20))) << i;
    }
    // Margins 10 + rows 3 x 20 + gaps 2 x 6 + margin 10.
    EXPECT_EQ(flow->heightForWidth(130), 92);
    // One row more than that each time a row less fits.
    EXPECT_EQ(flow->heightForWidth(300), 40);
    // Inner width 60 holds one item per row, so five rows and four gaps. At 300 all five fit, 5 x
    // 50 + 4 x 4 = 266 within 280, giving a single row.
    EXPECT_EQ(flow->heightForWidth(80), 10 + 5 * 20 + 4 * 6 + 10);
}

TEST(QFlowLayout, AnItemWiderThanTheRowStaysAtTheRowStart)
{
    QWidget host;
    auto* flow = new QFlowLayout(&host, 0, 5, 5);
    auto* small = new FixedHint(QSize(30, 10));
    auto* wide = new FixedHint(QSize(500, 10));
    flow->addWidget(small);
    flow->addWidget(wide);
    flow->setGeometry(QRect(0, 0, 100, 100));
    // It wraps below the small item, 10 + 5 = 15, and keeps its full width instead of being
    // squeezed to 100.
    EXPECT_EQ(wide->geometry().topLeft(), QPoint(0, 15));
    EXPECT_EQ(wide->width(), 500);
}

TEST(QFlowLayout, ItemListEdges)
{
    QFlowLayout flow(nullptr, 7, 2, 2);
    EXPECT_EQ(flow.heightForWidth(100), 14); // top and bottom margins only
    flow.addItem(new QSpacerItem(10, 10));
    EXPECT_EQ(flow.itemAt(1), nullptr);
    EXPECT_EQ(flow.itemAt(-1), nullptr);
    // Taking at an invalid index must leave the list alone, which the count below confirms.
    EXPECT_EQ(flow.takeAt(1), nullptr);
    EXPECT_EQ(flow.count(), 1);
    EXPECT_EQ(flow.expandingDirections(), Qt::Orientations());
    EXPECT_TRUE(flow.hasHeightForWidth());
}

TEST(QFlowLayout, StyleSpacingForAnItemWithoutWidgetComesFromTheParent)
{
    QWidget host;
    auto* flow = new QFlowLayout(&host, 0); // spacing left to the style
    flow->addItem(new QSpacerItem(10, 10));
    flow->addItem(new QSpacerItem(10, 10));
    flow->setGeometry(QRect(0, 0, 15, 100)); // two rows
    // Two rows of 10 plus a gap that depends on the style, so only the lower bound can be checked.
    EXPECT_GE(flow->heightForWidth(15), 20);
}

TEST(QFlowLayout, MinimumSizeAddsEachSidesOwnMargin)
{
    QWidget host;
    auto* flow = new QFlowLayout(&host, 0, 0, 0);
    flow->setContentsMargins(1, 2, 3, 4);
    flow->addWidget(new FixedHint(QSize(40, 10)));
    flow->addWidget(new FixedHint(QSize(20, 30)));
    // The largest width and the largest height come from different items, 40 and 30; with left and
    // right, top and bottom margins that makes 44 x 36.
    EXPECT_EQ(flow->minimumSize(), QSize(40 + 1 + 3, 30 + 2 + 4));
    EXPECT_EQ(flow->sizeHint(), flow->minimumSize());
}
