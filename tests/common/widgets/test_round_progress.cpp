// Round progress bar: range, text and what it paints.

#include "widgets/QRoundProgressBar.h"

#include <QImage>
#include <QPainter>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Makes valueText() callable from the tests and renders the bar off screen, so single pixels can
// be read without a window.
class Bar : public QRoundProgressBar {
public:
    using QRoundProgressBar::valueText;

    QImage paintedImage(QSize size)
    {
        resize(size);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The empty flags leave out the window background that render() draws by default. What is
        // not transparent afterwards was painted by the bar itself.
        render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image;
    }
};

} // namespace

TEST(QRoundProgressBar, TextOfTheValue)
{
    struct Case {
        const char* format;
        int decimals;
        double min, max, value;
        const char* text;
    };
    // %m counts the steps of the range with both ends: 0 to 9 gives 10, while %v gives the value
    // 3.
    const Case cases[] = {
        {"%p%", 1, 0, 100, 75, "75.0%"},
        {"%v", 0, 0, 9, 3, "3"},
        {"%m", 0, 0, 9, 3, "10"},
        {"%v of %m", 0, 0, 9, 3, "3 of 10"},
        {"%P %V", 0, 0, 9, 3, "%P %V"}, // markers are case-sensitive
        {"%p%", 1, 5, 5, 5, "0.0%"},    // an empty range: 0 %, not nan
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Bar bar;
        bar.setTextFormat(c.format);
        bar.setDecimals(c.decimals);
        // The range goes in before the value, because setValue() clamps to the range in force at
        // that moment.
        bar.setRange(c.min, c.max);
        bar.setValue(c.value);
        EXPECT_EQ(bar.valueText(bar.value()), QString(c.text));
    }
}

TEST(QRoundProgressBar, RangeIsOrderedAndTheValueClamped)
{
    Bar bar;
    bar.setRange(100, 0);
    EXPECT_EQ(bar.minimum(), 0);
    EXPECT_EQ(bar.maximum(), 100);
    bar.setValue(150);
    EXPECT_EQ(bar.value(), 100);
    bar.setValue(-3);
    EXPECT_EQ(bar.value(), 0);
    bar.setValue(40);
    bar.setMaximum(20); // below the value: the value follows
    EXPECT_EQ(bar.value(), 20);
    bar.setMinimum(50); // above the maximum: the two change places
    EXPECT_EQ(bar.minimum(), 20);
    EXPECT_EQ(bar.maximum(), 50);

    // A negative number of decimals is not taken over; the getter reports 1 afterwards.
    bar.setDecimals(-1);
    EXPECT_EQ(bar.decimals(), 1);
    bar.clearTextFormat();
    EXPECT_TRUE(bar.textFormat().isNull());
    EXPECT_EQ(bar.textFields(), 0);
}

TEST(QRoundProgressBar, PaintsOnlyTheSquareAtTheLeft)
{
    Bar bar;
    // In 200 x 120 the square has a side of 120: x = 160 lies outside it, (119, 119) is its last
    // pixel and (60, 60) its centre.
    const QImage image = bar.paintedImage(QSize(200, 120));
    EXPECT_EQ(image.pixelColor(160, 60).alpha(), 0);
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white)); // corner of the square, outside the circle
    EXPECT_EQ(image.pixelColor(119, 119), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(60, 60).alpha(), 0);
}

TEST(QRoundProgressBar, ValueShapeAtMinimumAndMaximum)
{
    // A point on the ring, left of the centre.
    const QPoint ring(8, 50);
    Bar bar;
    bar.setTextFormat(QString());
    bar.setValue(0);
    EXPECT_EQ(bar.paintedImage(QSize(100, 100)).pixelColor(ring), QColor("#F0F5F3"));
    bar.setValue(100);
    const QColor full = bar.paintedImage(QSize(100, 100)).pixelColor(ring);
    // The empty ring's colour also has more green than red (F5 against F0), so the next check says
    // something only together with this one.
    EXPECT_NE(full, QColor("#F0F5F3"));
    EXPECT_GT(full.green(), full.red());
}

TEST(QRoundProgressBar, TinySizesPaintNothing)
{
    // The shorter side is at most 2 in each size, which leaves no room for a ring even where the
    // width is 10.
    for (const QSize size : {QSize(2, 2), QSize(10, 2), QSize(1, 1)}) {
        Bar bar;
        const QImage image = bar.paintedImage(size);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                EXPECT_EQ(image.pixelColor(x, y).alpha(), 0) << size.width() << "x" << size.height();
            }
        }
    }
}

namespace {
// A message handler is a plain function pointer and cannot carry state, so the captured texts go
// to this list.
QStringList g_messages;
void captureMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_messages << text;
}
} // namespace

TEST(QRoundProgressBar, TextWithoutWidthIsNotScaled)
{
    Bar bar;
    bar.setTextFormat(QString(QChar(0x200B))); // zero-width space
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    bar.paintedImage(QSize(50, 50));
    // The earlier handler is back before the check, so later messages no longer land in the list.
    qInstallMessageHandler(previous);
    // Qt's warning about a pixel size of 0 or less names setPixelSize, so a font scaled by the
    // zero text width would show up here.
    EXPECT_TRUE(g_messages.filter("setPixelSize").isEmpty()) << g_messages.join("\n").toStdString();
}
