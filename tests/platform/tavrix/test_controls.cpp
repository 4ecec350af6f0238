// Widgets of the toolkit: cell table, check box, combo box, image button and
// the painted bases.

#include "velui.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

TEST(TableWidget, CellsAreAddressedByRowAndColumnAndClearedWithTheRows)
{
    velui::TableWidget table;
    table.SetColumnCount(3);
    table.SetHeaderLabel(0, "Week");
    table.SetHeaderLabel(2, "FileType");
    EXPECT_EQ(table.AddBottomLevelItem(), 0);
    EXPECT_EQ(table.AddBottomLevelItem(), 1);

    auto* a = new QLabel("a");
    // Two rows exist by now, so this call adds none. The row comes first and the column second, as
    // in GetItemWidget.
    table.SetItemWidget(1, 2, a);
    EXPECT_EQ(table.GetItemWidget(1, 2), a);
    // An empty cell, a row past the end and a negative row all give a null pointer, so a cell can
    // be probed without checking the bounds first.
    EXPECT_EQ(table.GetItemWidget(0, 0), nullptr);
    EXPECT_EQ(table.GetItemWidget(5, 0), nullptr);
    EXPECT_EQ(table.GetItemWidget(-1, 0), nullptr);
    EXPECT_EQ(table.model()->headerData(2, Qt::Horizontal).toString(), QString("FileType"));

    // A cell past the last row adds the rows it needs.
    auto* b = new QLabel("b");
    // Only rows 0 and 1 exist here, so writing to row 4 adds rows 2, 3 and 4 and brings the count
    // to 5.
    table.SetItemWidget(4, 0, b);
    EXPECT_EQ(table.RowCount(), 5);
    EXPECT_EQ(table.GetItemWidget(4, 0), b);

    // Replacing a cell widget deletes the old one.
    QPointer<QLabel> old(a);
    table.SetItemWidget(1, 2, new QLabel("c"));
    // A deferred deletion runs only when its event is delivered, and no event loop runs here, so
    // these events are flushed by hand before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());

    table.Clear();
    EXPECT_EQ(table.RowCount(), 0);
    // Clear drops the rows with their cells but keeps the three columns, so the column count need
    // not be set again before refilling.
    EXPECT_EQ(table.ColumnCount(), 3);
    EXPECT_EQ(table.GetItemWidget(4, 0), nullptr);
}

TEST(CheckBox, SetUnCheckedClearsOnlyWhenTrue)
{
    velui::CheckBox box("Monday");
    box.setChecked(true);
    // The argument is a condition, not the new state: false leaves the tick as it is, true removes
    // it.
    box.SetUnChecked(false);
    EXPECT_TRUE(box.isChecked());
    box.SetUnChecked(true);
    EXPECT_FALSE(box.isChecked());
}

TEST(ComboBox, AddItemStoresTextToolTipAndData)
{
    velui::ComboBox combo;
    // The second argument lands in the tool tip role and the third in the user role. An invalid
    // QVariant stays invalid, so an item without data can be told from one that holds 0.
    combo.AddItem("Main Stream", "Main Stream", QVariant());
    combo.AddItem("Alarm", "tip", QVariant(3));
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(1), QString("Alarm"));
    EXPECT_EQ(combo.itemData(1, Qt::UserRole).toInt(), 3);
    EXPECT_FALSE(combo.itemData(0, Qt::UserRole).isValid());
    EXPECT_EQ(combo.itemData(1, Qt::ToolTipRole).toString(), QString("tip"));
}

TEST(BaseConfigButon, ShowsTheDisabledImageWhileDisabled)
{
    velui::BaseConfigButon button;
    button.setData("Pause", ":/pause.png", QString(), QString());
    button.setDisabledStyle(QString(), ":/pause_dis.png");
    button.setFontSize(14);
    EXPECT_EQ(button.text(), QString("Pause"));
    EXPECT_EQ(button.font().pixelSize(), 14);
    // Comparing the icon's cache key before and after disabling shows that the icon was swapped,
    // without comparing pixels.
    const qint64 normalKey = button.icon().cacheKey();
    button.setEnabled(false);
    EXPECT_NE(button.icon().cacheKey(), normalKey);
    button.setCustomState(true);
    EXPECT_TRUE(button.property("customState").toBool());
}

TEST(PaintedBases, StyleSheetsReachTheVeluiClassSelectors)
{
    velui::Widget widget;
    // Style sheet selectors write the :: of a namespaced class as --. A QWidget subclass does not
    // draw a sheet background by itself, so the red pixel also shows that the class arranges for
    // it.
    widget.setStyleSheet("velui--Widget{background:#ff0000;}");
    widget.resize(20, 20);
    const QImage plain = widget.grab().toImage();
    EXPECT_EQ(plain.pixelColor(10, 10), QColor("#ff0000"));

    // The shadow frame paints its content only inside its margins.
    velui::ShadowEffectWidget shadow(&widget, QColor(0, 0, 0, 50), QMargins(8, 8, 8, 8), 5.0, 2.0);
    shadow.setStyleSheet("velui--ShadowEffectWidget{background:#00ff00;}");
    shadow.resize(40, 40);
    // Margins of 8 on both sides of a 40 pixel frame leave 40 - 16 = 24 pixels each way, starting
    // at (8, 8).
    EXPECT_EQ(shadow.contentsRect(), QRect(8, 8, 24, 24));
    QImage framed(40, 40, QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::transparent);
    // Empty render flags leave out the window background and the children, so the pixel at (2,
    // 20), inside the margin, shows only what the frame itself paints.
    shadow.render(&framed, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(framed.pixelColor(20, 20), QColor("#00ff00"));
    EXPECT_NE(framed.pixelColor(2, 20), QColor("#00ff00"));
}

// Digits typed right after a click in a time or date editor go into the
// section that was clicked, without an arrow key first.
TEST(DateTimeEditors, DigitsTypedAfterAClickReplaceTheClickedSection)
{
    velui::TimeEdit time;
    time.setTime(QTime(0, 0, 0));
    time.resize(120, 30);
    time.show();
    QLineEdit* timeText = time.findChild<QLineEdit*>();
    ASSERT_NE(timeText, nullptr);
    // Click positions are given in digit widths so that they follow the font. The date editor
    // below reuses this width, which takes both editors to share a font.
    const int charWidth = timeText->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // Into the minutes ("00:|0|0:00"), then into the hours.
    QTest::mouseClick(timeText, Qt::LeftButton, Qt::NoModifier,
                      QPoint(charWidth * 4, timeText->height() / 2));
    // The keys go to the editor, not to its inner line edit. Two digits fill the minutes and leave
    // the hours and seconds at 0.
    QTest::keyClicks(&time, QStringLiteral("45"));
    EXPECT_EQ(time.time(), QTime(0, 45, 0));
    QTest::mouseClick(timeText, Qt::LeftButton, Qt::NoModifier, QPoint(charWidth, timeText->height() / 2));
    QTest::keyClicks(&time, QStringLiteral("7"));
    // A single digit already counts as hour 7; no second digit and no move out of the section is
    // needed.
    EXPECT_EQ(time.time().hour(), 7);

    velui::RangeDateTimeEdit range;
    range.resize(420, 30);
    range.show();
    range.startEdit()->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0)));
    QLineEdit* dateText = range.startEdit()->findChild<QLineEdit*>();
    ASSERT_NE(dateText, nullptr);
    // Into the year ("20|2|4-03-05 08:00:00").
    QTest::mouseClick(dateText, Qt::LeftButton, Qt::NoModifier, QPoint(charWidth * 2, dateText->height() / 2));
    // The four digits replace the year alone, so 2024-03-05 becomes 2023-03-05.
    QTest::keyClicks(range.startEdit(), QStringLiteral("2023"));
    EXPECT_EQ(range.startEdit()->date(), QDate(2023, 3, 5));
}
