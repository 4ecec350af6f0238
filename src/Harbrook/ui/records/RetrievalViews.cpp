#include "RetrievalViews.h"

#include <QColor>
#include <QHoverEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QStyleOptionViewItem>

int pixmapRoleUnderMouse(QAbstractItemView* view, const QModelIndex& index,
                         const QStyleOptionViewItem& option, QMouseEvent* event)
{
    velui::ItemDataRole role = velui::NoPixmapRole;
    auto* delegate = qobject_cast<velui::TableDelegate*>(view->itemDelegate(index));
    if (!delegate)
        return role;
    QMetaObject::invokeMethod(delegate, "OnMouseEvent", Qt::DirectConnection,
                              Q_RETURN_ARG(velui::ItemDataRole, role), Q_ARG(QModelIndex, index),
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
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid()) {
        QStyleOptionViewItem option = viewOptions();
        option.rect = visualRect(index);
        emit signalClicked(index, pixmapRoleUnderMouse(this, index, option, event));
    }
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
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid()) {
        QStyleOptionViewItem option = viewOptions();
        option.rect = visualRect(index);
        emit signalClicked(index, pixmapRoleUnderMouse(this, index, option, event));
    }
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
