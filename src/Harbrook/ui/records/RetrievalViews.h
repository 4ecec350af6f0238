#pragma once
// The two views of the record search page: the device and camera tree and the
// result table. Both report a released mouse button as signalClicked with the
// index under the pointer and the role of the action pixmap there (356, the
// toolkit's "no pixmap", when there is none or the delegate has no pixmaps).

#include <velui_views.h>

#include <QModelIndex>

class QAbstractItemView;
class QMouseEvent;
class QStyleOptionViewItem;

// The index under a mouse event (into index) and the role of the pixmap there,
// asked of the index's delegate by its "OnMouseEvent" method with the view's
// options; NoPixmapRole when there is no index or the delegate is no
// velui::TableDelegate.
int pixmapRoleUnderMouse(QAbstractItemView* view, QStyleOptionViewItem option, QMouseEvent* event,
                         QModelIndex* index);

class DeviceTreeView : public velui::TreeView {
    Q_OBJECT
public:
    explicit DeviceTreeView(QWidget* parent = nullptr);

signals:
    void signalClicked(QModelIndex modelIndex, int role);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The result table. Its delegate is the toolkit's pixmap delegate, which
// draws the action pixmaps, finds the one under the pointer and shows its tip
// while hovered.
class RetrievalResultView : public velui::TableView {
    Q_OBJECT
public:
    explicit RetrievalResultView(QWidget* parent = nullptr);

signals:
    void signalClicked(QModelIndex modelIndex, int role);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
};
