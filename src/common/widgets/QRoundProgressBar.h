/*
 * Declares a widget that keeps a range, a value and the look of the bar as plain fields and splits
 * its drawing into virtual steps. Backdrop, track, value, hole and label each have their own step
 * taking the painter and a rectangle, so a subclass can replace one part and keep the rest. The
 * rectangle and diameter that the hole and label steps take are the ones innerCircle() gives back
 * through its reference parameters. The placeholders in use are kept as bits beside the format
 * string.
 */
#pragma once
// A value in a range shown as a filled circle sector, a ring or a circular
// line, with the value as text in the middle. Always square: it paints into
// the largest square at its top left corner.

#include <QColor>
#include <QPair>
#include <QVector>
#include <QWidget>

class QRoundProgressBar : public QWidget {
    Q_OBJECT
public:
    enum BarStyle {
        StyleDonut = 0,
        StylePie = 1,
        StyleLine = 2,
        StyleExpand = 3
    };
    // Single bits, so that one int can hold several: a format with both %v and %m is 1 | 4 = 5.
    enum TextField {
        ValueField = 1,   // "%v"
        PercentField = 2, // "%p"
        MaximumField = 4  // "%m"
    };
    using GradientStops = QVector<QPair<double, QColor>>;

    explicit QRoundProgressBar(QWidget* parent = nullptr);
    ~QRoundProgressBar() override;

    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    double value() const { return m_value; }

    void setBarStyle(int style);
    int barStyle() const { return m_barStyle; }
    void setStartAngle(double degrees);
    double startAngle() const { return m_startAngle; }
    void setOutlinePenWidth(double width);
    double outlinePenWidth() const { return m_outlinePenWidth; }
    void setDataPenWidth(double width);
    double dataPenWidth() const { return m_dataPenWidth; }
    void setGradientStops(const GradientStops& stops);
    GradientStops gradientStops() const { return m_gradientStops; }

    void setTextFormat(const QString& format);
    void clearTextFormat();
    QString textFormat() const { return m_format; }
    void setDecimals(int decimals);
    int decimals() const { return m_decimals; }
    int textFields() const { return m_textFields; }

    QSize minimumSizeHint() const override;
    // A layout asks for this height when hasHeightForWidth() returns true, so the two overrides
    // belong together.
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override;

public slots:
    void setRange(double minimum, double maximum);
    void setMinimum(double minimum);
    void setMaximum(double maximum);
    void setValue(double value);
    // Lets an int signal be connected by name, since a SIGNAL/SLOT connection does not convert int
    // to double.
    void setValue(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

    virtual void paintBackdrop(QPainter& painter, const QRectF& rect);
    virtual void paintTrack(QPainter& painter, const QRectF& base);
    virtual void paintValue(QPainter& painter, const QRectF& base, double value, double spanDivisor);
    virtual void innerCircle(const QRectF& base, double outerDiameter, QRectF& inner,
                             double& innerDiameter);
    virtual void paintHole(QPainter& painter, const QRectF& inner);
    virtual void paintLabel(QPainter& painter, const QRectF& inner, double innerDiameter,
                            double value);
    virtual QString valueText(double value);
    virtual void onTextFormatChanged();

    void ensureValueBrush();

private:
    double clamped(double value) const;

    double m_min = 0;
    double m_max = 100;
    double m_value = 75;
    double m_startAngle = 90;
    int m_barStyle = StyleDonut;
    double m_outlinePenWidth = 0;
    double m_dataPenWidth = 0;
    GradientStops m_gradientStops;
    // Starts true, so that the value brush counts as stale before the first painting.
    bool m_brushDirty = true;
    QString m_format = QStringLiteral("%p%");
    int m_decimals = 1;
    // Has to agree with m_format: in the default "%p%" the last % is plain text, which leaves the
    // percent bit alone.
    int m_textFields = PercentField;
};
