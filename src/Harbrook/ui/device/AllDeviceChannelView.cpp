/*
 * Paints the device pages from three hidden pattern widgets and turns mouse input into requests
 * for checks. measurePatterns reads the geometry off the laid-out patterns; page heights, hit
 * tests and painting then work from those rectangles, so measuring has to come first. To draw a
 * row or find its tooltip, a shared pattern is filled with that row's values and used at once,
 * because the next row or card overwrites them. Ticks are read from the ChannelPickModel and
 * changed by whoever receives the signals, while the folded flag is written here directly.
 */
#include "device/AllDeviceChannelView.h"

#include "device/ChannelItem.h"
#include "device/ChannelPickModel.h"
#include "device/SingleDeviceChannelWidget.h"

#include <velui_controls.h>
#include <widgets/NameElide.h>
#include <widgets/WidgetPattern.h>

#include <QCheckBox>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

namespace {

const char kOpenStyle[] = "image: url(:/Tapestra/Harbrook/Images/Harbrook/icon/ic_Open.png);";
const char kClosedStyle[] = "image: url(:/Tapestra/Harbrook/Images/Harbrook/icon/ic_noOpen.png);";

using WidgetPattern::layOut;
using WidgetPattern::part;
using WidgetPattern::rectIn;

} // namespace

AllDeviceChannelView::AllDeviceChannelView(QWidget* parent)
    : PagedCardView(kPageSpacing, parent)
{
    setObjectName(QStringLiteral("allDeviceChannelView"));
    setFrameShape(QFrame::NoFrame);
    setStyleSheet(QStringLiteral("border: none;"));
    // The scroll area takes ownership of the new bar and deletes the one it replaces.
    setVerticalScrollBar(new velui::VerScrollBar(this));
    verticalScrollBar()->setSingleStep(20);
}

AllDeviceChannelView::~AllDeviceChannelView() = default;

// The pointer is kept without taking ownership. It is stored before setPages so that overrides
// such as pageCount already answer from the new model if they are called from there.
void AllDeviceChannelView::setPickModel(ChannelPickModel* model)
{
    m_model = model;
    setPages(model);
}

// Writes the two fields directly instead of calling setHover, which would ask for the rectangle of
// a row that may no longer exist.
void AllDeviceChannelView::pagesReset()
{
    // New rows: no card is under the pointer any more.
    m_hoverRow = -1;
    m_hoverCard = -1;
}

int AllDeviceChannelView::pageCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

// Needs a model and a valid row, as isFolded does. Without a model pageCount gives 0, so there is
// no row to ask about.
int AllDeviceChannelView::cardCount(int row) const
{
    return m_model->channelCount(row);
}

bool AllDeviceChannelView::isFolded(int row) const
{
    return m_model->device(row).folded;
}

// Meaningful only after measurePatterns, which stretches the header rectangle to the full page
// width.
int AllDeviceChannelView::pageWidth() const
{
    return m_headerRect.width();
}

void AllDeviceChannelView::buildPatterns()
{
    // A device of four channels gives every distance the pages need: the
    // card grid's origin, a column and a row further.
    DEVICE_INFO sample;
    sample.ChannelCount = 4;
    for (int k = 0; k < 4; ++k) {
        sample.Channels[k].CameraIndex = static_cast<int16_t>(k + 1);
    }
    m_pagePattern = new SingleDeviceChannelWidget(this);
    // An explicit hide is needed: a child that was never hidden itself would appear together with
    // its parent.
    m_pagePattern->hide();
    m_pagePattern->setDeviceChannels(sample);
    // Two cards, one for each frame, let painting choose a card instead of changing a style sheet
    // for every channel drawn.
    m_plainCard = new ChannelItem(this);
    m_plainCard->hide();
    m_checkedCard = new ChannelItem(this);
    m_checkedCard->hide();
    m_checkedCard->setStyleSheet(QString::fromLatin1(ChannelItem::kCheckedStyle));
}

void AllDeviceChannelView::measurePatterns(int width)
{
    if (!m_pagePattern) {
        buildPatterns();
    }
    SingleDeviceChannelWidget* page = m_pagePattern;
    // A widget that has never been shown is not yet polished, so its style sheet would not count
    // in the size hint and the layout.
    page->ensurePolished();
    // A page is as wide as the page area.
    page->resize(std::max(1, width), page->sizeHint().height());
    layOut(page);

    m_headerRect = rectIn(part<QWidget>(page, "widget_2"), page);
    // The header is drawn and measured over the whole page width, whatever the layout gave it.
    m_headerRect.setWidth(page->width());
    m_openRect = rectIn(part<QWidget>(page, "openButton"), page);
    m_nameRect = rectIn(part<QWidget>(page, "deviceNameLabel"), page);
    m_allAreaRect = rectIn(part<QWidget>(page, "allCheckWidget"), page);
    m_allBoxRect = rectIn(part<QWidget>(page, "allCheckBox"), page);
    const QVector<ChannelItem*>& cards = page->channelItems();
    // With three cards to a row, card 0 gives the origin, card 1 the step to the next column and
    // card 3, the first of the second row, the step to the next row.
    takeCardGrid(page, cards[0], cards[1], cards[3]);

    for (ChannelItem* card : {m_plainCard.data(), m_checkedCard.data()}) {
        card->ensurePolished();
        layOut(card);
    }
    m_cardBoxRect = rectIn(part<QWidget>(m_plainCard, "checkBox"), m_plainCard);
    m_pictureRect = rectIn(part<QWidget>(m_plainCard, "pictureLabel"), m_plainCard);
}

// Works from the measured rectangles, so it measures first, which the const signature allows only
// through the cast. A row outside the model has height 0.
int AllDeviceChannelView::pageHeight(int row) const
{
    const_cast<AllDeviceChannelView*>(this)->measure();
    if (!m_model || row < 0 || row >= m_model->rowCount()) {
        return 0;
    }
    if (m_model->device(row).folded) {
        // QRect::bottom() is top + height - 1, so adding 1 gives the height down to and including
        // the last pixel line.
        return m_headerRect.bottom() + 1;
    }
    // Rounds up to whole rows: 7 channels at three to a row give (7 + 2) / 3 = 3 rows, and the
    // page then ends two row steps plus one card height below the grid's origin. No channels give
    // 0 rows, and the page ends under the "All" box.
    const int rows = (m_model->channelCount(row) + kCardsPerRow - 1) / kCardsPerRow;
    if (rows == 0) {
        return m_allAreaRect.bottom() + 1;
    }
    return m_cardOrigin.y() + (rows - 1) * m_rowStep + m_cardSize.height();
}

QRect AllDeviceChannelView::allBoxRect(int row) const
{
    const QRect page = pageRect(row);
    return page.isValid() && !m_model->device(row).folded ? m_allBoxRect.translated(page.topLeft()) : QRect();
}

// Stretches to the exact picture area without keeping proportions, as the border-image in
// ChannelItem::setPicture does.
QImage AllDeviceChannelView::fitPicture(const QImage& image) const
{
    return image.scaled(m_pictureRect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A ticked channel keeps the frame even when it is disabled; hovering adds it only for an enabled
// one.
bool AllDeviceChannelView::framed(int row, int position) const
{
    const ChannelPickModel::Channel& mark = m_model->device(row).channels[position];
    return mark.checked || (mark.enabled && row == m_hoverRow && position == m_hoverCard);
}

// The returned card is shared and holds these values only until the next call, so draw it or read
// its tooltip before asking for another.
ChannelItem* AllDeviceChannelView::patternCard(int row, int position)
{
    const ChannelPickModel::Channel& mark = m_model->device(row).channels[position];
    ChannelItem* card = framed(row, position) ? m_checkedCard : m_plainCard;
    auto* box = part<QCheckBox>(card, "checkBox");
    NameElide::show(box, m_model->channelName(row, position));
    setCardBox(box, mark.checked, mark.enabled);
    return card;
}

void AllDeviceChannelView::paintCard(QPainter* painter, const QPoint& at, int row, int position)
{
    ChannelItem* card = patternCard(row, position);
    // The card goes first and the picture over it. When no picture is available, the default
    // picture from the ChannelItem constructor stays visible.
    WidgetPattern::draw(painter, card, at, viewport()->devicePixelRatioF());
    const QPixmap shown = picture(m_model->picturePath(row, position));
    if (!shown.isNull()) {
        painter->drawPixmap(QRect(at + m_pictureRect.topLeft(), m_pictureRect.size()), shown);
    }
}

void AllDeviceChannelView::paintPage(QPainter* painter, const QRect& rect, int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount()) {
        return;
    }
    measure();
    SingleDeviceChannelWidget* page = m_pagePattern;
    const ChannelPickModel::Device& device = m_model->device(row);
    const QPoint origin = rect.topLeft();

    auto* name = part<QLabel>(page, "deviceNameLabel");
    NameElide::show(name, m_model->deviceName(row));
    auto* open = part<QToolButton>(page, "openButton");
    const QString openStyle = QString::fromLatin1(device.folded ? kClosedStyle : kOpenStyle);
    // Setting a style sheet makes Qt style the widget again even when the text is the same, so it
    // is set only when the folded state differs from the page drawn before.
    if (open->styleSheet() != openStyle) {
        open->setStyleSheet(openStyle);
    }
    const qreal ratio = viewport()->devicePixelRatioF();
    WidgetPattern::draw(painter, part<QWidget>(page, "widget_2"), origin + m_headerRect.topLeft(), ratio);
    if (device.folded) {
        return;
    }
    auto* all = part<QCheckBox>(page, "allCheckBox");
    // The box is only a pattern here: taking over a row's state while painting must not send out
    // signals as if someone had clicked it. The earlier blocking state is put back afterwards.
    const bool blocked = all->blockSignals(true);
    all->setCheckState(m_model->allState(row));
    all->setEnabled(device.allEnabled && !device.channels.isEmpty());
    all->blockSignals(blocked);
    WidgetPattern::draw(painter, part<QWidget>(page, "allCheckWidget"), origin + m_allAreaRect.topLeft(), ratio);

    // Only the cards on screen are drawn.
    const QRect shown = viewport()->rect();
    const int count = device.channels.size();
    for (int k = 0; k < count; ++k) {
        const QPoint at = origin + cardOffset(k);
        // Later cards never lie higher than this one, so the first card starting below the
        // viewport ends the loop. Cards above the viewport are only skipped, since visible ones
        // may follow.
        if (at.y() > shown.bottom()) {
            break;
        }
        if (QRect(at, m_cardSize).intersects(shown)) {
            paintCard(painter, at, row, k);
        }
    }
}

// The row does not matter, because all pages share the pattern's geometry and the point is
// relative to the page.
AllDeviceChannelView::Part AllDeviceChannelView::pagePartAt(int, const QPoint& local) const
{
    return m_allBoxRect.contains(local) ? Part::All : Part::None;
}

void AllDeviceChannelView::updateCard(int row, int card)
{
    const QRect rect = cardRect(row, card);
    if (rect.isValid()) {
        viewport()->update(rect);
    }
}

// The card under the pointer shows the frame while it is there.
void AllDeviceChannelView::setHover(int row, int card)
{
    if (row == m_hoverRow && card == m_hoverCard) {
        return;
    }
    // The new pair is stored before the updates, since the repaint asks framed() for it. Both
    // cards are repainted, one to lose the frame and one to gain it.
    const int leftRow = m_hoverRow;
    const int leftCard = m_hoverCard;
    m_hoverRow = row;
    m_hoverCard = card;
    if (m_model && leftRow >= 0) {
        updateCard(leftRow, leftCard);
    }
    if (m_model && row >= 0) {
        updateCard(row, card);
    }
}

bool AllDeviceChannelView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Leave:
        setHover(-1, -1);
        break;
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        const Hit hit = hitAt(help->pos());
        QString text;
        if (hit.part == Part::Name) {
            auto* name = part<QLabel>(m_pagePattern, "deviceNameLabel");
            // The label still holds the name last drawn, perhaps another device's, so it is filled
            // for this row before its tooltip is read.
            NameElide::show(name, m_model->deviceName(hit.row));
            text = name->toolTip();
        } else if (hit.part == Part::CardBox || hit.part == Part::Card) {
            if (hit.part == Part::CardBox) {
                text = part<QCheckBox>(patternCard(hit.row, hit.card), "checkBox")->toolTip();
            }
            // Over the check box the channel name's tooltip comes first; the plan's tip is used
            // when that is empty, and directly over the rest of the card.
            if (text.isEmpty()) {
                text = m_model->device(hit.row).channels[hit.card].tip;
            }
        }
        showTip(help, text);
        return true;
    }
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void AllDeviceChannelView::mouseMoveEvent(QMouseEvent* event)
{
    const Hit hit = hitAt(event->pos());
    if (hit.part == Part::Card || hit.part == Part::CardBox) {
        setHover(hit.row, hit.card);
    } else {
        setHover(-1, -1);
    }
    event->accept();
}

void AllDeviceChannelView::mousePressEvent(QMouseEvent* event)
{
    // Cleared first, so that it stays empty after another button, without a model, or after a
    // press on a card, which is dealt with right here.
    m_pressed = Hit();
    if (event->button() != Qt::LeftButton || !m_model) {
        event->accept();
        return;
    }
    const Hit hit = hitAt(event->pos());
    if (hit.part == Part::Card) {
        // A click on the card outside its check box, as ChannelItem takes it.
        const ChannelPickModel::Channel& mark = m_model->device(hit.row).channels[hit.card];
        if (mark.enabled) {
            // mark refers into the model, so a directly connected receiver may change it during
            // the emit; the wanted state is worked out before that.
            emit signalCheckChannel(hit.row, hit.card, !mark.checked);
            updateCard(hit.row, hit.card);
        }
    } else {
        m_pressed = hit;
    }
    event->accept();
}

void AllDeviceChannelView::clicked(const Hit& hit)
{
    ChannelPickModel::Device& device = m_model->device(hit.row);
    switch (hit.part) {
    case Part::Open:
        device.folded = !device.folded;
        // Folding moves or removes the cards under the pointer, so the old hover no longer holds,
        // and the changed page height shifts the pages below.
        setHover(-1, -1);
        relayout();
        break;
    case Part::All:
        if (device.allEnabled && !device.channels.isEmpty()) {
            // A partly ticked page asks for all: with 2 of 5 channels checked the state is
            // PartiallyChecked, so true is sent. Only a fully checked page sends false.
            emit signalCheckAll(hit.row, m_model->allState(hit.row) != Qt::Checked);
        }
        break;
    case Part::CardBox:
        if (device.channels[hit.card].enabled) {
            emit signalCheckChannel(hit.row, hit.card, !device.channels[hit.card].checked);
        }
        break;
    default:
        break;
    }
}
