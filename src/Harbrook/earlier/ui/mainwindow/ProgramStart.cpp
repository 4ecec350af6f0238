#include "ProgramStart.h"

#include "Harbrook.h"

#include <framework/ToolApplicationHull.h>
#include <widgets/StartFailure.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <memory>

StartSize startSizeFor(const QSize& available)
{
    if (available.height() < 800 || available.width() < 800)
        return {available, QSize(available.width() - 5, available.height() - 5)};
    return {QSize(1280, 800), QSize()};
}

int runEarlierProgram(int& argc, char** argv)
{
    // Nothing draws with OpenGL: on X11 the window then does not load the GL
    // integration before it first shows. A value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    vel::ToolApplicationHull* hull = vel::ToolApplicationHull::instance();
    hull->initialize(argc, argv, QStringLiteral("setup.xml"), QStringLiteral("Quayhold"), true);
    hull->setAppName(QApplication::translate("QObject", "Quayhold Tool"));
    if (!hull->startApp()) {
        hull->endApplication();
        return 0;
    }

    // A database that is missing or damaged would open on empty pages, as
    // if devices and plans were gone: the start stops before the window is
    // made, with nothing written.
    const QString databaseError = databaseStartError();
    if (!databaseError.isEmpty()) {
        showStartFailure(databaseError);
        hull->distory();
        hull->endApplication();
        return 1;
    }

    std::unique_ptr<Harbrook> window(new Harbrook);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const StartSize start = startSizeFor(screen ? screen->availableGeometry().size() : QSize(1280, 800));
    if (!start.minimum.isEmpty())
        window->setMinimumSize(start.minimum);
    window->resize(start.size);
    window->show();

    const int result = hull->application()->exec();
    hull->distory();
    window.reset();
    // Before main returns: at the program's exit Qt's statics are gone.
    hull->endApplication();
    return result;
}
