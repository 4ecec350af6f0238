// The toolkit's main windows: the fixed title bar, the content widget under
// it, the window cover and the title bar's requests.

#include <window/velui_mainwindow.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QDir>
#include <QPixmap>
#include <QTest>

namespace {

// Reads the sheet from the source tree. A file that cannot be opened gives an empty string, which
// the test below turns into a failure by looking for the selector.
QString toolkitTitleSheet()
{
    QFile file(QStringLiteral(HARBROOK_SOURCE_DIR "/src/Tapestra/qss/Tavrix/Title.qss"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Sets an application style sheet for the lifetime of the object.
class ScopedAppSheet {
public:
    explicit ScopedAppSheet(const QString& sheet) { qApp->setStyleSheet(sheet); }
    // Sets an empty sheet rather than the earlier one, so two of these objects should not be
    // nested. It also runs when an ASSERT leaves the test early.
    ~ScopedAppSheet() { qApp->setStyleSheet(QString()); }
};

TEST(ToolMainWindow, TitleBarStaysThirtySixPixelsAboveTheContent)
{
    // The toolkit's own sheet asks for a taller title bar; the window's
    // geometry (pages placed at the title's height) relies on 36.
    const QString sheet = toolkitTitleSheet();
    // Without a rule for the title bar in the sheet, the heights checked below would prove
    // nothing.
    ASSERT_TRUE(sheet.contains(QStringLiteral("velui--WindowTitle")));
    // Declared before the window, so the sheet is in force when the window is built and is removed
    // only after the window is gone.
    ScopedAppSheet applied(sheet);

    velui::ToolMainWindow window;
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(velui::WindowTitle::kHeight, 36);
    EXPECT_EQ(window.winTitle()->height(), 36);
    EXPECT_EQ(window.winTitle()->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(window.winTitle()->width(), 800);
    // The content takes what the title bar leaves: 600 - 36 = 564 pixels, starting at y = 36.
    EXPECT_EQ(window.getSetupUiWidget()->geometry(), QRect(0, 36, 800, 564));
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);

    // A sheet applied while the window is shown changes nothing either.
    qApp->setStyleSheet(sheet + QStringLiteral("\nvelui--WindowTitle { min-height: 50px; }"));
    // Lets any pending layout work run, so the height is read after the new sheet has had its
    // effect.
    QApplication::processEvents();
    EXPECT_EQ(window.winTitle()->height(), 36);
}

TEST(ToolMainWindow, TitleAndIconReachTheTitleBar)
{
    velui::ToolMainWindow window;
    // One call has to reach three places: the window's own title, the title bar's title and the
    // text of its label.
    window.setAppTitle(QStringLiteral("Harbrook Tool"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Harbrook Tool"));
    EXPECT_EQ(window.winTitle()->title(), QStringLiteral("Harbrook Tool"));
    EXPECT_EQ(window.winTitle()->findChild<QLabel*>(QStringLiteral("m_titleLabel"))->text(),
              QStringLiteral("Harbrook Tool"));

    // The process id in the name keeps test runs side by side from using the same file.
    const QString icon = QDir::temp().filePath(QStringLiteral("tavrix-window-icon-%1.png").arg(qApp->applicationPid()));
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    ASSERT_TRUE(pixmap.save(icon));
    window.setAppIcon(icon);
    // The file goes before the checks, so the label must already hold the pixmap; a later read
    // from disk would find nothing.
    QFile::remove(icon);
    EXPECT_FALSE(window.windowIcon().isNull());
    const QLabel* iconLabel = window.winTitle()->findChild<QLabel*>(QStringLiteral("m_iconLabel"));
    EXPECT_FALSE(iconLabel->pixmap(Qt::ReturnByValue).isNull());
}

TEST(ToolMainWindow, CloseAndMenuButtonsOnlyReport)
{
    velui::ToolMainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Both spies watch the title bar, because it emits the requests; the window itself is not
    // asked to close.
    QSignalSpy closeSpy(window.winTitle(), &velui::WindowTitle::signalCloseApp);
    QSignalSpy menuSpy(window.winTitle(), &velui::WindowTitle::signalSystemMenu);

    QTest::mouseClick(window.winTitle()->closeButton(), Qt::LeftButton);
    QTest::mouseClick(window.winTitle()->menuButton(), Qt::LeftButton);

    EXPECT_EQ(closeSpy.count(), 1);
    EXPECT_EQ(menuSpy.count(), 1);
    // The owner decides about closing.
    EXPECT_TRUE(window.isVisible());
    // Style sheets and findChild go by these object names, so renaming a button can break them.
    // The menu button's name is m_infoBtn.
    EXPECT_EQ(window.winTitle()->closeButton()->objectName(), QStringLiteral("m_closeBtn"));
    EXPECT_EQ(window.winTitle()->menuButton()->objectName(), QStringLiteral("m_infoBtn"));
}

TEST(MainWindow, CoverLiesOverTheContentAndFollowsTheWindow)
{
    velui::ToolMainWindow window;
    window.resize(800, 600);
    // The page fills the content area and the panel starts at x = 160. Both are children of the
    // window before it is shown, so they become visible with it.
    QWidget* page = new QWidget(&window);
    page->setGeometry(1, 36, 798, 564);
    QWidget* panel = new QWidget(&window);
    panel->setGeometry(160, 36, 640, 563);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_FALSE(window.covered());
    EXPECT_FALSE(window.coverWidget()->isVisible());

    window.setCover(true);
    // The stacking from the bottom is now page, cover, panel.
    panel->raise(); // what a slide-in panel does after turning the cover on
    EXPECT_TRUE(window.covered());
    EXPECT_TRUE(window.coverWidget()->isVisible());
    // Below the title bar, which stays usable.
    EXPECT_EQ(window.coverWidget()->geometry(), QRect(0, 36, 800, 564));
    // (50, 300) lies left of the panel's edge at 160 and hits the cover; (400, 300) lies inside
    // the panel, which is above the cover.
    EXPECT_EQ(window.childAt(QPoint(50, 300)), window.coverWidget());
    EXPECT_EQ(window.childAt(QPoint(400, 300)), panel);

    window.resize(1000, 700);
    QApplication::processEvents();
    // The cover follows the resize without another setCover call: 700 - 36 = 664.
    EXPECT_EQ(window.coverWidget()->geometry(), QRect(0, 36, 1000, 664));

    window.setCover(false);
    EXPECT_FALSE(window.covered());
    EXPECT_FALSE(window.coverWidget()->isVisible());
    // A hidden cover takes no clicks, so the same point finds the page again.
    EXPECT_EQ(window.childAt(QPoint(50, 300)), page);
}

TEST(ToolMainWindow, StatusBarShowsOnlyWithAMessageAndCanBeRaised)
{
    velui::ToolMainWindow window;
    window.resize(640, 480);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(window.statusBar()->isVisible());

    window.statusBar()->showMessage(QStringLiteral("Working"));
    EXPECT_TRUE(window.statusBar()->isVisible());
    QWidget* page = new QWidget(&window);
    // The page spans the whole window, the status bar's area included, so raiseStatusBar has to
    // bring the bar back to the top.
    page->setGeometry(window.rect());
    page->show();
    window.raiseStatusBar();
    const QPoint inBar = window.statusBar()->geometry().center();
    // childAt gives the topmost visible child at the point, so this checks the stacking and not
    // just visibility. The cast gives both sides the same pointer type.
    EXPECT_EQ(window.childAt(inBar), static_cast<QWidget*>(window.statusBar()));

    window.statusBar()->clearMessage();
    EXPECT_FALSE(window.statusBar()->isVisible());
}

} // namespace
