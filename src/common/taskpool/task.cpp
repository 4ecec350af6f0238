/*
 * Registers Task* for queued signals and gives run() and stop() empty defaults.
 */
#include "taskpool/task.h"

namespace {
const int kTaskPtrType = qRegisterMetaType<Task*>("Task*");
}

Task::Task(QObject* parent) : QObject(parent)
{
    Q_UNUSED(kTaskPtrType);
}

Task::~Task() = default;

void Task::run()
{
}

void Task::stop()
{
}
