#pragma once
// The two views of the record search page: the device and camera tree and the
// result table. Both report a released mouse button as signalClicked with the
// index under the pointer and the role of the action pixmap there (356, the
// toolkit's "no pixmap", when there is none or the delegate has no pixmaps).

#include <velui_views.h>

#include <QModelIndex>
#include <QStandardItemModel>
#include <QVector>

#include <functional>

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

// The device and camera tree's model. A device row may be left without its
// camera rows until they are needed: it then shows as one that can be opened,
// and the rows are made (by the filler) when the view opens it or when
// fill() is called for it.
class DeviceTreeModel : public QStandardItemModel {
public:
    using Filler = std::function<void(QStandardItem* device)>;

    DeviceTreeModel(int rows, int columns, QObject* parent = nullptr);

    void setFiller(Filler filler) { m_filler = std::move(filler); }
    // Replaces every row by the devices, in their order; the ones marked
    // pending get their camera rows from the filler when first needed.
    void setDevices(const QList<QStandardItem*>& devices, const QVector<bool>& pending);
    // Makes the camera rows of a pending device row now.
    void fill(int row);
    bool isPending(int row) const { return row >= 0 && row < m_pending.size() && m_pending[row]; }

    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    bool isPendingIndex(const QModelIndex& index) const;

    Filler m_filler;
    QVector<bool> m_pending; // by device row
};
