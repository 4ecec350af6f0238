// Names in places narrower than the name: the end, where names side by side
// differ, stays visible; the whole name is the tool tip; the widget shows
// more of the name when it grows.
#include "widgets/NameElide.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

namespace {

const QChar kEllipsis(0x2026);

TEST(NameElide, KeepsTheEndWhereNamesDiffer)
{
    const QFontMetrics metrics(QFont(QStringLiteral("DejaVu Sans"), 10));
    const auto width = [&](const QString &text) { return metrics.horizontalAdvance(text); };
    const QString channel = QStringLiteral("Gate NVR_IPCamera 01");
    const QString plan = QStringLiteral("Weekly backup of the night");
    struct Case {
        QString name;
        int room;
        QString shown;
    };
    const Case cases[] = {
        {channel, width(channel), channel},                                               // fits
        {channel, width(QStringLiteral("Gate N_IPCamera 01")) + width(kEllipsis), QStringLiteral("Gate N") + kEllipsis + "_IPCamera 01"},
        {channel, width(QStringLiteral("Ga_IPCamera 01")) + width(kEllipsis), QStringLiteral("Ga") + kEllipsis + "_IPCamera 01"},
        {channel, width(QStringLiteral("_IPCamera 01")) + width(kEllipsis), kEllipsis + QStringLiteral("_IPCamera 01")},
        {plan, width(plan), plan},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NameElide::elided(c.name, metrics, c.room), c.shown) << c.name.toStdString() << " in " << c.room;

    // Without a "_" the middle goes; both ends stay.
    const QString cut = NameElide::elided(plan, metrics, width(plan) / 2);
    EXPECT_TRUE(cut.contains(kEllipsis));
    EXPECT_TRUE(cut.startsWith(QStringLiteral("We")));
    EXPECT_TRUE(cut.endsWith(QStringLiteral("ht")));
    EXPECT_LE(width(cut), width(plan) / 2);
    // Two channels of one device stay apart however narrow the room.
    for (int room = 40; room < width(channel); room += 7)
        EXPECT_NE(NameElide::elided(channel, metrics, room),
                  NameElide::elided(QStringLiteral("Gate NVR_IPCamera 02"), metrics, room))
            << room;
}

TEST(NameElide, WidgetsFollowTheirWidthAndCarryTheWholeName)
{
    QWidget row;
    auto *layout = new QHBoxLayout(&row);
    auto *label = new QLabel(&row);
    auto *box = new QCheckBox(&row);
    auto *wide = new QLabel(&row); // its width is the row's to decide
    label->setFixedWidth(110);
    box->setFixedWidth(130);
    layout->addWidget(label);
    layout->addWidget(box);
    layout->addWidget(wide);
    layout->addStretch();
    const QString name = QStringLiteral("Gate NVR_IPCamera 01");
    NameElide::show(label, name);
    NameElide::show(box, name);
    NameElide::show(wide, name);
    row.resize(400, 40);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    EXPECT_EQ(NameElide::fullName(label), name);
    EXPECT_NE(label->text(), name);
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("amera 01"))) << label->text().toStdString();
    EXPECT_EQ(label->toolTip(), name);
    EXPECT_NE(box->text(), name);
    EXPECT_TRUE(box->text().endsWith(QStringLiteral("amera 01"))) << box->text().toStdString();
    EXPECT_EQ(box->toolTip(), name);
    // The third takes the rest of the row rather than its cut text's width.
    EXPECT_GT(wide->width(), 100);

    // Room enough: the whole name, no tool tip.
    label->setFixedWidth(300);
    box->setFixedWidth(300);
    row.resize(1000, 40);
    QTest::qWait(50);
    EXPECT_EQ(label->text(), name);
    EXPECT_TRUE(label->toolTip().isEmpty());
    EXPECT_EQ(box->text(), name);
    EXPECT_EQ(wide->text(), name);
    // A new name replaces the old one.
    NameElide::show(label, QStringLiteral("Yard_Camera 02"));
    EXPECT_EQ(label->text(), QStringLiteral("Yard_Camera 02"));
    EXPECT_EQ(NameElide::fullName(label), QStringLiteral("Yard_Camera 02"));
}

// What a view's cell shows through the delegate.
struct ShownDelegate : NameElide::ItemDelegate {
    using NameElide::ItemDelegate::ItemDelegate;
    QString shown(QAbstractItemView *view, const QModelIndex &index) const
    {
        QStyleOptionViewItem option;
        option.initFrom(view->viewport());
        option.widget = view;
        option.rect = view->visualRect(index);
        initStyleOption(&option, index);
        return option.text;
    }
};

TEST(NameElide, ViewsShowNamesTheSameWay)
{
    QTreeView view;
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("Gate NVR_IPCamera 01")));
    model.appendRow(new QStandardItem(QStringLiteral("Yard")));
    view.setModel(&model);
    auto *delegate = new ShownDelegate(&view);
    view.setItemDelegate(delegate);
    view.resize(110, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QString cut = delegate->shown(&view, model.index(0, 0));
    EXPECT_TRUE(cut.contains(QChar(0x2026)) && cut.endsWith(QStringLiteral("01"))) << cut.toStdString();
    EXPECT_EQ(delegate->shown(&view, model.index(1, 0)), QStringLiteral("Yard"));
}

} // namespace
