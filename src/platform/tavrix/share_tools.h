#pragma once
// Debug messages and style reloading of the GUI toolkit.

#include <QString>

class QWidget;

namespace ShareTools {

// Writes one line to the debug log (standard error). While the test hook of
// velui_testing.h is enabled the line is also recorded there.
void debugMessage(const QString& text);

// Applies the current style sheet again to a widget (after a dynamic property
// or object name changed). A null widget is ignored.
void reloadStyle(QWidget* widget);

// Stream form: ShareTools::reloadStyle() << edit << button;
class StyleReloader {
public:
    StyleReloader& operator<<(QWidget* widget);
};
StyleReloader reloadStyle();

} // namespace ShareTools
