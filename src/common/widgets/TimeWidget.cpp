/*
 * Shows two time editors in a framed box and keeps a next-day label in step with them. A change in
 * either editor, typed or made by setTime(), reaches onTimeChanged(), which compares both times.
 * The widget filters its own events to restyle the frame on hover, and it shares one fill helper
 * with BottomFrame.
 */
#include "TimeWidget.h"

#include "ConnectReport.h"
#include "ui_TimeItem.h"
#include "ui_TimeWidget.h"

#include <QEvent>
#include <QPainter>

// The #frame selector keeps the border to the object of that name; labels inside it are QFrames
// too and would otherwise get one as well.
const char* const TimeWidget::kNormalFrameStyle =
    "QFrame#frame{border: 1px solid #cacaca; background: #ffffff; border-radius: 2px;}";
const char* const TimeWidget::kHoverFrameStyle =
    "QFrame#frame{border: 1px solid #f49f9f; background: #ffffff; border-radius: 2px;}";

namespace {
void paintEnabledFill(QWidget* widget)
{
    // A painter can be opened on a widget only during that widget's paint event, so this helper
    // belongs in paintEvent().
    QPainter painter(widget);
    const QColor fill(widget->isEnabled() ? "#ffffff" : "#f2f2f2");
    // Outlined in the fill's own colour: the painter's default pen is the
    // palette's text colour and would draw a dark line around the editor.
    painter.setPen(fill);
    painter.setBrush(fill);
    painter.drawRect(widget->rect());
}
} // namespace

TimeWidget::TimeWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::TimeWidget)
{
    m_ui->setupUi(this);
    // The comparison runs on a change of time, not at construction, so the label needs a defined
    // state from the start.
    m_ui->addOneDayLabel->hide();
    setFixedWidth(210);
    m_ui->frame->setStyleSheet(QString::fromLatin1(kNormalFrameStyle));
    installEventFilter(this);
    HARBROOK_CHECK_CONNECT(connect(m_ui->timeEditStart, SIGNAL(timeChanged(const QTime&)), this,
                                   SLOT(onTimeChanged())));
    HARBROOK_CHECK_CONNECT(connect(m_ui->timeEditEnd, SIGNAL(timeChanged(const QTime&)), this,
                                   SLOT(onTimeChanged())));
}

TimeWidget::~TimeWidget()
{
    delete m_ui;
}

void TimeWidget::setTime(const QTime& start, const QTime& end)
{
    // The editors signal one after the other, so the first comparison still sees the old end.
    // Going from 08:00-17:00 to 18:00-20:00 shows the hint for 18:00 > 17:00, then hides it again
    // once the end is 20:00.
    m_ui->timeEditStart->setTime(start);
    m_ui->timeEditEnd->setTime(end);
}

QTime TimeWidget::startTime() const
{
    return m_ui->timeEditStart->time();
}

QTime TimeWidget::endTime() const
{
    return m_ui->timeEditEnd->time();
}

void TimeWidget::setNextDayHintEnabled(bool enabled)
{
    m_nextDayHint = enabled;
}

void TimeWidget::setNextDayHintVisible(bool visible)
{
    m_ui->addOneDayLabel->setVisible(visible);
}

void TimeWidget::onTimeChanged()
{
    const QTime start = startTime();
    const QTime end = endTime();
    if (!m_nextDayHint) {
        return;
    }
    // Equal times count as the same day: 22:00 to 06:00 shows the label, 08:00 to 08:00 hides it.
    m_ui->addOneDayLabel->setVisible(start > end);
}

void TimeWidget::onSetEnabled(bool enabled)
{
    // Switches the two editors and not the widget itself, so isEnabled() and the fill colour that
    // depends on it stay as they were.
    m_ui->timeEditStart->setEnabled(enabled);
    m_ui->timeEditEnd->setEnabled(enabled);
}

void TimeWidget::onSetDisabled(bool disabled)
{
    m_ui->timeEditStart->setDisabled(disabled);
    m_ui->timeEditEnd->setDisabled(disabled);
}

bool TimeWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        if (event->type() == QEvent::Enter) {
            m_ui->frame->setStyleSheet(QString::fromLatin1(kHoverFrameStyle));
        } else if (event->type() == QEvent::Leave) {
            m_ui->frame->setStyleSheet(QString::fromLatin1(kNormalFrameStyle));
        }
    }
    // The editor's own handling (painting included) always goes on.
    return QWidget::eventFilter(watched, event);
}

void TimeWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    paintEnabledFill(this);
}

BottomFrame::BottomFrame(QWidget* parent)
    : QWidget(parent)
{
}

void BottomFrame::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    paintEnabledFill(this);
}

TimeItem::TimeItem(QWidget* parent)
    : QWidget(parent)
    , m_ui(new Ui::TimeItem)
{
    m_ui->setupUi(this);
}

TimeItem::~TimeItem()
{
    delete m_ui;
}
