#pragma once
// Tab order helper of the settings pages.

#include <initializer_list>

class QWidget;

// Sets the tab order along the widgets in the given order. Null widgets are
// left out, and so is a widget of another window than the first one.
void chainTabOrder(std::initializer_list<QWidget*> widgets);
