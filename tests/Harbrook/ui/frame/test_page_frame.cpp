// The tool bar and the frame of the full pages.

#include "frame/ToolBar.h"
#include "frame/ToolWidget.h"

#include <velui_controls.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

TEST(ToolBar, EachButtonReportsItsPage)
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
    for (const Case &c : cases) {
        QPushButton *button = bar.findChild<QPushButton *>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        button->click();
        // Exactly one signal per click. takeFirst() then empties the spy, so the count starts at
        // zero for the next button.
        ASSERT_EQ(spy.count(), 1) << c.button;
        EXPECT_EQ(spy.takeFirst().at(0).toInt(), c.id) << c.button;

        // The cast is null for a button of another class. That branch expects the configuration
        // tool tip, so a labelled button that lost its image class would fail there.
        if (auto *image = qobject_cast<velui::BaseConfigButon *>(button)) {
            EXPECT_EQ(button->text(), QString::fromUtf8(c.label)) << c.button;
            EXPECT_EQ(image->normalIconPath(),
                      QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/") + QString::fromUtf8(c.image));
        } else {
            EXPECT_EQ(button->toolTip(), QStringLiteral("Configuration"));
        }
    }
}

// A page built on the frame: one content widget that takes all room.
struct Page {
    Page()
    {
        content = new QLineEdit;
        // A line edit has a fixed height by default. Expanding lets it take up the room that the
        // hidden bottom bar gives back.
        content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        frame.addMainWidget(content);
        frame.resize(572, 338);
    }
    ToolWidget frame;
    QLineEdit *content;
};

TEST(ToolWidget, ButtonsAndHomeBecomeSignals)
{
    Page page;
    QSignalSpy ok(&page.frame, &ToolWidget::signalOKButtonClicked);
    QSignalSpy cancel(&page.frame, &ToolWidget::signalCancelButtonClicked);
    QSignalSpy home(&page.frame, &ToolWidget::signalHomePage);

    page.frame.okButton()->click();
    page.frame.cancelButton()->click();
    // The home button is reached by its object name, unlike OK and Cancel, which have accessors.
    page.frame.findChild<QPushButton *>(QStringLiteral("m_homeBtn"))->click();

    EXPECT_EQ(ok.count(), 1);
    EXPECT_EQ(cancel.count(), 1);
    EXPECT_EQ(home.count(), 1);
    EXPECT_EQ(page.frame.okButton()->objectName(), QStringLiteral("m_okBtn"));
    EXPECT_EQ(page.frame.cancelButton()->objectName(), QStringLiteral("m_cancelBtn"));
}

TEST(ToolWidget, CancelLosingFocusIsReportedAndTheFocusMoves)
{
    Page page;
    page.frame.show();
    QApplication::setActiveWindow(&page.frame);
    // hasFocus() is true only in the active window, so the focus checks below would fail without
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page.frame));
    QSignalSpy focusOut(&page.frame, &ToolWidget::signalCancelButtonFocusOut);

    page.frame.cancelButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(page.frame.cancelButton()->hasFocus());
    // Gaining the focus must not be reported; only losing it counts.
    EXPECT_EQ(focusOut.count(), 0);

    page.content->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(focusOut.count(), 1);
    // The focus must stay on the content, so handling the loss may not pull it back to Cancel.
    EXPECT_TRUE(page.content->hasFocus());
}

TEST(ToolWidget, ContentStacksBelowTheTitleAndTakesTheBottomBar)
{
    Page page;
    QLineEdit *second = new QLineEdit;
    page.frame.addMainWidget(second);
    page.frame.show();
    QApplication::processEvents();

    // Title, then the widgets in the order they were added.
    QGridLayout *layout = page.frame.findChild<QGridLayout *>(QStringLiteral("m_mainLayout"));
    ASSERT_NE(layout, nullptr);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    // indexOf() gives -1 for a widget outside the layout, and getItemPosition() then leaves the
    // variables alone: row would stay -1 and the check fail. For the second widget it would stay
    // 1, not 2.
    layout->getItemPosition(layout->indexOf(page.content), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row, 1);
    layout->getItemPosition(layout->indexOf(second), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row, 2);
    QWidget *title = layout->itemAtPosition(0, 0)->widget();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->height(), 57);
    // bottom() is the last row inside a rectangle: a title at y = 0 with height 57 has bottom 56,
    // so content starting at 57 passes and any overlap fails.
    EXPECT_LT(title->geometry().bottom(), page.content->geometry().top());
    EXPECT_LT(page.content->geometry().bottom(), second->geometry().top());

    // The sum of both heights is compared, so it does not matter how the layout shares the gained
    // room between the two widgets.
    const int before = page.content->height() + second->height();
    page.frame.hideBottomWidget();
    QApplication::processEvents();
    // The frame keeps its size, so the 56 pixels of the bottom bar must all go to the content,
    // with none left as a gap.
    EXPECT_EQ(page.content->height() + second->height(), before + 56);

    page.frame.hideTitle();
    // The title pointer was taken from the layout while shown, so the same widget is checked
    // through hiding and showing again.
    EXPECT_TRUE(title->isHidden());
    page.frame.showTitle();
    EXPECT_FALSE(title->isHidden());
}

} // namespace
