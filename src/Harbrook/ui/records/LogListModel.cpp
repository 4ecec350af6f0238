#include "LogListModel.h"

#include <velui_views.h>

#include <QPixmap>

namespace {

QStandardItem *readOnlyItem(const QString &text = QString())
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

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
    setColumnCount(ColumnCount);
    const QString headers[ColumnCount] = {QString(),      tr("ID"),      tr("Log Time"),
                                          tr("Log Type"), tr("Content"), tr("Operation")};
    for (int column = 0; column < ColumnCount; ++column) {
        setHeaderData(column, Qt::Horizontal, headers[column], Qt::DisplayRole);
        setHeaderData(column, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    }
    setHeaderData(CheckColumn, Qt::Horizontal, QString(), Qt::CheckStateRole);
    setHeaderData(CheckColumn, Qt::Horizontal, true, velui::HeaderCheckBoxRole);
}

void LogListModel::addLog(const LogToShow &log)
{
    // Built whole before it joins the model, so that no change is reported
    // for the new row's tick box.
    auto *check = readOnlyItem();
    check->setCheckable(true);
    check->setCheckState(Qt::Unchecked);

    auto *id = readOnlyItem(QString::asprintf("%03d", rowCount() + 1));
    id->setData(log.number, Qt::UserRole);
    auto *time = readOnlyItem(log.timeText);
    time->setData(log.timeText, Qt::UserRole);

    auto *operation = readOnlyItem();
    operation->setData(m_exportIcon, velui::FirstPixmapRole);
    operation->setData(tr("Export File"), velui::FirstPixmapTipRole);
    operation->setData(m_deleteIcon, velui::SecondPixmapRole);
    operation->setData(tr("Delete"), velui::SecondPixmapTipRole);

    appendRow({check, id, time, readOnlyItem(log.typeText), readOnlyItem(log.contents), operation});
}
