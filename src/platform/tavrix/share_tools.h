#pragma once
// Debug messages and style reloading of the GUI toolkit.

#include <QString>

class QWidget;

namespace ShareTools {

// Writes one line to the debug log: a Qt debug message, which reaches
// standard error as the application's message handler lets it (the program
// prints debug lines only at "LogLevel" 4). While the test hook of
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
