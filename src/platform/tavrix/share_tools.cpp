#include "share_tools.h"

#include "velui_testing.h"

#include <QStyle>
#include <QWidget>
#include <QDebug>

namespace ShareTools {

void debugMessage(const QString& text)
{
    velui::testing::detail::record(velui::testing::Kind::Debug, QString(), text);
    // A debug line: the application's message handler decides whether it
    // reaches the terminal.
    qDebug().noquote() << text;
}

void reloadStyle(QWidget* widget)
{
    if (!widget) {
        return;
    }
    QStyle* style = widget->style();
    style->unpolish(widget);
    style->polish(widget);
    widget->update();
}

StyleReloader& StyleReloader::operator<<(QWidget* widget)
{
    reloadStyle(widget);
    return *this;
}

StyleReloader reloadStyle()
{
    return StyleReloader();
}

} // namespace ShareTools
