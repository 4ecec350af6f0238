/*
 * Finds which cell and action pixmap a mouse release or hover falls on, and builds a device tree
 * whose camera rows are made late. Both views hand the event to the delegate by method name, with
 * a style option cut to the cell's rectangle, before the base class gets it. The tree model keeps
 * one pending flag per device row: while it is set the row claims children, and fetchMore or fill
 * clears it and calls the filler.
 */
#include "RetrievalViews.h"

#include <QColor>
#include <QHoverEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QStyleOptionViewItem>

int pixmapRoleUnderMouse(QAbstractItemView* view, QStyleOptionViewItem option, QMouseEvent* event,
                         QModelIndex* index)
{
    velui::ItemDataRole role = velui::NoPixmapRole;
    *index = view->indexAt(event->pos());
    if (!index->isValid())
        return role;
    auto* delegate = qobject_cast<velui::TableDelegate*>(view->itemDelegate(*index));
    if (!delegate)
        return role;
    option.rect = view->visualRect(*index);
    // If the delegate has no such invokable method the call fails and role keeps its starting
    // value.
    QMetaObject::invokeMethod(delegate, "OnMouseEvent", Qt::DirectConnection,
                              Q_RETURN_ARG(velui::ItemDataRole, role), Q_ARG(QModelIndex, *index),
                              Q_ARG(QStyleOptionViewItem, option), Q_ARG(QAbstractItemView*, view),
                              Q_ARG(QMouseEvent*, event));
    return role;
}

DeviceTreeView::DeviceTreeView(QWidget* parent)
    : velui::TreeView(parent)
{
}

void DeviceTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    QModelIndex index;
    const int role = pixmapRoleUnderMouse(this, viewOptions(), event, &index);
    // Sent before the base class handles the release, so a slot runs ahead of whatever the base
    // does with it.
    if (index.isValid())
        emit signalClicked(index, role);
    velui::TreeView::mouseReleaseEvent(event);
}

RetrievalResultView::RetrievalResultView(QWidget* parent)
    : velui::TableView(parent)
{
    setAlternativeParams(36, QColor(QStringLiteral("#F7F7F7")), QColor(QStringLiteral("#FEFEFE")));
    setItemDelegate(new velui::TableDelegate(this));
}

void RetrievalResultView::mouseReleaseEvent(QMouseEvent* event)
{
    QModelIndex index;
    const int role = pixmapRoleUnderMouse(this, viewOptions(), event, &index);
    if (index.isValid())
        emit signalClicked(index, role);
    velui::TableView::mouseReleaseEvent(event);
}

bool RetrievalResultView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave: {
        auto* hover = static_cast<QHoverEvent*>(event);
        // On leave the index is invalid and its rectangle empty, which tells the delegate that no
        // cell is hovered.
        const QModelIndex index =
            event->type() == QEvent::HoverLeave ? QModelIndex() : indexAt(hover->pos());
        QStyleOptionViewItem option = viewOptions();
        option.rect = visualRect(index);
        QMetaObject::invokeMethod(itemDelegate(), "OnHoverEvent", Qt::DirectConnection,
                                  Q_ARG(QModelIndex, index), Q_ARG(QStyleOptionViewItem, option),
                                  Q_ARG(QAbstractItemView*, this), Q_ARG(QHoverEvent*, hover));
        break;
    }
    default:
        break;
    }
    return velui::TableView::viewportEvent(event);
}

DeviceTreeModel::DeviceTreeModel(int rows, int columns, QObject* parent)
    : QStandardItemModel(rows, columns, parent)
{
}

void DeviceTreeModel::setDevices(const QList<QStandardItem*>& devices, const QVector<bool>& pending)
{
    // clear() drops the columns too, so the one column is set again.
    clear();
    setColumnCount(1);
    // Set before the insertion, since the view may ask hasChildren as soon as the rows arrive.
    // Three devices with two flags leave the third not pending.
    m_pending = pending;
    m_pending.resize(devices.size());
    // One insertion for all of them.
    if (!devices.isEmpty())
        invisibleRootItem()->appendRows(devices);
}

void DeviceTreeModel::fill(int row)
{
    if (!isPending(row))
        return;
    // Cleared first: the filler's insertion can make the view ask again, and a flag still set
    // would run the filler twice.
    m_pending[row] = false;
    if (m_filler)
        m_filler(item(row));
}

bool DeviceTreeModel::isPendingIndex(const QModelIndex& index) const
{
    // Camera rows count from 0 under each device, so without the parent test camera 1 would pass
    // for device 1.
    return index.isValid() && !index.parent().isValid() && index.column() == 0 && isPending(index.row());
}

bool DeviceTreeModel::hasChildren(const QModelIndex& parent) const
{
    return isPendingIndex(parent) || QStandardItemModel::hasChildren(parent);
}

bool DeviceTreeModel::canFetchMore(const QModelIndex& parent) const
{
    return isPendingIndex(parent) || QStandardItemModel::canFetchMore(parent);
}

void DeviceTreeModel::fetchMore(const QModelIndex& parent)
{
    if (isPendingIndex(parent))
        fill(parent.row());
    else
        QStandardItemModel::fetchMore(parent);
}
