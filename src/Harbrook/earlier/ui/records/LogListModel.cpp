#include "LogListModel.h"

#include "records/LogRows.h"

LogListModel::LogListModel(QObject* parent)
    : QStandardItemModel(parent)
{
    log_rows::setHeaders(*this);
}

void LogListModel::addLog(const LogToShow& log)
{
    // Column 5 has no item.
    appendRow(log_rows::rowItems(log, rowCount() + 1));
}
