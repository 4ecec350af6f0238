// Shows that the address build reports a QObject of ours that leaks, with
// everything it owns, while the offscreen platform plug-in's own leaks stay
// suppressed (lsan.supp): a task of the task pool (a direct QObject subclass)
// holding a string and a vector is never deleted. The report must name the
// function that made it and count four blocks: the task, its QObject private
// data, the string's characters and the vector's items.
#include "taskpool/task.h"

#include <QApplication>
#include <QString>
#include <QWidget>

#include <vector>

namespace {

class HoldingTask : public Task
{
public:
    QString text = QString(300, QLatin1Char('x'));
    std::vector<int> items = std::vector<int>(500);
};

__attribute__((noipa)) void leakATask()
{
    new HoldingTask;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.show();
    QApplication::processEvents();
    leakATask();
    return 0;
}
