/*
 * Builds the table that maps a picture's path below the output folder to the recipe that draws it:
 * pixel size, frame count, frame delay and a draw function. Small factories such as `icon`,
 * `pixels` and `shrunk` wrap a glyph in a scale or a size, and `build` fills the table with their
 * results. Nothing is painted while the table is made; the draw functions run later, one call per
 * frame, each on a new transparent image with its own painter. They therefore carry copies of what
 * they need, and may leave the painter scaled or moved when they end. The stroke scale is the
 * exception: it is set without a painter and has to be put back by hand.
 */
#include "recipes.h"

#include "glyphs.h"

#include <QPainterPath>

namespace skin {
namespace {

using Glyph = std::function<void(QPainter &)>;

// A glyph drawn in the 24 x 24 design box, scaled to a square of `side` pixels.
Recipe icon(int side, Glyph g)
{
    // One frame and no delay, so the frame number is ignored. The divisor is 24.0 because integer
    // division would turn a side of 12 or 16 into a scale of 0. With side 16 the scale is 0.667,
    // and the design centre (12, 12) lands on pixel position (8, 8).
    return Recipe{QSize(side, side), 1, 0, [g, side](QPainter &p, int) {
                      p.scale(side / 24.0, side / 24.0);
                      g(p);
                  }};
}

// A picture drawn in pixel coordinates of its own size.
Recipe pixels(QSize size, Glyph g)
{
    // No scale is set here, so a glyph made for the 24-unit box has to be scaled by the function
    // passed in, as `checkBox` does for its tick.
    return Recipe{size, 1, 0, [g](QPainter &p, int) { g(p); }};
}

// Not every control gives each state a look of its own: `checkBox`, `toggle` and `radio` have no
// branch for Pressed and would draw it like Normal. The tab and slider pictures use Pressed for
// their "_sel" files.
enum class State { Normal, Hover, Pressed, Disabled };

// Colour of a glyph that sits on a control. Normal leaves the switch and takes the return below
// it, so the function yields a colour on every path, and without a default label a compiler can
// still warn about an enumerator that was added but not handled.
QColor stateColour(State s)
{
    switch (s) {
    case State::Hover: return colour::accentHover;
    case State::Pressed: return colour::accentPressed;
    case State::Disabled: return colour::disabled;
    case State::Normal: break;
    }
    return colour::icon;
}

// Handles use another scale of greys than glyphs do: a resting handle has the grey that
// `stateColour` gives to a disabled glyph, and a disabled handle takes the line colour instead.
// The two functions cannot be swapped for one another.
QColor handleColour(State s)
{
    switch (s) {
    case State::Hover: return colour::light;
    case State::Pressed: return colour::icon;
    case State::Disabled: return colour::line;
    case State::Normal: break;
    }
    return colour::disabled;
}

// Check box: 16 x 16, `mark` 0 empty, 1 checked, 2 partly checked.
Recipe checkBox(int mark, State s)
{
    return pixels(QSize(16, 16), [mark, s](QPainter &p) {
        const bool dis = s == State::Disabled;
        // The disabled form of the accent is a literal that `toggle` and `radio` repeat, so a
        // change of shade has to be made in all three to keep the controls alike.
        const QColor accent = dis ? QColor(0xF5, 0xA8, 0xAA) : (s == State::Hover ? colour::accentHover : colour::accent);
        const QRectF box(1, 1, 14, 14);
        if (mark == 1) {
            fill(p, accent);
            p.drawRoundedRect(box, 2, 2);
            // The tick is laid out in the 24-unit box while the square around it is in pixels, so
            // the scale is set after the square is drawn. The early return keeps the pixel
            // coordinates further down from being used under this scale.
            p.scale(16 / 24.0, 16 / 24.0);
            check(p, colour::white);
            return;
        }
        // The first match decides the frame: disabled gives the line colour, then hover or the
        // partly checked mark gives the accent, and what is left, the plain empty box, gets grey.
        p.setPen(QPen(dis ? colour::line : (s == State::Hover || mark == 2 ? accent : colour::disabled), 1));
        p.setBrush(dis ? colour::bar : colour::white);
        // A one-pixel pen is centred on its path. Moving the box in by half a pixel puts the edges
        // at 1.5 and 14.5, so each straight side covers one whole pixel column or row instead of
        // being smeared over two.
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        if (mark == 2) {
            fill(p, accent);
            p.drawRect(QRectF(4.5, 4.5, 7, 7));
        }
    });
}

// Switch: 36 x 20 pill with a round knob.
Recipe toggle(bool on, State s)
{
    return pixels(QSize(36, 20), [on, s](QPainter &p) {
        QColor track = on ? colour::accent : colour::disabled;
        // Each test replaces the colour chosen before it. A state that is neither Hover nor
        // Disabled keeps the track colour from the first line.
        if (s == State::Hover)
            track = on ? colour::accentHover : colour::light;
        if (s == State::Disabled)
            track = on ? QColor(0xF5, 0xA8, 0xAA) : colour::line;
        fill(p, track);
        // The radius is half of the 16-pixel height, which makes both ends full half circles.
        p.drawRoundedRect(QRectF(1, 2, 34, 16), 8, 8);
        fill(p, colour::white);
        // The knob spans x 4 to 16 when off and 20 to 32 when on. With the track running from 1 to
        // 35, that leaves the same 3 pixels at the outer end in both positions; moving one centre
        // means moving the other to match.
        p.drawEllipse(QPointF(on ? 26 : 10, 10), 6, 6);
    });
}

// Radio button: 16 x 16 ring, with a dot when selected.
Recipe radio(bool selected, State s)
{
    return pixels(QSize(16, 16), [selected, s](QPainter &p) {
        const bool dis = s == State::Disabled;
        QColor ring = selected ? colour::accent : colour::disabled;
        // Hover colours the ring the same whether or not the button is selected; the dot below is
        // what still tells the two apart.
        if (s == State::Hover)
            ring = colour::accentHover;
        if (dis)
            ring = selected ? QColor(0xF5, 0xA8, 0xAA) : colour::line;
        p.setPen(QPen(ring, 1.2));
        p.setBrush(dis ? colour::bar : colour::white);
        // The radius plus half the pen is 6.6 + 0.6 = 7.2, so the ring ends 0.8 pixels inside the
        // 16-pixel picture and is not cut off.
        p.drawEllipse(QPointF(8, 8), 6.6, 6.6);
        if (selected) {
            // The dot takes the final ring colour, so hover and disabled shades reach it without
            // tests of its own. Its radius is half that of the ring.
            fill(p, ring);
            p.drawEllipse(QPointF(8, 8), 3.3, 3.3);
        }
    });
}

// Input frame for border images: 40 x 32, white with a one-pixel frame.
Recipe inputBox(const QColor &border, const QColor &background)
{
    return pixels(QSize(40, 32), [border, background](QPainter &p) {
        p.setPen(QPen(border, 1));
        p.setBrush(background);
        // The half-pixel inset makes the one-pixel frame fill the outermost pixel row and column
        // on each side: the path runs from 0.5 to 39.5 across and from 0.5 to 31.5 down.
        p.drawRoundedRect(QRectF(0.5, 0.5, 39, 31), 2, 2);
    });
}

// Small arrow for scroll bars, spin boxes and sort marks.
Recipe smallArrow(QSize size, Dir d, const QColor &c)
{
    return pixels(size, [size, d, c](QPainter &p) {
        // Width and height are scaled apart, so an arrow in a picture that is not square is
        // stretched to fit. At 16 x 14 the factors are 0.667 across and 0.583 down, which makes
        // the spin-box arrows slightly flat.
        p.scale(size.width() / 24.0, size.height() / 24.0);
        triangle(p, c, d, 5.5);
    });
}

// Scroll-bar handle: a rounded bar filling the picture.
Recipe handle(QSize size, State s)
{
    return pixels(size, [size, s](QPainter &p) {
        fill(p, handleColour(s));
        // Half of the shorter side rounds the ends in either direction: 40 x 8 and 8 x 40 both
        // give a radius of 4, so horizontal and vertical bars share this function.
        const qreal r = qMin(size.width(), size.height()) / 2.0;
        p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), r, r);
    });
}

// A flat colour strip (password strength, slider grooves).
Recipe strip(QSize size, const QColor &c)
{
    return pixels(size, [size, c](QPainter &p) {
        fill(p, c);
        // Half the height gives round ends as long as the strip is wider than it is high, as 48 x
        // 4 and 100 x 4 are, both with radius 2. An upright strip would need the shorter side, as
        // in `handle`.
        const qreal r = size.height() / 2.0;
        p.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), r, r);
    });
}

// Title-bar button: grey glyph; the pressed form has a grey (red for close)
// background square.
Recipe titleButton(Glyph g, bool pressed, bool danger = false)
{
    return icon(24, [g, pressed, danger](QPainter &p) {
        // The background goes down before the glyph and outside the shrinking below, so it fills
        // the whole picture. `danger` has an effect only together with `pressed`.
        if (pressed) {
            fill(p, danger ? colour::accent : colour::pressed);
            p.drawRect(QRectF(0, 0, 24, 24));
        }
        p.save();
        // The three calls shrink the glyph about the centre of the box rather than about its
        // corner. A point at 6 moves to 12 + (6 - 12) * 0.75 = 7.5, while 12 stays where it is.
        p.translate(12, 12);
        p.scale(0.75, 0.75);
        p.translate(-12, -12);
        g(p);
        p.restore();
    });
}

// Step mark of the first-run guide: a numbered disc.
Recipe stepMark(int n, bool current)
{
    // The guide's step marks fill their 32 by 32 labels as backgrounds.
    return icon(32, [n, current](QPainter &p) {
        if (current) {
            fill(p, colour::blue);
            p.drawEllipse(QPointF(12, 12), 11, 11);
            digit(p, colour::white, n);
        } else {
            p.setPen(QPen(colour::disabled, 1.5));
            p.setBrush(colour::white);
            // The outline reaches 10.5 + 0.75 = 11.25 units from the centre, which is 15 pixels at
            // side 32. The picture's half width is 16, so a larger radius or a thicker pen would
            // soon be clipped.
            p.drawEllipse(QPointF(12, 12), 10.5, 10.5);
            digit(p, colour::light, n);
        }
    });
}

// A glyph drawn smaller inside its box (for marks that sit beside text).
Glyph shrunk(Glyph g, qreal factor)
{
    // Returns a glyph again, so it can be passed to `icon`, whose scale then multiplies with this
    // one. With factor 0.8 the box from 0 to 24 shrinks to 2.4 to 21.6. The lambda holds its own
    // copy of `g`, since callers pass temporaries.
    return [g, factor](QPainter &p) {
        p.save();
        p.translate(12, 12);
        p.scale(factor, factor);
        p.translate(-12, -12);
        g(p);
        p.restore();
    };
}

// Calendar with a clock in its lower right corner: a scheduled plan.
Glyph scheduleGlyph(const QColor &c)
{
    return [c](QPainter &p) {
        outline(p, c);
        p.drawLine(QPointF(4, 10), QPointF(14, 10));
        // The frame is an open path that runs clockwise from the bottom edge, round the left and
        // top, to the right edge. It stops at x 11 below and y 11 on the right, because the clock
        // circle starts at 12.5 in both directions; closing the path would draw lines through the
        // clock.
        QPainterPath frame(QPointF(11, 20));
        frame.lineTo(5.5, 20);
        frame.quadTo(4, 20, 4, 18.5);
        frame.lineTo(4, 7);
        frame.quadTo(4, 5.5, 5.5, 5.5);
        frame.lineTo(18.5, 5.5);
        frame.quadTo(20, 5.5, 20, 7);
        frame.lineTo(20, 11);
        p.drawPath(frame);
        p.drawLine(QPointF(8.5, 3.5), QPointF(8.5, 7));
        p.drawLine(QPointF(15.5, 3.5), QPointF(15.5, 7));
        p.drawEllipse(QPointF(17, 17), 4.5, 4.5);
        // The hands get a thinner pen than the rest, so it is set after the circle. They meet at
        // the circle's centre, (17, 17).
        outline(p, c, 1.4);
        polyline(p, {{17, 14.8}, {17, 17}, {18.6, 18}});
    };
}

// Empty-state picture: grey line art on a pale disc.
Recipe illustration(QSize size, Glyph g, bool redAccent)
{
    return pixels(size, [size, g, redAccent](QPainter &p) {
        // All measures derive from the shorter side, so disc and glyph stay round and centred in a
        // wide picture. For 221 x 180 the side is 180, the disc radius 82.8 and the glyph box 108
        // pixels wide.
        const qreal side = qMin(size.width(), size.height());
        const QPointF c(size.width() / 2.0, size.height() / 2.0);
        fill(p, colour::bar);
        p.drawEllipse(c, side * 0.46, side * 0.46);
        p.save();
        p.translate(c.x() - side * 0.3, c.y() - side * 0.3);
        p.scale(side * 0.6 / 24, side * 0.6 / 24);
        // Counters the scale set above, so that line width does not grow with the picture. At side
        // 180 the painter scale is 4.5 and this factor 0.309; a 1.8-unit pen multiplied by both is
        // 2.5 pixels wide. At side 38 the values are 0.95 and 1.462, again giving 2.5.
        setStrokeScale(24 / (side * 0.6) * 2.5 / 1.8);
        g(p);
        // The stroke scale does not belong to the painter, so `restore` cannot undo it. Left as it
        // was, it would carry over into the pictures drawn after this one.
        setStrokeScale(1.0);
        // Has to come before the accent dot, which is placed in pixels. It also drops any
        // transform the glyph left behind, as the one for img_home_empty.png does.
        p.restore();
        if (redAccent) {
            fill(p, colour::accent);
            p.drawEllipse(QPointF(c.x() + side * 0.3, c.y() - side * 0.28), side * 0.05, side * 0.05);
        }
    });
}

// Default video picture: a pale frame with a camera in the middle.
Recipe defaultVideoPicture()
{
    return pixels(QSize(128, 72), [](QPainter &p) {
        fill(p, colour::bar);
        p.drawRect(QRectF(0, 0, 128, 72));
        // Moving before scaling keeps the offset in pixels. The camera's box is 32 pixels wide, so
        // its centre lies at (48 + 16, 20 + 16) = (64, 36), the middle of 128 x 72.
        p.translate(48, 20);
        p.scale(32 / 24.0, 32 / 24.0);
        videoCamera(p, colour::disabled);
    });
}

// Boxed chevron (open and closed device rows).
Glyph boxedChevron(Dir d)
{
    return [d](QPainter &p) {
        outline(p, colour::disabled, 1.2);
        p.drawRoundedRect(QRectF(4.5, 4.5, 15, 15), 2, 2);
        chevron(p, colour::icon, d, 3.2);
    };
}

// Fold handle of the error panel: 66 x 12 tab with a chevron.
Recipe foldTab(Dir d)
{
    return pixels(QSize(66, 12), [d](QPainter &p) {
        fill(p, colour::bar);
        // The tab is 66 pixels wide at the bottom and 54 at the top. It keeps this shape for both
        // directions; only the chevron turns.
        polyline(p, {{0, 12}, {6, 0}, {60, 0}, {66, 12}}, true);
        // The chevron box is scaled to 12 pixels, the full height of the tab, so starting at 27
        // puts its centre at 33, half of 66.
        p.translate(27, -0);
        p.scale(12 / 24.0, 12 / 24.0);
        chevron(p, colour::icon, d, 4.5);
    });
}

QHash<QString, Recipe> build()
{
    QHash<QString, Recipe> r;
    const QString cb = QStringLiteral("Control/CheckBox/");
    r[cb + "checkbox_nor.png"] = checkBox(0, State::Normal);
    r[cb + "checkbox_hover.png"] = checkBox(0, State::Hover);
    r[cb + "checkbox_dis.png"] = checkBox(0, State::Disabled);
    r[cb + "checkboxon_nor.png"] = checkBox(1, State::Normal);
    r[cb + "checkboxon_hover.png"] = checkBox(1, State::Hover);
    r[cb + "checkboxon_dis.png"] = checkBox(1, State::Disabled);
    r[cb + "halfcheckbox_nor.png"] = checkBox(2, State::Normal);
    r[cb + "halfcheckbox_hover.png"] = checkBox(2, State::Hover);
    r[cb + "halfcheckbox_dis.png"] = checkBox(2, State::Disabled);
    r[cb + "On.png"] = toggle(true, State::Normal);
    r[cb + "On_dis.png"] = toggle(true, State::Disabled);
    r[cb + "Off.png"] = toggle(false, State::Normal);
    r[cb + "Off_hov.png"] = toggle(false, State::Hover);
    r[cb + "Off_dis.png"] = toggle(false, State::Disabled);

    const QString combo = QStringLiteral("Control/ComboBox/");
    // File name suffix and look belong together; the scroll-bar loop further down goes through the
    // same list.
    const std::pair<const char *, State> states[] = {
        {"", State::Normal}, {"_hover", State::Hover}, {"_click", State::Pressed}, {"_dis", State::Disabled}};
    for (const auto &st : states) {
        const State s = st.second;
        r[combo + "dropdown_btn" + st.first + ".png"] = pixels(QSize(24, 30), [s](QPainter &p) {
            p.setPen(QPen(colour::line, 1));
            // At x 0.5 the one-pixel pen fills the leftmost column, and the line stops 6 pixels
            // short of the top and bottom edges.
            p.drawLine(QPointF(0.5, 6), QPointF(0.5, 24));
            // Centres the 24-unit box in the height of 30. The width is already 24, so no scale is
            // needed.
            p.translate(0, 3);
            chevron(p, stateColour(s), Dir::Down, 3.2);
        });
        r[combo + "icon_drop-down" + st.first + ".png"] = smallArrow(QSize(12, 12), Dir::Down, stateColour(s));
        // The browse button of a path field: it opens a file dialog.
        r[combo + "browse_btn" + st.first + ".png"] = pixels(QSize(24, 30), [s](QPainter &p) {
            p.setPen(QPen(colour::line, 1));
            p.drawLine(QPointF(0.5, 6), QPointF(0.5, 24));
            p.translate(3, 4);
            // The folder's box becomes 19.2 pixels wide and covers x 3 to 22.2, clear of the
            // separator at the left edge.
            p.scale(0.8, 0.8);
            folder(p, stateColour(s));
        });
    }
    r[combo + "ic_arrowdown.png"] = icon(12, [](QPainter &p) { chevron(p, colour::icon, Dir::Down); });

    const QString dlg = QStringLiteral("Control/Dialog/");
    r[dlg + "bg.png"] = inputBox(colour::line, colour::white);
    r[dlg + "system-info_bg.png"] = pixels(QSize(360, 200), [](QPainter &p) {
        p.setPen(QPen(colour::line, 1));
        p.setBrush(colour::white);
        p.drawRect(QRectF(0.5, 0.5, 359, 199));
        fill(p, colour::accent);
        // Drawn after the frame, so the coloured band covers the frame's top edge.
        p.drawRect(QRectF(0, 0, 360, 4));
        p.translate(300, 140);
        p.scale(48 / 24.0, 48 / 24.0);
        // Set last so that it fades the logo alone and not the frame or the band. The logo's box
        // ends at (348, 188), 12 pixels from the right and bottom edges.
        p.setOpacity(0.08);
        logo(p);
    });
    r[dlg + "tipbox_close.png"] = icon(16, [](QPainter &p) { cross(p, colour::light); });
    r[dlg + "tipbox_close_hover.png"] = icon(16, [](QPainter &p) { cross(p, colour::accent); });

    const QString le = QStringLiteral("Control/LineEdit/");
    r[le + "inputbox.png"] = inputBox(colour::disabled, colour::white);
    r[le + "inputbox_hover.png"] = inputBox(colour::light, colour::white);
    r[le + "inputbox_selected.png"] = inputBox(colour::accent, colour::white);
    r[le + "inputbox_dis.png"] = inputBox(colour::line, colour::bar);

    // A still picture of the spinner's frame 0, drawn with the same arguments and size as the
    // first frame of waiting.gif.
    r["Control/Loading/Obj-1.png"] = icon(32, [](QPainter &p) { spinner(p, colour::accent, 0, 8); });

    const QString other = QStringLiteral("Control/Other/");
    r[other + "bg_list.png"] = pixels(QSize(32, 32), [](QPainter &p) {
        fill(p, colour::bar);
        p.drawRect(QRectF(0, 0, 32, 32));
        fill(p, colour::line);
        // Fills the bottom pixel row, y 31, as a rectangle on whole pixels, so no half-pixel
        // offset is needed as it would be with a pen.
        p.drawRect(QRectF(0, 31, 32, 1));
    });
    r[other + "icon_listsort_up.png"] = smallArrow(QSize(10, 10), Dir::Up, colour::light);
    r[other + "icon_listsort_up_hover.png"] = smallArrow(QSize(10, 10), Dir::Up, colour::accent);
    r[other + "icon_listsort_down.png"] = smallArrow(QSize(10, 10), Dir::Down, colour::light);
    r[other + "icon_listsort_down_hover.png"] = smallArrow(QSize(10, 10), Dir::Down, colour::accent);
    r[other + "icon_listtitle_line.png"] = pixels(QSize(2, 16), [](QPainter &p) {
        fill(p, colour::disabled);
        // Half of the width stays empty: the left column is painted and the right one keeps the
        // transparent background.
        p.drawRect(QRectF(0, 0, 1, 16));
    });

    const QString pw = QStringLiteral("Control/Password/");
    r[pw + "green.png"] = strip(QSize(48, 4), colour::green);
    r[pw + "grey.png"] = strip(QSize(48, 4), colour::line);
    r[pw + "red.png"] = strip(QSize(48, 4), colour::accent);
    r[pw + "yellow.png"] = strip(QSize(48, 4), colour::orange);

    const QString rad = QStringLiteral("Control/Radio/");
    r[rad + "Radio.png"] = radio(false, State::Normal);
    r[rad + "Radio_hover.png"] = radio(false, State::Hover);
    r[rad + "Radio_dis.png"] = radio(false, State::Disabled);
    r[rad + "Radio_sel.png"] = radio(true, State::Normal);
    r[rad + "Radio_sel_hover.png"] = radio(true, State::Hover);
    r[rad + "Radio_sel_dis.png"] = radio(true, State::Disabled);
    // In this folder the On and Off names repeat the radio pictures above, whereas the same names
    // in the check-box folder are switches.
    r[rad + "On.png"] = radio(true, State::Normal);
    r[rad + "On_dis.png"] = radio(true, State::Disabled);
    r[rad + "Off.png"] = radio(false, State::Normal);
    r[rad + "Off_hov.png"] = radio(false, State::Hover);
    r[rad + "Off_dis.png"] = radio(false, State::Disabled);

    const QString hs = QStringLiteral("Control/ScrollBar/horizontal/");
    const QString vs = QStringLiteral("Control/ScrollBar/vertical/");
    for (const auto &st : states) {
        const QString suffix = QString::fromLatin1(st.first) + ".png";
        const State s = st.second;
        // Arrows skip the handle's hover shade and go straight to its pressed one. Traced through
        // this line and the next: Normal gives `light`, Hover gives `icon`, Pressed gives `text`,
        // and Disabled gives `line`.
        const QColor arrowColour = s == State::Normal ? colour::light : handleColour(s == State::Hover ? State::Pressed : s);
        const QColor c = s == State::Pressed ? colour::text : arrowColour;
        r[hs + "sliderbar_btn" + suffix] = handle(QSize(40, 8), s);
        r[hs + "sliderbar_left" + suffix] = smallArrow(QSize(10, 10), Dir::Left, c);
        r[hs + "sliderbar_right" + suffix] = smallArrow(QSize(10, 10), Dir::Right, c);
        r[vs + "sliderbar_btn" + suffix] = handle(QSize(8, 40), s);
        r[vs + "sliderbar_up" + suffix] = smallArrow(QSize(10, 10), Dir::Up, c);
        r[vs + "sliderbar_down" + suffix] = smallArrow(QSize(10, 10), Dir::Down, c);
        // This thinner handle gets no disabled picture, unlike the other scroll-bar parts made in
        // the loop.
        if (s != State::Disabled)
            r[vs + "scrollbar_btn" + suffix] = handle(QSize(6, 40), s);
    }

    const QString sl = QStringLiteral("Control/Slider/");
    r[sl + "slider-normal.png"] = strip(QSize(100, 4), colour::accent);
    r[sl + "slider-dis.png"] = strip(QSize(100, 4), colour::disabled);
    const std::pair<const char *, State> thumbs[] = {
        {"thumb.png", State::Normal}, {"thumb_hover.png", State::Hover}, {"thumb_sel.png", State::Pressed}};
    for (const auto &t : thumbs) {
        const State s = t.second;
        r[sl + t.first] = pixels(QSize(14, 14), [s](QPainter &p) {
            p.setPen(QPen(s == State::Pressed ? colour::accentPressed : colour::accent, 1.5));
            // At rest the thumb is white inside a coloured outline. Hover and pressed fill it, and
            // the white centre dot below then keeps it recognisable as a ring.
            p.setBrush(s == State::Normal ? colour::white : (s == State::Hover ? colour::accentHover : colour::accentPressed));
            p.drawEllipse(QPointF(7, 7), 5.8, 5.8);
            if (s != State::Normal) {
                fill(p, colour::white);
                p.drawEllipse(QPointF(7, 7), 2, 2);
            }
        });
    }

    const QString sp = QStringLiteral("Control/SpinBox/");
    r[sp + "add_nor.png"] = icon(16, [](QPainter &p) { plus(p, colour::icon); });
    r[sp + "ic_add_nor.png"] = icon(16, [](QPainter &p) { plus(p, colour::icon); });
    r[sp + "ic_add_dis.png"] = icon(16, [](QPainter &p) { plus(p, colour::disabled); });
    r[sp + "ic_reduce.png"] = icon(16, [](QPainter &p) { minus(p, colour::icon); });
    r[sp + "ic_reduce_dis.png"] = icon(16, [](QPainter &p) { minus(p, colour::disabled); });
    r[sp + "up_btn.png"] = smallArrow(QSize(16, 14), Dir::Up, colour::icon);
    r[sp + "up_btn_hover.png"] = smallArrow(QSize(16, 14), Dir::Up, colour::accent);
    r[sp + "up_btn_dis.png"] = smallArrow(QSize(16, 14), Dir::Up, colour::disabled);
    r[sp + "down_btn.png"] = smallArrow(QSize(16, 14), Dir::Down, colour::icon);
    r[sp + "down_btn_hover.png"] = smallArrow(QSize(16, 14), Dir::Down, colour::accent);
    r[sp + "down_btn_dis.png"] = smallArrow(QSize(16, 14), Dir::Down, colour::disabled);
    r[sp + "inputbox.png"] = inputBox(colour::disabled, colour::white);
    r[sp + "inputbox_hover.png"] = inputBox(colour::light, colour::white);
    r[sp + "inputbox_dis.png"] = inputBox(colour::line, colour::bar);
    r[sp + "inputbox_yellow.png"] = inputBox(colour::orange, colour::white);

    const QString sc = QStringLiteral("Control/StrangeControl/");
    r[sc + "images_selected_bg.png"] = pixels(QSize(60, 40), [](QPainter &p) {
        QColor tint = colour::accent;
        // Alpha 30 of 255 is about 12 percent, so what lies beneath shows through. `tint` is a
        // copy, which leaves the frame's accent opaque.
        tint.setAlpha(30);
        p.setPen(QPen(colour::accent, 1));
        p.setBrush(tint);
        p.drawRect(QRectF(0.5, 0.5, 59, 39));
    });
    const std::pair<const char *, State> tabStates[] = {
        {"", State::Normal}, {"_hover", State::Hover}, {"_sel", State::Pressed}};
    for (const auto &st : tabStates) {
        const State s = st.second;
        // Selection arrives as Pressed and takes the accent, while hover takes the colour named
        // `pressed`.
        const QColor face = s == State::Normal ? colour::bar : (s == State::Hover ? colour::pressed : colour::accent);
        r[sc + "label_left" + st.first + ".png"] = pixels(QSize(12, 24), [face](QPainter &p) {
            fill(p, face);
            // The corners curve over 6 pixels on the left, and the right side is a straight edge
            // at x 12.
            QPainterPath end(QPointF(12, 0));
            end.lineTo(6, 0);
            end.quadTo(0, 0, 0, 6);
            end.lineTo(0, 18);
            end.quadTo(0, 24, 6, 24);
            end.lineTo(12, 24);
            end.closeSubpath();
            p.drawPath(end);
        });
        r[sc + "label_right" + st.first + ".png"] = pixels(QSize(12, 24), [face](QPainter &p) {
            fill(p, face);
            // Mirror image of the left end, with each x replaced by 12 - x. A change to one curve
            // has to be made in the other too.
            QPainterPath end(QPointF(0, 0));
            end.lineTo(6, 0);
            end.quadTo(12, 0, 12, 6);
            end.lineTo(12, 18);
            end.quadTo(12, 24, 6, 24);
            end.lineTo(0, 24);
            end.closeSubpath();
            p.drawPath(end);
        });
        r[sc + "scenetag" + st.first + ".png"] = pixels(QSize(60, 24), [face, s](QPainter &p) {
            fill(p, face);
            // The outline comes to a point at (59, 12), one pixel inside the right edge, and the
            // dot below sits where the slanted part begins.
            polyline(p, {{0, 2}, {50, 2}, {59, 12}, {50, 22}, {0, 22}}, true);
            fill(p, s == State::Pressed ? colour::white : colour::light);
            p.drawEllipse(QPointF(50, 12), 2, 2);
        });
    }

    const QString ti = QStringLiteral("Control/Title/");
    const Glyph closeGlyph = [](QPainter &p) { cross(p, colour::icon, 6); };
    // The pressed close button has an accent background, so it needs a white cross in place of the
    // grey one.
    const Glyph closeWhite = [](QPainter &p) { cross(p, colour::white, 6); };
    const Glyph maxGlyph = [](QPainter &p) {
        outline(p, colour::icon);
        p.drawRect(QRectF(6, 6, 12, 12));
    };
    const Glyph minGlyph = [](QPainter &p) { minus(p, colour::icon); };
    const Glyph recoverGlyph = [](QPainter &p) {
        outline(p, colour::icon);
        p.drawRect(QRectF(5.5, 9, 9.5, 9.5));
        // Draws just the part of the rear window that the front one leaves visible. The line
        // starts on the front square's top edge at (9, 9) and ends on its right edge at (15, 15).
        polyline(p, {{9, 9}, {9, 5.5}, {18.5, 5.5}, {18.5, 15}, {15, 15}});
    };
    const Glyph infoGlyph = [](QPainter &p) {
        outline(p, colour::icon);
        p.drawEllipse(QPointF(12, 12), 9, 9);
        info(p, colour::icon);
    };
    r[ti + "close.png"] = titleButton(closeGlyph, false);
    r[ti + "close_click.png"] = titleButton(closeWhite, true, true);
    r[ti + "maximize.png"] = titleButton(maxGlyph, false);
    r[ti + "maximize_click.png"] = titleButton(maxGlyph, true);
    r[ti + "minimize.png"] = titleButton(minGlyph, false);
    r[ti + "minimize_click.png"] = titleButton(minGlyph, true);
    r[ti + "recover.png"] = titleButton(recoverGlyph, false);
    r[ti + "recover_click.png"] = titleButton(recoverGlyph, true);
    r[ti + "systeminfo.png"] = titleButton(infoGlyph, false);
    r[ti + "systeminfo_click.png"] = titleButton(infoGlyph, true);
    r[ti + "icon_s.png"] = icon(16, [](QPainter &p) { logo(p); });
    r[ti + "menubar_bg.png"] = pixels(QSize(40, 40), [](QPainter &p) {
        fill(p, colour::white);
        p.drawRect(QRectF(0, 0, 40, 40));
        fill(p, colour::line);
        p.drawRect(QRectF(0, 39, 40, 1));
    });

    // The program's own pictures.
    const QString h = QStringLiteral("Harbrook/");
    r[h + "logo.png"] = icon(48, [](QPainter &p) { logo(p); });
    r[h + "96.png"] = icon(96, [](QPainter &p) { logo(p); });
    r[h + "ic_calendar.png"] = icon(24, [](QPainter &p) { calendar(p, colour::icon); });

    const QString ic = QStringLiteral("Harbrook/icon/");
    // Takes a plain function pointer, so it accepts only glyphs whose parameters are exactly
    // painter and colour. Those with more parameters, even defaulted ones as in `cross`, need a
    // lambda. The outer lambda refers to `r` and `ic` and is used inside `build` alone; the stored
    // one copies the pointer.
    auto grey = [&](const char *name, void (*g)(QPainter &, const QColor &)) {
        r[ic + name] = icon(24, [g](QPainter &p) { g(p, colour::icon); });
    };
    // Registers one glyph under two names, so the normal and disabled pictures cannot drift apart
    // in shape.
    auto greyDis = [&](const char *nor, const char *dis, void (*g)(QPainter &, const QColor &)) {
        r[ic + nor] = icon(24, [g](QPainter &p) { g(p, colour::icon); });
        r[ic + dis] = icon(24, [g](QPainter &p) { g(p, colour::disabled); });
    };
    grey("add_nor.png", plus);
    greyDis("ic_add_nor.png", "ic_add_dis.png", plus);
    greyDis("ic_reduce.png", "ic_reduce_dis.png", minus);
    greyDis("ic_refresh_nor.png", "ic_refresh_dis.png", refresh);
    greyDis("ic_play_1.png", "ic_play_1_dis.png", play);
    greyDis("ic_stop_3.png", "ic_stop_3_dis.png", pause);
    greyDis("ic_export.png", "ic_export_dis.png", exportTray);
    grey("ic_calendar.png", calendar);
    grey("ic_delete.png", trash);
    grey("ic_device.png", recorder);
    grey("ic_tree_device_nor.png", recorder);
    grey("ic_tree_camera_nor.png", domeCamera);
    grey("ic_download.png", download);
    grey("ic_edit.png", pencil);
    grey("ic_file.png", file);
    grey("ic_bakcupdetails.png", file);
    grey("ic_forwardBack.png", back);
    grey("ic_help.png", helpBook);
    grey("ic_light.png", bulb);
    grey("ic_list.png", list);
    grey("ic_folder.png", folder);
    // The close button of panels and pop-ups (not a delete).
    r[ic + "ic_close.png"] = icon(24, [](QPainter &p) { cross(p, colour::icon); });
    grey("ic_liveview.png", videoCamera);
    grey("ic_video.png", videoCamera);
    grey("ic_piechart.png", pie);
    grey("ic_playback.png", playback);
    grey("ic_setting.png", gear);
    grey("ic_time.png", clock);
    grey("ic_past.png", pastClock);
    grey("ic_now_waiting.png", hourglass);
    grey("ic_opensource_licence.png", licence);
    grey("ic_source.png", licence);
    grey("ic_backnow.png", lightning);
    r[ic + "ic_planbackup.png"] = icon(24, scheduleGlyph(colour::icon));
    // The two choices of the first-run guide, shown at 96 by 96.
    r[ic + "planbackup.png"] = icon(96, scheduleGlyph(colour::accent));
    r[ic + "nowbackup.png"] = icon(96, [](QPainter &p) { lightning(p, colour::accent); });
    r[ic + "ic_logsearch.png"] = icon(24, [](QPainter &p) { magnifier(p, colour::icon, 3); });
    r[ic + "ic_recordsearch.png"] = icon(24, [](QPainter &p) { magnifier(p, colour::icon, 1); });
    r[ic + "ic_arrowdown.png"] = icon(24, [](QPainter &p) { chevron(p, colour::icon, Dir::Down); });
    r[ic + "down.png"] = icon(24, [](QPainter &p) { chevron(p, colour::icon, Dir::Down); });
    r[ic + "ic_next_nor.png"] = icon(24, [](QPainter &p) { chevron(p, colour::icon, Dir::Right); });
    r[ic + "ic_dropdown_expand.png"] = icon(24, [](QPainter &p) { chevron(p, colour::icon, Dir::Down); });
    r[ic + "ic_dropdown_collapse.png"] = icon(24, [](QPainter &p) { chevron(p, colour::icon, Dir::Up); });
    // An open row points down and a closed one to the right.
    r[ic + "ic_Open.png"] = icon(24, boxedChevron(Dir::Down));
    r[ic + "ic_noOpen.png"] = icon(24, boxedChevron(Dir::Right));
    const Glyph clearGlyph = [](QPainter &p) {
        outline(p, colour::icon);
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        // The slash runs 6 units each way from the centre, which is 8.49 along the diagonal, so
        // its ends meet the circle of radius 8.5.
        p.drawLine(QPointF(6, 18), QPointF(18, 6));
    };
    // Same shape as the glyph above in the disabled colour; the coordinates have to be kept equal
    // by hand.
    const Glyph clearDisGlyph = [](QPainter &p) {
        outline(p, colour::disabled);
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawLine(QPointF(6, 18), QPointF(18, 6));
    };
    r[ic + "ic_empty.png"] = icon(24, clearGlyph);
    r[ic + "ic_empty_dis.png"] = icon(24, clearDisGlyph);
    r[ic + "visible_nor.png"] = icon(24, [](QPainter &p) { eye(p, colour::icon, false); });
    r[ic + "visible_dis.png"] = icon(24, [](QPainter &p) { eye(p, colour::disabled, false); });
    r[ic + "ic_delete_white.png"] = icon(24, [](QPainter &p) { trash(p, colour::white); });
    r[ic + "ic_edit_white.png"] = icon(24, [](QPainter &p) { pencil(p, colour::white); });
    r[ic + "ic_correct.png"] = icon(24, [](QPainter &p) { check(p, colour::green); });
    r[ic + "right.png"] = icon(24, [](QPainter &p) { check(p, colour::green); });
    r[ic + "ic_success.png"] = icon(24, shrunk([](QPainter &p) { badge(p, colour::green, Mark::Check); }, 0.8));
    r[ic + "ic_fauls.png"] = icon(24, shrunk([](QPainter &p) { badge(p, colour::accent, Mark::Cross); }, 0.8));
    r[ic + "ic_tip.png"] = icon(24, [](QPainter &p) {
        outline(p, colour::light, 1.5);
        p.drawEllipse(QPointF(12, 12), 8, 8);
        // The circle is already drawn, so this shrinks only the mark inside it to 0.8 about the
        // centre. `shrunk` around the whole glyph would reduce the circle as well.
        p.translate(12, 12);
        p.scale(0.8, 0.8);
        p.translate(-12, -12);
        info(p, colour::light);
    });
    r[ic + "ic_exception.png"] = icon(24, shrunk([](QPainter &p) { badge(p, colour::accent, Mark::Exclaim); }, 0.8));
    r[ic + "ic_backupexception.png"] = icon(24, [](QPainter &p) { warnTriangle(p, colour::accent); });
    r[ic + "ic_abnormal.png"] = icon(24, shrunk([](QPainter &p) { warnTriangle(p, colour::orange); }, 0.8));
    r[ic + "ic_remind.png"] = icon(24, [](QPainter &p) { bell(p, colour::orange); });
    r[ic + "ic_bakcupexpired.png"] = icon(24, [](QPainter &p) { pastClock(p, colour::accent); });
    r[ic + "ic_backupexpiredtip.png"] = icon(24, shrunk([](QPainter &p) { pastClock(p, colour::orange); }, 0.85));
    r[ic + "ic_waiting.png"] = icon(24, [](QPainter &p) { hourglass(p, colour::orange); });
    r[ic + "ic_minutes.png"] = icon(24, [](QPainter &p) { stopwatch(p, colour::green); });
    r[ic + "success.png"] = icon(32, [](QPainter &p) { badge(p, colour::green, Mark::Check); });
    r[ic + "error.png"] = icon(32, [](QPainter &p) { badge(p, colour::accent, Mark::Cross); });
    r[ic + "tip.png"] = icon(32, [](QPainter &p) { badge(p, colour::blue, Mark::Info); });
    r[ic + "alarm.png"] = icon(32, [](QPainter &p) { badge(p, colour::orange, Mark::Exclaim); });
    r[ic + "confrim.png"] = icon(32, [](QPainter &p) { badge(p, colour::accent, Mark::Question); });
    r[ic + "message_up.png"] = foldTab(Dir::Up);
    r[ic + "message_down.png"] = foldTab(Dir::Down);
    r[ic + "videodefaulf.png"] = defaultVideoPicture();
    r[ic + "ic_video_default.png"] = defaultVideoPicture();
    // Step 1 gets no "_nor" picture, so the loop makes four current marks and three others.
    for (int n = 1; n <= 4; ++n) {
        r[ic + QString::number(n) + "_click.png"] = stepMark(n, true);
        if (n > 1)
            r[ic + QString::number(n) + "_nor.png"] = stepMark(n, false);
    }
    r[ic + "title_success.png"] = icon(32, [](QPainter &p) {
        p.setPen(QPen(colour::blue, 1.5));
        p.setBrush(colour::white);
        // Same disc as a step mark that is not current, but with a blue outline and a tick instead
        // of the number.
        p.drawEllipse(QPointF(12, 12), 10.5, 10.5);
        p.translate(12, 12);
        p.scale(0.8, 0.8);
        p.translate(-12, -12);
        check(p, colour::blue);
    });
    // Written out as a recipe because `icon` makes a single frame and drops the frame number; the
    // scaling it would do is repeated here. Eight frames of 100 ms make a cycle of 0.8 seconds.
    r[ic + "waiting.gif"] = Recipe{QSize(32, 32), 8, 100, [](QPainter &p, int frame) {
                                       p.scale(32 / 24.0, 32 / 24.0);
                                       spinner(p, colour::accent, frame, 8);
                                   }};
    r[ic + "refreshWating.gif"] = Recipe{QSize(24, 24), 8, 100, [](QPainter &p, int frame) {
                                             p.translate(12, 12);
                                             // Eight steps of 45 degrees make a full turn. The
                                             // last frame stands at 315, so going back to frame 0
                                             // is one more equal step; a different frame count
                                             // needs a different angle.
                                             p.rotate(frame * 45.0);
                                             p.translate(-12, -12);
                                             refresh(p, colour::icon);
                                         }};

    const QString img = QStringLiteral("Harbrook/img/");
    r[img + "anchor_nor.png"] = pixels(QSize(16, 16), [](QPainter &p) {
        p.setPen(QPen(colour::disabled, 1.5));
        p.setBrush(colour::white);
        p.drawEllipse(QPointF(8, 8), 5, 5);
    });
    r[img + "anchorselected.png"] = pixels(QSize(16, 16), [](QPainter &p) {
        QColor halo = colour::accent;
        halo.setAlpha(50);
        // The faint halo, alpha 50 of 255, goes down first so that the solid dot covers its
        // middle.
        fill(p, halo);
        p.drawEllipse(QPointF(8, 8), 7.5, 7.5);
        fill(p, colour::accent);
        p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
    });
    const Glyph trayGlyph = [](QPainter &p) { emptyTray(p, colour::light); };
    r[img + "img_empty.png"] = illustration(QSize(58, 38), trayGlyph, false);
    r[img + "img_empty_noext.png"] = illustration(QSize(58, 38), trayGlyph, false);
    r[img + "img_resouce_empty_34x42.png"] = pixels(QSize(34, 42), [](QPainter &p) {
        // Different factors, 1.417 across and 1.75 down, stretch the square glyph box to the
        // upright format of the picture.
        p.scale(34 / 24.0, 42 / 24.0);
        file(p, colour::disabled);
    });
    r[img + "img_noplan.png"] = illustration(QSize(221, 180), scheduleGlyph(colour::light), true);
    r[img + "img_home_empty.png"] = illustration(QSize(221, 180), [](QPainter &p) {
        outline(p, colour::light, 1.8);
        p.drawRoundedRect(QRectF(3, 4, 18, 12), 1.5, 1.5);
        p.drawLine(QPointF(12, 16), QPointF(12, 19.5));
        p.drawLine(QPointF(8, 19.5), QPointF(16, 19.5));
        // Fits the small tray inside the screen outline: at 0.42 its box is about 10 units wide,
        // from x 7 to 17.08, in a screen that spans 3 to 21. The transform is not undone here,
        // since `illustration` restores the painter after the glyph.
        p.translate(7, 6.3);
        p.scale(0.42, 0.42);
        emptyTray(p, colour::light);
    }, true);

    r["Calendar/icon/ic_delete_dis.png"] = icon(24, [](QPainter &p) { trash(p, colour::disabled); });
    r["Trevale/warn.png"] = icon(48, [](QPainter &p) { warnTriangle(p, colour::orange); });
    return r;
}

} // namespace

// The table is built on the first call and kept until the program ends, so references and
// iterators into it stay valid between calls. It is handed out as const, which rules out an
// accidental insertion through `operator[]` with an unknown path.
const QHash<QString, Recipe> &recipes()
{
    static const QHash<QString, Recipe> table = build();
    return table;
}

} // namespace skin
