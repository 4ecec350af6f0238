/*
 * Paints style-sheet backgrounds for plain widgets, and soft shadows around the content of a
 * widget and a dialog. The shadow classes keep colour, margins, blur and offset from construction
 * and hand them to one shared routine on each paint. The same margins become the contents margins,
 * so a layout stays inside the rectangle that routine leaves for the content. Both also override
 * event() to keep Qt's own styled background off.
 */
#include "velui_widget.h"

#include "velui_testing.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <algorithm>

namespace velui {

Widget::Widget(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

void Widget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

namespace detail {

void paintShadowFrame(QWidget* widget, const QColor& color, const QMargins& margins,
                      qreal blur, qreal offset)
{
    QPainter painter(widget);
    const QRect content = widget->rect().marginsRemoved(margins);
    const int spread = std::max({margins.left(), margins.top(), margins.right(), margins.bottom()});
    // Zero margins or a fully transparent colour skip the shadow; the background below is still
    // painted.
    if (spread > 0 && color.alpha() > 0) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        // One ring per pixel of blur, at least 1 and no more than the widest margin: margins of 10
        // with blur 4 give 4 rings, blur 0 gives 10.
        const int steps = std::max(1, std::min(spread, int(blur > 0 ? blur : spread)));
        // Rings from the outside in, each a little more opaque: a soft edge.
        for (int i = steps; i >= 1; --i) {
            QColor c = color;
            // With 4 steps the outermost ring has 1/8 of the colour's alpha and the innermost 4/8.
            // Rings overlap towards the content, so the shadow is densest there.
            c.setAlphaF(color.alphaF() * (steps - i + 1) / (steps * 2.0));
            painter.setBrush(c);
            QRectF r = QRectF(content).adjusted(-i, -i, i, i);
            r.translate(0, offset);
            // The offset can push a ring past the widget's edge, so it is cut to the widget.
            r = r.intersected(QRectF(widget->rect()));
            QPainterPath ring;
            ring.addRoundedRect(r, i, i);
            QPainterPath inner;
            inner.addRect(QRectF(content));
            // Cutting out the content rectangle keeps the shadow from showing through a
            // translucent background.
            painter.drawPath(ring.subtracted(inner));
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    QStyleOption option;
    option.initFrom(widget);
    // initFrom set the whole widget's rectangle; without this the background would cover the
    // shadow.
    option.rect = content;
    widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
}

} // namespace detail

ShadowEffectWidget::ShadowEffectWidget(QWidget* parent, const QColor& color,
                                       const QMargins& margins, qreal blur, qreal offset)
    : QWidget(parent)
    , m_color(color)
    , m_margins(margins)
    , m_blur(blur)
    , m_offset(offset)
{
    setContentsMargins(margins);
    if (!parent) {
        setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground, true);
    }
}

bool ShadowEffectWidget::event(QEvent* event)
{
    // The base class goes first, so that clearing the attribute below has the last word.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) {
        // The style sheet would fill the margins too; paintEvent paints it
        // into the content rectangle only.
        setAttribute(Qt::WA_StyledBackground, false);
    }
    return handled;
}

void ShadowEffectWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    detail::paintShadowFrame(this, m_color, m_margins, m_blur, m_offset);
}

ShadowEffectDialog::ShadowEffectDialog(QWidget* parent, const QColor& color,
                                       const QMargins& margins, qreal blur, qreal offset)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_color(color)
    , m_margins(margins)
    , m_blur(blur)
    , m_offset(offset)
{
    setContentsMargins(margins);
    setAttribute(Qt::WA_TranslucentBackground, true);
}

int ShadowEffectDialog::exec()
{
    // Returned if the hook takes the call without writing a result.
    int result = Rejected;
    if (testing::detail::interceptExec(this, windowTitle(), &result)) {
        return result;
    }
    return QDialog::exec();
}

bool ShadowEffectDialog::event(QEvent* event)
{
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) {
        setAttribute(Qt::WA_StyledBackground, false);
    }
    return handled;
}

void ShadowEffectDialog::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    detail::paintShadowFrame(this, m_color, m_margins, m_blur, m_offset);
}

} // namespace velui
