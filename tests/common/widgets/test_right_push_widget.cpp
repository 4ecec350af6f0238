// Slide-in panel base: close, cancel and OK, and the reset at every show.

#include "widgets/BaseRightPushWidget.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Counts the calls of the reset hook, so a test can tell how many shows reached it.
class CountingPanel : public BaseRightPushWidget {
public:
    int resets = 0;

protected:
    void resetContent() override { ++resets; }
};

// Overrides the confirm hook without calling the base, so onConfirm() reaches the counter and
// signalOkWidget stays silent.
class ReplacedOkPanel : public BaseRightPushWidget {
public:
    int confirms = 0;

protected:
    void confirmPanel() override { ++confirms; }
};

} // namespace

TEST(BaseRightPushWidget, CloseAndCancelEachHideAndSignalOnce)
{
    for (const char* name : {"m_closeBtn", "m_cancelBtn"}) {
        SCOPED_TRACE(name);
        BaseRightPushWidget panel;
        panel.show();
        // The spies attach after show(), so they count only what the click causes.
        QSignalSpy hidden(&panel, &BaseRightPushWidget::signalHideWidget);
        QSignalSpy ok(&panel, &BaseRightPushWidget::signalOkWidget);
        auto* button = panel.findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_FALSE(panel.isVisible());
        EXPECT_EQ(hidden.count(), 1);
        EXPECT_EQ(ok.count(), 0);
    }
}

TEST(BaseRightPushWidget, OkSignalsAndLeavesThePanelShown)
{
    BaseRightPushWidget panel;
    panel.show();
    QSignalSpy hidden(&panel, &BaseRightPushWidget::signalHideWidget);
    QSignalSpy ok(&panel, &BaseRightPushWidget::signalOkWidget);
    auto* okBtn = panel.findChild<QPushButton*>("m_okBtn");
    ASSERT_NE(okBtn, nullptr);
    okBtn->click();
    EXPECT_EQ(ok.count(), 1);
    EXPECT_EQ(hidden.count(), 0);
    EXPECT_TRUE(panel.isVisible());

    // While disabled a click does nothing.
    panel.setOkButtonEnabled(false);
    // click() does nothing on a disabled button, so the count stays at the 1 of the first click.
    okBtn->click();
    EXPECT_EQ(ok.count(), 1);
}

TEST(BaseRightPushWidget, SubclassCanReplaceWhatOkTriggers)
{
    ReplacedOkPanel panel;
    QSignalSpy ok(&panel, &BaseRightPushWidget::signalOkWidget);
    panel.onConfirm();
    EXPECT_EQ(panel.confirms, 1);
    EXPECT_EQ(ok.count(), 0);
}

TEST(BaseRightPushWidget, EveryShowResetsTheContent)
{
    CountingPanel panel;
    panel.show();
    EXPECT_EQ(panel.resets, 1);
    // Each further show starts from a hidden panel, once through onClose() and once through plain
    // hide(), so the counts 2 and 3 hold for both ways of hiding.
    panel.onClose();
    panel.show();
    EXPECT_EQ(panel.resets, 2);
    panel.hide();
    panel.show();
    EXPECT_EQ(panel.resets, 3);
}

TEST(BaseRightPushWidget, FormKeepsItsObjectNamesAndContentGoesInRows)
{
    BaseRightPushWidget panel;
    panel.setTitle("Add Device");
    auto* title = panel.findChild<QLabel*>("m_titleLable");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QString("Add Device"));
    auto* first = new QWidget;
    auto* second = new QWidget;
    panel.addMainWidget(first);
    panel.addMainWidget(second);
    auto* layout = panel.findChild<QGridLayout*>("m_mainLayout");
    ASSERT_NE(layout, nullptr);
    // No row is -1, so the first check fails if getItemPosition() writes nothing, as it does for a
    // widget that is not in the layout.
    int row = -1, col = -1, rs = 0, cs = 0;
    layout->getItemPosition(layout->indexOf(first), &row, &col, &rs, &cs);
    EXPECT_EQ(row, 0);
    layout->getItemPosition(layout->indexOf(second), &row, &col, &rs, &cs);
    EXPECT_EQ(row, 1);

    panel.hideButtons();
    // isHidden() reads the button's own hidden state. isVisible() would be false here even without
    // hideButtons(), because the panel was never shown.
    EXPECT_TRUE(panel.findChild<QPushButton*>("m_okBtn")->isHidden());
    EXPECT_TRUE(panel.findChild<QPushButton*>("m_cancelBtn")->isHidden());
}
