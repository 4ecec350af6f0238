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
