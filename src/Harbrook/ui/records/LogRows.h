#pragma once
// The header and the row cells of the log page's table, which the log models
// of both builds share: six columns (tick box, number, time, type, contents,
// action column); nothing can be edited.

#include "log/OperationLog.h"

#include <QList>

class QStandardItem;
class QStandardItemModel;

namespace log_rows {

// The six headers, each aligned left and vertically centred; column 0's
// header carries the toolkit's tick box.
void setHeaders(QStandardItemModel &model);

// The cells of columns 0 to 4 of the row numbered rowNumber: an unticked
// box, "%03d" of rowNumber (the search's own row number in the user role),
// the time (also in the user role), the type and the contents.
QList<QStandardItem *> rowItems(const LogToShow &log, int rowNumber);

// A cell that cannot be edited.
QStandardItem *readOnlyItem(const QString &text = QString());

} // namespace log_rows
