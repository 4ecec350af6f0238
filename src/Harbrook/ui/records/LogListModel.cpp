#include "LogListModel.h"

#include "LogRows.h"

#include <velui_views.h>

#include <QPixmap>

namespace {

QString iconPath(const char *name)
{
    return QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/") + QLatin1String(name);
}

} // namespace

LogListModel::LogListModel(QObject *parent)
    : QStandardItemModel(parent)
    , m_exportIcon(iconPath("ic_export.png"))
    , m_deleteIcon(iconPath("ic_empty.png"))
{
    log_rows::setHeaders(*this);
}

void LogListModel::addLog(const LogToShow &log)
{
    QList<QStandardItem *> row = log_rows::rowItems(log, rowCount() + 1);
    auto *operation = log_rows::readOnlyItem();
    operation->setData(m_exportIcon, velui::FirstPixmapRole);
    operation->setData(tr("Export File"), velui::FirstPixmapTipRole);
    operation->setData(m_deleteIcon, velui::SecondPixmapRole);
    operation->setData(tr("Delete"), velui::SecondPixmapTipRole);
    row << operation;
    appendRow(row);
}
