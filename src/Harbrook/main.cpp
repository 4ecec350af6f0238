// The program Harbrook: the framework, the main window, the upgrade check,
// the event loop and the shut-down, in that order.
#include "log/OperationLog.h"
#include "mainwindow/Harbrook.h"
#include "mainwindow/ProgramStart.h"
#include "mainwindow/UpgradeTool.h"

#include <framework/ToolApplicationHull.h>

#include <QApplication>
#include <QObject>

#include <memory>

int main(int argc, char* argv[])
{
    vel::ToolApplicationHull* hull = vel::ToolApplicationHull::instance();
    hull->initialize(argc, argv, QStringLiteral("setup.xml"), QStringLiteral("Quayhold"), true);
    hull->setAppName(QObject::tr("Quayhold Tool"));
    if (!hull->startApp())
        return 0;

    Harbrook window;
    if (!window.isStarted()) {
        // A missing or damaged database or key file: the message has been
        // shown, nothing was written, and the program ends.
        hull->distory();
        return 1;
    }
    applyStartGeometry(window);
    window.show();
    writeLog(LOG_TYPE_OPERATION, LOG_SUB_PROGRAM_START, QObject::tr("Open Software"));

    int result = 0;
    {
        std::unique_ptr<UpgradeTool> upgradeTool(
            new UpgradeTool(startAppProperty(hull->language(), hull->versionType(), window.versionText())));
        UpdateCheckHandlers updateCheck(*upgradeTool, window);
        updateCheck.prepare(hull->versionType());

        result = hull->application()->exec();
        hull->distory();
    }
    return result;
}
