// The about box and its popup: the manual and the licence folder of the
// program folder, the version text, the update entry and the popup's frame.

#include "frame/AboutDialog.h"
#include "frame/AboutPopupDialog.h"

#include <framework/ToolApplicationHull.h>
#include <velui_testing.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using velui::testing::Kind;

const QString kTipIcon = QStringLiteral(":/Tapestra/Harbrook/Images/Harbrook/icon/tip.png");

// A program folder whose path a URL must escape (blank and '#'), with a
// "setup.xml" of the given version type, read by the framework.
class AboutTest : public ::testing::Test {
protected:
    // Version type 1 is the default, so the update entry stays hidden unless a test calls
    // useVersionType(0) before it builds its box.
    void SetUp() override { useVersionType(1); }
    void TearDown() override
    {
        // The opener is set through the class, not through one box, and its lambda holds this
        // fixture's address. Left in place, it would outlive the fixture and be called on a
        // destroyed object.
        AboutDialog::setUrlOpener(AboutDialog::UrlOpener());
        qunsetenv("HARBROOK_APP_DIR");
    }

    // May be called again inside a test to switch the type. A failed ASSERT here leaves only this
    // function, so a test body that called it would carry on.
    void useVersionType(int versionType)
    {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("HARBROOK_APP_DIR", m_dir.path().toUtf8());
        QFile setup(path(QStringLiteral("setup.xml")));
        ASSERT_TRUE(setup.open(QIODevice::WriteOnly | QIODevice::Truncate));
        setup.write(QStringLiteral("<Setup><VersionType><Value>%1</Value></VersionType></Setup>")
                        .arg(versionType)
                        .toUtf8());
        // Closing flushes the buffered text to the disk; initialize() could otherwise read an
        // empty file.
        setup.close();
        // Static storage keeps the arguments valid after this function returns, because the hull
        // instance lives on across tests.
        static int argc = 1;
        static char arg0[] = "ui_about_tests";
        static char *argv[] = {arg0, nullptr};
        ASSERT_TRUE(vel::ToolApplicationHull::instance()->initialize(
            argc, argv, QStringLiteral("setup.xml"), QStringLiteral("Quayhold"), false));
        // Shows that the rewritten file was really read and that no value from an earlier
        // initialize() survived in the shared instance.
        ASSERT_EQ(vel::ToolApplicationHull::instance()->versionType(), versionType);
    }

    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

    // Records what is opened; answers with openResult.
    void recordOpens()
    {
        // m_openResult is read when the opener runs, so a test can change the answer between two
        // clicks without registering again.
        AboutDialog::setUrlOpener([this](const QUrl &url) {
            m_opened << url;
            return m_openResult;
        });
    }

    // A URL parsed from this path as plain text would end at the '#', leaving "prog " as the last
    // part. The X's become random characters, and the folder is deleted with the fixture.
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/prog #1 XXXXXX")};
    QList<QUrl> m_opened;
    bool m_openResult = true;
    velui::testing::ScopedHook m_hook;
};

TEST_F(AboutTest, UserManualOpensOnlyAPdfFileOfTheProgramFolder)
{
    // File and OpenFails both create the file; they differ only in what the opener answers.
    enum Setup { File, Missing, Folder, OpenFails };
    struct Case {
        Setup setup;
        bool opened;
        const char *warning; // empty: none
    };
    const Case cases[] = {
        {File, true, ""},
        {Missing, false, "No user manual found."},
        {Folder, false, "No user manual found."},
        {OpenFails, false, "Open User's Manual fail."},
    };
    const QString manual = path(QStringLiteral("help.pdf"));
    recordOpens();
    AboutDialog box;
    for (const Case &c : cases) {
        // The previous case may have left a folder or a file under this name. Each call removes
        // one of the two kinds, so both are needed.
        QDir(manual).removeRecursively();
        QFile::remove(manual);
        // A folder named help.pdf exists as a path but is no file, so a bare existence check would
        // fail this case.
        if (c.setup == Folder) {
            ASSERT_TRUE(QDir().mkpath(manual));
        } else if (c.setup != Missing) {
            QFile file(manual);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        m_openResult = c.setup != OpenFails;
        m_opened.clear();
        velui::testing::clearRecords();

        EXPECT_EQ(box.onUserManual(), c.opened) << c.setup;
        if (c.setup == File || c.setup == OpenFails) {
            ASSERT_EQ(m_opened.size(), 1);
            EXPECT_EQ(m_opened.first(), QUrl::fromLocalFile(manual));
            // The way back to a local path shows that blank and '#' survived the URL.
            EXPECT_EQ(m_opened.first().toLocalFile(), manual);
        } else {
            EXPECT_TRUE(m_opened.isEmpty()) << c.setup;
        }
        const QString warning = QString::fromUtf8(c.warning);
        EXPECT_EQ(velui::testing::texts(Kind::Warning),
                  warning.isEmpty() ? QStringList() : QStringList{warning})
            << c.setup;
        if (!warning.isEmpty()) {
            EXPECT_EQ(velui::testing::icons(Kind::Warning), QStringList{kTipIcon});
        }
    }
}

TEST_F(AboutTest, LicenceFolderIsOpenedOrReported)
{
    recordOpens();
    AboutDialog box;
    QPushButton *licence = box.findChild<QPushButton *>(QStringLiteral("sourceBtn"));
    ASSERT_NE(licence, nullptr);
    const QString folder = path(QStringLiteral("Open Source Software Licenses"));

    // The temporary folder starts without the licence folder, so this click takes the failure path
    // and must not reach the opener.
    licence->click();
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_EQ(velui::testing::texts(Kind::Warning),
              QStringList{QStringLiteral("Open Source Software Licenses file directory failed.")});

    ASSERT_TRUE(QDir().mkpath(folder));
    velui::testing::clearRecords();
    licence->click();
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.first().toLocalFile(), folder);
    EXPECT_TRUE(velui::testing::texts(Kind::Warning).isEmpty());

    m_openResult = false;
    licence->click();
    // The records were not cleared since the second click, which left no warning, so the single
    // entry belongs to this third click.
    EXPECT_EQ(velui::testing::texts(Kind::Warning).size(), 1);
}

TEST_F(AboutTest, CheckUpdateOnlyInVersionTypeZero)
{
    {
        AboutDialog box;
        QPushButton *check = box.findChild<QPushButton *>(QStringLiteral("checkUpdateBtn"));
        ASSERT_NE(check, nullptr);
        // isHidden() tells an explicit hide apart from a box that was never shown; isVisible()
        // would be false for both buttons here.
        EXPECT_TRUE(check->isHidden());
        EXPECT_FALSE(box.findChild<QPushButton *>(QStringLiteral("aboutBtn"))->isHidden());
    }

    // The second box is built after the switch, so it sees type 0 from its construction on.
    useVersionType(0);
    AboutDialog box;
    QPushButton *check = box.findChild<QPushButton *>(QStringLiteral("checkUpdateBtn"));
    EXPECT_FALSE(check->isHidden());
    QSignalSpy spy(&box, &AboutDialog::signalCheckUpdate);
    check->click();
    EXPECT_EQ(spy.count(), 1);
}

TEST(AboutPopupDialog, BuildDateFromTheCompilerDate)
{
    struct Case {
        const char *text;
        unsigned expected;
    };
    // The compiler pads a one-digit day with a blank, hence the double spaces. "Mar  5 2019" gives
    // 2019 * 10000 + 3 * 100 + 5 = 20190305; an unknown month or an empty text gives 0.
    const Case cases[] = {
        {"Mar  5 2019", 20190305u},
        {"Dec 31 2019", 20191231u},
        {"Jan  1 2020", 20200101u},
        {"Foo  1 2020", 0u},
        {"", 0u},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AboutPopupDialog::buildDate(QString::fromLatin1(c.text)), c.expected) << c.text;

    AboutPopupDialog popup;
    EXPECT_EQ(popup.version(), QStringLiteral("v3.0.1.1 build") + QString::number(AboutPopupDialog::buildDate()));
    // The comparison above would also hold for a failed date, "build0" on both sides. The pattern
    // demands eight digits that begin with 20.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^v3\\.0\\.1\\.1 build20\\d{6}$")).match(popup.version()).hasMatch())
        << qPrintable(popup.version());
}

TEST(AboutPopupDialog, CloseButtonKeepsItsPlaceAtTheRightEdge)
{
    AboutPopupDialog popup;
    QPushButton *close = popup.findChild<QPushButton *>(QStringLiteral("AboutPopupDialog_CloseButton"));
    ASSERT_NE(close, nullptr);
    popup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup));
    // 356 wide, or as wide as the version needs in the font at hand.
    EXPECT_EQ(popup.height(), 168);
    EXPECT_EQ(popup.width(), qMax(356, popup.sizeHint().width()));
    QLabel *version = popup.findChild<QLabel *>(QStringLiteral("versionLabel"));
    ASSERT_NE(version, nullptr);
    EXPECT_GE(version->width(), version->sizeHint().width()) << "the build date is cut";
    // 48 is the button's width of 24 plus a margin of 24 at the right: in a popup 356 wide it
    // starts at x = 308 and ends 24 before the edge.
    EXPECT_EQ(close->geometry(), QRect(popup.width() - 48, 24, 24, 24));

    popup.setFixedWidth(500);
    // Lets pending layout work run before the position is read; the button must then have moved to
    // x = 452.
    QApplication::processEvents();
    EXPECT_EQ(close->pos(), QPoint(500 - 48, 24));

    close->click();
    EXPECT_FALSE(popup.isVisible());
}

TEST_F(AboutTest, AboutShowsThePopupWhichGoesWithTheBox)
{
    AboutDialog *box = new AboutDialog;
    // QPointer turns null when its object is destroyed, which is how the last check sees that
    // deleting the box took the popup along.
    QPointer<AboutPopupDialog> popup = box->aboutPopupDialog();
    ASSERT_FALSE(popup.isNull());
    EXPECT_EQ(box->versionText(), popup->version());

    box->findChild<QPushButton *>(QStringLiteral("aboutBtn"))->click();
    EXPECT_EQ(velui::testing::texts(Kind::Dialog), QStringList{QStringLiteral("AboutPopupDialog")});

    delete box;
    EXPECT_TRUE(popup.isNull());
}

TEST_F(AboutTest, BoxHidesWhenItLosesTheActivation)
{
    QWidget window;
    // The window is the parent and deletes the box at the end of the test.
    AboutDialog *box = new AboutDialog(&window);
    EXPECT_EQ(box->objectName(), QStringLiteral("About_Dialog"));
    box->show();
    ASSERT_TRUE(box->isVisible());
    // The event is sent by hand, so the result does not depend on a window manager, and
    // sendEvent() returns only after the box has handled it.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(box, &deactivate);
    EXPECT_FALSE(box->isVisible());
}

} // namespace
