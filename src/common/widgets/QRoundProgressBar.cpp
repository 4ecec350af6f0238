/*
 * Draws a progress value as a ring, pie, line or growing disc, with an optional text in the
 * middle. The setters store a setting and request a repaint; those that affect the gradient also
 * mark the brush dirty, and it is rebuilt at the next paint. Painting goes in layers into a square
 * image: backdrop, track, value, hole, label. The order matters, since each layer covers part of
 * those below. The value's gradient travels through the widget's own palette, as its Highlight
 * brush.
 */
#include "QRoundProgressBar.h"

#include <QConicalGradient>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace {
const QColor kWhite(0xFF, 0xFF, 0xFF);
const QColor kTrack(0xF0, 0xF5, 0xF3);
const QColor kLabel(0x68, 0x7D, 0x9C);
} // namespace

QRoundProgressBar::QRoundProgressBar(QWidget* parent)
    : QWidget(parent)
{
    m_gradientStops << qMakePair(0.0, QColor(0x06, 0xBB, 0x6C))
                    << qMakePair(1.0, QColor(0x3B, 0xCD, 0x8D));
}

QRoundProgressBar::~QRoundProgressBar() = default;

QSize QRoundProgressBar::minimumSizeHint() const
{
    return QSize(32, 32);
}

// Keeps the widget square in layouts that honour height for width.
int QRoundProgressBar::heightForWidth(int width) const
{
    return width;
}

bool QRoundProgressBar::hasHeightForWidth() const
{
    return true;
}

// Relies on m_min not exceeding m_max, which setRange ensures.
double QRoundProgressBar::clamped(double value) const
{
    if (value < m_min) {
        return m_min;
    }
    if (value > m_max) {
        return m_max;
    }
    return value;
}

void QRoundProgressBar::setRange(double minimum, double maximum)
{
    m_min = minimum;
    m_max = maximum;
    // Reversed limits are swapped, not refused: setRange(100, 0) gives 0 to 100. The same happens
    // through setMinimum and setMaximum, so a minimum of 150 set against a maximum of 100 gives
    // 100 to 150.
    if (m_max < m_min) {
        std::swap(m_min, m_max);
    }
    // The value is cut to the new range for good: 80 becomes 50 in a range up to 50 and stays 50
    // when the range widens again.
    m_value = clamped(m_value);
    m_brushDirty = true;
    update();
}

void QRoundProgressBar::setMinimum(double minimum)
{
    setRange(minimum, m_max);
}

void QRoundProgressBar::setMaximum(double maximum)
{
    setRange(m_min, maximum);
}

void QRoundProgressBar::setValue(double value)
{
    if (m_value == value) {
        return;
    }
    m_value = clamped(value);
    update();
}

void QRoundProgressBar::setValue(int value)
{
    // The cast selects the double overload; without it this would call itself without end.
    setValue(double(value));
}

// A style that is none of the known ones draws neither track nor value. The brush is marked dirty
// because the disc style uses a radial gradient and the others a conical one.
void QRoundProgressBar::setBarStyle(int style)
{
    if (style != m_barStyle) {
        m_barStyle = style;
        m_brushDirty = true;
        update();
    }
}

// Degrees as Qt counts them: 0 at three o'clock, growing counter-clockwise. The conical gradient
// starts at this angle too, so it has to be rebuilt.
void QRoundProgressBar::setStartAngle(double degrees)
{
    if (degrees != m_startAngle) {
        m_startAngle = degrees;
        m_brushDirty = true;
        update();
    }
}

void QRoundProgressBar::setOutlinePenWidth(double width)
{
    if (width != m_outlinePenWidth) {
        m_outlinePenWidth = width;
        update();
    }
}

void QRoundProgressBar::setDataPenWidth(double width)
{
    if (width != m_dataPenWidth) {
        m_dataPenWidth = width;
        update();
    }
}

void QRoundProgressBar::setGradientStops(const GradientStops& stops)
{
    // With an empty list no gradient is built, and the palette's present Highlight stays in use.
    if (stops != m_gradientStops) {
        m_gradientStops = stops;
        m_brushDirty = true;
        update();
    }
}

void QRoundProgressBar::setTextFormat(const QString& format)
{
    if (format != m_format) {
        m_format = format;
        onTextFormatChanged();
    }
}

void QRoundProgressBar::clearTextFormat()
{
    // An empty format means no label at all; paintLabel returns early on it.
    m_format = QString();
    onTextFormatChanged();
}

void QRoundProgressBar::setDecimals(int decimals)
{
    // A negative count is ignored and the former one kept.
    if (decimals < 0 || decimals == m_decimals) {
        return;
    }
    m_decimals = decimals;
    onTextFormatChanged();
}

// Notes which placeholders the format holds, so that valueText computes and replaces only those.
// Has to run after each change of m_format, or new placeholders would be shown as they are
// written.
void QRoundProgressBar::onTextFormatChanged()
{
    m_textFields = 0;
    if (m_format.contains(QLatin1String("%v"))) {
        m_textFields |= ValueField;
    }
    if (m_format.contains(QLatin1String("%p"))) {
        m_textFields |= PercentField;
    }
    if (m_format.contains(QLatin1String("%m"))) {
        m_textFields |= MaximumField;
    }
    update();
}

void QRoundProgressBar::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    const int side = std::min(width(), height());
    // Too small for a circle inside the 1-pixel border.
    if (side < 3) {
        return;
    }
    const QRectF base(1, 1, side - 2, side - 2);

    // The square's side is the widget's shorter one, and the image is drawn from the top left
    // corner, so spare room is left at the right or the bottom.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);

    // Must come before paintValue, which reads the brush from the palette.
    ensureValueBrush();
    paintBackdrop(p, QRectF(image.rect()));
    paintTrack(p, base);
    // The divisor is infinite at the minimum; paintValue draws nothing then.
    const double divisor = (m_value > m_min) ? (m_max - m_min) / (m_value - m_min) : HUGE_VAL;
    paintValue(p, base, m_value, divisor);
    QRectF inner;
    double innerDiameter = 0;
    // Needed by the hole as well as by the label, which takes its size from it.
    innerCircle(base, side, inner, innerDiameter);
    paintHole(p, inner);
    paintLabel(p, inner, innerDiameter, m_value);
    p.end();

    QPainter widgetPainter(this);
    widgetPainter.fillRect(base, kWhite);
    widgetPainter.drawImage(0, 0, image);
}

// Rebuilds the gradient only when a setting has changed it. The line style is skipped because it
// draws with a plain colour; the flag then stays set, so a later change of style still builds the
// brush.
void QRoundProgressBar::ensureValueBrush()
{
    if (!m_brushDirty || m_gradientStops.isEmpty() || m_barStyle == StyleLine) {
        return;
    }
    // Cleared before setPalette, which can itself cause another repaint; with the flag still set,
    // each paint would lead to the next.
    m_brushDirty = false;
    QPalette pal = palette();
    if (m_barStyle == StyleExpand) {
        QRadialGradient gradient(0.5, 0.5, 0.5, 0.5, 0.5);
        // Coordinates are fractions of the filled shape's bounding box, so the gradient follows
        // the size of the disc without a rebuild.
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        for (const auto& stop : qAsConst(m_gradientStops)) {
            gradient.setColorAt(stop.first, stop.second);
        }
        pal.setBrush(QPalette::Highlight, gradient);
    } else {
        QConicalGradient gradient(0.5, 0.5, m_startAngle);
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        for (const auto& stop : qAsConst(m_gradientStops)) {
            // Qt runs a conical gradient counter-clockwise while the bar grows clockwise.
            // Mirroring the positions puts stop 0 at the start of the bar and stop 1 at the end of
            // a full turn.
            gradient.setColorAt(1.0 - stop.first, stop.second);
        }
        pal.setBrush(QPalette::Highlight, gradient);
    }
    setPalette(pal);
}

void QRoundProgressBar::paintBackdrop(QPainter& painter, const QRectF& rect)
{
    painter.fillRect(rect, kWhite);
}

void QRoundProgressBar::paintTrack(QPainter& painter, const QRectF& base)
{
    switch (m_barStyle) {
    case StyleDonut:
        painter.setPen(QPen(kTrack, m_outlinePenWidth));
        painter.setBrush(kTrack);
        painter.drawEllipse(base);
        break;
    case StylePie:
    case StyleExpand:
        painter.setPen(QPen(palette().base().color(), m_outlinePenWidth));
        painter.setBrush(palette().base());
        painter.drawEllipse(base);
        break;
    case StyleLine: {
        painter.setPen(QPen(palette().base().color(), m_outlinePenWidth));
        painter.setBrush(Qt::NoBrush);
        // Qt centres a stroke on its outline, so the circle is drawn in by half the pen's width to
        // keep the line within base.
        const double half = m_outlinePenWidth / 2;
        painter.drawEllipse(base.adjusted(half, half, -half, -half));
        break;
    }
    default:
        break;
    }
}

// spanDivisor is the whole range divided by the part done: for 25 in 0 to 100 it is 4, which gives
// a sweep of 360 / 4 = 90 degrees.
void QRoundProgressBar::paintValue(QPainter& painter, const QRectF& base, double value,
                                   double spanDivisor)
{
    // Nothing is drawn at the minimum, which also covers an empty range. The negated comparison
    // catches NaN as well.
    if (value == m_min || !(spanDivisor > 0) || std::isinf(spanDivisor)) {
        return;
    }
    const double delta = 360.0 / spanDivisor;
    const bool full = value >= m_max;

    switch (m_barStyle) {
    case StyleDonut:
    case StylePie: {
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        // A full turn is drawn as an ellipse, since a closed wedge would show the pen's line from
        // the centre to the rim.
        if (full) {
            path.addEllipse(base);
        } else {
            const QPointF centre = base.center();
            path.moveTo(centre);
            // A positive sweep is counter-clockwise in Qt, so the minus makes the bar grow
            // clockwise.
            path.arcTo(base, m_startAngle, -delta);
            path.lineTo(centre);
        }
        painter.setBrush(palette().highlight());
        painter.setPen(QPen(kWhite, m_dataPenWidth));
        painter.drawPath(path);
        break;
    }
    case StyleLine: {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().highlight().color(), m_dataPenWidth));
        // Inset by the outline's width, not the data pen's, so that the arc lies on the same
        // circle as the track.
        const double half = m_outlinePenWidth / 2;
        const QRectF r = base.adjusted(half, half, -half, -half);
        if (full) {
            painter.drawEllipse(r);
        } else {
            // drawArc takes sixteenths of a degree: a sweep of 90 degrees is passed as -1440.
            painter.drawArc(r, int(m_startAngle * 16), int(-delta * 16));
        }
        break;
    }
    case StyleExpand: {
        painter.setBrush(palette().highlight());
        painter.setPen(QPen(palette().shadow().color(), m_dataPenWidth));
        // The radius grows in step with the value: a base 98 high and a divisor of 4 give 49 / 4 =
        // 12.25.
        const double radius = base.height() / 2 / spanDivisor;
        painter.drawEllipse(base.center(), radius, radius);
        break;
    }
    default:
        break;
    }
}

// Gives the circle in image coordinates, centred in the whole square. For a side of 100 the donut
// and pie get a diameter of 78 with a margin of 11; the line and disc styles with an outline of 10
// get 90 with a margin of 5.
void QRoundProgressBar::innerCircle(const QRectF& base, double outerDiameter, QRectF& inner,
                                    double& innerDiameter)
{
    Q_UNUSED(base);
    if (m_barStyle == StyleLine || m_barStyle == StyleExpand) {
        innerDiameter = outerDiameter - m_outlinePenWidth;
    } else {
        innerDiameter = outerDiameter * 0.78;
    }
    const double margin = (outerDiameter - innerDiameter) / 2;
    inner = QRectF(margin, margin, innerDiameter, innerDiameter);
}

// Covers the middle of the filled disc, which turns it into a ring. It therefore has to follow
// paintValue and come before the label.
void QRoundProgressBar::paintHole(QPainter& painter, const QRectF& inner)
{
    if (m_barStyle != StyleDonut) {
        return;
    }
    painter.setBrush(kWhite);
    painter.drawEllipse(inner);
}

void QRoundProgressBar::paintLabel(QPainter& painter, const QRectF& inner, double innerDiameter,
                                   double value)
{
    if (m_format.isEmpty()) {
        return;
    }
    QFont f(font());
    f.setPixelSize(16);
    f.setFamily(QStringLiteral("Microsoft Yahei"));
    // Measured on the text for the maximum, not the current value, so the letters keep their size
    // while the value changes.
    const double widest = QFontMetricsF(f).horizontalAdvance(valueText(m_max));
    // A format that renders as nothing has no width to scale by.
    if (!(widest > 0)) {
        return;
    }
    // Scales the trial size of 16 so that the measured text takes three quarters of the circle: a
    // diameter of 78 and a width of 40 give 23.4, cut to 23. In a tiny widget this can reach 0,
    // which is no valid font size.
    const int pixelSize = int(16 * (innerDiameter / widest) * 0.75);
    if (pixelSize <= 0) {
        return;
    }
    f.setPixelSize(pixelSize);
    painter.setFont(f);
    painter.setPen(kLabel);
    painter.drawText(inner, Qt::AlignCenter, valueText(value));
}

// Fills in the placeholders with a fixed number of decimals. The percentage counts from the
// minimum, so 75 in a range of 50 to 150 is 25; the percent sign itself has to be part of the
// format.
QString QRoundProgressBar::valueText(double value)
{
    QString text = m_format;
    if (m_textFields & ValueField) {
        text.replace(QLatin1String("%v"), QString::number(value, 'f', m_decimals));
    }
    if (m_textFields & PercentField) {
        // An empty range has no progress to show: 0 %, not a division by 0.
        const double span = m_max - m_min;
        const double percent = span > 0 ? (value - m_min) / span * 100.0 : 0.0;
        text.replace(QLatin1String("%p"), QString::number(percent, 'f', m_decimals));
    }
    if (m_textFields & MaximumField) {
        text.replace(QLatin1String("%m"), QString::number(m_max - m_min + 1, 'f', m_decimals));
    }
    return text;
}
