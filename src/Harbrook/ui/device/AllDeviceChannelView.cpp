#include "device/AllDeviceChannelView.h"

#include "device/ChannelItem.h"
#include "device/ChannelPickModel.h"
#include "device/SingleDeviceChannelWidget.h"

#include <velui_controls.h>
#include <widgets/NameElide.h>
#include <widgets/WidgetPattern.h>

#include <QCheckBox>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>

namespace {

const int kCardsPerRow = 3;
// Pictures kept at once, in KiB (about 450 scaled pictures).
const int kPictureCacheKiB = 16 * 1024;
const char kOpenStyle[] = "image: url(:/Tapestra/Harbrook/Images/Harbrook/icon/ic_Open.png);";
const char kClosedStyle[] = "image: url(:/Tapestra/Harbrook/Images/Harbrook/icon/ic_noOpen.png);";

using WidgetPattern::layOut;
using WidgetPattern::part;
using WidgetPattern::rectIn;

void drawWidget(QPainter* painter, QWidget* widget, const QPoint& at, qreal ratio)
{
    WidgetPattern::draw(painter, widget, at, ratio);
}

} // namespace

class AllDeviceChannelView::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(AllDeviceChannelView* view)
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
        m_view->measure();
        return QSize(m_view->m_headerRect.width(), m_view->pageHeight(index.row()) + kPageSpacing);
    }

private:
    AllDeviceChannelView* m_view;
};

AllDeviceChannelView::AllDeviceChannelView(QWidget* parent)
    : QListView(parent)
{
    setObjectName(QStringLiteral("allDeviceChannelView"));
    setItemDelegate(new Delegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAutoScroll(false);
    setStyleSheet(QStringLiteral("border: none;"));
    viewport()->setAutoFillBackground(false);
    setVerticalScrollBar(new velui::VerScrollBar(this));
    verticalScrollBar()->setSingleStep(20);
    m_pictures.setMaxCost(kPictureCacheKiB);
}

AllDeviceChannelView::~AllDeviceChannelView() = default;

void AllDeviceChannelView::setPickModel(ChannelPickModel* model)
{
    m_model = model;
    setModel(model);
    // New rows: no card is under the pointer or pressed any more.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_hoverRow = -1;
        m_hoverCard = -1;
        m_pressed = Hit();
    });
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
    m_pagePattern->hide();
    m_pagePattern->setDeviceChannels(sample);
    m_plainCard = new ChannelItem(this);
    m_plainCard->hide();
    m_checkedCard = new ChannelItem(this);
    m_checkedCard->hide();
    m_checkedCard->setStyleSheet(QString::fromLatin1(ChannelItem::kCheckedStyle));
}

void AllDeviceChannelView::measure()
{
    const int width = viewport()->width();
    if (m_pagePattern && width == m_measuredWidth) {
        return;
    }
    if (!m_pagePattern) {
        buildPatterns();
    }
    m_measuredWidth = width;
    SingleDeviceChannelWidget* page = m_pagePattern;
    page->ensurePolished();
    // A page is as wide as the page area.
    page->resize(std::max(1, width), page->sizeHint().height());
    layOut(page);

    m_headerRect = rectIn(part<QWidget>(page, "widget_2"), page);
    m_headerRect.setWidth(page->width());
    m_openRect = rectIn(part<QWidget>(page, "openButton"), page);
    m_nameRect = rectIn(part<QWidget>(page, "deviceNameLabel"), page);
    m_allAreaRect = rectIn(part<QWidget>(page, "allCheckWidget"), page);
    m_allBoxRect = rectIn(part<QWidget>(page, "allCheckBox"), page);
    const QVector<ChannelItem*>& cards = page->channelItems();
    const QRect first = rectIn(cards[0], page);
    m_cardOrigin = first.topLeft();
    m_cardSize = first.size();
    m_columnStep = rectIn(cards[1], page).x() - first.x();
    m_rowStep = rectIn(cards[3], page).y() - first.y();

    for (ChannelItem* card : {m_plainCard.data(), m_checkedCard.data()}) {
        card->ensurePolished();
        layOut(card);
    }
    m_cardBoxRect = rectIn(part<QWidget>(m_plainCard, "checkBox"), m_plainCard);
    m_pictureRect = rectIn(part<QWidget>(m_plainCard, "pictureLabel"), m_plainCard);
}

int AllDeviceChannelView::pageHeight(int row) const
{
    const_cast<AllDeviceChannelView*>(this)->measure();
    if (!m_model || row < 0 || row >= m_model->rowCount()) {
        return 0;
    }
    if (m_model->device(row).folded) {
        return m_headerRect.bottom() + 1;
    }
    const int rows = (m_model->channelCount(row) + kCardsPerRow - 1) / kCardsPerRow;
    if (rows == 0) {
        return m_allAreaRect.bottom() + 1;
    }
    return m_cardOrigin.y() + (rows - 1) * m_rowStep + m_cardSize.height();
}

QRect AllDeviceChannelView::pageRect(int row) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount()) {
        return QRect();
    }
    const QRect item = visualRect(m_model->index(row));
    if (!item.isValid()) {
        return QRect();
    }
    return QRect(item.topLeft(), QSize(m_headerRect.width(), pageHeight(row)));
}

QRect AllDeviceChannelView::cardRect(int row, int position) const
{
    const QRect page = pageRect(row);
    if (!page.isValid() || position < 0 || position >= m_model->channelCount(row) ||
        m_model->device(row).folded) {
        return QRect();
    }
    const QPoint at = page.topLeft() + m_cardOrigin +
                      QPoint((position % kCardsPerRow) * m_columnStep, (position / kCardsPerRow) * m_rowStep);
    return QRect(at, m_cardSize);
}

QRect AllDeviceChannelView::cardBoxRect(int row, int position) const
{
    const QRect card = cardRect(row, position);
    return card.isValid() ? m_cardBoxRect.translated(card.topLeft()) : QRect();
}

QRect AllDeviceChannelView::allBoxRect(int row) const
{
    const QRect page = pageRect(row);
    return page.isValid() && !m_model->device(row).folded ? m_allBoxRect.translated(page.topLeft()) : QRect();
}

QRect AllDeviceChannelView::openButtonRect(int row) const
{
    const QRect page = pageRect(row);
    return page.isValid() ? m_openRect.translated(page.topLeft()) : QRect();
}

void AllDeviceChannelView::releasePictures()
{
    m_pictures.clear();
}

QPixmap AllDeviceChannelView::picture(const QString& path)
{
    if (QPixmap* kept = m_pictures.object(path)) {
        return *kept;
    }
    if (path.isEmpty() || !QFile::exists(path)) {
        return QPixmap();
    }
    const QImage image(path);
    if (image.isNull()) {
        return QPixmap();
    }
    auto* scaled = new QPixmap(QPixmap::fromImage(
        image.scaled(m_pictureRect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    const QPixmap result = *scaled;
    m_pictures.insert(path, scaled, std::max(1, scaled->width() * scaled->height() * 4 / 1024));
    return result;
}

bool AllDeviceChannelView::framed(int row, int position) const
{
    const ChannelPickModel::Channel& mark = m_model->device(row).channels[position];
    return mark.checked || (mark.enabled && row == m_hoverRow && position == m_hoverCard);
}

ChannelItem* AllDeviceChannelView::patternCard(int row, int position)
{
    const ChannelPickModel::Channel& mark = m_model->device(row).channels[position];
    ChannelItem* card = framed(row, position) ? m_checkedCard : m_plainCard;
    auto* box = part<QCheckBox>(card, "checkBox");
    NameElide::show(box, m_model->channelName(row, position));
    const bool blocked = box->blockSignals(true);
    box->setChecked(mark.checked);
    box->setEnabled(mark.enabled);
    box->blockSignals(blocked);
    return card;
}

void AllDeviceChannelView::paintCard(QPainter* painter, const QPoint& at, int row, int position)
{
    ChannelItem* card = patternCard(row, position);
    drawWidget(painter, card, at, viewport()->devicePixelRatioF());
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
    if (open->styleSheet() != openStyle) {
        open->setStyleSheet(openStyle);
    }
    const qreal ratio = viewport()->devicePixelRatioF();
    drawWidget(painter, part<QWidget>(page, "widget_2"), origin + m_headerRect.topLeft(), ratio);
    if (device.folded) {
        return;
    }
    auto* all = part<QCheckBox>(page, "allCheckBox");
    const bool blocked = all->blockSignals(true);
    all->setCheckState(m_model->allState(row));
    all->setEnabled(device.allEnabled && !device.channels.isEmpty());
    all->blockSignals(blocked);
    drawWidget(painter, part<QWidget>(page, "allCheckWidget"), origin + m_allAreaRect.topLeft(), ratio);

    // Only the cards on screen are drawn.
    const QRect shown = viewport()->rect();
    const int count = device.channels.size();
    for (int k = 0; k < count; ++k) {
        const QPoint at = origin + m_cardOrigin +
                          QPoint((k % kCardsPerRow) * m_columnStep, (k / kCardsPerRow) * m_rowStep);
        if (at.y() > shown.bottom()) {
            break;
        }
        if (QRect(at, m_cardSize).intersects(shown)) {
            paintCard(painter, at, row, k);
        }
    }
}

AllDeviceChannelView::Hit AllDeviceChannelView::hitAt(const QPoint& point) const
{
    Hit hit;
    if (!m_model) {
        return hit;
    }
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) {
        return hit;
    }
    const int row = index.row();
    const QRect page = pageRect(row);
    if (!page.contains(point)) {
        return hit;
    }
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
    if (m_model->device(row).folded) {
        return hit;
    }
    if (m_allBoxRect.contains(local)) {
        hit.part = Part::All;
        return hit;
    }
    const QPoint inGrid = local - m_cardOrigin;
    if (inGrid.x() < 0 || inGrid.y() < 0 || m_columnStep <= 0 || m_rowStep <= 0) {
        return hit;
    }
    const int column = inGrid.x() / m_columnStep;
    const int line = inGrid.y() / m_rowStep;
    const int position = line * kCardsPerRow + column;
    const QPoint inCard = inGrid - QPoint(column * m_columnStep, line * m_rowStep);
    if (column >= kCardsPerRow || position >= m_model->channelCount(row) ||
        !QRect(QPoint(0, 0), m_cardSize).contains(inCard)) {
        return hit;
    }
    hit.card = position;
    hit.part = m_cardBoxRect.contains(inCard) ? Part::CardBox : Part::Card;
    return hit;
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

void AllDeviceChannelView::relayout()
{
    scheduleDelayedItemsLayout();
    viewport()->update();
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
            NameElide::show(name, m_model->deviceName(hit.row));
            text = name->toolTip();
        } else if (hit.part == Part::CardBox || hit.part == Part::Card) {
            if (hit.part == Part::CardBox) {
                text = part<QCheckBox>(patternCard(hit.row, hit.card), "checkBox")->toolTip();
            }
            if (text.isEmpty()) {
                text = m_model->device(hit.row).channels[hit.card].tip;
            }
        }
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, viewport());
        }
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
            emit signalCheckChannel(hit.row, hit.card, !mark.checked);
            updateCard(hit.row, hit.card);
        }
    } else {
        m_pressed = hit;
    }
    event->accept();
}

void AllDeviceChannelView::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void AllDeviceChannelView::mouseReleaseEvent(QMouseEvent* event)
{
    const Hit pressed = m_pressed;
    m_pressed = Hit();
    event->accept();
    if (event->button() != Qt::LeftButton || !m_model || pressed.row < 0) {
        return;
    }
    const Hit hit = hitAt(event->pos());
    if (hit.row != pressed.row || hit.card != pressed.card || hit.part != pressed.part) {
        return;
    }
    ChannelPickModel::Device& device = m_model->device(hit.row);
    switch (hit.part) {
    case Part::Open:
        device.folded = !device.folded;
        setHover(-1, -1);
        relayout();
        break;
    case Part::All:
        if (device.allEnabled && !device.channels.isEmpty()) {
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

void AllDeviceChannelView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    if (m_pagePattern && viewport()->width() != m_measuredWidth) {
        measure();
        relayout();
    }
}
