/*
 * Hides the header in the constructor and adds nothing else to the base table.
 */
#include "device/ChannelWidget.h"

#include <QHeaderView>

ChannelWidget::ChannelWidget(QWidget* parent)
    : velui::TableWidget(parent)
{
    header()->hide();
}
