/*
 * Takes the process from the command line to its exit value. runProgram() owns the window, the
 * upgrade tool and the check handlers; the handlers only refer to the other two, so they are built
 * last. The window's version text passes through versionFromText() into the description the
 * upgrade tool is built with. Results come back by signal to onUpdateCheckOver(), where
 * m_userCheck separates a requested check from the automatic one.
 */
#include "ProgramStart.h"

#include "Harbrook.h"
#include "UpgradeTool.h"
#include "log/OperationLog.h"

#include <framework/ToolApplicationHull.h>
#include <velui_dialogs.h>
#include <widgets/ConnectReport.h>

#include <QApplication>
#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <memory>

namespace {

const QString kTipIcon = QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/tip.png");

} // namespace

StartGeometry startGeometry(const QSize& available)
{
    if (available.width() >= 800 && available.height() >= 800)
        return {QSize(1280, 800), QSize()};
    // An area of 1366 x 768 fails on its height and gives a window of 1366 x 768 with a minimum of
    // 1361 x 763.
    return {available, QSize(available.width() - 5, available.height() - 5)};
}

void applyStartGeometry(QWidget& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const StartGeometry geometry = startGeometry(screen ? screen->availableGeometry().size() : QSize(1280, 800));
    if (geometry.minimumSize.isValid())
        window.setMinimumSize(geometry.minimumSize);
    window.resize(geometry.size);
}

QString versionFromText(const QString& versionText)
{
    QString compact;
    for (const QChar c : versionText) {
        if (!c.isSpace())
            compact.append(c);
    }
    const int build = compact.indexOf(QLatin1String("build"), 0, Qt::CaseInsensitive);
    return build < 1 ? compact.mid(1) : compact.mid(1, build - 1);
}

upgrade::tagAppProperty startAppProperty(int language, int versionType, const QString& versionText)
{
    upgrade::tagAppProperty property;
    property.language = language;
    property.versionType = versionType;
    property.productName = "Harbrook";
    property.version = versionFromText(versionText).toStdString();
    return property;
}

UpdateCheckHandlers::UpdateCheckHandlers(UpgradeTool& tool, QWidget& window, QObject* parent)
    : QObject(parent)
    , m_tool(tool)
    , m_window(window)
{
}

void UpdateCheckHandlers::prepare(int versionType)
{
    // The result signal is connected before the automatic check, whose answer arrives while
    // checkUpdate() is still running and would otherwise be lost.
    HARBROOK_CHECK_CONNECT(connect(&m_tool, &UpgradeTool::signalUpdateCheckOver, this,
                                   &UpdateCheckHandlers::onUpdateCheckOver));
    if (versionType == 0)
        m_tool.checkUpdate();
    // The window is known here only as a QWidget, which does not declare this signal, so the
    // connection has to be made by name.
    HARBROOK_CHECK_CONNECT(connect(&m_window, SIGNAL(signalCheckUpdate()), this, SLOT(onCheckUpdate())));
}

void UpdateCheckHandlers::onUpdateCheckOver(bool isNeedUpdate)
{
    if (!isNeedUpdate) {
        if (m_userCheck) {
            velui::LightTipDialogManager::showLightTipInfo(kTipIcon, QObject::tr("Currently the latest version."),
                                                           &m_window);
            m_userCheck = false;
        }
        return;
    }
    const QString version = m_tool.newVersion();
    if (m_tool.isNoPrompt() || version == QLatin1String("V") || version == QLatin1String("v"))
        return;
    if (m_tool.exec() == QDialog::Accepted)
        m_tool.onUpgrade();
}

void UpdateCheckHandlers::onCheckUpdate()
{
    m_userCheck = true;
    // Prompting must be on before the check starts, because onUpdateCheckOver() asks isNoPrompt()
    // as soon as the result arrives.
    m_tool.setPrompt(true);
    m_tool.checkUpdate();
}

int runProgram(int& argc, char** argv)
{
    // The program draws without OpenGL: on X11 the window then does not load
    // the GL integration (and the GL driver with it) before it first shows.
    // A value set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");

    vel::ToolApplicationHull* hull = vel::ToolApplicationHull::instance();
    hull->initialize(argc, argv, QStringLiteral("setup.xml"), QStringLiteral("Quayhold"), true);
    hull->setAppName(QObject::tr("Quayhold Tool"));
    if (!hull->startApp()) {
        hull->endApplication();
        return 0;
    }

    std::unique_ptr<Harbrook> window(new Harbrook);
    if (!window->isStarted()) {
        // A missing or damaged database or key file: the message has been
        // shown, nothing was written, and the program ends.
        hull->distory();
        window.reset();
        hull->endApplication();
        return 1;
    }
    applyStartGeometry(*window);
    window->show();
    writeLog(LOG_TYPE_OPERATION, LOG_SUB_PROGRAM_START, QObject::tr("Open Software"));

    std::unique_ptr<UpgradeTool> upgradeTool(
        new UpgradeTool(startAppProperty(hull->language(), hull->versionType(), window->versionText())));
    std::unique_ptr<UpdateCheckHandlers> updateCheck(new UpdateCheckHandlers(*upgradeTool, *window));
    updateCheck->prepare(hull->versionType());

    const int result = hull->application()->exec();
    hull->distory();
    // The window first (its shut-down stops the backups and releases the
    // device SDK), then what the upgrade check holds, then the application,
    // all before main returns.
    window.reset();
    // The handlers hold a plain reference to the tool and therefore go before it. Destroying the
    // window has already cut its connection to them.
    updateCheck.reset();
    upgradeTool.reset();
    hull->endApplication();
    return result;
}
