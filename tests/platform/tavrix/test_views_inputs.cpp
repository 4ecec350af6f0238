// Item views, pixmap delegates, address helpers and inputs of the toolkit.

#include "velui.h"

#include <QDir>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

TEST(AddressHelpers, FullFormParseAndNameCheck)
{
    // Each part is padded to three digits, so 1 becomes 001 and 2 becomes 002. Text that is not an
    // address, such as a host name, comes back unchanged.
    EXPECT_EQ(velui::IPToFullString("192.168.1.2"), QString("192.168.001.002"));
    EXPECT_EQ(velui::IPToFullString("cam.example"), QString("cam.example"));

    // An address has four parts of one to three digits, each from 0 to 255. The refused rows break
    // one rule each: 256 is too large, a part is missing or empty, or there is a blank, a sign or
    // a fourth digit, some of which a lenient number parser would let through.
    const std::pair<const char*, bool> ips[] = {
        {"10.0.0.1", true}, {"0.0.0.0", true}, {"255.255.255.255", true},
        {"256.0.0.1", false}, {"1.2.3", false}, {"1..2.3", false},
        {" 1.2.3.4", false}, {"1.2.3.4 ", false}, {"+1.2.3.4", false}, {"0001.2.3.4", false},
    };
    for (const auto& c : ips) {
        EXPECT_EQ(velui::ParseIp4(c.first), c.second) << c.first;
    }

    // A name needs something other than blanks, may not be "..", and may not hold a slash,
    // backslash, colon, single quote or tab. A blank inside, as in "Plan 1", is fine.
    const std::pair<const char*, bool> names[] = {
        {"Plan 1", true}, {"", false}, {"   ", false}, {"..", false},
        {"a/b", false}, {"a\\b", false}, {"a:b", false}, {"it's", false}, {"tab\there", false},
    };
    for (const auto& c : names) {
        EXPECT_EQ(velui::IsInputValid(c.first), c.second) << c.first;
    }
    // The result carries its own outer double quotes, and each quote inside the path gets a
    // backslash in front. The doubled backslashes here are only C++ escaping for single ones.
    EXPECT_EQ(velui::ParseUrl("C:/pics/a \"b\".jpg"), QString("\"C:/pics/a \\\"b\\\".jpg\""));
}

TEST(IpStandardItem, RowsSortByAddress)
{
    QStandardItemModel model;
    for (const char* ip : {"10.0.0.20", "10.0.0.3", "9.1.1.1"}) {
        model.appendRow(new velui::IpStandardItem(ip));
    }
    model.sort(0);
    EXPECT_EQ(model.item(0)->text(), QString("9.1.1.1"));
    EXPECT_EQ(model.item(1)->text(), QString("10.0.0.3"));
    EXPECT_EQ(model.item(2)->text(), QString("10.0.0.20"));
}

TEST(TableDelegate, ReportsThePixmapUnderThePointerWhenInvokedByName)
{
    velui::TableView view;
    QStandardItemModel model(1, 1);
    view.setModel(&model);
    auto* delegate = new velui::TreeViewWithRightPixmapDelegate(&view);
    view.setItemDelegate(delegate);
    QPixmap pm(16, 16);
    pm.fill(Qt::red);
    // A model built from a size alone may have no item in the cell yet, in which case item() gives
    // null and a new one is made.
    QStandardItem* cell = model.item(0, 0) ? model.item(0, 0) : new QStandardItem;
    model.setItem(0, 0, cell);
    cell->setData(pm, velui::FirstPixmapRole);
    cell->setData(pm, velui::SecondPixmapRole);
    cell->setData(QString("Delete"), velui::SecondPixmapTipRole);

    QStyleOptionViewItem option;
    // The option stands for a cell of 200 by 36 pixels. The pixmap rectangles are worked out from
    // it, so the view need not be shown or laid out.
    option.rect = QRect(0, 0, 200, 36);
    const QModelIndex index = model.index(0, 0);
    const QRect second = delegate->pixmapRect(option, index, velui::SecondPixmapRole);
    const QRect first = delegate->pixmapRect(option, index, velui::FirstPixmapRole);
    // With an empty rectangle the centre points probed below would mean nothing, so the test stops
    // here.
    ASSERT_FALSE(second.isEmpty());
    EXPECT_LT(first.right(), second.left()); // in role order, at the right end
    EXPECT_LE(second.right(), option.rect.right());

    struct Probe {
        QPoint pos;
        int role;
    };
    // Two probes hit the centre of a pixmap; the third, at the left end of the cell, hits none and
    // must give NoPixmapRole.
    for (const Probe& p : {Probe{second.center(), velui::SecondPixmapRole},
                           Probe{first.center(), velui::FirstPixmapRole},
                           Probe{QPoint(5, 18), velui::NoPixmapRole}}) {
        QMouseEvent release(QEvent::MouseButtonRelease, p.pos, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        velui::ItemDataRole role = velui::NoPixmapRole;
        // invokeMethod finds the method by its name and by the type names written in Q_ARG, so a
        // changed signature still compiles and fails only at run time. The connection must be
        // direct, since a queued call cannot give back a return value.
        ASSERT_TRUE(QMetaObject::invokeMethod(
            delegate, "OnMouseEvent", Qt::DirectConnection, Q_RETURN_ARG(velui::ItemDataRole, role),
            Q_ARG(QModelIndex, index), Q_ARG(QStyleOptionViewItem, option),
            Q_ARG(QAbstractItemView*, &view), Q_ARG(QMouseEvent*, &release)));
        EXPECT_EQ(role, p.role);
        velui::ItemDataRole out = velui::NoPixmapRole;
        // This overload returns nothing and writes the role through its last argument, a
        // reference; both forms must report the same role.
        ASSERT_TRUE(QMetaObject::invokeMethod(
            delegate, "OnMouseEvent", Qt::DirectConnection, Q_ARG(QModelIndex, index),
            Q_ARG(QStyleOptionViewItem, option), Q_ARG(QAbstractItemView*, &view),
            Q_ARG(QMouseEvent*, &release), Q_ARG(velui::ItemDataRole&, out)));
        EXPECT_EQ(out, p.role);
    }

    // Hovering over the second pixmap stores its role in the delegate and puts the text of its tip
    // role on the viewport as the tool tip.
    QHoverEvent hover(QEvent::HoverMove, second.center(), QPoint());
    ASSERT_TRUE(QMetaObject::invokeMethod(delegate, "OnHoverEvent", Qt::DirectConnection,
                                          Q_ARG(QModelIndex, index),
                                          Q_ARG(QStyleOptionViewItem, option),
                                          Q_ARG(QAbstractItemView*, &view),
                                          Q_ARG(QHoverEvent*, &hover)));
    EXPECT_EQ(delegate->hoveredRole(), velui::SecondPixmapRole);
    EXPECT_EQ(view.viewport()->toolTip(), QString("Delete"));
}

// The header's box stands for the rows' boxes of its column: a click ticks
// every row (unticks every row when all were ticked), and the box follows
// the rows when they are ticked one by one.
TEST(TableView, HeaderCheckBoxTicksEveryRowAndFollowsTheRows)
{
    velui::TableView view;
    QStandardItemModel model(0, 2);
    for (int row = 0; row < 3; ++row) {
        auto* box = new QStandardItem;
        box->setCheckable(true);
        box->setCheckState(Qt::Unchecked);
        model.appendRow({box, new QStandardItem(QString::number(row))});
    }
    view.setModel(&model);
    // The box is asked for per column, through the header data of the model; column 1 gets none.
    model.setHeaderData(0, Qt::Horizontal, true, velui::HeaderCheckBoxRole);
    model.setHeaderData(0, Qt::Horizontal, QString(), Qt::CheckStateRole);
    view.resize(300, 200);
    view.show();
    // The cast gives null if the view's header is of another class, and the test stops before
    // using it.
    auto* header = qobject_cast<velui::HeaderView*>(view.header());
    ASSERT_NE(header, nullptr);
    QSignalSpy spy(header, &velui::HeaderView::signalCheckStateChanged);
    QSignalSpy changes(&model, &QStandardItemModel::itemChanged);
    // Writes the column as one mark per row, x for ticked and a dot for the rest, so a failure
    // shows which row is wrong.
    const auto ticked = [&] {
        QString marks;
        for (int row = 0; row < model.rowCount(); ++row)
            marks += model.item(row, 0)->checkState() == Qt::Checked ? QLatin1Char('x') : QLatin1Char('.');
        return marks;
    };
    // Five pixels into the section is where the box is clicked. The point is in viewport
    // coordinates, because an item view takes its mouse events there.
    const QPoint inFirst(header->sectionPosition(0) + 5, header->height() / 2);

    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, inFirst);
    ASSERT_EQ(spy.count(), 1);
    // The signal's second argument is the new state, true for ticked.
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    EXPECT_EQ(ticked(), QString("xxx"));
    // One change for each of the three rows; a higher count would mean that a row was written more
    // than once.
    EXPECT_EQ(changes.count(), 3); // the pages learn of every row
    EXPECT_EQ(header->sectionCheckState(0), Qt::Checked);

    // The item is changed directly, past the header, which leaves x.x, so the header has to learn
    // of it from the model.
    model.item(1, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(header->sectionCheckState(0), Qt::PartiallyChecked);
    // A click on a partly ticked box ticks the rest.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, inFirst);
    EXPECT_EQ(ticked(), QString("xxx"));
    // Now all rows are ticked, so the same click goes the other way and xxx becomes three dots.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, inFirst);
    EXPECT_EQ(ticked(), QString("..."));
    EXPECT_FALSE(spy.last().at(1).toBool());
    EXPECT_EQ(header->sectionCheckState(0), Qt::Unchecked);

    // A row that cannot be ticked is left alone; new rows count at once.
    model.item(2, 0)->setEnabled(false);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, inFirst);
    // Row 2 is disabled and keeps its empty box, while rows 0 and 1 are ticked.
    EXPECT_EQ(ticked(), QString("xx."));
    auto* added = new QStandardItem;
    added->setCheckable(true);
    model.appendRow({added, new QStandardItem});
    EXPECT_EQ(header->sectionCheckState(0), Qt::PartiallyChecked);
    // Rows 2 and 3, the disabled one and the new one, go. The two that remain are ticked, so the
    // header turns to Checked without a click.
    model.removeRows(2, 2);
    EXPECT_EQ(header->sectionCheckState(0), Qt::Checked);
    model.removeRows(0, 2);
    // With no rows left the state is Unchecked, although "every row is ticked" would hold
    // trivially for an empty column.
    EXPECT_EQ(header->sectionCheckState(0), Qt::Unchecked);

    // The call also turns alternating rows on, and the first colour becomes the palette's
    // AlternateBase.
    view.setAlternativeParams(36, QColor("#F7F7F7"), QColor("#FEFEFE"));
    EXPECT_TRUE(view.alternatingRowColors());
    EXPECT_EQ(view.palette().color(QPalette::AlternateBase), QColor("#F7F7F7"));
    view.ShowGridLine(false);
    EXPECT_FALSE(view.isGridLineShown());
}

TEST(Inputs, ValidatorRefusesLongTextPatternAndControlCharacters)
{
    // The pattern lists what to refuse, not what to accept, so a/b fails on its slash. With a
    // limit of 5, abc passes and the six characters of abcdef do not. The line feed is not in the
    // pattern and is refused as a control character.
    velui::RegExpValidator validator(5, QRegExp("[\\\\/:*?\"<>|']"));
    struct Case {
        QString text;
        QValidator::State state;
    };
    for (const Case& c : {Case{"abc", QValidator::Acceptable}, Case{"abcdef", QValidator::Invalid},
                          Case{"a/b", QValidator::Invalid}, Case{"a\nb", QValidator::Invalid}}) {
        QString text = c.text;
        int pos = 0;
        // validate takes the text and the position by reference and may change them, hence the
        // local copy; the message prints the untouched case text.
        EXPECT_EQ(validator.validate(text, pos), c.state) << c.text.toStdString();
    }
}

TEST(Inputs, PathComboBoxTakesTheChosenFileAndShowsErrors)
{
    velui::testing::ScopedHook hook;
    velui::PathComboBox path;
    path.SetFileMode(velui::PathComboBox::ExistingFile);
    path.SetFilter("*.csv");
    // One answer is queued for two browses. The click takes the path; onBrowse then finds nothing
    // queued and leaves the text alone.
    velui::testing::pushFileAnswer("/tmp/devices.csv");
    path.browseButton()->click();
    EXPECT_EQ(path.currentText(), QString("/tmp/devices.csv"));
    path.onBrowse(); // cancelled: unchanged
    EXPECT_EQ(path.currentText(), QString("/tmp/devices.csv"));
    // The cancelled browse is recorded too. For file dialogs the icon field holds the path the
    // dialog opens at, which the check below reads.
    EXPECT_EQ(velui::testing::records().size(), 2);
    // An empty field opens the dialog in the home folder, else at its path.
    EXPECT_EQ(velui::testing::icons(velui::testing::Kind::File), (QStringList{QDir::homePath(), "/tmp/devices.csv"}));
    path.setErrorState(true);
    EXPECT_TRUE(path.property("errorState").toBool());
}

TEST(Inputs, MultiStateLineEditAndRange)
{
    velui::MultiStateLineEdit edit;
    edit.setLineEditState(velui::MultiStateLineEdit::ErrorState);
    // The state is exposed as a property holding the enum's number, so renumbering the enum would
    // break a style sheet that matches on it.
    EXPECT_EQ(edit.property("lineEditState").toInt(), 1);
    edit.setLineEditState(velui::MultiStateLineEdit::RestoreState);
    // RestoreState is a request rather than a state that is kept: after it the edit reports
    // NormalState.
    EXPECT_EQ(edit.lineEditState(), int(velui::MultiStateLineEdit::NormalState));

    velui::RangeDateTimeEdit range;
    const QDateTime a(QDate(2024, 2, 1), QTime(8, 0));
    const QDateTime b(QDate(2024, 2, 3), QTime(9, 30));
    range.setDateTimeRange(a, b);
    QDateTime start, end;
    range.getDateTimeRange(start, end);
    EXPECT_EQ(start, a);
    EXPECT_EQ(end, b);

    velui::PasswordLineEdit password;
    EXPECT_EQ(password.echoMode(), QLineEdit::Password);
}
