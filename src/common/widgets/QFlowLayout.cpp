/*
 * Arranges layout items in rows that wrap at the available width. One routine, placeItems, serves
 * both the height calculation and the real placement, so the two agree on where rows break. Gaps
 * come from the constructor, else from the parent, else from the item's style, with -1 meaning
 * undecided at each stage. The layout owns its items until takeAt hands one back.
 */
#include "QFlowLayout.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>

QFlowLayout::QFlowLayout(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent)
    , m_hSpace(hSpacing)
    , m_vSpace(vSpacing)
{
    // A negative margin leaves the default margins in place.
    if (margin >= 0) {
        setContentsMargins(margin, margin, margin, margin);
    }
}

QFlowLayout::QFlowLayout(int margin, int hSpacing, int vSpacing)
    : m_hSpace(hSpacing)
    , m_vSpace(vSpacing)
{
    if (margin >= 0) {
        setContentsMargins(margin, margin, margin, margin);
    }
}

QFlowLayout::~QFlowLayout()
{
    QLayoutItem* item;
    // takeAt gives null once the list is empty, which ends the loop. Each item leaves the list
    // before it is deleted.
    while ((item = takeAt(0))) {
        delete item;
    }
}

void QFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

// Can still return -1, when neither the constructor nor the parent sets a gap; placeItems then
// asks the style for each item.
int QFlowLayout::horizontalGap() const
{
    if (m_hSpace >= 0) {
        return m_hSpace;
    }
    return spacingFromParent(QStyle::PM_LayoutHorizontalSpacing);
}

int QFlowLayout::verticalGap() const
{
    if (m_vSpace >= 0) {
        return m_vSpace;
    }
    return spacingFromParent(QStyle::PM_LayoutVerticalSpacing);
}

int QFlowLayout::count() const
{
    return m_items.size();
}

QLayoutItem* QFlowLayout::itemAt(int index) const
{
    // Null past the end is part of the QLayout contract: callers walk the items until they get it.
    return (index >= 0 && index < m_items.size()) ? m_items.at(index) : nullptr;
}

QLayoutItem* QFlowLayout::takeAt(int index)
{
    if (index >= 0 && index < m_items.size()) {
        return m_items.takeAt(index);
    }
    return nullptr;
}

Qt::Orientations QFlowLayout::expandingDirections() const
{
    return Qt::Orientations();
}

bool QFlowLayout::hasHeightForWidth() const
{
    return true;
}

int QFlowLayout::heightForWidth(int width) const
{
    // A dry run at the origin. The rectangle's height of 0 does no harm, as only its width decides
    // the rows.
    return placeItems(QRect(0, 0, width, 0), true);
}

void QFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    placeItems(rect, false);
}

QSize QFlowLayout::sizeHint() const
{
    return minimumSize();
}

// Room for the widest and the tallest item, not for all of them: items of 80 x 20 and 50 x 30 give
// 80 x 30 plus margins. The height for several rows comes from heightForWidth.
QSize QFlowLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem* item : m_items) {
        size = size.expandedTo(item->minimumSize());
    }
    // Each side's own margin (they may differ).
    const QMargins m = contentsMargins();
    size += QSize(m.left() + m.right(), m.top() + m.bottom());
    return size;
}

QStyle* QFlowLayout::styleFor(QLayoutItem* item) const
{
    if (QWidget* w = item->widget()) {
        return w->style();
    }
    if (QWidget* pw = parentWidget()) {
        return pw->style();
    }
    return QApplication::style();
}

// Walks the items with x and y at the next free place and returns the total height, margins
// included. With heightOnly nothing is moved.
int QFlowLayout::placeItems(const QRect& rect, bool heightOnly) const
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    const QRect effective = rect.adjusted(left, top, -right, -bottom);
    int x = effective.x();
    int y = effective.y();
    int lineHeight = 0;

    for (QLayoutItem* item : m_items) {
        int spaceX = horizontalGap();
        if (spaceX == -1) {
            spaceX = styleFor(item)->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
                                                   Qt::Horizontal);
        }
        int spaceY = verticalGap();
        if (spaceY == -1) {
            spaceY = styleFor(item)->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
                                                   Qt::Vertical);
        }
        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + spaceX;
        // With a width of 100, items 40 wide and a gap of 10, the second ends at 90 and stays,
        // while the third would end at 140 and wraps. The gap after an item does not count. The
        // lineHeight test keeps an item wider than the row from leaving an empty row above it.
        if (nextX - spaceX > effective.right() && lineHeight > 0) {
            x = effective.x();
            y = y + lineHeight + spaceY;
            nextX = x + hint.width() + spaceX;
            lineHeight = 0;
        }
        if (!heightOnly) {
            item->setGeometry(QRect(QPoint(x, y), hint));
        }
        x = nextX;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // y moves on only at a wrap, so the last row is added here. With margins of 5, rows of 20 and
    // 30 and a gap of 6: 5 + 20 + 6 + 30 + 5 = 66.
    return y + lineHeight - rect.y() + bottom;
}

int QFlowLayout::spacingFromParent(QStyle::PixelMetric metric) const
{
    QObject* p = parent();
    if (!p) {
        return -1;
    }
    if (p->isWidgetType()) {
        auto* pw = static_cast<QWidget*>(p);
        return pw->style()->pixelMetric(metric, nullptr, pw);
    }
    // A layout's parent is either a widget or another layout, so the cast holds here.
    return static_cast<QLayout*>(p)->spacing();
}
