/*
 * Adds nothing to LogRowsModel but a type of its own.
 */
#include "LogListModel.h"

LogListModel::LogListModel(QObject* parent)
    : LogRowsModel(parent)
{
}
