#pragma once

#include <QColor>
#include <QPainter>

#include <initializer_list>

// Drawing primitives of the skin's pictures. Icon glyphs are drawn in a
// 24 x 24 design box; the caller scales the painter to the target size.
namespace skin {

namespace colour {
inline const QColor accent{0xFA, 0x32, 0x39};
inline const QColor accentHover{0xFF, 0x4C, 0x52};
inline const QColor accentPressed{0xD1, 0x1F, 0x24};
inline const QColor text{0x33, 0x33, 0x33};
inline const QColor icon{0x66, 0x66, 0x66};
inline const QColor light{0x99, 0x99, 0x99};
inline const QColor disabled{0xCC, 0xCC, 0xCC};
inline const QColor line{0xE5, 0xE5, 0xE5};
inline const QColor pressed{0xEB, 0xEB, 0xEB};
inline const QColor bar{0xF2, 0xF2, 0xF2};
inline const QColor white{0xFF, 0xFF, 0xFF};
inline const QColor green{0x06, 0xBB, 0x6C};
inline const QColor greenLight{0x3B, 0xCD, 0x8D};
inline const QColor orange{0xFF, 0xA2, 0x1A};
inline const QColor blue{0x2A, 0x9B, 0xFB};
} // namespace colour

enum class Dir { Up, Down, Left, Right };

// Pen helpers. Outline widths are multiplied by the stroke scale (1 by
// default), so that a glyph drawn large keeps fine lines.
void setStrokeScale(qreal factor);
void outline(QPainter &p, const QColor &c, qreal width = 1.8);
void fill(QPainter &p, const QColor &c);

// Draws straight lines through the points with the current pen and brush,
// back to the first point when `closed`.
void polyline(QPainter &p, std::initializer_list<QPointF> points, bool closed = false);

// Simple marks.
void plus(QPainter &p, const QColor &c);
void minus(QPainter &p, const QColor &c);
void cross(QPainter &p, const QColor &c, qreal inset = 6.5);
void check(QPainter &p, const QColor &c);
void chevron(QPainter &p, const QColor &c, Dir d, qreal size = 4.5);
void triangle(QPainter &p, const QColor &c, Dir d, qreal size = 4.0);
void arrow(QPainter &p, const QColor &c, Dir d);
void digit(QPainter &p, const QColor &c, int n);
void question(QPainter &p, const QColor &c);
void exclaim(QPainter &p, const QColor &c);
void info(QPainter &p, const QColor &c);

// Badges: a filled disc or triangle with a white mark.
enum class Mark { Check, Cross, Info, Exclaim, Question };
void badge(QPainter &p, const QColor &disc, Mark m);
void warnTriangle(QPainter &p, const QColor &c);

// Objects.
void clock(QPainter &p, const QColor &c);
void calendar(QPainter &p, const QColor &c);
void gear(QPainter &p, const QColor &c);
void videoCamera(QPainter &p, const QColor &c);
void domeCamera(QPainter &p, const QColor &c);
void recorder(QPainter &p, const QColor &c);
void list(QPainter &p, const QColor &c);
void folder(QPainter &p, const QColor &c);
void pie(QPainter &p, const QColor &c);
void playback(QPainter &p, const QColor &c);
void play(QPainter &p, const QColor &c);
void pause(QPainter &p, const QColor &c);
void download(QPainter &p, const QColor &c);
void exportTray(QPainter &p, const QColor &c);
void file(QPainter &p, const QColor &c);
void bell(QPainter &p, const QColor &c);
void bulb(QPainter &p, const QColor &c);
void trash(QPainter &p, const QColor &c);
void pencil(QPainter &p, const QColor &c);
void eye(QPainter &p, const QColor &c, bool crossed);
void refresh(QPainter &p, const QColor &c);
void magnifier(QPainter &p, const QColor &c, int lines);
void back(QPainter &p, const QColor &c);
void lightning(QPainter &p, const QColor &c);
void hourglass(QPainter &p, const QColor &c);
void stopwatch(QPainter &p, const QColor &c);
void pastClock(QPainter &p, const QColor &c);
void licence(QPainter &p, const QColor &c);
void helpBook(QPainter &p, const QColor &c);
void emptyTray(QPainter &p, const QColor &c);
void spinner(QPainter &p, const QColor &c, int frame, int frames);

// The product mark: a red rounded square with a white ring and a down arrow.
void logo(QPainter &p);

} // namespace skin
