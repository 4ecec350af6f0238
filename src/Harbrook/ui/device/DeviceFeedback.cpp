/*
 * Builds resource paths for the skin's icons and hands them to the toolkit's two kinds of message:
 * the shared light-tip manager for passing notes, a warning dialog for errors.
 */
#include "DeviceFeedback.h"

#include <core/velui_singleton.h>
#include <velui_dialogs.h>

namespace DeviceFeedback {

QString icon(const char *name)
{
    return QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/") + QString::fromLatin1(name);
}

void showTip(const char *iconName, const QString &text, QWidget *parent)
{
    velui::UiSingleton<velui::LightTipDialogManager>::Instance()->showLightTipInfo(icon(iconName), text, parent);
}

void showError(const QString &text, QWidget *parent)
{
    velui::TipDialogWithButtom::showWarnMessageInfo(icon("error.png"), text, parent);
}

} // namespace DeviceFeedback
