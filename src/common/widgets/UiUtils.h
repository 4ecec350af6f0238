#pragma once
// General interface helpers: local code-page text, screen placement, dropped
// files, event names, size texts, address and name checks, quoting, cached
// pixmaps, rounded regions and sort comparisons. They keep no state.

#include <QByteArray>
#include <QModelIndex>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <string>

class QMimeData;
class QTextCodec;
class QWidget;

namespace UiUtils {

// Text in the local 8-bit code page, which is UTF-8 here whatever codec the
// locale names; encodeText with a codec uses that codec.
QByteArray encodeText(const QString& text, QTextCodec* codec = nullptr);
QByteArray encodeLocalText(const QString& text);
std::string encodeLocalStdString(const QString& text);
QString decodeLocalText(const char* bytes);
bool hasGbkBytes(const char* bytes);

// Screen placement.
QRect fitRectToScreen(const QRect& rect, QWidget* widget);
QRect popupGeometryBelow(const QRect& anchor, QWidget* popup);
QPoint pointOnAvailableArea(const QPoint& point);
QWidget* windowNotOfClass(QWidget* widget, const char* className);
void fitSize(int width, int height, int maxWidth, int maxHeight, int& outWidth, int& outHeight);

// Files and names.
QStringList localFilesFromMime(const QMimeData* mime);
QString appDirPath();
QString absolutePathInAppDir(const QString& path);
bool isValidFileName(const QString& text);
QString eventTypeName(int type);
QString sizeText(quint64 bytes);
QString quotedText(const QString& text);
QString copyText(const QString& text);
QPixmap cachedPixmap(const QString& path);

// Address checks.
bool isIPv4Address(const QString& text);
bool isIPv4Dotted(const QString& text);
bool isMulticastAddress(const QString& text);
bool isSubnetMask(const QString& text);
bool isMacAddress(const QString& text);
bool isIPv6Address(const QString& text);
bool isDayInMonth(int month, int day);

// Regions of a rectangle with rounded corners of radius r.
QRegion roundedRegion(const QRect& rect, int r);
QRegion leftRoundedRegion(const QRect& rect, int r);
QRegion rightRoundedRegion(const QRect& rect, int r);
QRegion topRoundedRegion(const QRect& rect, int r);

// Sort comparisons: true when the first comes before the second.
bool rowLess(const QModelIndex& a, const QModelIndex& b);
bool xLess(const QRect& a, const QRect& b);
bool yLess(const QRect& a, const QRect& b);

} // namespace UiUtils
