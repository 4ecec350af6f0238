// Time range editor: the next-day hint, the hover border and its painting.

#include "widgets/TimeWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QTimeEdit>
#include <gtest/gtest.h>

namespace {

// Looks the label up by its object name, which the form therefore has to keep.
QLabel* hint(TimeWidget& w)
{
    return w.findChild<QLabel*>("addOneDayLabel");
}

} // namespace

TEST(TimeWidget, NextDayHintFollowsTheTimes)
{
    struct Case {
        QTime start, end;
        bool hinted;
    };
    // An end earlier than the start lies on the next day: 23:00 to 01:00 is hinted, 23:00 to 23:30
    // is not. In the last row the start is one second past midnight, so seconds count too.
    const Case cases[] = {
        {QTime(23, 0), QTime(1, 0), true},
        {QTime(23, 0), QTime(23, 30), false},
        {QTime(18, 0), QTime(18, 0), false}, // equal times
        {QTime(0, 0, 1), QTime(0, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toString().toStdString());
        TimeWidget w;
        w.setTime(c.start, c.end);
        // The widget is never shown, so isVisible() would be false in each case; isHidden() tells
        // the label's own state.
        EXPECT_EQ(!hint(w)->isHidden(), c.hinted);
        EXPECT_EQ(w.startTime(), c.start);
        EXPECT_EQ(w.endTime(), c.end);
    }

    // Typing into the end edit re-evaluates it.
    TimeWidget w;
    w.setTime(QTime(23, 0), QTime(1, 0));
    // The edit is changed directly, without setTime() of the widget, so the hint has to follow the
    // edit's own change.
    w.findChild<QTimeEdit*>("timeEditEnd")->setTime(QTime(23, 30));
    EXPECT_TRUE(hint(w)->isHidden());
}

TEST(TimeWidget, HintSwitchedOffChangesNothing)
{
    TimeWidget w;
    w.setNextDayHintEnabled(false);
    w.setTime(QTime(23, 0), QTime(1, 0));
    EXPECT_TRUE(hint(w)->isHidden());

    TimeWidget shown;
    shown.setTime(QTime(23, 0), QTime(1, 0));
    shown.setNextDayHintEnabled(false);
    // 2:00 to 3:00 needs no hint, but while the switch is off the label is left as 23:00 to 01:00
    // set it.
    shown.setTime(QTime(2, 0), QTime(3, 0));
    EXPECT_FALSE(hint(shown)->isHidden()); // stays until the switch is on again
    shown.setNextDayHintEnabled(true);
    // The end is now 4:00 instead of 3:00, so the edit really changes; an edit set to the time it
    // already has emits no signal.
    shown.setTime(QTime(2, 0), QTime(4, 0));
    EXPECT_TRUE(hint(shown)->isHidden());
}

TEST(TimeWidget, HoverTurnsTheBorderRedAndBack)
{
    TimeWidget w;
    auto* frame = w.findChild<QFrame*>("frame");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->styleSheet().contains("#cacaca"));
    QEvent enter(QEvent::Enter);
    // sendEvent() delivers before it returns, so the style can be read at once, and neither a
    // pointer nor a shown window is needed.
    QCoreApplication::sendEvent(&w, &enter);
    EXPECT_TRUE(frame->styleSheet().contains("#f49f9f"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&w, &leave);
    EXPECT_TRUE(frame->styleSheet().contains("#cacaca"));
}

TEST(TimeWidget, EditorStillPaintsItsOwnFill)
{
    // The hover filter lets the editor's own events through, painting too.
    TimeWidget w;
    w.resize(210, 36);
    w.setEnabled(false);
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // Row 18 is half the height of 36; x = 3 lies inside the editor and x = 0 on its left edge,
    // where an outline would show.
    EXPECT_EQ(image.pixelColor(3, 18), QColor("#f2f2f2"));
    EXPECT_EQ(image.pixelColor(0, 18), QColor("#f2f2f2")) << "no dark outline";

    w.setEnabled(true);
    // Cleared again, so the checks below cannot read pixels of the disabled state.
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(image.pixelColor(3, 18), QColor("#ffffff"));
    EXPECT_EQ(image.pixelColor(0, 18), QColor("#ffffff")) << "no dark outline";
}

TEST(TimeWidget, EnableSlotsReachOnlyTheTimeEdits)
{
    TimeWidget w;
    w.onSetDisabled(true);
    EXPECT_FALSE(w.findChild<QTimeEdit*>("timeEditStart")->isEnabled());
    EXPECT_FALSE(w.findChild<QTimeEdit*>("timeEditEnd")->isEnabled());
    EXPECT_TRUE(w.isEnabled());
    w.onSetEnabled(true);
    EXPECT_TRUE(w.findChild<QTimeEdit*>("timeEditStart")->isEnabled());
}
