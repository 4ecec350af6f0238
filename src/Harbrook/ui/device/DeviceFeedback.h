#pragma once
// The skin's icons of the device pages, their transient tips and their
// warnings.

#include <QString>

class QWidget;

namespace DeviceFeedback {

// ":/Tapestra/Harbrook/Images/Harbrook/icon/" followed by the name.
QString icon(const char *name);
// A transient tip over the parent with the icon of that name.
void showTip(const char *iconName, const QString &text, QWidget *parent);
// A failure the user has to act on: the toolkit's warning with the error
// icon, which stays until it is closed.
void showError(const QString &text, QWidget *parent);

} // namespace DeviceFeedback
