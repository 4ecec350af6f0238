/*
 * Draws the skin's small pictures as vector shapes on a QPainter that the caller has already
 * scaled, with coordinates laid out in a 24 x 24 box centred on (12, 12). Most glyphs first call
 * outline() for stroked parts or fill() for solid ones, then draw; each helper replaces both pen
 * and brush, so the order of these calls decides how a shape looks. Larger pictures reuse the
 * simple marks, shrinking them about the centre where needed. Glyphs that move or turn the painter
 * save and restore it, while the others leave their last pen and brush set. The stroke scale is
 * the one piece of state kept between calls.
 */
#include "glyphs.h"

#include <QPainterPath>
#include <QtMath>

namespace skin {

namespace {
// Shared by every painter that goes through outline(), and kept until the next setStrokeScale()
// call, so a caller that changes it for one picture must set it back to 1 afterwards.
qreal g_strokeScale = 1.0;
}

// Affects only later outline() calls; a pen already set on a painter keeps its width. The factor
// is stored as given, with no range check.
void setStrokeScale(qreal factor)
{
    g_strokeScale = factor;
}

// The width is in design units, so the painter's own scale applies on top: width 2.0 with a stroke
// scale of 0.5 gives a pen of 1.0 units. A product of zero makes Qt draw a cosmetic one-pixel
// line. Clearing the brush keeps shapes hollow even when fill() was called just before.
void outline(QPainter &p, const QColor &c, qreal width)
{
    p.setPen(QPen(c, width * g_strokeScale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
}

// Without a pen the shape ends exactly at its geometry. Lines drawn after this stay invisible
// until outline() or setPen() is called.
void fill(QPainter &p, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
}

void polyline(QPainter &p, std::initializer_list<QPointF> points, bool closed)
{
    // The first point is dereferenced below to start the path, so an empty list has to leave here.
    if (points.size() == 0)
        return;
    auto it = points.begin();
    QPainterPath path(*it);
    for (++it; it != points.end(); ++it)
        path.lineTo(*it);
    if (closed)
        path.closeSubpath();
    // drawPath() also fills with the current brush, even for an open path. Callers set outline()
    // first so that only the strokes appear.
    p.drawPath(path);
}

void plus(QPainter &p, const QColor &c)
{
    outline(p, c, 2.0);
    p.drawLine(QPointF(12, 6), QPointF(12, 18));
    p.drawLine(QPointF(6, 12), QPointF(18, 12));
}

void minus(QPainter &p, const QColor &c)
{
    outline(p, c, 2.0);
    p.drawLine(QPointF(6, 12), QPointF(18, 12));
}

// The inset is the distance of the arm ends from the box edges: the default 6.5 runs from 6.5 to
// 17.5, and a larger value gives a smaller cross.
void cross(QPainter &p, const QColor &c, qreal inset)
{
    outline(p, c, 2.0);
    p.drawLine(QPointF(inset, inset), QPointF(24 - inset, 24 - inset));
    p.drawLine(QPointF(24 - inset, inset), QPointF(inset, 24 - inset));
}

void check(QPainter &p, const QColor &c)
{
    outline(p, c, 2.2);
    polyline(p, {{6, 12.5}, {10.5, 17}, {18.5, 8}});
}

// Qt's y axis points down, so positive angles turn clockwise on screen and 90 degrees takes a
// downward glyph to the left. For Dir::Left the arrow tip at (12, 18.5) lands on (5.5, 12).
static QTransform turned(Dir d)
{
    // Glyphs are drawn pointing down; this turns them about the centre.
    qreal angle = 0;
    switch (d) {
    case Dir::Down: angle = 0; break;
    case Dir::Up: angle = 180; break;
    case Dir::Left: angle = 90; break;
    case Dir::Right: angle = -90; break;
    }
    QTransform t;
    // Each call is applied to points before the earlier ones, so a point is first moved to the
    // origin, then rotated, then moved back. Swapping the two translations would turn the glyph
    // about the wrong point.
    t.translate(12, 12);
    t.rotate(angle);
    t.translate(-12, -12);
    return t;
}

void chevron(QPainter &p, const QColor &c, Dir d, qreal size)
{
    p.save();
    // Passing true combines the turn with the painter's present transform; replacing it would lose
    // the caller's scaling to the target size.
    p.setTransform(turned(d), true);
    outline(p, c, 2.0);
    // The default size 4.5 puts the ends at (5.7, 9.3) and (18.3, 9.3) and the tip at (12, 15.6).
    // The pen width does not grow with the size.
    polyline(p, {{12 - size * 1.4, 12 - size * 0.6}, {12, 12 + size * 0.8}, {12 + size * 1.4, 12 - size * 0.6}});
    p.restore();
}

void triangle(QPainter &p, const QColor &c, Dir d, qreal size)
{
    p.save();
    p.setTransform(turned(d), true);
    fill(p, c);
    QPolygonF tri;
    // At the default size 4 the base runs from x = 6 to 18 at y = 9 and the tip is at y = 15.6.
    tri << QPointF(12 - size * 1.5, 12 - size * 0.75) << QPointF(12 + size * 1.5, 12 - size * 0.75)
        << QPointF(12, 12 + size * 0.9);
    p.drawPolygon(tri);
    p.restore();
}

void arrow(QPainter &p, const QColor &c, Dir d)
{
    p.save();
    p.setTransform(turned(d), true);
    outline(p, c, 2.0);
    // The shaft ends on the same point as the tip of the head, so the round caps and joins merge.
    p.drawLine(QPointF(12, 5), QPointF(12, 18.5));
    polyline(p, {{6.5, 13}, {12, 18.5}, {17.5, 13}});
    p.restore();
}

void digit(QPainter &p, const QColor &c, int n)
{
    outline(p, c, 2.0);
    QPainterPath path;
    switch (n) {
    case 1:
        path.moveTo(10, 9);
        path.lineTo(12.5, 7);
        path.lineTo(12.5, 17);
        break;
    case 2:
        path.moveTo(9, 10);
        path.cubicTo(9, 6.2, 15, 6.2, 15, 10);
        path.cubicTo(15, 12, 11, 14.5, 9, 17);
        path.lineTo(15.2, 17);
        break;
    case 3:
        path.moveTo(9, 8.2);
        path.cubicTo(10.5, 6.2, 15, 6.5, 14.6, 9.6);
        path.cubicTo(14.3, 11.4, 12.6, 11.9, 11.2, 11.9);
        // Starts a second subpath at the point where the upper bowl ends, so the two bowls meet
        // with round caps instead of a join.
        path.moveTo(11.2, 11.9);
        path.cubicTo(16.4, 11.9, 15.8, 17.6, 12, 17.4);
        path.cubicTo(10.6, 17.3, 9.6, 16.8, 9, 16);
        break;
    // Every value other than 1, 2 and 3 is drawn as a four.
    default:
        path.moveTo(13.6, 17.2);
        path.lineTo(13.6, 6.8);
        path.lineTo(8.4, 14.2);
        path.lineTo(15.8, 14.2);
        break;
    }
    p.drawPath(path);
}

void question(QPainter &p, const QColor &c)
{
    outline(p, c, 2.0);
    QPainterPath path(QPointF(9.2, 9.6));
    path.cubicTo(9.2, 5.8, 14.8, 5.8, 14.8, 9.4);
    path.cubicTo(14.8, 11.6, 12, 11.8, 12, 14.2);
    p.drawPath(path);
    // The dot comes after the stroke because fill() removes the pen that the hook needs.
    fill(p, c);
    p.drawEllipse(QPointF(12, 17.4), 1.3, 1.3);
}

void exclaim(QPainter &p, const QColor &c)
{
    outline(p, c, 2.2);
    p.drawLine(QPointF(12, 6.5), QPointF(12, 13.5));
    fill(p, c);
    p.drawEllipse(QPointF(12, 17.2), 1.35, 1.35);
}

void info(QPainter &p, const QColor &c)
{
    fill(p, c);
    p.drawEllipse(QPointF(12, 7.2), 1.35, 1.35);
    outline(p, c, 2.2);
    p.drawLine(QPointF(12, 10.8), QPointF(12, 17.5));
}

void badge(QPainter &p, const QColor &disc, Mark m)
{
    // The disc goes first so that the mark lies on top. It spans 1.5 to 22.5, which leaves a
    // margin inside the box.
    fill(p, disc);
    p.drawEllipse(QPointF(12, 12), 10.5, 10.5);
    const QColor w = colour::white;
    switch (m) {
    case Mark::Check: check(p, w); break;
    // The inset of 8 keeps the arms between 8 and 16, shorter than those of the free-standing
    // cross.
    case Mark::Cross: cross(p, w, 8); break;
    case Mark::Info: info(p, w); break;
    case Mark::Exclaim: exclaim(p, w); break;
    case Mark::Question: question(p, w); break;
    }
}

void warnTriangle(QPainter &p, const QColor &c)
{
    QPainterPath tri;
    tri.moveTo(12, 2.5);
    tri.lineTo(22.5, 20.5);
    tri.lineTo(1.5, 20.5);
    tri.closeSubpath();
    // This pen is set directly, so the stroke scale does not change it. In the same colour as the
    // brush, it rounds the corners and widens the triangle by 0.75 units on each side.
    p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(c);
    p.drawPath(tri);
    p.save();
    // The mark is shrunk to 0.8 about the centre and then lowered by 1.6, towards the wide part of
    // the triangle. Its stroke, from y = 6.5 to 13.5, ends up from 9.2 to 14.8.
    p.translate(0, 1.6);
    p.translate(12, 12);
    p.scale(0.8, 0.8);
    p.translate(-12, -12);
    exclaim(p, colour::white);
    p.restore();
}

void clock(QPainter &p, const QColor &c)
{
    outline(p, c);
    p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
    polyline(p, {{12, 7}, {12, 12}, {15.5, 14}});
}

void calendar(QPainter &p, const QColor &c)
{
    outline(p, c);
    p.drawRoundedRect(QRectF(4, 5.5, 16, 14.5), 2, 2);
    p.drawLine(QPointF(4, 10), QPointF(20, 10));
    p.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 7));
    p.drawLine(QPointF(15.5, 3.5), QPointF(15.5, 7));
    fill(p, c);
    // Six day squares: columns start at x = 7.2, 11.2 and 15.2, rows at y = 12.3 and 15.9, all
    // below the header line at y = 10.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(7.2 + col * 4, 12.3 + row * 3.6, 1.8, 1.8));
}

void gear(QPainter &p, const QColor &c)
{
    QPainterPath teeth;
    const int n = 8;
    for (int i = 0; i < n; ++i) {
        const qreal a = i * 2 * M_PI / n;
        QTransform t;
        t.translate(12, 12);
        t.rotateRadians(a);
        // Each tooth reaches from 5.5 to 9.5 units from the centre. The ring's radius is 6.8, so
        // tooth and ring overlap by 1.3 and unite without a gap.
        teeth.addPolygon(t.map(QPolygonF(QRectF(-1.8, -9.5, 3.6, 4))));
        teeth.closeSubpath();
    }
    QPainterPath ring;
    ring.addEllipse(QPointF(12, 12), 6.8, 6.8);
    QPainterPath hole;
    hole.addEllipse(QPointF(12, 12), 2.7, 2.7);
    // The hole is cut from the united shape rather than painted over, so whatever lies behind the
    // gear shows through it.
    QPainterPath shape = teeth.united(ring).subtracted(hole);
    fill(p, c);
    p.drawPath(shape);
}

void videoCamera(QPainter &p, const QColor &c)
{
    outline(p, c);
    p.drawRoundedRect(QRectF(3.5, 7, 12, 10), 2, 2);
    // Left open, because the right edge of the body at x = 15.5 already closes the lens.
    polyline(p, {{15.5, 10.5}, {20.5, 7.5}, {20.5, 16.5}, {15.5, 13.5}});
}

void domeCamera(QPainter &p, const QColor &c)
{
    // A bullet camera on a wall bracket.
    outline(p, c);
    p.drawRoundedRect(QRectF(3.5, 6.5, 13.5, 7), 1.5, 1.5);
    polyline(p, {{12.5, 13.5}, {12.5, 17.5}, {19.5, 17.5}});
    p.drawLine(QPointF(20.5, 14), QPointF(20.5, 21));
    fill(p, c);
    p.drawEllipse(QPointF(7, 10), 1.5, 1.5);
}

void recorder(QPainter &p, const QColor &c)
{
    outline(p, c);
    p.drawRoundedRect(QRectF(3, 7, 18, 10), 1.8, 1.8);
    p.drawLine(QPointF(6, 20), QPointF(8, 17));
    p.drawLine(QPointF(18, 20), QPointF(16, 17));
    fill(p, c);
    p.drawEllipse(QPointF(7, 12), 1.3, 1.3);
    p.drawEllipse(QPointF(11, 12), 1.3, 1.3);
    p.drawRect(QRectF(14, 11.2, 4.5, 1.6));
}

void list(QPainter &p, const QColor &c)
{
    fill(p, c);
    // Bullets and lines use separate loops so that pen and brush are switched only once. Both
    // place their rows at y = 7, 12 and 17.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(6, 7 + i * 5), 1.4, 1.4);
    outline(p, c);
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(9.5, 7 + i * 5), QPointF(19, 7 + i * 5));
}

// A closed folder with its tab: a place where files are.
void folder(QPainter &p, const QColor &c)
{
    outline(p, c);
    polyline(p, {{3.5, 6}, {9.5, 6}, {11.5, 8.5}, {20.5, 8.5}, {20.5, 18.5}, {3.5, 18.5}}, true);
    p.drawLine(QPointF(3.5, 11), QPointF(20.5, 11));
}

void pie(QPainter &p, const QColor &c)
{
    outline(p, c);
    p.drawEllipse(QPointF(11, 13), 7.5, 7.5);
    // The slice stands out a little from the disc, towards the upper right.
    fill(p, c);
    QPainterPath slice(QPointF(13, 11));
    // Angles start at three o'clock and grow anticlockwise, so 90 with a sweep of -90 runs
    // clockwise from the top to the right. arcTo() also adds the straight edge from the slice's
    // apex to the start of the arc.
    slice.arcTo(QRectF(13 - 7.5, 11 - 7.5, 15, 15), 90, -90);
    slice.closeSubpath();
    p.drawPath(slice);
}

void playback(QPainter &p, const QColor &c)
{
    outline(p, c);
    QPainterPath arc;
    // Moves to the start of the arc first; otherwise arcTo() would draw a line from the path's
    // origin.
    arc.arcMoveTo(QRectF(3.5, 3.5, 17, 17), 120);
    // Sweeping 300 degrees from 120 ends at 60, which leaves a gap of 60 degrees at the top. The
    // arrow head sits at the 120 degree end, near (7.7, 4.7).
    arc.arcTo(QRectF(3.5, 3.5, 17, 17), 120, 300);
    p.drawPath(arc);
    // Arrow head at the open end of the ring.
    polyline(p, {{4.2, 4.6}, {7.7, 4.7}, {7.6, 8.3}});
    fill(p, c);
    QPolygonF tri;
    tri << QPointF(10, 8.5) << QPointF(16, 12) << QPointF(10, 15.5);
    p.drawPolygon(tri);
}

void play(QPainter &p, const QColor &c)
{
    fill(p, c);
    QPainterPath tri(QPointF(8, 5.5));
    tri.lineTo(18.5, 12);
    tri.lineTo(8, 18.5);
    tri.closeSubpath();
    // Has to follow fill(), which removes the pen. It rounds the corners and is not affected by
    // the stroke scale.
    p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tri);
}

void pause(QPainter &p, const QColor &c)
{
    fill(p, c);
    p.drawRoundedRect(QRectF(7, 6, 3.5, 12), 1, 1);
    p.drawRoundedRect(QRectF(13.5, 6, 3.5, 12), 1, 1);
}

void download(QPainter &p, const QColor &c)
{
    outline(p, c);
    p.drawLine(QPointF(12, 3.5), QPointF(12, 14));
    polyline(p, {{7.5, 9.8}, {12, 14.3}, {16.5, 9.8}});
    polyline(p, {{4.5, 14.5}, {4.5, 19.5}, {19.5, 19.5}, {19.5, 14.5}});
}

void exportTray(QPainter &p, const QColor &c)
{
    outline(p, c);
    p.drawLine(QPointF(12, 14.5), QPointF(12, 4));
    polyline(p, {{7.5, 8.5}, {12, 4}, {16.5, 8.5}});
    polyline(p, {{4.5, 14.5}, {4.5, 19.5}, {19.5, 19.5}, {19.5, 14.5}});
}

void file(QPainter &p, const QColor &c)
{
    outline(p, c);
    polyline(p, {{6, 3.5}, {14, 3.5}, {18.5, 8}, {18.5, 20.5}, {6, 20.5}}, true);
    // Adds the folded corner: its ends meet the slanted cut of the page outline at (14, 3.5) and
    // (18.5, 8).
    polyline(p, {{14, 3.5}, {14, 8}, {18.5, 8}});
    p.drawLine(QPointF(9, 12.5), QPointF(15.5, 12.5));
    p.drawLine(QPointF(9, 16.5), QPointF(15.5, 16.5));
}

void bell(QPainter &p, const QColor &c)
{
    outline(p, c);
    QPainterPath body(QPointF(5, 17));
    body.lineTo(7, 14.5);
    body.lineTo(7, 10.5);
    // The control points lie above the curve: the dome itself peaks at y = 6, just below the short
    // stem that ends at y = 5.
    body.cubicTo(7, 4.5, 17, 4.5, 17, 10.5);
    body.lineTo(17, 14.5);
    body.lineTo(19, 17);
    body.closeSubpath();
    p.drawPath(body);
    p.drawLine(QPointF(12, 3.5), QPointF(12, 5));
    QPainterPath clapper(QPointF(10, 19.5));
    clapper.cubicTo(10.5, 21, 13.5, 21, 14, 19.5);
    p.drawPath(clapper);
}

void bulb(QPainter &p, const QColor &c)
{
    outline(p, c);
    QPainterPath glass(QPointF(9.5, 16));
    glass.cubicTo(9.5, 13.5, 6, 12.5, 6, 9);
    glass.cubicTo(6, 2.5, 18, 2.5, 18, 9);
    glass.cubicTo(18, 12.5, 14.5, 13.5, 14.5, 16);
    glass.closeSubpath();
    p.drawPath(glass);
    p.drawLine(QPointF(9.5, 18.5), QPointF(14.5, 18.5));
    p.drawLine(QPointF(10.5, 21), QPointF(13.5, 21));
}

void trash(QPainter &p, const QColor &c)
{
    outline(p, c);
    p.drawLine(QPointF(4.5, 6.5), QPointF(19.5, 6.5));
    polyline(p, {{9.5, 6.5}, {9.5, 4}, {14.5, 4}, {14.5, 6.5}});
    polyline(p, {{6.5, 6.5}, {7.5, 20}, {16.5, 20}, {17.5, 6.5}});
    p.drawLine(QPointF(10.2, 10), QPointF(10.2, 16.5));
    p.drawLine(QPointF(13.8, 10), QPointF(13.8, 16.5));
}

void pencil(QPainter &p, const QColor &c)
{
    outline(p, c);
    polyline(p, {{5, 19}, {5.8, 15}, {15.5, 5.3}, {18.7, 8.5}, {9, 18.2}}, true);
    p.drawLine(QPointF(13.3, 7.5), QPointF(16.5, 10.7));
    p.drawLine(QPointF(5, 21), QPointF(19, 21));
}

void eye(QPainter &p, const QColor &c, bool crossed)
{
    outline(p, c);
    QPainterPath lid(QPointF(2.5, 12));
    lid.cubicTo(7, 5, 17, 5, 21.5, 12);
    lid.cubicTo(17, 19, 7, 19, 2.5, 12);
    p.drawPath(lid);
    p.drawEllipse(QPointF(12, 12), 3, 3);
    // The slash is drawn last, over the lid and pupil, in the same colour.
    if (crossed)
        p.drawLine(QPointF(4.5, 19.5), QPointF(19.5, 4.5));
}

void refresh(QPainter &p, const QColor &c)
{
    outline(p, c);
    QPainterPath arc;
    arc.arcMoveTo(QRectF(4.5, 4.5, 15, 15), 60);
    // Ends at 340 degrees, leaving a gap of 80 degrees on the right; the arrow head marks the 60
    // degree end.
    arc.arcTo(QRectF(4.5, 4.5, 15, 15), 60, 280);
    p.drawPath(arc);
    polyline(p, {{14.3, 3.2}, {16.2, 6.2}, {12.8, 7.6}});
}

void magnifier(QPainter &p, const QColor &c, int lines)
{
    outline(p, c);
    p.drawEllipse(QPointF(10.5, 10.5), 6.5, 6.5);
    outline(p, c, 2.4);
    p.drawLine(QPointF(15.3, 15.3), QPointF(20, 20));
    outline(p, c, 1.5);
    // A count of 1 means a play triangle in the lens, not a single line. Other counts draw that
    // many bars, and zero or less leaves the lens empty.
    if (lines == 1) {
        QPolygonF tri;
        tri << QPointF(9, 7.6) << QPointF(13.2, 10.5) << QPointF(9, 13.4);
        fill(p, c);
        p.drawPolygon(tri);
    } else {
        for (int i = 0; i < lines; ++i) {
            // Centres the bars on the lens at y = 10.5, 3 units apart: two bars lie at 9 and 12,
            // three at 7.5, 10.5 and 13.5.
            const qreal y = 10.5 + (i - (lines - 1) / 2.0) * 3;
            p.drawLine(QPointF(8, y), QPointF(13, y));
        }
    }
}

void back(QPainter &p, const QColor &c)
{
    outline(p, c);
    polyline(p, {{9, 5.5}, {4, 10.5}, {9, 15.5}});
    QPainterPath tail(QPointF(4, 10.5));
    tail.lineTo(14, 10.5);
    tail.cubicTo(18, 10.5, 20, 13, 20, 15);
    tail.cubicTo(20, 17.5, 18, 19.5, 14, 19.5);
    tail.lineTo(11, 19.5);
    p.drawPath(tail);
}

void lightning(QPainter &p, const QColor &c)
{
    outline(p, c);
    p.drawEllipse(QPointF(12, 12), 9, 9);
    fill(p, c);
    QPolygonF bolt;
    bolt << QPointF(13, 5.5) << QPointF(8, 13) << QPointF(11.5, 13) << QPointF(10.5, 18.5)
         << QPointF(16, 10.5) << QPointF(12.5, 10.5);
    p.drawPolygon(bolt);
}

void hourglass(QPainter &p, const QColor &c)
{
    outline(p, c);
    p.drawLine(QPointF(6, 3.5), QPointF(18, 3.5));
    p.drawLine(QPointF(6, 20.5), QPointF(18, 20.5));
    QPainterPath glass(QPointF(7.5, 3.5));
    glass.cubicTo(7.5, 9, 11, 10, 11, 12);
    glass.cubicTo(11, 14, 7.5, 15, 7.5, 20.5);
    // Starts the right side as its own subpath, so no line crosses the neck, which stays open from
    // x = 11 to 13.
    glass.moveTo(16.5, 3.5);
    glass.cubicTo(16.5, 9, 13, 10, 13, 12);
    glass.cubicTo(13, 14, 16.5, 15, 16.5, 20.5);
    p.drawPath(glass);
    fill(p, c);
    QPolygonF sand;
    sand << QPointF(9, 20) << QPointF(12, 16) << QPointF(15, 20);
    p.drawPolygon(sand);
}

void stopwatch(QPainter &p, const QColor &c)
{
    outline(p, c);
    p.drawEllipse(QPointF(12, 13.5), 7.5, 7.5);
    p.drawLine(QPointF(10, 3.5), QPointF(14, 3.5));
    p.drawLine(QPointF(12, 3.5), QPointF(12, 6));
    p.drawLine(QPointF(12, 13.5), QPointF(14.8, 10.5));
}

void pastClock(QPainter &p, const QColor &c)
{
    outline(p, c);
    QPainterPath arc;
    arc.arcMoveTo(QRectF(3.5, 3.5, 17, 17), 200);
    // The negative sweep runs clockwise from 200 degrees to 240, leaving a gap of 40 degrees at
    // the lower left. The arrow head is at the start of the arc, so it points anticlockwise, back
    // in time.
    arc.arcTo(QRectF(3.5, 3.5, 17, 17), 200, -320);
    p.drawPath(arc);
    polyline(p, {{3, 9.5}, {4.2, 13.5}, {7.8, 11.5}});
    polyline(p, {{12, 7.5}, {12, 12}, {15, 14}});
}

void licence(QPainter &p, const QColor &c)
{
    outline(p, c);
    p.drawRoundedRect(QRectF(4, 3.5, 13, 17), 1.5, 1.5);
    p.drawLine(QPointF(7, 8), QPointF(14, 8));
    p.drawLine(QPointF(7, 11.5), QPointF(12, 11.5));
    // Only the brush changes and the outline pen stays. The white seal hides the page's right edge
    // at x = 17 beneath it.
    p.setBrush(colour::white);
    p.drawEllipse(QPointF(16.5, 16), 3.2, 3.2);
    p.drawLine(QPointF(15, 19), QPointF(14.5, 22));
    p.drawLine(QPointF(18, 19), QPointF(18.5, 22));
}

void helpBook(QPainter &p, const QColor &c)
{
    outline(p, c);
    p.drawEllipse(QPointF(12, 12), 9, 9);
    // The circle is already drawn at full size; only the question mark shrinks. Its strokes shrink
    // too, from 2.0 to 1.6 units at a stroke scale of 1.
    p.save();
    p.translate(12, 12);
    p.scale(0.8, 0.8);
    p.translate(-12, -12);
    question(p, c);
    p.restore();
}

void emptyTray(QPainter &p, const QColor &c)
{
    outline(p, c);
    polyline(p, {{3.5, 13}, {6.5, 5.5}, {17.5, 5.5}, {20.5, 13}, {20.5, 19}, {3.5, 19}}, true);
    polyline(p, {{3.5, 13}, {8.5, 13}, {9.5, 15.5}, {14.5, 15.5}, {15.5, 13}, {20.5, 13}});
}

void spinner(QPainter &p, const QColor &c, int frame, int frames)
{
    const int dots = 8;
    for (int i = 0; i < dots; ++i) {
        // The leading dot is the strongest; the tail fades out.
        const int age = (frame - i + dots * frames) % dots;
        QColor dot = c;
        // Replaces any alpha in the given colour. Over ages 0 to 7 the opacity falls from 1.0 to
        // 0.23 and the radius below from 2.1 to 1.26.
        dot.setAlphaF(1.0 - age * 0.11);
        // Subtracting a quarter turn puts dot 0 at the top; with y pointing down, higher dots
        // follow clockwise.
        const qreal a = i * 2 * M_PI / dots - M_PI / 2;
        fill(p, dot);
        p.drawEllipse(QPointF(12 + 7.5 * qCos(a), 12 + 7.5 * qSin(a)), 2.1 - age * 0.12, 2.1 - age * 0.12);
    }
}

void logo(QPainter &p)
{
    // Unlike the other glyphs the mark takes no colour. The background is painted first, and the
    // hollow white outlines let it show through.
    fill(p, colour::accent);
    p.drawRoundedRect(QRectF(1, 1, 22, 22), 5, 5);
    // A stream going down into a drive: copying recordings onto local disks.
    outline(p, colour::white, 2.2);
    p.drawLine(QPointF(12, 4.5), QPointF(12, 12.5));
    polyline(p, {{8.5, 9.5}, {12, 13}, {15.5, 9.5}});
    p.drawRoundedRect(QRectF(5, 15, 14, 4.5), 1.2, 1.2);
    fill(p, colour::white);
    p.drawEllipse(QPointF(16, 17.25), 0.9, 0.9);
}

} // namespace skin
