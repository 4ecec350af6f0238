/*
 * Supplies the action column of the shared log table: icons and tips are made once in the
 * constructor and handed out by role.
 */
#include "LogListModel.h"

#include <velui_views.h>

namespace {

QString iconPath(const char *name)
{
    return QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/") + QLatin1String(name);
}

} // namespace

LogListModel::LogListModel(QObject *parent)
    : LogRowsModel(parent)
    , m_exportIcon(iconPath("ic_export.png"))
    , m_deleteIcon(iconPath("ic_empty.png"))
    , m_exportTip(tr("Export File"))
    , m_deleteTip(tr("Delete"))
{
}

// Gets no row, since all rows offer the same two actions; other roles yield an invalid QVariant.
QVariant LogListModel::operationData(int role) const
{
    switch (role) {
    case velui::FirstPixmapRole:
        return m_exportIcon;
    case velui::FirstPixmapTipRole:
        return m_exportTip;
    case velui::SecondPixmapRole:
        return m_deleteIcon;
    case velui::SecondPixmapTipRole:
        return m_deleteTip;
    default:
        return QVariant();
    }
}
