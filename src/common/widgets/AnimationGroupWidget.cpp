/*
 * Changes pages by animating their pos property with two groups, each pairing an incoming page
 * with an outgoing one. Each resize places the pages and sets the animations' end points, so a
 * slide relies on an earlier resize. onPageChanged() then picks a group, sets its targets and
 * starts it.
 */
#include "AnimationGroupWidget.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QResizeEvent>

AnimationGroupWidget::AnimationGroupWidget(QWidget* parent, int topOffset)
    : QWidget(parent)
    , m_anim0(new QPropertyAnimation(this))
    , m_anim1(new QPropertyAnimation(this))
    , m_anim2(new QPropertyAnimation(this))
    , m_anim3(new QPropertyAnimation(this))
    , m_group0(new QParallelAnimationGroup(this))
    , m_group1(new QParallelAnimationGroup(this))
    , m_topOffset(topOffset)
    , m_absentPage(new QWidget(this))
{
    m_absentPage->hide();
    for (QPropertyAnimation* a : {m_anim0, m_anim1, m_anim2, m_anim3}) {
        a->setPropertyName("pos");
        a->setDuration(kDuration);
    }
    // addAnimation() makes the group the owner, so the animations are deleted with their groups.
    m_group0->addAnimation(m_anim0);
    m_group0->addAnimation(m_anim1);
    m_group1->addAnimation(m_anim2);
    m_group1->addAnimation(m_anim3);
}

AnimationGroupWidget::~AnimationGroupWidget()
{
    // Ends a running slide before the base destructor deletes the groups and pages.
    m_group0->stop();
    m_group1->stop();
}

int AnimationGroupWidget::topY() const
{
    return m_topOffset != 0 ? kTopOffset : 0;
}

int AnimationGroupWidget::pageHeight() const
{
    return m_topOffset != 0 ? height() - kTopOffset : height();
}

void AnimationGroupWidget::addPage(int id, QWidget* page)
{
    if (!page) {
        return;
    }
    page->setParent(this);
    m_pages.insert(id, page);
    // A page added after the switcher was laid out goes straight to its
    // place; earlier ones are placed by the first resize.
    if (m_laidOut) {
        placePage(page, id == m_currentId);
    }
}

void AnimationGroupWidget::setSlideDirection(int direction)
{
    m_direction = direction;
}

bool AnimationGroupWidget::isSliding() const
{
    return m_group0->state() == QAbstractAnimation::Running
        || m_group1->state() == QAbstractAnimation::Running;
}

// Does not look the id up: for an unknown one this can be true, yet switching does nothing.
bool AnimationGroupWidget::canSwitchTo(int id) const
{
    return id != m_currentId && !isSliding();
}

void AnimationGroupWidget::switchToPage(int id)
{
    onPageChanged(id);
}

void AnimationGroupWidget::onPageChanged(int id)
{
    // A request during a slide is dropped, not queued; Qt refuses a new target for a running
    // animation.
    if (id == m_currentId || isSliding()) {
        return;
    }
    QWidget* incoming = m_pages.value(id, nullptr);
    if (!incoming) {
        return;
    }
    QWidget* outgoing = m_pages.value(m_currentId, nullptr);
    const bool forward = id > m_currentId;
    // A top offset swaps the groups: going from id 0 to 2 runs m_group0 without an offset and
    // m_group1 with one.
    const bool useFirst = (m_topOffset == 0) ? forward : !forward;
    QParallelAnimationGroup* group = useFirst ? m_group0 : m_group1;
    QPropertyAnimation* in = useFirst ? m_anim0 : m_anim2;
    QPropertyAnimation* out = useFirst ? m_anim1 : m_anim3;
    in->setTargetObject(incoming);
    out->setTargetObject(outgoing ? outgoing : m_absentPage);
    group->start();
    // Set as the slide starts, so currentId() already names the incoming page while it moves.
    m_currentId = id;
}

void AnimationGroupWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPages();
    setupAnimations();
    m_laidOut = true;
}

void AnimationGroupWidget::placePage(QWidget* page, bool current)
{
    page->resize(width(), pageHeight());
    page->move(current ? 0 : width(), topY());
}

void AnimationGroupWidget::layoutPages()
{
    if (m_pages.isEmpty()) {
        return;
    }
    // Parks the pages one width to the right, in vertical mode too; a slide's start value brings
    // the incoming one to its edge.
    for (QWidget* p : qAsConst(m_pages)) {
        placePage(p, false);
    }
    if (QWidget* current = m_pages.value(m_currentId, nullptr)) {
        current->move(0, topY());
    }
}

void AnimationGroupWidget::setupAnimations()
{
    const int w = width();
    const int h = height();
    const int y0 = topY();
    // m_group0 moves both pages down, m_group1 up. With h 600 and y0 50, m_anim0 runs from -600 to
    // 50 and m_anim1 from 50 to 600.
    if (m_direction == 1) {
        m_anim0->setStartValue(QPoint(0, -h));
        m_anim0->setEndValue(QPoint(0, y0));
        m_anim1->setStartValue(QPoint(0, y0));
        m_anim1->setEndValue(QPoint(0, h));
        m_anim2->setStartValue(QPoint(0, h));
        m_anim2->setEndValue(QPoint(0, y0));
        m_anim3->setStartValue(QPoint(0, y0));
        m_anim3->setEndValue(QPoint(0, -h));
    } else {
        // m_group0 moves both pages left and m_group1 right, each by one width, so their edges
        // stay together.
        m_anim0->setStartValue(QPoint(w, y0));
        m_anim0->setEndValue(QPoint(0, y0));
        m_anim1->setStartValue(QPoint(0, y0));
        m_anim1->setEndValue(QPoint(-w, y0));
        m_anim2->setStartValue(QPoint(-w, y0));
        m_anim2->setEndValue(QPoint(0, y0));
        m_anim3->setStartValue(QPoint(0, y0));
        m_anim3->setEndValue(QPoint(w, y0));
    }
}
