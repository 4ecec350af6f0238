#pragma once
// A table view whose cells carry clickable icons: on a mouse release it asks
// the cell's delegate which icon is under the pointer and reports the cell
// with that icon's role (356 when none). Below the last row it continues the
// alternating stripes of the rows. Also used by the log page.

#include <velui_views.h>

class DeviceListView : public velui::TableView
{
    Q_OBJECT
public:
    explicit DeviceListView(QWidget *parent = nullptr);

signals:
    void signalClicked(const QModelIndex &miIndex, int enumTypeRole);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
};
