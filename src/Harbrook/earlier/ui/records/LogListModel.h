#pragma once
// The rows of the earlier log page: six columns (tick box, number, time,
// type, contents, and an empty "Operation" column), the rows of the last
// search.

#include "records/LogRows.h"

class LogListModel : public LogRowsModel {
    Q_OBJECT
public:
    explicit LogListModel(QObject* parent = nullptr);
};
