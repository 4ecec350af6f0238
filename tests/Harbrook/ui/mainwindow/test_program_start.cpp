// The program's start around the main window: the first size, the version
// handed to the upgrade library, and the automatic and manual upgrade checks
// with their dialog, tip and download.

#include "upgrade_fixture.h"

#include "mainwindow/ProgramStart.h"
#include "mainwindow/UpgradeTool.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

using velui::testing::Kind;

const QString kTipIcon = QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/tip.png");
const QString kLatest = QStringLiteral("Currently the latest version.");

// Stands in for the main window: it relays the about box's "Check Update".
class TestWindow : public QWidget {
    Q_OBJECT
signals:
    // The tests emit this only after the window has been handed to the handlers, and they check
    // the results straight after the emit, so the whole check has to finish inside it.
    void signalCheckUpdate();
};

// The cases pin the switch at 800 on both sides. An area of 800x800 still gets 1280x800, although
// that is wider than the area, while 800x799 and 799x1000 get the area itself with a minimum 5
// smaller each way, such as 795x794.
TEST(ProgramStart, GeometryFollowsTheAvailableArea)
{
    struct Case {
        QSize available;
        QSize size;
        // A default QSize is (-1, -1), so the empty braces in the cases require that no minimum
        // was set.
        QSize minimum;  // invalid: none
    };
    const Case cases[] = {
        {{1920, 1040}, {1280, 800}, {}},
        {{1366, 728}, {1366, 728}, {1361, 723}},
        {{800, 800}, {1280, 800}, {}},
        {{800, 799}, {800, 799}, {795, 794}},
        {{799, 1000}, {799, 1000}, {794, 995}},
    };
    for (const Case &c : cases) {
        const StartGeometry geometry = startGeometry(c.available);
        EXPECT_EQ(geometry.size, c.size) << c.available.width() << "x" << c.available.height();
        EXPECT_EQ(geometry.minimumSize, c.minimum) << c.available.width() << "x" << c.available.height();
    }

    // The screen differs between machines, so the expected size is computed from the primary
    // screen's available area instead of being a fixed number.
    QWidget window;
    applyStartGeometry(window);
    EXPECT_EQ(window.size(), startGeometry(QGuiApplication::primaryScreen()->availableGeometry().size()).size);
}

// The cases expect the leading v and everything from "build" on to go, in either letter case,
// along with whitespace inside the number: "V 3.2 . 0 BUILD 2020" gives "3.2.0". A text with no
// number before "build" gives an empty version, not an error.
TEST(ProgramStart, VersionIsReadFromTheVersionText)
{
    const struct {
        const char *text;
        const char *version;
    } cases[] = {
        {"v3.0.1.1 build20190305", "3.0.1.1"},
        {"v3.0.1.1 build0", "3.0.1.1"},
        {"V 3.2 . 0 BUILD 2020", "3.2.0"},
        {"v3.0.1.1\tBuild\t1", "3.0.1.1"},
        {"v3.0.1.1", "3.0.1.1"},
        {"vbuild1", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(versionFromText(QString::fromUtf8(c.text)), QString::fromUtf8(c.version)) << c.text;

    // Language and version type get different values, so swapped arguments would show.
    const upgrade::tagAppProperty property = startAppProperty(1, 0, QStringLiteral("v3.0.1.1 build20190305"));
    EXPECT_EQ(property.language, 1);
    EXPECT_EQ(property.versionType, 0);
    EXPECT_EQ(property.productName, "Harbrook");
    EXPECT_EQ(property.version, "3.0.1.1");
}

class UpdateCheckTest : public UpgradeFixture {};

// The automatic check at start (version type 0) and a check the user asks for
// through the window's signalCheckUpdate().
TEST_F(UpdateCheckTest, ResultIsShownAsTheUserExpects)
{
    // One round: the setting and the offer go in, and the remaining fields say what the user sees
    // and what is left on disk. The last row but one is the fullest path: Prompt is 0, yet a
    // manual check shows the dialog, downloads on acceptance and turns Prompt to 1.
    struct Case {
        const char *name;
        bool manual;
        const char *prompt;  // in "Upgrade.xml"
        const char *offered;
        int answer;  // the dialog's result, when it is shown
        bool tip;
        bool dialog;
        bool downloaded;
        const char *promptAfter;
    };
    const Case cases[] = {
        {"automatic, latest", false, "1", "3.0.1.1", QDialog::Accepted, false, false, false, "1"},
        {"manual, latest", true, "1", "3.0.1.1", QDialog::Accepted, true, false, false, "1"},
        {"manual, latest, no prompt", true, "0", "3.0.1.1", QDialog::Accepted, true, false, false, "1"},
        {"automatic, newer, rejected", false, "1", "3.1.0.0", QDialog::Rejected, false, true, false, "1"},
        {"automatic, newer, accepted", false, "1", "3.1.0.0", QDialog::Accepted, false, true, true, "1"},
        {"automatic, newer, no prompt", false, "0", "3.1.0.0", QDialog::Accepted, false, false, false, "0"},
        {"manual, newer, no prompt turned on", true, "0", "3.1.0.0", QDialog::Accepted, false, true, true, "1"},
        {"manual, newer, rejected", true, "1", "3.1.0.0", QDialog::Rejected, false, true, false, "1"},
    };
    for (const Case &c : cases) {
        velui::testing::reset();
        // A package left by an accepted round would make a later round that expects no download
        // fail.
        QDir(programPath(QStringLiteral("Download"))).removeRecursively();
        // The settings have to be on disk before the tool is constructed, because its address and
        // prompt flag are already expected to match the file right after construction.
        writeSettings(QString::fromUtf8(c.prompt));
        offer(QString::fromUtf8(c.offered));
        TestWindow window;
        UpgradeTool tool(startAppProperty(0, 0, QStringLiteral("v3.0.1.1 build20190305")));
        UpdateCheckHandlers handlers(tool, window);
        // Queued before prepare(), since the automatic check can show the dialog from within that
        // call.
        velui::testing::pushExecResult(c.answer);

        // Type 1 runs no check at the start, so in the manual rounds whatever is recorded comes
        // from the emitted signal alone.
        handlers.prepare(c.manual ? 1 : 0);
        if (c.manual)
            emit window.signalCheckUpdate();

        // Comparing whole lists also catches a tip shown twice, not just a missing one.
        EXPECT_EQ(velui::testing::texts(Kind::Tip), c.tip ? QStringList{kLatest} : QStringList()) << c.name;
        if (c.tip) {
            EXPECT_EQ(velui::testing::icons(Kind::Tip), QStringList{kTipIcon}) << c.name;
        }
        EXPECT_EQ(velui::testing::texts(Kind::Dialog), c.dialog ? QStringList{QStringLiteral("Upgrade")} : QStringList())
            << c.name;
        EXPECT_EQ(QFile::exists(downloadedPackage()), c.downloaded) << c.name;
        EXPECT_EQ(settingValue(QStringLiteral("Prompt")), QString::fromUtf8(c.promptAfter)) << c.name;
        // Only "Currently the latest version." ends a check the user asked for.
        EXPECT_EQ(handlers.userCheck(), c.manual && !c.tip) << c.name;
    }
}

TEST_F(UpdateCheckTest, VersionTypeOneChecksNothingAtStart)
{
    writeSettings(QStringLiteral("1"));
    // A newer version is on offer, so the silence below is due to the version type and not to a
    // lack of anything to report.
    offer(QStringLiteral("3.1.0.0"));
    TestWindow window;
    UpgradeTool tool(startAppProperty(0, 1, QStringLiteral("v3.0.1.1 build20190305")));
    UpdateCheckHandlers handlers(tool, window);
    handlers.prepare(1);
    EXPECT_TRUE(velui::testing::records().isEmpty());
    EXPECT_EQ(tool.newVersion(), QString());
}

// A newer version without a number ("V" or "v") offers nothing; a failed
// check the user asked for reads as "no newer version".
TEST_F(UpdateCheckTest, NewerVersionWithoutNumberOffersNothing)
{
    writeSettings(QStringLiteral("1"));
    TestWindow window;
    UpgradeTool tool(startAppProperty(0, 0, QStringLiteral("v3.0.1.1 build20190305")));
    UpdateCheckHandlers handlers(tool, window);
    // Runs no check of its own, which lets the test feed results to onUpdateCheckOver() by hand.
    handlers.prepare(1);
    for (const char *version : {"V", "v"}) {
        tool.setNewVersion(QString::fromUtf8(version));
        handlers.onUpdateCheckOver(true);
    }
    // The counter-case: with a number the dialog does open. The single dialog recorded below is
    // this one, so "V" and "v" opened none.
    tool.setNewVersion(QStringLiteral("V3.1"));
    velui::testing::pushExecResult(QDialog::Rejected);
    handlers.onUpdateCheckOver(true);
    EXPECT_EQ(velui::testing::texts(Kind::Dialog), QStringList{QStringLiteral("Upgrade")});

    emit window.signalCheckUpdate();  // no manifest: the check fails
    EXPECT_FALSE(handlers.userCheck());
    EXPECT_EQ(velui::testing::texts(Kind::Tip), QStringList{kLatest});
}

} // namespace

#include "test_program_start.moc"
