#include "LogListModel.h"

#include <velui_views.h>

namespace {

QStandardItem* readOnlyItem(const QString& text = QString())
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

} // namespace

LogListModel::LogListModel(QObject* parent)
    : QStandardItemModel(parent)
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

void LogListModel::addLog(const LogToShow& log)
{
    auto* check = readOnlyItem();
    check->setCheckable(true);
    check->setCheckState(Qt::Unchecked);

    auto* id = readOnlyItem(QString::asprintf("%03d", rowCount() + 1));
    id->setData(log.number, Qt::UserRole);
    auto* time = readOnlyItem(log.timeText);
    time->setData(log.timeText, Qt::UserRole);

    // Column 5 has no item.
    appendRow({check, id, time, readOnlyItem(log.typeText), readOnlyItem(log.contents)});
}
