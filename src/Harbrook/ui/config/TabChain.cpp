/*
 * Links neighbouring widgets pairwise; a skipped widget leaves previous unchanged, so the widgets
 * around it are joined directly.
 */
#include "TabChain.h"

#include <QWidget>

void chainTabOrder(std::initializer_list<QWidget*> widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* widget : widgets) {
        if (!widget)
            continue;
        if (previous && widget->window() != previous->window())
            continue;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}
