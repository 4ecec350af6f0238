#include "share_tools.h"

#include "velui_testing.h"

#include <QStyle>
#include <QWidget>
#include <cstdio>

namespace ShareTools {

void debugMessage(const QString& text)
{
    velui::testing::detail::record(velui::testing::Kind::Debug, QString(), text);
    const QByteArray line = text.toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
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
