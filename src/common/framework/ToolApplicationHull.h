#pragma once
// The application framework's hull around the QApplication: it creates the
// application, reads the start-up options, installs the translations, loads
// the skin plug-in and applies the toolkit's style sheets, and guards against
// a second running copy of the program.
//
//     vel::ToolApplicationHull *hull = vel::ToolApplicationHull::instance();
//     hull->initialize(argc, argv, "setup.xml", "Quayhold", true);
//     hull->setAppName(QObject::tr("Quayhold Tool"));
//     if (!hull->startApp())
//         return 0;
//     ... build the main window ...
//     int rc = hull->application()->exec();
//     hull->distory();
//     ... destroy the main window and every other widget ...
//     hull->endApplication();
//     return rc;
//
// The QApplication that initialize creates stays alive until endApplication,
// so widgets destroyed after distory are still safe. main ends it before it
// returns: at program exit the statics of Qt and of the C library that the
// application uses are already gone. GUI thread only.

#include <QString>
#include <QStringList>

#include <memory>

class QApplication;
class QPluginLoader;

namespace velui {
template <typename T> class UiSingleton;
}

namespace vel {

class ToolApplicationHull
{
public:
    // Interface languages (the "Translator" key of "setup.xml").
    enum Language {
        English = 0,
        Chinese = 1,
    };

    // File name of the skin plug-in in the program folder.
    static QString skinFileName();
    // Resource folder of the toolkit's style sheets (in the skin plug-in).
    static QString toolkitStyleFolder();

    // The one hull, created on first use.
    static ToolApplicationHull *instance();

    ~ToolApplicationHull();
    ToolApplicationHull(const ToolApplicationHull &) = delete;
    ToolApplicationHull &operator=(const ToolApplicationHull &) = delete;

    // In this order: creates the QApplication from the command line (an
    // application that already exists is used as it is) and names it
    // appName; loads configFile from the program folder into
    // vel::ConfigureManager (a missing or broken file leaves every setting
    // at its default: language 0, version type 1; a file that is there but
    // cannot be read is named in a warning once everything else is loaded,
    // and is never written); installs the translations
    // of the chosen language, appName being the base name of the program's
    // own translation files; and, when loadSkin is true, loads the skin
    // plug-in from the program folder and sets the toolkit's style sheets on
    // the application. argc must outlive the application (main's own argc).
    // Returns false only when no application could be made; a missing skin
    // is reported through the toolkit's debug messages and the program goes
    // on without it.
    // From then on the program's messages reach the terminal as "LogLevel"
    // of configFile says (see terminalLevel).
    bool initialize(int &argc, char **argv, const QString &configFile, const QString &appName,
                    bool loadSkin = true);

    // The application's display name.
    void setAppName(const QString &displayName);

    // True when the program may start: initialize has made an application and
    // no other copy of the program runs for this user. The guard is an
    // exclusive lock on lockFilePath(), in the user's runtime folder, held
    // until distory (the system drops it when the process ends); it is
    // skipped when the environment variable HARBROOK_SINGLE_INSTANCE is "0".
    bool startApp();

    // The interface language and the version type read by initialize
    // (defaults 0 and 1 before).
    Language language() const { return m_language; }
    int versionType() const { return m_versionType; }

    // How much reaches the terminal: 0 nothing, 1 errors, 2 warnings too (the
    // shipped setting and the default), 3 notices too, 4 debug lines too.
    // Qt's own categories ("qt.*", such as the window system's errors) count
    // as debug lines below errors. Fatal messages always pass.
    static int terminalLevel();
    // Whether a message of that type and category reaches the terminal at
    // the current level.
    static bool reachesTerminal(QtMsgType type, const char *category);

    // The application object (null before initialize).
    QApplication *application() const;

    // Releases what the hull holds for the run: the single-instance lock and
    // the installed translations. The skin stays loaded, so images still in
    // use stay valid, and the application stays until endApplication.
    void distory();

    // Destroys the application that initialize made (one that existed
    // before is left alone) and the skin's loader (the skin's library stays
    // loaded). The last call of main, after every widget is gone; nothing
    // of Qt's GUI may be used afterwards. A later initialize makes a new
    // application.
    void endApplication();

    // Whether the skin plug-in is loaded, and the path of the lock file
    // startApp uses.
    bool skinLoaded() const;
    QString lockFilePath() const;

private:
    friend class velui::UiSingleton<ToolApplicationHull>;
    ToolApplicationHull();

    bool loadSkin();
    void applyToolkitStyle();
    void releaseApplication();

    class InstanceLock;

    QApplication *m_application = nullptr;
    bool m_ownsApplication = false;
    QString m_appName;
    Language m_language = English;
    int m_versionType = 1;
    std::unique_ptr<QPluginLoader> m_skin;
    std::unique_ptr<InstanceLock> m_lock;
};

} // namespace vel
