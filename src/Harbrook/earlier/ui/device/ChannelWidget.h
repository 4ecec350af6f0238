#pragma once
// The earlier plan page's table of channel rows: the toolkit's table widget
// with its header hidden. The page fills it through the table's own
// operations (Clear, SetItemWidget with a ChannelListItem).

#include <velui_tablewidget.h>

class ChannelWidget : public velui::TableWidget {
    Q_OBJECT
public:
    explicit ChannelWidget(QWidget* parent = nullptr);
};
