#include "ToolApplicationHull.h"

#include "config/ConfigureManager.h"
#include "config/LanaguageManager.h"

#include <core/velui_core.h>
#include <core/velui_singleton.h>
#include <share_tools.h>
#include <velui_dialogs.h>

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QStandardPaths>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vel {

// An exclusive lock on a file, held while the object lives. The system drops
// it when the process ends, however it ends, so a crashed copy never leaves
// a stale lock behind.
class ToolApplicationHull::InstanceLock
{
public:
    explicit InstanceLock(int fd)
        : m_fd(fd)
    {
    }
    ~InstanceLock()
    {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Null when the file cannot be opened or another holder has it.
    static std::unique_ptr<InstanceLock> take(const QString &path)
    {
        const QByteArray name = QFile::encodeName(path);
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return nullptr;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return nullptr;
        }
        return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
    }

private:
    int m_fd;
};

namespace {

const int kDefaultTerminalLevel = 2;
std::atomic<int> g_terminalLevel{kDefaultTerminalLevel};
QtMessageHandler g_terminalHandler = nullptr;

// Passes the messages that the level lets through on to the handler that
// was there before (Qt's own, which prints them).
void terminalMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (ToolApplicationHull::reachesTerminal(type, context.category) && g_terminalHandler)
        g_terminalHandler(type, context, text);
}

bool singleInstanceWanted()
{
    return qgetenv("HARBROOK_SINGLE_INSTANCE") != QByteArrayLiteral("0");
}

} // namespace

int ToolApplicationHull::terminalLevel()
{
    return g_terminalLevel.load();
}

bool ToolApplicationHull::reachesTerminal(QtMsgType type, const char *category)
{
    int needed = 4;
    switch (type) {
    case QtFatalMsg:
        return true;
    case QtCriticalMsg:
        needed = 1;
        break;
    case QtWarningMsg:
        needed = 2;
        break;
    case QtInfoMsg:
        needed = 3;
        break;
    case QtDebugMsg:
        needed = 4;
        break;
    }
    if (needed > 1 && category && std::strncmp(category, "qt.", 3) == 0)
        needed = 4;
    return needed <= g_terminalLevel.load();
}

QString ToolApplicationHull::skinFileName()
{
    return QStringLiteral("libTapestra.so");
}

QString ToolApplicationHull::toolkitStyleFolder()
{
    return QStringLiteral(":/Tavrix/Qss/Tavrix/");
}

ToolApplicationHull *ToolApplicationHull::instance()
{
    return velui::UiSingleton<ToolApplicationHull>::Instance();
}

ToolApplicationHull::ToolApplicationHull() = default;

ToolApplicationHull::~ToolApplicationHull()
{
    m_lock.reset();
    releaseApplication();
}

bool ToolApplicationHull::initialize(int &argc, char **argv, const QString &configFile,
                                     const QString &appName, bool loadSkinNow)
{
    if (!m_application) {
        if (QApplication *existing = qobject_cast<QApplication *>(QCoreApplication::instance())) {
            m_application = existing;
        } else if (QCoreApplication::instance()) {
            ShareTools::debugMessage(
                QStringLiteral("ToolApplicationHull: a non-GUI application already exists"));
            return false;
        } else {
            m_application = new QApplication(argc, argv);
            m_ownsApplication = true;
        }
    }

    m_appName = appName;
    if (!appName.isEmpty())
        QCoreApplication::setApplicationName(appName);

    ConfigureManager *config = ConfigureManager::instance();
    const QString configPath = velui::GetTargetPathFile(configFile);
    bool configDamaged = false;
    if (!config->loadXML(configPath)) {
        // Defaults for every setting, also after an earlier successful load.
        // A missing file is the normal case and says nothing. A file that is
        // there but cannot be read is the user's to mend: nothing writes it
        // (a setting changed in this run finds no file to change), and the
        // user is told once, by the warning below, when the skin is in place.
        config->clear();
        configDamaged = QFile::exists(configPath);
    }
    m_versionType = config->getVersionType();
    const int level = config->getIntValue(ConfigureManager::LogLevel);
    g_terminalLevel.store(level < 0 ? kDefaultTerminalLevel : level);
    if (!g_terminalHandler)
        g_terminalHandler = qInstallMessageHandler(terminalMessage);

    LanaguageManager *languages = LanaguageManager::instance();
    languages->loadTranslators(appName);
    m_language = static_cast<Language>(languages->language());

    if (loadSkinNow && loadSkin())
        applyToolkitStyle();
    if (configDamaged) {
        velui::TipDialogWithButtom::showWarnMessageInfo(
            QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/alarm.png"),
            QCoreApplication::translate("ToolApplicationHull",
                                        "The settings file %1 cannot be read. The default settings (such as the "
                                        "interface language) are used for this run; the file is left as it is.")
                .arg(QDir::toNativeSeparators(configPath)));
    }
    return true;
}

void ToolApplicationHull::setAppName(const QString &displayName)
{
    QGuiApplication::setApplicationDisplayName(displayName);
}

bool ToolApplicationHull::startApp()
{
    if (!m_application)
        return false;
    if (!singleInstanceWanted())
        return true;
    if (m_lock)
        return true;

    const QString path = lockFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::unique_ptr<InstanceLock> lock = InstanceLock::take(path);
    if (!lock) {
        // Said on the terminal at the default level: the program ends at once.
        qWarning().noquote() << QStringLiteral("ToolApplicationHull: another copy of the program is running (%1)").arg(path);
        return false;
    }
    m_lock = std::move(lock);
    return true;
}

QApplication *ToolApplicationHull::application() const
{
    return m_application;
}

void ToolApplicationHull::distory()
{
    m_lock.reset();
    // Deleting the manager removes its translators from the application.
    velui::UiSingleton<LanaguageManager>::Destroy();
}

bool ToolApplicationHull::skinLoaded() const
{
    return m_skin && m_skin->isLoaded();
}

QString ToolApplicationHull::lockFilePath() const
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    const QString name = m_appName.isEmpty() ? QStringLiteral("Quayhold") : m_appName;
    return dir + QLatin1Char('/') + name + QStringLiteral(".lock");
}

bool ToolApplicationHull::loadSkin()
{
    if (skinLoaded())
        return true;
    const QString path = velui::GetTargetPathFile(skinFileName());
    std::unique_ptr<QPluginLoader> loader(new QPluginLoader(path));
    if (!loader->load()) {
        ShareTools::debugMessage(QStringLiteral("ToolApplicationHull: cannot load the skin %1: %2")
                                     .arg(path, loader->errorString()));
        return false;
    }
    m_skin = std::move(loader);
    return true;
}

void ToolApplicationHull::applyToolkitStyle()
{
    const QDir folder(toolkitStyleFolder());
    QStringList sheets;
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name))
        sheets << velui::File::ReadAll(folder.filePath(name));
    if (m_application)
        m_application->setStyleSheet(sheets.join(QLatin1Char('\n')));
}

void ToolApplicationHull::releaseApplication()
{
    if (m_ownsApplication) {
        delete m_application;
        m_ownsApplication = false;
    }
    m_application = nullptr;
}

void ToolApplicationHull::endApplication()
{
    m_lock.reset();
    releaseApplication();
    // The skin's library stays loaded; only the loader object goes, while
    // Qt's own bookkeeping of libraries is still there.
    m_skin.reset();
}

} // namespace vel
