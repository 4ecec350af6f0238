// Page switcher: placement at resize, slides, and refused switches.

#include "widgets/AnimationGroupWidget.h"

#include <velui_dialogs.h>

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Returns as soon as the slide is over and gives up silently after about five seconds, so a stuck
// slide shows up in the checks the caller makes afterwards.
void waitForSlide(AnimationGroupWidget& s)
{
    // Generous bound for a loaded machine; a slide takes 200 ms.
    for (int i = 0; i < 500 && s.isSliding(); ++i) {
        velui::qWait(10);
    }
}

// Three pages under ids 0 to 2, with page 0 current from the start because no switch is made. The
// pages are created without a parent and handed over through addPage, so nothing is deleted here.
struct Switcher {
    AnimationGroupWidget widget;
    QWidget* pages[3];
    Switcher(int topOffset, int direction, QSize size)
        : widget(nullptr, topOffset)
    {
        widget.setSlideDirection(direction);
        for (int i = 0; i < 3; ++i) {
            pages[i] = new QWidget;
            widget.addPage(i, pages[i]);
        }
        widget.resize(size);
        widget.show();
    }
};

} // namespace

TEST(AnimationGroupWidget, ResizePlacesCurrentPageInViewAndTheOthersToTheRight)
{
    // The top offset of 1 keeps a 50 pixel strip free, leaving 400 - 50 = 350 for the pages.
    // Waiting pages start at x = 600, just beyond the right edge, even though this switcher slides
    // vertically.
    Switcher s(1, 1, QSize(600, 400));
    EXPECT_EQ(s.pages[0]->geometry(), QRect(0, 50, 600, 350));
    EXPECT_EQ(s.pages[1]->geometry(), QRect(600, 50, 600, 350));
    EXPECT_EQ(s.pages[2]->geometry(), QRect(600, 50, 600, 350));

    // Pushes two pages out of place so that the next resize has to put them back, not merely scale
    // them.
    s.pages[0]->move(-5, -5);
    s.pages[2]->move(17, 3);
    s.widget.resize(500, 300);
    EXPECT_EQ(s.pages[0]->geometry(), QRect(0, 50, 500, 250));
    EXPECT_EQ(s.pages[2]->geometry(), QRect(500, 50, 500, 250));
}

TEST(AnimationGroupWidget, SlideEndsWithTheNewPageInView)
{
    struct Case {
        int topOffset;
        int direction;
        int to;
        // One full widget size away from the origin: -600 is the width and -400 the whole height,
        // not the 350 of the page.
        QPoint oldPageEnd;
    };
    // Horizontal without offset: a later page comes from the right, the old
    // one leaves to the left. Vertical with offset: a later page comes up
    // from below, the old one leaves upwards.
    const Case cases[] = {
        {0, 0, 2, QPoint(-600, 0)},
        {1, 1, 1, QPoint(0, -400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.topOffset);
        Switcher s(c.topOffset, c.direction, QSize(600, 400));
        // Where a page in view begins: below the strip with an offset, otherwise at the top.
        const int y0 = c.topOffset ? 50 : 0;
        ASSERT_TRUE(s.widget.canSwitchTo(c.to));
        s.widget.onPageChanged(c.to);
        EXPECT_EQ(s.widget.currentId(), c.to); // at once, before the slide ends
        waitForSlide(s.widget);
        EXPECT_EQ(s.pages[c.to]->pos(), QPoint(0, y0));
        EXPECT_EQ(s.pages[0]->pos(), c.oldPageEnd);
    }
}

TEST(AnimationGroupWidget, SwitchesToTheCurrentPageOrDuringASlideAreRefused)
{
    Switcher s(0, 0, QSize(300, 200));
    // Page 0 is already current, so the request is refused and no slide starts.
    EXPECT_FALSE(s.widget.canSwitchTo(0));
    s.widget.onPageChanged(0);
    EXPECT_FALSE(s.widget.isSliding());

    s.widget.switchToPage(1);
    // The refusals below mean something only while the slide is running, hence the assertion.
    ASSERT_TRUE(s.widget.isSliding());
    EXPECT_FALSE(s.widget.canSwitchTo(2));
    s.widget.onPageChanged(2); // dropped, not queued
    EXPECT_EQ(s.widget.currentId(), 1);
    waitForSlide(s.widget);
    // Checked again after the slide: a request that had been queued would have changed the id by
    // now.
    EXPECT_EQ(s.widget.currentId(), 1);
    EXPECT_TRUE(s.widget.canSwitchTo(2));

    s.widget.onPageChanged(7); // no page under that id
    EXPECT_EQ(s.widget.currentId(), 1);
    EXPECT_FALSE(s.widget.isSliding());
}

TEST(AnimationGroupWidget, WithoutACurrentPageOnlyTheIncomingPageSlides)
{
    AnimationGroupWidget widget(nullptr, 0);
    widget.setSlideDirection(0);
    auto* page = new QWidget;
    widget.addPage(1, page); // the current id 0 has no page
    widget.resize(300, 200);
    widget.show();
    // There is no old page to move out, yet the slide must still run and finish.
    widget.onPageChanged(1);
    EXPECT_TRUE(widget.isSliding());
    waitForSlide(widget);
    EXPECT_EQ(page->pos(), QPoint(0, 0));
    EXPECT_EQ(widget.currentId(), 1);
}

TEST(AnimationGroupWidget, PagesAddedAfterAResizeAreLaidOutAndReplacedOnesStayChildren)
{
    AnimationGroupWidget widget(nullptr, 1);
    // The size is set before any page exists, so addPage itself has to place each page; no later
    // resize does it.
    widget.resize(400, 400);
    widget.show();
    auto* current = new QWidget;
    auto* later = new QWidget;
    widget.addPage(0, current);
    widget.addPage(1, later);
    EXPECT_EQ(current->geometry(), QRect(0, 50, 400, 350));
    EXPECT_EQ(later->geometry(), QRect(400, 50, 400, 350));

    auto* replacement = new QWidget;
    // Reusing an id changes what page() returns, but the earlier widget keeps its parent and so is
    // still deleted with the switcher by Qt.
    widget.addPage(1, replacement);
    EXPECT_EQ(widget.page(1), replacement);
    EXPECT_EQ(later->parentWidget(), &widget);

    // A null page is accepted and leaves the id without a page.
    widget.addPage(2, nullptr);
    EXPECT_EQ(widget.page(2), nullptr);
}

TEST(AnimationGroupWidget, APageTheCallerHidStaysHidden)
{
    AnimationGroupWidget widget(nullptr, 0);
    auto* shown = new QWidget;
    auto* hiddenEarly = new QWidget;
    // An explicit hide() before the page has a parent is remembered by Qt, so showing the parent
    // does not reveal it. The switcher must not undo that by calling show() on it.
    hiddenEarly->hide();
    widget.addPage(0, shown);
    widget.addPage(1, hiddenEarly);
    widget.resize(300, 200);
    widget.show();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(hiddenEarly->isVisible());

    // Added to a switcher that is already laid out and visible.
    auto* hiddenLate = new QWidget;
    hiddenLate->hide();
    widget.addPage(2, hiddenLate);
    EXPECT_FALSE(hiddenLate->isVisible());
    // Hidden pages are laid out all the same, one width to the right, so the page is in position
    // if it is shown later.
    EXPECT_EQ(hiddenLate->geometry(), QRect(300, 0, 300, 200));
    EXPECT_EQ(hiddenLate->parentWidget(), &widget);
}
