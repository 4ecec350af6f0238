/*
 * Paints device panels and channel cards with two hidden pattern widgets: measurePatterns()
 * records their rectangles, then paintPage() dresses the same widgets for each row and draws them
 * at an offset. The model's marks are read at paint time, so a changed mark needs only a repaint.
 * Painting also collects the rectangles of waiting cards in m_waitingRects, which decides whether
 * the shared animation is held and what its frames repaint. Scrolling, hiding and
 * releasePictures() therefore have to keep that region in step with the screen.
 */
#include "device/AllDeviceChannelView.h"

#include "datacenter/DataCenter.h"
#include "device/ChannelItem.h"
#include "device/ChannelPickModel.h"
#include "device/ChannelPictures.h"
#include "device/SingleDeviceChannelWidget.h"

#include <core/velui_core.h>
#include <widgets/NameElide.h>
#include <widgets/WidgetPattern.h>

#include <QCheckBox>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QMovie>
#include <QPaintEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cstring>

using WidgetPattern::layOut;
using WidgetPattern::part;
using WidgetPattern::rectIn;

QString AllDeviceChannelView::deviceTitle(const ChannelPickModel& model, int row)
{
    const ChannelPickModel::Device& device = model.device(row);
    if (device.name[0] != '\0')
        return velui::ConvertToUnicode(device.name);
    // The address may fill its array without a terminator, so strnlen bounds the read. The address
    // "cam" with port 80 gives "cam:80".
    return QString::fromLatin1(device.address, static_cast<int>(strnlen(device.address, sizeof device.address))) +
           QLatin1Char(':') + QString::number(device.port);
}

AllDeviceChannelView::AllDeviceChannelView(QWidget* parent)
    : PagedCardView(kPageSpacing, parent)
{
    setObjectName(QStringLiteral("allDeviceChannelView"));
}

AllDeviceChannelView::~AllDeviceChannelView() = default;

void AllDeviceChannelView::setPickModel(ChannelPickModel* model)
{
    m_model = model;
    setPages(model);
}

int AllDeviceChannelView::pageCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

int AllDeviceChannelView::cardCount(int row) const
{
    // Used without a check, here and in isFolded(): both need a model and a valid row.
    return m_model->channelCount(row);
}

bool AllDeviceChannelView::isFolded(int row) const
{
    return m_model->device(row).folded;
}

int AllDeviceChannelView::pageWidth() const
{
    return viewport()->width();
}

void AllDeviceChannelView::setCaptureState(const QSet<int>* queuedRows, bool threadRunning)
{
    // The rows are read as the cards are drawn; only the end of the thread
    // changes what the cards already drawn show (a file may also have come).
    const bool redraw = threadRunning != m_threadRunning || !threadRunning;
    // Only the pointer is kept: the caller's set must outlive its use here, and rows added to it
    // later are seen by the next paint.
    m_queuedRows = queuedRows;
    m_threadRunning = threadRunning;
    // redraw is false only when the thread ran before and still runs. A hidden view is painted
    // anyway when it is shown.
    if (redraw && isVisible())
        viewport()->update();
}

void AllDeviceChannelView::buildPatterns()
{
    // A device of four channels gives every distance the panels need: the
    // card grid's origin, a column and a row further.
    DEVICE_INFO sample;
    sample.ChannelCount = 4;
    for (int k = 0; k < 4; ++k)
        sample.Channels[k].CameraIndex = static_cast<int16_t>(k + 1);
    m_pagePattern = new SingleDeviceChannelWidget(this);
    m_pagePattern->hide();
    m_pagePattern->setDeviceChannels(sample);
    m_cardPattern = new ChannelItem(this);
    m_cardPattern->hide();
}

void AllDeviceChannelView::measurePatterns(int width)
{
    if (!m_pagePattern)
        buildPatterns();
    SingleDeviceChannelWidget* page = m_pagePattern;
    // The style has to be applied before the size hints are read, as it can change fonts and
    // margins.
    page->ensurePolished();
    // A panel is as wide as the column, but never narrower than its three
    // cards a row (as the column's panels, the rest is cut off on the right).
    page->resize(std::max({1, width, page->minimumSizeHint().width()}), page->sizeHint().height());
    layOut(page);

    m_headerRect = rectIn(part<QWidget>(page, "widget_2"), page);
    m_openRect = rectIn(part<QWidget>(page, "openButton"), page);
    m_nameRect = rectIn(part<QWidget>(page, "label"), page);
    const QMargins pageMargins = page->layout()->contentsMargins();
    m_bottomMargin = pageMargins.bottom();
    // QRect::bottom() is the last pixel row inside the header, hence the 1: a header at 0, 30
    // high, with a margin of 4 gives 29 + 1 + 4 = 34.
    m_foldedHeight = m_headerRect.bottom() + 1 + m_bottomMargin;
    const QVector<ChannelItem*>& cards = page->channelItems();
    // With three cards a row, card 1 is one column right of card 0 and card 3 begins the second
    // row.
    takeCardGrid(page, cards[0], cards[1], cards[3]);

    m_cardPattern->ensurePolished();
    m_cardPattern->resize(m_cardSize);
    layOut(m_cardPattern);
    // These two rectangles are relative to the card, so paintCard() adds the card's place to them.
    m_cardBoxRect = rectIn(m_cardPattern->checkBox(), m_cardPattern);
    m_pictureRect = rectIn(part<QWidget>(m_cardPattern, "pictureLabel"), m_cardPattern);
}

int AllDeviceChannelView::pageHeight(int row) const
{
    // Measuring fills the cached geometry the heights below are made of, so it has to run even
    // from this const query.
    const_cast<AllDeviceChannelView*>(this)->measure();
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return 0;
    if (m_model->device(row).folded)
        return m_foldedHeight;
    // Rounds up: with three cards a row, 6 channels give 2 rows, 7 give 3 and none gives 0.
    const int rows = (m_model->channelCount(row) + kCardsPerRow - 1) / kCardsPerRow;
    // The card grid's own margins stay around an empty grid.
    const QWidget* grid = part<QWidget>(m_pagePattern, "channelWidget");
    const QMargins gridMargins = grid->layout()->contentsMargins();
    if (rows == 0)
        return rectIn(grid, m_pagePattern).top() + gridMargins.top() + gridMargins.bottom() + m_bottomMargin;
    // The last row adds its card height instead of a full step, so 7 channels take two steps and
    // one card.
    return m_cardOrigin.y() + (rows - 1) * m_rowStep + m_cardSize.height() + gridMargins.bottom() +
           m_bottomMargin;
}

void AllDeviceChannelView::releasePictures()
{
    PagedCardView::releasePictures();
    m_waitingRects = QRegion();
    m_animation.set(false);
}

QString AllDeviceChannelView::channelText(int row, int position) const
{
    const ChannelPickModel::Device& device = m_model->device(row);
    return g_dataCenter->channelName(device.id, device.channels[position].camera);
}

AllDeviceChannelView::Picture AllDeviceChannelView::pictureOf(int row, const QString& file) const
{
    // The order decides: an existing file wins over the capture state, and a row that was not
    // queued gets the default picture. The disk is asked at each paint, so a file that has arrived
    // shows at the next one.
    if (!file.isEmpty() && QFile::exists(file))
        return Picture::File;
    if (!m_queuedRows || !m_queuedRows->contains(row))
        return Picture::Default;
    return m_threadRunning ? Picture::Waiting : Picture::Example;
}

// The picture is cut, not scaled: 640 x 360 on a 128 x 72 label keeps its top left 128 x 72, while
// a smaller one keeps its size and is tiled when drawn.
QImage AllDeviceChannelView::fitPicture(const QImage& image) const
{
    // Only the label's part of the picture is ever shown.
    return image.copy(QRect(QPoint(0, 0), image.size().boundedTo(m_pictureRect.size())));
}

ChannelItem* AllDeviceChannelView::patternCard(int row, int position)
{
    const ChannelPickModel::Channel& mark = m_model->device(row).channels[position];
    // One widget stands for all cards, so the result is good only until the next call.
    ChannelItem* card = m_cardPattern;
    QCheckBox* box = card->checkBox();
    // Converted as ChannelItem::setChannel() does it, so the text matches a real card's.
    NameElide::show(box, QString::fromUtf8(velui::ConvertFromUnicode(channelText(row, position))));
    setCardBox(box, mark.checked, mark.enabled);
    return card;
}

void AllDeviceChannelView::paintCard(QPainter* painter, const QPoint& at, int row, int position)
{
    ChannelItem* card = patternCard(row, position);
    WidgetPattern::draw(painter, card, at, viewport()->devicePixelRatioF());
    const QRect pictureRect(at + m_pictureRect.topLeft(), m_pictureRect.size());
    const QString file = m_model->picturePath(row, position);
    switch (pictureOf(row, file)) {
    case Picture::File: {
        // A style-sheet background: at its own size from the top left,
        // repeated over the label.
        const QPixmap shown = picture(file);
        // Without a pixmap the default picture drawn with the card stays visible.
        if (!shown.isNull())
            painter->drawTiledPixmap(pictureRect, shown);
        break;
    }
    case Picture::Waiting:
        if (QMovie* movie = WaitingAnimation::existing()) {
            // As a label shows a movie: at the left, in the middle of the
            // height.
            const QPixmap frame = movie->currentPixmap();
            // A frame 32 high in a label of 72 starts 20 down; one of 100 starts at -14, and the
            // clip cuts what sticks out.
            const QPoint to(pictureRect.left(), pictureRect.top() + (pictureRect.height() - frame.height()) / 2);
            painter->save();
            painter->setClipRect(pictureRect);
            painter->drawPixmap(to, frame);
            painter->restore();
        }
        // Recorded even when no movie exists yet: this is what makes paintEvent() start the
        // animation, whose frames then repaint the card.
        m_waitingRects += pictureRect;
        break;
    case Picture::Example: {
        const QPixmap shown = picture(ChannelPictures::examplePicture());
        if (!shown.isNull())
            painter->drawTiledPixmap(pictureRect, shown);
        break;
    }
    // The pattern card's label already carries the default picture, so it was drawn with the card.
    case Picture::Default:
        break;
    }
}

void AllDeviceChannelView::paintPage(QPainter* painter, const QRect& rect, int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    measure();
    // Sent at each paint of the panel, folded or not, so receivers must expect repeats for one
    // row; a directly connected slot runs inside the paint.
    emit signalPageShown(row);
    SingleDeviceChannelWidget* page = m_pagePattern;
    const ChannelPickModel::Device& device = m_model->device(row);
    const QPoint origin = rect.topLeft();

    page->setTitle(deviceTitle(*m_model, row));
    QWidget* header = part<QWidget>(page, "widget_2");
    const qreal ratio = viewport()->devicePixelRatioF();
    if (m_paintRegion.intersects(QRect(origin + m_headerRect.topLeft(), header->size())))
        WidgetPattern::draw(painter, header, origin + m_headerRect.topLeft(), ratio);
    if (device.folded)
        return;

    // Only the cards in the part being painted are drawn.
    const QRect shown = m_paintRegion.boundingRect() & viewport()->rect();
    const int count = device.channels.size();
    for (int k = 0; k < count; ++k) {
        const QPoint at = origin + cardOffset(k);
        // Relies on card offsets never moving up as k grows: the first card below the painted part
        // ends the loop.
        if (at.y() > shown.bottom())
            break;
        if (m_paintRegion.intersects(QRect(at, m_cardSize)))
            paintCard(painter, at, row, k);
    }
}

void AllDeviceChannelView::paintEvent(QPaintEvent* event)
{
    // paintPage() reads this region during the base class's paint to skip what is not exposed; it
    // is emptied again afterwards.
    m_paintRegion = event->region();
    // The waiting pictures of the painted part are found again.
    m_waitingRects -= m_paintRegion;
    QListView::paintEvent(event);
    m_paintRegion = QRegion();
    const bool waiting = !m_waitingRects.isEmpty() && isVisible();
    if (waiting && !m_animation.isHeld()) {
        m_animation.set(true);
        // The connection stays when the hold is released, so taking the hold again must not add a
        // second one.
        connect(WaitingAnimation::movie(), &QMovie::frameChanged, this, &AllDeviceChannelView::onAnimationFrame,
                Qt::UniqueConnection);
    } else if (!waiting) {
        m_animation.set(false);
    }
}

void AllDeviceChannelView::onAnimationFrame()
{
    // Other holders can keep the shared movie running, so frames may arrive while this view has
    // nothing waiting.
    if (m_animation.isHeld() && !m_waitingRects.isEmpty())
        viewport()->update(m_waitingRects);
}

bool AllDeviceChannelView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_model) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Hit hit = hitAt(help->pos());
        QString text;
        // The box carries the whole name while it is cut, the card the tip
        // of the plan that holds it.
        if (hit.part == Part::CardBox)
            text = patternCard(hit.row, hit.card)->checkBox()->toolTip();
        // hit.card is used only for these two parts. A cut name wins over the plan's tip; a box
        // whose name fits falls through to it.
        if (text.isEmpty() && (hit.part == Part::CardBox || hit.part == Part::Card))
            text = m_model->device(hit.row).channels[hit.card].tip;
        showTip(help, text);
        return true;
    }
    return QListView::viewportEvent(event);
}

void AllDeviceChannelView::clicked(const Hit& hit)
{
    ChannelPickModel::Device& device = m_model->device(hit.row);
    if (hit.part == Part::Open) {
        // Written to the model before the signal, so receivers and relayout() both see the new
        // state.
        device.folded = !device.folded;
        emit signalFolded(hit.row, device.folded);
        relayout();
    } else if (hit.part == Part::CardBox && device.channels[hit.card].enabled) {
        // The tick is only requested: the model is left to the receiver, and the repaint shows
        // whatever it then holds. Clicks on disabled boxes do nothing.
        emit signalCheckChannel(hit.row, hit.card, !device.channels[hit.card].checked);
        viewport()->update(cardRect(hit.row, hit.card));
    }
}

// With dy = -20 a card waiting at y 100 is recorded at 80; without the shift, frames would repaint
// its old place.
void AllDeviceChannelView::scrollContentsBy(int dx, int dy)
{
    // The pictures drawn waiting move with what is shown.
    m_waitingRects.translate(dx, dy);
    QListView::scrollContentsBy(dx, dy);
}

void AllDeviceChannelView::hideEvent(QHideEvent* event)
{
    // A hidden view gets no paint that could release the hold, so it is released here; the next
    // paint collects the waiting cards again.
    m_waitingRects = QRegion();
    m_animation.set(false);
    QListView::hideEvent(event);
}
