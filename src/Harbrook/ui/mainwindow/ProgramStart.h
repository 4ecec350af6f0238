#pragma once
// The program's start and end (runProgram, the whole of main) and its steps
// around the main window: the window's first size, the version handed to the
// upgrade library, and the upgrade check (automatic at start in version type
// 0, on request from the about box's "Check Update"). GUI thread only.

#include <upgrade.h>

#include <QObject>
#include <QSize>
#include <QString>

class QWidget;
class UpgradeTool;

// The window's first size on an available screen area. An area of at least
// 800 x 800 gives 1280 x 800 and no minimum; a smaller one (in either
// direction) gives the whole area, with a minimum 5 pixels smaller each way.
struct StartGeometry {
    QSize size;
    QSize minimumSize;  // invalid: none
};
StartGeometry startGeometry(const QSize& available);

// Sizes the window by startGeometry on the default screen's available area.
void applyStartGeometry(QWidget& window);

// The dotted version in the about box's version text: blanks removed, the
// first character (the "v") dropped and everything from "build" (any case)
// on cut off. "v3.0.1.1 build20190305" gives "3.0.1.1"; a text without
// "build" gives all after its first character.
QString versionFromText(const QString& versionText);

// The description of the running program for the upgrade library: the
// language, the version type, the product "Harbrook" and the version read
// from versionText.
upgrade::tagAppProperty startAppProperty(int language, int versionType, const QString& versionText);

// The two handlers of the upgrade check, around the one UpgradeTool and the
// main window, with the flag that marks a check the user asked for. Both
// outlive the event loop, as the handlers do.
class UpdateCheckHandlers : public QObject {
    Q_OBJECT
public:
    UpdateCheckHandlers(UpgradeTool& tool, QWidget& window, QObject* parent = nullptr);

    // Connects the check's result to onUpdateCheckOver, runs the automatic
    // check when versionType is 0 (it returns after the result was handled),
    // then connects the window's signalCheckUpdate() to onCheckUpdate.
    void prepare(int versionType);

    // True while a check the user asked for has not yet been answered by
    // "Currently the latest version.".
    bool userCheck() const { return m_userCheck; }

public slots:
    // The update-result handler. No newer version: the tip "Currently the
    // latest version." when the user asked, nothing otherwise. A newer
    // version: nothing when prompting is off or the library named no
    // version ("V"); otherwise the dialog, and the package download when the
    // user accepts it.
    void onUpdateCheckOver(bool isNeedUpdate);
    // The manual-check handler: marks the user's check, turns prompting back
    // on and checks.
    void onCheckUpdate();

private:
    UpgradeTool& m_tool;
    QWidget& m_window;
    bool m_userCheck = false;
};

// The whole program: hands the command line, "setup.xml" and "Quayhold" to
// the application framework and ends with 0 when it will not start (another
// copy runs). Otherwise builds the main window (1 when its start stopped on
// an unusable database or key file), sizes and shows it, writes "Open
// Software", prepares the upgrade check and runs the event loop. Then, in
// this order, releases the framework's run, destroys the window, the upgrade
// check's objects and the application, and returns the event loop's result:
// nothing of Qt is left for the program's exit.
int runProgram(int& argc, char** argv);
