/*
 * Turns layout, painting and mouse events of a list view into pages of cards whose geometry is
 * measured once per viewport width. The delegate's sizeHint triggers that measuring, and the page,
 * card and hit rectangles are then plain offsets from an item's place on screen. A press stores
 * the hit under the mouse, and the release compares it with a fresh one before the subclass is
 * told. Rectangles asked for before the first measuring are built from empty geometry, so layout
 * has to come first.
 */
#include "widgets/PagedCardView.h"

#include <widgets/WidgetPattern.h>

#include <QCheckBox>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>

namespace {

// Pictures kept at once, in KiB (about 450 pictures of a card's size).
const int kPictureCacheKiB = 16 * 1024;

} // namespace

class PagedCardView::Delegate : public QStyledItemDelegate {
public:
    // The view is also the QObject parent and so deletes the delegate; setItemDelegate does not
    // take ownership.
    explicit Delegate(PagedCardView* view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_view->paintPage(painter, option.rect, index.row());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // The header's width is known only after measuring, and layout asks for sizes before
        // anything is painted. Repeated calls at one width return at once.
        m_view->measure();
        return QSize(m_view->m_headerRect.width(), m_view->pageHeight(index.row()) + m_view->m_pageSpacing);
    }

private:
    PagedCardView* m_view;
};

PagedCardView::PagedCardView(int pageSpacing, QWidget* parent)
    : QListView(parent)
    , m_pageSpacing(pageSpacing)
{
    setItemDelegate(new Delegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A page can be taller than the viewport, so scrolling by whole items would jump over cards.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    // Pages differ in height with their number of cards and when folded, so one size must not be
    // reused for all rows.
    setUniformItemSizes(false);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAutoScroll(false);
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    m_pictures.setMaxCost(kPictureCacheKiB);
}

PagedCardView::~PagedCardView() = default;

// The model must not be null, since its signal is connected here. The connection is made after
// setModel, so on a reset the view's own handler runs before pagesReset.
void PagedCardView::setPages(QAbstractItemModel* model)
{
    setModel(model);
    // New rows: nothing is pressed any more.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_pressed = Hit();
        pagesReset();
    });
}

void PagedCardView::measure()
{
    const int width = viewport()->width();
    if (m_measured && width == m_measuredWidth)
        return;
    // Set before measurePatterns, so that a nested call to measure during it returns at once.
    m_measured = true;
    m_measuredWidth = width;
    measurePatterns(width);
}

QPoint PagedCardView::cardOffset(int position) const
{
    return m_cardOrigin + QPoint((position % kCardsPerRow) * m_columnStep, (position / kCardsPerRow) * m_rowStep);
}

// With three cards to a row the fourth starts the second line, so its distance from the first is
// the row step. Both steps include the gap between cards; m_cardSize does not.
void PagedCardView::takeCardGrid(const QWidget* page, const QWidget* first, const QWidget* second,
                                 const QWidget* fourth)
{
    const QRect at = WidgetPattern::rectIn(first, page);
    m_cardOrigin = at.topLeft();
    m_cardSize = at.size();
    m_columnStep = WidgetPattern::rectIn(second, page).x() - at.x();
    m_rowStep = WidgetPattern::rectIn(fourth, page).y() - at.y();
}

QRect PagedCardView::pageRect(int row) const
{
    if (row < 0 || row >= pageCount())
        return QRect();
    const QRect item = visualRect(model()->index(row, 0));
    if (!item.isValid())
        return QRect();
    // The item's rectangle includes the spacing below the page, so the height is asked for again
    // instead of being taken from it.
    const int height = pageHeight(row);
    return QRect(item.topLeft(), QSize(pageWidth(), height));
}

QRect PagedCardView::cardRect(int row, int position) const
{
    const QRect page = pageRect(row);
    if (!page.isValid() || position < 0 || position >= cardCount(row) || isFolded(row))
        return QRect();
    return QRect(page.topLeft() + cardOffset(position), m_cardSize);
}

QRect PagedCardView::cardBoxRect(int row, int position) const
{
    const QRect card = cardRect(row, position);
    return card.isValid() ? m_cardBoxRect.translated(card.topLeft()) : QRect();
}

QRect PagedCardView::openButtonRect(int row) const
{
    const QRect page = pageRect(row);
    return page.isValid() ? m_openRect.translated(page.topLeft()) : QRect();
}

void PagedCardView::releasePictures()
{
    m_pictures.clear();
}

// A file that is missing or unreadable gives a null pixmap and is not remembered, so the next call
// tries it again. A kept picture stays as it was read, even if the file changes, until it is
// evicted or releasePictures is called.
QPixmap PagedCardView::picture(const QString& path)
{
    if (QPixmap* kept = m_pictures.object(path))
        return *kept;
    if (path.isEmpty() || !QFile::exists(path))
        return QPixmap();
    const QImage image(path);
    if (image.isNull())
        return QPixmap();
    auto* kept = new QPixmap(QPixmap::fromImage(fitPicture(image)));
    // Copied before the insert: the cache takes ownership and may delete the object at once when
    // its cost exceeds the limit.
    const QPixmap result = *kept;
    // The cost is in KiB at four bytes a pixel, as the limit is: 200 x 100 pixels cost 78. At
    // least 1, so that tiny pictures count too.
    m_pictures.insert(path, kept, std::max(1, kept->width() * kept->height() * 4 / 1024));
    return result;
}

PagedCardView::Part PagedCardView::pagePartAt(int, const QPoint&) const
{
    return Part::None;
}

// Tests from the outside in: the page, its header parts, the subclass's parts, then the grid. A
// point on a page but on no part keeps the row with Part::None.
PagedCardView::Hit PagedCardView::hitAt(const QPoint& point) const
{
    Hit hit;
    if (!model())
        return hit;
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return hit;
    const int row = index.row();
    const QRect page = pageRect(row);
    // The item found also covers the spacing below the page, which belongs to no page.
    if (!page.contains(point))
        return hit;
    hit.row = row;
    const QPoint local = point - page.topLeft();
    if (m_openRect.contains(local)) {
        hit.part = Part::Open;
        return hit;
    }
    if (m_nameRect.contains(local)) {
        hit.part = Part::Name;
        return hit;
    }
    if (isFolded(row))
        return hit;
    hit.part = pagePartAt(row, local);
    if (hit.part != Part::None)
        return hit;
    const QPoint inGrid = local - m_cardOrigin;
    // Checked before dividing: a step of 0 cannot divide, and -5 / 110 rounds to 0, which would
    // count as the first column.
    if (inGrid.x() < 0 || inGrid.y() < 0 || m_columnStep <= 0 || m_rowStep <= 0)
        return hit;
    const int column = inGrid.x() / m_columnStep;
    const int line = inGrid.y() / m_rowStep;
    const int position = line * kCardsPerRow + column;
    const QPoint inCard = inGrid - QPoint(column * m_columnStep, line * m_rowStep);
    if (column >= kCardsPerRow || position >= cardCount(row) || !QRect(QPoint(0, 0), m_cardSize).contains(inCard))
        return hit;
    hit.card = position;
    hit.part = m_cardBoxRect.contains(inCard) ? Part::CardBox : Part::Card;
    return hit;
}

void PagedCardView::relayout()
{
    // The layout is put off to the event loop, so several requests in a row cost one pass.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void PagedCardView::showTip(QHelpEvent* help, const QString& text)
{
    if (text.isEmpty()) {
        QToolTip::hideText();
        help->ignore();
    } else {
        QToolTip::showText(help->globalPos(), text, viewport());
    }
}

void PagedCardView::setCardBox(QCheckBox* box, bool checked, bool enabled)
{
    // The earlier state is put back afterwards, so a box that was already blocked stays blocked.
    const bool blocked = box->blockSignals(true);
    box->setChecked(checked);
    box->setEnabled(enabled);
    box->blockSignals(blocked);
}

void PagedCardView::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button forgets a left press in progress, so its release is no click.
    m_pressed = event->button() == Qt::LeftButton ? hitAt(event->pos()) : Hit();
    event->accept();
}

// Qt sends a double click in place of the second press. Taken as a press, it lets the second of
// two quick clicks count as well.
void PagedCardView::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void PagedCardView::mouseReleaseEvent(QMouseEvent* event)
{
    const Hit pressed = m_pressed;
    // Cleared before clicked runs, so whatever that handler does finds no stale press.
    m_pressed = Hit();
    event->accept();
    if (event->button() != Qt::LeftButton || !model() || pressed.row < 0)
        return;
    // A click: pressed and released on the same part, as a button takes it.
    const Hit hit = hitAt(event->pos());
    if (hit.row != pressed.row || hit.card != pressed.card || hit.part != pressed.part)
        return;
    clicked(hit);
}

void PagedCardView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // Before the first measuring there is nothing to update; sizeHint does it later. The widths
    // are compared first because measure overwrites the stored one.
    if (m_measured && viewport()->width() != m_measuredWidth) {
        measure();
        relayout();
    }
}
