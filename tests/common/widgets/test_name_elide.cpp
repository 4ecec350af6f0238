// Names in places narrower than the name: the end, where names side by side
// differ, stays visible; the whole name is the tool tip; the widget shows
// more of the name when it grows.
#include "widgets/NameElide.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QSet>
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

TEST(NameElide, AmongManyDevicesTheDevicesPartThatDiffersStays)
{
    const QFontMetrics metrics(QFont(QStringLiteral("DejaVu Sans"), 10));
    const auto width = [&](const QString &text) { return metrics.horizontalAdvance(text); };
    const QString e(kEllipsis);
    const QStringList names{QStringLiteral("Recorder 0001_IPCamera 02"), QStringLiteral("Recorder 0011_IPCamera 02"),
                            QStringLiteral("Recorder 1021_IPCamera 02"), QStringLiteral("Recorder 0001_Camera 03")};
    const NameElide::DeviceMix mix(names);
    ASSERT_TRUE(mix.isMixed());
    EXPECT_EQ(mix.sharedStart(), QStringLiteral("Recorder "));

    const QString name = names.first();
    struct Case {
        QString name;
        QString roomFor;
        QString shown;
    };
    const Case cases[] = {
        {name, name, name},
        {name, "Rec" + e + "0001_IPCamera 02", "Rec" + e + "0001_IPCamera 02"},
        {name, e + "0001_IPCamera 02", e + "0001_IPCamera 02"},
        {name, e + "0001" + e + "Camera 02", e + "0001" + e + "Camera 02"},
        {name, e + "0001" + e + "02", e + "0001" + e + "02"},
        // The device's own part beyond its first word goes before the channel's.
        {QStringLiteral("Recorder 0001 north gate_IPCamera 02"), e + "0001 no_IPCamera 02" + e,
         e + "0001 no" + e + "_IPCamera 02"},
        {QStringLiteral("Recorder 0001 north gate_IPCamera 02"), e + "0001" + e + "Camera 02",
         e + "0001" + e + "Camera 02"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NameElide::elided(c.name, metrics, width(c.roomFor), mix), c.shown)
            << c.name.toStdString() << " in room for " << c.roomFor.toStdString();

    // The fault this rule mends: the ordinary rule shows recorders 0001,
    // 0011 and 1021 alike once the room is narrow; among them they stay
    // apart down to the narrowest room that holds their numbers.
    const int narrow = width(e + "0001" + e + "02");
    bool alikeBefore = false;
    for (int room = narrow; room < width(name); room += 3) {
        QSet<QString> ordinary, mixed;
        for (const QString &n : names.mid(0, 3)) {
            ordinary.insert(NameElide::elided(n, metrics, room));
            mixed.insert(NameElide::elided(n, metrics, room, mix));
        }
        alikeBefore = alikeBefore || ordinary.size() < 3;
        EXPECT_EQ(mixed.size(), 3) << room;
    }
    EXPECT_TRUE(alikeBefore);

    // Devices that share nothing keep their first word; one device's
    // channels, or names without a device part, take the ordinary rule.
    const NameElide::DeviceMix apart({QStringLiteral("Gate NVR_IPCamera 01"), QStringLiteral("Yard recorder_Camera 01")});
    EXPECT_TRUE(apart.isMixed());
    EXPECT_EQ(apart.sharedStart(), QString());
    EXPECT_EQ(NameElide::elided(QStringLiteral("Yard recorder_Camera 01"), metrics, width("Yard" + e + "Camera 01"), apart),
              "Yard" + e + "Camera 01");
    // No blank is left before an ellipsis.
    EXPECT_EQ(NameElide::elided(QStringLiteral("Gate NVR_IPCamera 01"), metrics, width("Gate " + e + "_IPCamera 01"), apart),
              "Gate" + e + "_IPCamera 01");
    EXPECT_EQ(NameElide::DeviceMix({QStringLiteral("Gate_Camera 01"), QStringLiteral("Gate 2_Camera 01")}).sharedStart(),
              QString());
    for (const NameElide::DeviceMix &single : {NameElide::DeviceMix({QStringLiteral("Gate NVR_IPCamera 01"),
                                                                    QStringLiteral("Gate NVR_IPCamera 02")}),
                                               NameElide::DeviceMix({QStringLiteral("Weekly"), QStringLiteral("Nightly")})}) {
        EXPECT_FALSE(single.isMixed());
        for (int room = 40; room < 200; room += 20)
            EXPECT_EQ(NameElide::elided(QStringLiteral("Gate NVR_IPCamera 01"), metrics, room, single),
                      NameElide::elided(QStringLiteral("Gate NVR_IPCamera 01"), metrics, room));
    }

    // A label keeps the list's rule as it grows and shrinks.
    QLabel label;
    const auto labelWidth = [&](const QString &text) { return label.fontMetrics().horizontalAdvance(text); };
    label.setFixedWidth(labelWidth(e + "0001_IPCamera 02") + 4);
    NameElide::show(&label, name, mix);
    label.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&label));
    EXPECT_EQ(label.text(), NameElide::elided(name, label.fontMetrics(), label.contentsRect().width(), mix));
    EXPECT_TRUE(label.text().contains(QStringLiteral("0001"))) << label.text().toStdString();
    EXPECT_EQ(label.toolTip(), name);
    label.setFixedWidth(labelWidth(name) + 20);
    QTest::qWait(20);
    EXPECT_EQ(label.text(), name);
    EXPECT_TRUE(label.toolTip().isEmpty());
    // Shown again without a list, the ordinary rule is back.
    label.setFixedWidth(labelWidth(e + "0001_IPCamera 02") + 4);
    NameElide::show(&label, name);
    EXPECT_EQ(label.text(), NameElide::elided(name, label.fontMetrics(), label.contentsRect().width()));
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
