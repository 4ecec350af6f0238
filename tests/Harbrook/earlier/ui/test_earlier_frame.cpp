// The earlier page frame and shared widgets: what they do differently from
// the current build's.
#include "frame/TimeWidget.h"
#include "frame/TipMessageItem.h"
#include "frame/ToolBar.h"
#include "frame/ToolTitle.h"
#include "frame/ToolWidget.h"

#include <velui_controls.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Clicks each tool bar button and checks the page number it sends, then its look. The
// configuration button is told apart by its class, since it has no label or icon to compare.
TEST(EarlierToolBar, ButtonsReportTheirPagesAndConfigurationKeepsItsForm)
{
    struct Case {
        const char *button;
        int id;
        const char *label;
        const char *image; // empty: none
    };
    const Case cases[] = {
        {"m_immediateBackupBtn", 0, "Immediate backup", "ic_backnow .png"},
        {"m_planBackupBtn", 1, "Plan backup", "ic_planbackup.png"},
        {"m_recordSearchBtn", 2, "Record Search", "ic_recordsearch.png"},
        {"m_logSearchBtn", 3, "Log Search", "ic_logsearch.png"},
        {"m_deviceManagerBtn", 4, "Device Management", "ic_device.png"},
        {"m_configBtn", 5, "", ""},
    };
    ToolBar bar;
    QSignalSpy spy(&bar, &ToolBar::signalShowWidget);
    // Each pass empties the spy with takeFirst, so a count of 1 belongs to the button just
    // clicked. Without that the second button would already find 2.
    for (const Case &c : cases) {
        QPushButton *button = bar.findChild<QPushButton *>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        button->click();
        ASSERT_EQ(spy.count(), 1) << c.button;
        EXPECT_EQ(spy.takeFirst().at(0).toInt(), c.id) << c.button;
        // The cast decides by the button's real class, not by the empty texts in the table. A
        // button of another class has only its tooltip checked.
        if (auto *image = qobject_cast<velui::BaseConfigButon *>(button)) {
            EXPECT_EQ(button->text(), QString::fromUtf8(c.label)) << c.button;
            EXPECT_EQ(image->normalIconPath(),
                      QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/") + QString::fromUtf8(c.image));
        } else {
            EXPECT_EQ(button->toolTip(), QString()) << "the configuration button shows no tooltip";
        }
    }
}

// Pins the title's grid cell by cell. spacerItem() is null for a cell that holds a widget, so the
// non-null results prove that columns 1 and 3 are stretches of space.
TEST(EarlierToolTitle, HomeButtonAndTitleBetweenTwoSpacers)
{
    ToolTitle title;
    auto *layout = title.findChild<QGridLayout *>(QStringLiteral("gridLayout"));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->spacing(), 6);
    EXPECT_EQ(layout->contentsMargins(), QMargins(11, 11, 11, 11));
    EXPECT_EQ(layout->itemAtPosition(0, 0)->widget()->objectName(), QStringLiteral("m_homeBtn"));
    EXPECT_NE(layout->itemAtPosition(0, 1)->spacerItem(), nullptr);
    EXPECT_EQ(layout->itemAtPosition(0, 2)->widget()->objectName(), QStringLiteral("m_titleLabel"));
    EXPECT_NE(layout->itemAtPosition(0, 3)->spacerItem(), nullptr);
    // Four columns, 0 to 3, mean that nothing follows the second spacer.
    EXPECT_EQ(layout->columnCount(), 4);

    title.setTitle(QStringLiteral("Log Search"));
    EXPECT_EQ(title.findChild<QLabel *>(QStringLiteral("m_titleLabel"))->text(), QStringLiteral("Log Search"));
    QSignalSpy home(&title, &ToolTitle::signalHomePage);
    auto *button = title.findChild<velui::BaseConfigButon *>(QStringLiteral("m_homeBtn"));
    button->click();
    EXPECT_EQ(home.count(), 1);
    EXPECT_EQ(button->text(), QStringLiteral("Home Page"));
}

TEST(EarlierToolWidget, ButtonsBecomeSignalsAndCancelLosingFocusIsSilent)
{
    ToolWidget frame;
    // Made without a parent. The grid read at the end holds it in row 1, and a widget in an
    // installed Qt layout belongs to the widget that carries the layout.
    auto *content = new QLineEdit;
    frame.addMainWidget(content);
    frame.resize(572, 338);
    QSignalSpy ok(&frame, &ToolWidget::signalOKButtonClicked);
    QSignalSpy cancel(&frame, &ToolWidget::signalCancelButtonClicked);
    QSignalSpy home(&frame, &ToolWidget::signalHomePage);
    frame.okButton()->click();
    frame.cancelButton()->click();
    frame.findChild<QPushButton *>(QStringLiteral("m_homeBtn"))->click();
    EXPECT_EQ(ok.count(), 1);
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_EQ(home.count(), 1);

    // The earlier frame has no focus signal and watches no events.
    EXPECT_EQ(frame.metaObject()->indexOfSignal("signalCancelButtonFocusOut()"), -1);
    // Keyboard focus only moves in an active window, so the frame is shown and activated before
    // cancel gets the focus and loses it to the line edit.
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    frame.cancelButton()->setFocus(Qt::TabFocusReason);
    content->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(content->hasFocus());
    // The three clicks above gave one signal each, 1 + 1 + 1 = 3. A higher sum would mean that the
    // focus change was reported as a click or a way home.
    EXPECT_EQ(ok.count() + cancel.count() + home.count(), 3);

    auto *layout = frame.findChild<QGridLayout *>(QStringLiteral("m_mainLayout"));
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->itemAtPosition(0, 0)->widget()->height(), 57);
    EXPECT_EQ(layout->itemAtPosition(1, 0)->widget(), content);
}

TEST(EarlierTimeWidget, KeepsAnEndBeforeTheStartWithoutAHint)
{
    TimeWidget times;
    // The span runs over midnight, from 22:00 to 06:00. Both ends must come back as given, neither
    // swapped nor clamped.
    times.setTime(QTime(22, 0, 0), QTime(6, 0, 0));
    EXPECT_EQ(times.startTime(), QTime(22, 0, 0));
    EXPECT_EQ(times.endTime(), QTime(6, 0, 0));
    const QList<QLabel *> labels = times.findChildren<QLabel *>();
    // The dash between the two edits is the only label, so there is no label that could show a
    // hint.
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->text(), QStringLiteral("-"));
    // The search goes by object name as a plain QObject, so it finds the edit whatever its class.
    // The meta object then names the class it really has.
    EXPECT_EQ(times.findChild<QObject *>(QStringLiteral("timeEditStart"))->metaObject()->className(),
              QByteArray("velui::TimeEdit"));
}

TEST(EarlierTipMessageItem, ShowsItsTextWithoutAnIcon)
{
    TipMessageItem tip;
    tip.setText(QStringLiteral("Flow control range error"));
    auto *text = tip.findChild<QLabel *>(QStringLiteral("textLabel"));
    auto *icon = tip.findChild<QLabel *>(QStringLiteral("iconLabel"));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Flow control range error"));
    EXPECT_TRUE(text->wordWrap());
    // A label without an image gives a null pixmap. The text is checked too, because an icon label
    // could hold a text instead.
    EXPECT_TRUE(icon->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_TRUE(icon->text().isEmpty());
    EXPECT_EQ(icon->maximumSize(), QSize(24, 24));
}

} // namespace
