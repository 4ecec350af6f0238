#include "LogRows.h"

#include <velui_views.h>

#include <QCoreApplication>
#include <QStandardItemModel>

namespace log_rows {

QStandardItem *readOnlyItem(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

void setHeaders(QStandardItemModel &model)
{
    // Both builds' models are named LogListModel: one translation context.
    const QString headers[] = {QString(),
                               QCoreApplication::translate("LogListModel", "ID"),
                               QCoreApplication::translate("LogListModel", "Log Time"),
                               QCoreApplication::translate("LogListModel", "Log Type"),
                               QCoreApplication::translate("LogListModel", "Content"),
                               QCoreApplication::translate("LogListModel", "Operation")};
    const int columns = int(sizeof headers / sizeof headers[0]);
    model.setColumnCount(columns);
    for (int column = 0; column < columns; ++column) {
        model.setHeaderData(column, Qt::Horizontal, headers[column], Qt::DisplayRole);
        model.setHeaderData(column, Qt::Horizontal, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);
    }
    model.setHeaderData(0, Qt::Horizontal, QString(), Qt::CheckStateRole);
    model.setHeaderData(0, Qt::Horizontal, true, velui::HeaderCheckBoxRole);
}

QList<QStandardItem *> rowItems(const LogToShow &log, int rowNumber)
{
    // Built whole before it joins the model, so that no change is reported
    // for the new row's tick box.
    auto *check = readOnlyItem();
    check->setCheckable(true);
    check->setCheckState(Qt::Unchecked);

    auto *id = readOnlyItem(QString::asprintf("%03d", rowNumber));
    id->setData(log.number, Qt::UserRole);
    auto *time = readOnlyItem(log.timeText);
    time->setData(log.timeText, Qt::UserRole);
    return {check, id, time, readOnlyItem(log.typeText), readOnlyItem(log.contents)};
}

} // namespace log_rows
