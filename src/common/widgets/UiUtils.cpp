/*
 * Offers free helper functions for the widgets: text encoding, placing windows on screens, file
 * names and sizes, checks of typed addresses, rounded regions and comparisons for sorting. They
 * hold no state between calls beyond Qt's global pixmap cache. The address checks share the
 * patterns and digit helpers at the top, and the IPv6 check hands a dotted last part to the IPv4
 * one. Unusable input is answered through the result, such as false, an empty value or the
 * argument unchanged.
 */
#include "UiUtils.h"

#include <qrm_path.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QLocale>
#include <QMimeData>
#include <QPixmapCache>
#include <QRegExp>
#include <QScreen>
#include <QTextCodec>
#include <QUrl>
#include <QWidget>
#include <algorithm>

namespace UiUtils {

namespace {

const char* const kPatternNotDigitOrDot = "[^0-9.]";
// The dots are captured too, so the four numbers are captures 1, 3, 5 and 7, read below as cap(1 +
// 2 * i).
const char* const kPatternDotted = "(\\d+)(\\.)(\\d+)(\\.)(\\d+)(\\.)(\\d+)";
const char* const kPatternMask =
    "(254|252|248|240|224|192|128|0)\\.0\\.0\\.0|"
    "255\\.(254|252|248|240|224|192|128|0)\\.0\\.0|"
    "255\\.255\\.(254|252|248|240|224|192|128|0)\\.0|"
    "255\\.255\\.255\\.(254|252|248|240|224|192|128|0)";
const char* const kPatternMac =
    "[0-9A-Fa-f]{2}:[0-9A-Fa-f]{2}:[0-9A-Fa-f]{2}:[0-9A-Fa-f]{2}:[0-9A-Fa-f]{2}:[0-9A-Fa-f]{2}";

bool allDigits(const QString& text)
{
    if (text.isEmpty()) {
        return false;
    }
    // Compares with ASCII digits because QChar::isDigit() would also accept the digits of other
    // scripts.
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

bool allHexDigits(const QString& text)
{
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool hex = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (!hex) {
            return false;
        }
    }
    return true;
}

// A decimal number of at most 255; a number too long to convert fails.
bool byteNumber(const QString& text, uint* value)
{
    bool ok = false;
    const uint v = text.toUInt(&ok, 10);
    if (!ok || v > 255) {
        return false;
    }
    *value = v;
    return true;
}

QScreen* screenAtPoint(const QPoint& point)
{
    // screenAt() gives null for a point outside all screens. The primary screen can be null as
    // well when there is no screen, so callers still test the result.
    QScreen* screen = QGuiApplication::screenAt(point);
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

// ------------------------------------------------------------ text encoding

QByteArray encodeText(const QString& text, QTextCodec* codec)
{
    return codec ? codec->fromUnicode(text) : encodeLocalText(text);
}

// The local 8-bit code page is UTF-8 here, whatever codec the locale names:
// stored names and device texts are UTF-8.
QByteArray encodeLocalText(const QString& text)
{
    return text.toUtf8();
}

std::string encodeLocalStdString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // Stops at the first NUL character: a text holding "ab", a NUL and "cd" gives the two bytes
    // "ab", the same as a C string reader would see.
    return std::string(bytes.constData(), qstrnlen(bytes.constData(), uint(bytes.size())));
}

QString decodeLocalText(const char* bytes)
{
    if (!bytes) {
        return QString();
    }
    return QString::fromUtf8(bytes);
}

bool hasGbkBytes(const char* bytes)
{
    if (!bytes) {
        return false;
    }
    // Moves on by one byte, not by one character, and tests p[1] so that the terminator is not
    // taken for a second byte. True means that such a pair occurs, not that the text is GBK: the
    // UTF-8 bytes E4 B8 match as well.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes); p[0] && p[1]; ++p) {
        if (p[0] >= 0x81 && p[0] <= 0xFE && p[1] >= 0x40 && p[1] <= 0xFE) {
            return true;
        }
    }
    return false;
}

// --------------------------------------------------------- screen placement

QRect fitRectToScreen(const QRect& rect, QWidget* widget)
{
    QScreen* screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return rect;
    }
    const QRect area = screen->geometry();
    QRect out = rect;
    // Only the right and bottom edges are pulled in. QRect::right() is the last column inside,
    // hence the + 1: on a screen 1920 wide it is 1919, so a rectangle 300 wide moves to 1620 and
    // ends at 1919.
    if (out.right() > area.right()) {
        out.moveLeft(area.right() + 1 - out.width());
    }
    if (out.bottom() > area.bottom()) {
        out.moveTop(area.bottom() + 1 - out.height());
    }
    return out;
}

QRect popupGeometryBelow(const QRect& anchor, QWidget* popup)
{
    if (!popup) {
        return QRect();
    }
    if (QLayout* layout = popup->layout()) {
        // A popup that has not been shown may still have its layout pending; activating it first
        // lets size() reflect the contents.
        layout->activate();
    }
    const QSize size = popup->size();
    QScreen* screen = screenAtPoint(anchor.center());
    const QRect area = screen ? screen->geometry() : QRect(anchor.topLeft(), size);
    QPoint pos(anchor.left(), anchor.bottom() + 1);
    // Goes above the anchor only if the popup overflows below and fits above; if neither side has
    // room it stays below. With rows 0 to 1079, an anchor from 1040 to 1069 and a height of 200,
    // 1070 + 199 passes 1079 and 1040 - 200 = 840 is on the screen, so y becomes 840.
    if (pos.y() + size.height() - 1 > area.bottom() && anchor.top() - size.height() >= area.top()) {
        pos.setY(anchor.top() - size.height());
    }
    pos.setX(std::max(anchor.left(), area.left()));
    // Checked after the left edge and therefore decisive: a popup wider than the screen keeps its
    // right edge visible and sticks out on the left.
    if (pos.x() + size.width() - 1 > area.right()) {
        pos.setX(area.right() + 1 - size.width());
    }
    return QRect(pos, size);
}

QPoint pointOnAvailableArea(const QPoint& point)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) {
        return point;
    }
    // A point in the available area of any screen needs no move. What follows deals with points on
    // a reserved strip, such as a taskbar, or outside all screens.
    for (QScreen* s : screens) {
        if (s->availableGeometry().contains(point)) {
            return point;
        }
    }
    QScreen* screen = screenAtPoint(point);
    if (!screen) {
        return point;
    }
    const QRect a = screen->availableGeometry();
    const QRect s = screen->geometry();
    enum Side { Bottom, Right, Left, Top } side;
    // The side of the reserved strip follows from the screen corners that are still available.
    // With a bar 40 high at the bottom of a 1920 by 1080 screen, the area ends at row 1039 and
    // holds both upper corners, which gives Bottom. A screen without a strip also ends up here.
    if (a.contains(s.topLeft()) && a.contains(s.topRight())) {
        side = Bottom;
    } else if (a.contains(s.topLeft()) && a.contains(s.bottomLeft())) {
        side = Right;
    } else if (a.contains(s.topRight()) && a.contains(s.bottomRight())) {
        side = Left;
    } else {
        side = Top;
    }
    // A neighbouring screen just past that side takes the point as it is.
    for (QScreen* other : screens) {
        const QRect o = other->availableGeometry();
        switch (side) {
        case Bottom:
            if (o.top() <= s.bottom() + 1 && s.bottom() + 1 <= o.bottom()) {
                return point;
            }
            break;
        case Right:
            if (o.left() <= s.right() + 1 && s.right() + 1 <= o.right()) {
                return point;
            }
            break;
        case Left:
            if (o.left() <= s.left() - 1 && s.left() - 1 <= o.right()) {
                return point;
            }
            break;
        case Top:
            if (o.top() <= s.top() + 1 && s.top() + 1 <= o.bottom()) {
                return point;
            }
            break;
        }
    }
    // Moves the point along one axis only, to the last row or column inside the area: with that
    // bottom bar, (500, 1070) becomes (500, 1039).
    switch (side) {
    case Bottom:
        return QPoint(point.x(), a.bottom());
    case Right:
        return QPoint(a.right(), point.y());
    case Left:
        return QPoint(a.left(), point.y());
    case Top:
    default:
        return QPoint(point.x(), a.top());
    }
}

QWidget* windowNotOfClass(QWidget* widget, const char* className)
{
    if (!widget) {
        return nullptr;
    }
    // Without a class name the search starts at the parent, as a widget that is itself a window
    // would otherwise be its own answer. With a name it starts at the widget, and windows of that
    // class or of one derived from it are passed over.
    QWidget* w = className ? widget : widget->parentWidget();
    for (; w; w = w->parentWidget()) {
        if (w->isWindow() && !(className && w->inherits(className))) {
            return w;
        }
    }
    return nullptr;
}

void fitSize(int width, int height, int maxWidth, int maxHeight, int& outWidth, int& outHeight)
{
    // Both sizes are divisors below; an empty source simply takes the whole box.
    if (width <= 0 || height <= 0) {
        outWidth = maxWidth;
        outHeight = maxHeight;
        return;
    }
    // Tries the full height first and falls back to the full width if that is too wide. 1920 by
    // 1080 in a box of 400 by 300 gives 1920 * 300 / 1080 = 533, too wide, so the result is 400 by
    // 225. The products are made in 64 bits because they can exceed an int.
    const qint64 scaledWidth = qint64(width) * maxHeight / height;
    if (scaledWidth >= maxWidth) {
        outWidth = maxWidth;
        outHeight = int(qint64(maxWidth) * height / width);
    } else {
        outWidth = int(scaledWidth);
        outHeight = maxHeight;
    }
}

// ---------------------------------------------------------- files and names

QStringList localFilesFromMime(const QMimeData* mime)
{
    QStringList files;
    if (!mime) {
        return files;
    }
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile()) {
            files << url.toLocalFile();
        }
    }
    return files;
}

QString appDirPath()
{
    return QString::fromStdString(qrm::programDir());
}

QString absolutePathInAppDir(const QString& path)
{
    if (QDir::isAbsolutePath(path)) {
        return path;
    }
    QString dir = appDirPath();
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    return dir + path;
}

bool isValidFileName(const QString& text)
{
    static const QString forbidden = QStringLiteral("'\\/:*?\"<>|");
    // An empty text has no forbidden character and passes, so callers that need a name test for
    // that themselves.
    for (const QChar c : text) {
        if (forbidden.contains(c)) {
            return false;
        }
    }
    return true;
}

QString eventTypeName(int type)
{
    // The numbers are those of QEvent::Type. A type without an entry comes back as its number in
    // digits.
    switch (type) {
    case 0: return QStringLiteral("None");
    case 2: return QStringLiteral("MouseButtonPress");
    case 3: return QStringLiteral("MouseButtonRelease");
    case 4: return QStringLiteral("MouseButtonDblClick");
    case 5: return QStringLiteral("MouseMove");
    case 6: return QStringLiteral("KeyPress");
    case 7: return QStringLiteral("KeyRelease");
    case 8: return QStringLiteral("FocusIn");
    case 9: return QStringLiteral("FocusOut");
    case 10: return QStringLiteral("Enter");
    case 11: return QStringLiteral("Leave");
    case 12: return QStringLiteral("Paint");
    case 13: return QStringLiteral("Move");
    case 14: return QStringLiteral("Resize");
    case 17: return QStringLiteral("Show");
    case 18: return QStringLiteral("Hide");
    case 24: return QStringLiteral("WindowActivate");
    case 25: return QStringLiteral("WindowDeactivate");
    case 31: return QStringLiteral("Wheel");
    case 127: return QStringLiteral("HoverEnter");
    case 128: return QStringLiteral("HoverLeave");
    case 129: return QStringLiteral("HoverMove");
    default: return QString::number(type);
    }
}

QString sizeText(quint64 bytes)
{
    const quint64 kb = 1024;
    const QLocale locale;
    // Below 1024 the bare number is returned, without a unit. KB is a whole-number division, so
    // 1536 bytes read as 1 KB, while larger units keep one, two or three decimals: 1572864 bytes
    // are 1.5 MB, with the locale's decimal sign.
    if (bytes < kb) {
        return QString::number(bytes);
    }
    if (bytes < kb * kb) {
        return QStringLiteral("%1 KB").arg(locale.toString(bytes / kb));
    }
    if (bytes < kb * kb * kb) {
        return QStringLiteral("%1 MB").arg(locale.toString(double(bytes) / 1048576.0, 'f', 1));
    }
    if (bytes < kb * kb * kb * kb) {
        return QStringLiteral("%1 GB").arg(locale.toString(double(bytes) / 1073741824.0, 'f', 2));
    }
    return QStringLiteral("%1 TB").arg(locale.toString(double(bytes) / 1099511627776.0, 'f', 3));
}

QString quotedText(const QString& text)
{
    QString out = QStringLiteral("&quot;%1&quot;").arg(text);
    // Runs over the whole string, so a &quot; already inside the text becomes a quotation mark
    // too.
    out.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    return out;
}

QString copyText(const QString& text)
{
    return text;
}

QPixmap cachedPixmap(const QString& path)
{
    QPixmap pixmap;
    // The path alone is the key, so a file changed on disk keeps its old picture while the entry
    // stays cached. A failed load is not stored and is tried again on the next call.
    if (QPixmapCache::find(path, &pixmap)) {
        return pixmap;
    }
    const QImage image(path);
    if (image.isNull()) {
        return QPixmap();
    }
    pixmap = QPixmap::fromImage(image, Qt::OrderedDither | Qt::OrderedAlphaDither);
    QPixmapCache::insert(path, pixmap);
    return pixmap;
}

// ----------------------------------------------------------- address checks

bool isIPv4Address(const QString& text)
{
    if (QRegExp(QLatin1String(kPatternNotDigitOrDot)).indexIn(text) != -1) {
        return false;
    }
    if (text.count(QLatin1Char('.')) != 3) {
        return false;
    }
    QRegExp dotted{QLatin1String(kPatternDotted)};
    // A match at 0 covers the whole text here: the checks above leave nothing but digits and
    // exactly three dots, so nothing can follow the fourth number.
    if (dotted.indexIn(text) != 0) {
        return false;
    }
    uint numbers[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        // A number too long to convert is refused, not read as 0.
        if (!byteNumber(dotted.cap(1 + 2 * i), &numbers[i])) {
            return false;
        }
    }
    return numbers[3] != 0;
}

bool isIPv4Dotted(const QString& text)
{
    // Empty parts are kept so that they count and are then refused by allDigits(): 1..2.3 has four
    // parts, one of them empty.
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() != 4) {
        return false;
    }
    // Overwritten on each pass, so after the loop it holds the fourth number.
    uint last = 0;
    for (const QString& part : parts) {
        if (!allDigits(part) || !byteNumber(part, &last)) {
            return false;
        }
    }
    return last != 0;
}

bool isMulticastAddress(const QString& text)
{
    QRegExp dotted{QLatin1String(kPatternDotted)};
    // The whole text must be the address, not only its beginning.
    if (!dotted.exactMatch(text)) {
        return false;
    }
    uint numbers[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        if (!byteNumber(dotted.cap(1 + 2 * i), &numbers[i])) {
            return false;
        }
    }
    // The first number alone decides; unlike in isIPv4Address(), a last number of 0 is accepted,
    // as in 224.0.0.0.
    return numbers[0] >= 224 && numbers[0] <= 239;
}

bool isSubnetMask(const QString& text)
{
    return QRegExp(QLatin1String(kPatternMask)).exactMatch(text);
}

bool isMacAddress(const QString& text)
{
    return QRegExp(QLatin1String(kPatternMac)).exactMatch(text);
}

bool isIPv6Address(const QString& text)
{
    QString address = text;
    // A zone such as %eth0 is cut off and not examined.
    const int zone = address.lastIndexOf(QLatin1Char('%'));
    if (zone >= 0) {
        address.truncate(zone);
    }
    const QStringList parts = address.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    const int n = parts.size();
    // The shortest form, ::, splits into three empty parts, so fewer than three cannot be an
    // address. This also makes the look at the neighbouring part in the loop valid.
    if (n < 3 || n > 8) {
        return false;
    }
    const int doubleColons = address.count(QStringLiteral("::"));
    if (n == 8 && doubleColons > 1) {
        return false;
    }
    // With no :: to stand for left-out groups, all of them have to be written: eight parts, or
    // seven when a dotted IPv4 end takes the place of two. 1:2:3 has three and fails.
    if (doubleColons != 1) {
        const int needed = address.contains(QLatin1Char('.')) ? 7 : 8;
        if (n < needed) {
            return false;
        }
    }
    for (int i = n - 1; i >= 0; --i) {
        const QString& part = parts.at(i);
        if (part.isEmpty()) {
            // An empty part at either end is accepted only as half of a ::. 1:: splits into 1 and
            // two empty parts and passes; 1::2: ends in a single empty part after 2 and fails.
            if (i == n - 1) {
                if (!parts.at(i - 1).isEmpty()) {
                    return false;
                }
            } else if (i == 0) {
                if (!parts.at(1).isEmpty()) {
                    return false;
                }
            }
            continue;
        }
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        // toUInt() in base 16 also reads a 0x prefix, so the characters are tested as well. The
        // range check refuses 12345, which is above FFFF.
        if (allHexDigits(part) && ok && value <= 0xFFFF) {
            continue;
        }
        // Only the last part may be dotted, as in ::ffff:10.0.0.1.
        if (i == n - 1 && isIPv4Dotted(part)) {
            continue;
        }
        return false;
    }
    return true;
}

bool isDayInMonth(int month, int day)
{
    // No year is given, so 29 February passes. Month and day have to be in range already: only the
    // days that a short month lacks are looked for.
    if (month == 2 && (day == 30 || day == 31)) {
        return false;
    }
    if (day == 31 && (month == 4 || month == 6 || month == 9 || month == 11)) {
        return false;
    }
    return true;
}

// ---------------------------------------------------------- rounded regions

namespace {
QRegion corner(int x, int y, int r)
{
    return QRegion(x, y, 2 * r, 2 * r, QRegion::Ellipse);
}
QRegion topLeftCorner(const QRect& rc, int r) { return corner(rc.left(), rc.top(), r); }
// right() is the last column inside, hence the + 1: for columns 0 to 99 and r = 8 the circle
// starts at 84 and its box ends at 99.
QRegion topRightCorner(const QRect& rc, int r) { return corner(rc.right() + 1 - 2 * r, rc.top(), r); }
QRegion bottomLeftCorner(const QRect& rc, int r) { return corner(rc.left(), rc.bottom() + 1 - 2 * r, r); }
QRegion bottomRightCorner(const QRect& rc, int r)
{
    return corner(rc.right() + 1 - 2 * r, rc.bottom() + 1 - 2 * r, r);
}
} // namespace

QRegion roundedRegion(const QRect& rect, int r)
{
    // Two crossing bands cover everything but the four corner squares of side r, and the circles
    // round those off. r may be at most half the shorter side, or a band has no extent left.
    QRegion region(rect.adjusted(r, 0, -r, 0));
    region += QRegion(rect.adjusted(0, r, 0, -r));
    region += topLeftCorner(rect, r);
    region += topRightCorner(rect, r);
    region += bottomLeftCorner(rect, r);
    region += bottomRightCorner(rect, r);
    return region;
}

QRegion leftRoundedRegion(const QRect& rect, int r)
{
    // This band reaches the right edge at full height, which keeps the right corners square; only
    // the left strip is shortened and rounded.
    QRegion region(rect.adjusted(r, 0, 0, 0));
    region += QRegion(rect.adjusted(0, r, 0, -r));
    region += topLeftCorner(rect, r);
    region += bottomLeftCorner(rect, r);
    return region;
}

QRegion rightRoundedRegion(const QRect& rect, int r)
{
    QRegion region(rect.adjusted(0, 0, -r, 0));
    region += QRegion(rect.adjusted(0, r, 0, -r));
    region += topRightCorner(rect, r);
    region += bottomRightCorner(rect, r);
    return region;
}

QRegion topRoundedRegion(const QRect& rect, int r)
{
    // Starts r below the top and runs to the bottom at full width, so the lower corners stay
    // square.
    QRegion region(rect.adjusted(0, r, 0, 0));
    region += QRegion(rect.adjusted(r, 0, -r, 0));
    region += topLeftCorner(rect, r);
    region += topRightCorner(rect, r);
    return region;
}

// --------------------------------------------------------- sort comparisons

bool rowLess(const QModelIndex& a, const QModelIndex& b)
{
    // Indexes in the same row count as equal, whatever their column or parent. The strict
    // comparison is what std::sort requires.
    return a.row() < b.row();
}

bool xLess(const QRect& a, const QRect& b)
{
    return a.left() < b.left();
}

bool yLess(const QRect& a, const QRect& b)
{
    return a.top() < b.top();
}

} // namespace UiUtils
