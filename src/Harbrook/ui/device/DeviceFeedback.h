#pragma once
// The skin's icons of the device pages and their transient tips.

#include <QString>

class QWidget;

namespace DeviceFeedback {

// ":/Tapestra/Harbrook/Images/Harbrook/icon/" followed by the name.
QString icon(const char *name);
// A transient tip over the parent with the icon of that name.
void showTip(const char *iconName, const QString &text, QWidget *parent);

} // namespace DeviceFeedback
