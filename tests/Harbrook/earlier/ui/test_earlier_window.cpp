// The earlier main window: start-up on the shared database, the slides of
// pages, panels and the error panel, and the whole program run headless.
#include "earlier_program_folder.h"

#include "database/DeviceDao.h"
#include "datacenter/DataCenter.h"
#include "frame/ToolWidget.h"
#include "mainwindow/Harbrook.h"
#include "mainwindow/ProgramStart.h"
#include "utils/utils.h"

#include <korvex.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// One program folder for the process, with one stored device.
void programFolder()
{
    // Removed at exit.
    static QTemporaryDir dir;
    static const bool ready = [] {
        EXPECT_TRUE(harbrook_test::setUpProgramFolder(dir.path(),
                                                      harbrook_test::earlierTestKeySettings().constData()));
        std::unique_ptr<DEVICE_INFO> device(new DEVICE_INFO);
        device->IsUsed = 1;
        copyTextCut(device->DeviceName, "stored");
        copyTextCut(device->DeviceIP, "192.0.2.30");
        device->Port = 8000;
        device->ChannelCount = 0;
        EXPECT_TRUE(insertDevice(3, *device));
        return true;
    }();
    (void)ready;
}

class EarlierWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        programFolder();
        window.reset(new Harbrook);
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        t = window->winTitle()->height();
    }

    // A page as the later pages will be: a ToolWidget child of the window.
    ToolWidget *addPage(Harbrook::Page type)
    {
        auto *page = new ToolWidget(window.get());
        window->setPage(type, page);
        return page;
    }

    std::unique_ptr<Harbrook> window;
    int t = 0;
};

TEST(EarlierStart, WindowSizeFollowsTheScreen)
{
    struct Case {
        QSize available;
        QSize size;
        QSize minimum;
    };
    const Case cases[] = {
        {QSize(1366, 768), QSize(1366, 768), QSize(1361, 763)},
        {QSize(1920, 1080), QSize(1280, 800), QSize()},
        {QSize(780, 1000), QSize(780, 1000), QSize(775, 995)},
        {QSize(800, 800), QSize(1280, 800), QSize()},
    };
    for (const Case &c : cases) {
        const StartSize start = startSizeFor(c.available);
        EXPECT_EQ(start.size, c.size) << c.available.width() << "x" << c.available.height();
        EXPECT_EQ(start.minimum, c.minimum) << c.available.width() << "x" << c.available.height();
    }
}

TEST_F(EarlierWindow, StartsOnTheSharedDatabase)
{
    EXPECT_EQ(window->objectName(), QStringLiteral("Harbrook"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Harbrook Tool"));
    ASSERT_NE(g_dataCenter->device(3), nullptr);
    EXPECT_STREQ(g_dataCenter->device(3)->DeviceName, "stored");
    EXPECT_EQ(g_dataCenter->device(3)->DeviceID, 3);
    // The sample device stays in slot 0 of a database without device 0.
    ASSERT_NE(g_dataCenter->device(0), nullptr);
    EXPECT_STREQ(g_dataCenter->device(0)->DeviceName, "test");

    // The tool bar sits right under the toolkit's title bar.
    QWidget *bar = window->findChild<QWidget *>(QStringLiteral("ToolBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->height(), Harbrook::kToolBarHeight);
    EXPECT_EQ(bar->mapTo(window.get(), QPoint(0, 0)), QPoint(0, t));

    // The device SDK is ready while the window lives and released with it.
    KVX_LOGIN_INFO info{};
    EXPECT_LT(KVX_Login_V30("127.0.0.1", 1, "u", "p", &info), 0);
    EXPECT_NE(KVX_GetLastError(), KVX_ERR_NOT_INIT);
    window.reset();
    EXPECT_LT(KVX_Login_V30("127.0.0.1", 1, "u", "p", &info), 0);
    EXPECT_EQ(KVX_GetLastError(), KVX_ERR_NOT_INIT);
}

TEST_F(EarlierWindow, PagesSlideInFromTheRightAndGoHome)
{
    ToolWidget *plan = addPage(Harbrook::PlanBackupPage);
    auto *errors = new QWidget(window.get());
    window->setErrorPanel(errors);
    errors->show();
    EXPECT_TRUE(plan->isHidden());

    window->findChild<QPushButton *>(QStringLiteral("m_planBackupBtn"))->click();
    EXPECT_TRUE(plan->isVisible());
    EXPECT_TRUE(errors->isHidden());
    QTRY_COMPARE(plan->pos(), QPoint(1, t));
    EXPECT_EQ(plan->size(), QSize(1278, 800 - t));

    plan->findChild<QPushButton *>(QStringLiteral("m_homeBtn"))->click();
    QTRY_COMPARE(plan->pos(), QPoint(1280, t));
    EXPECT_TRUE(errors->isVisible());

    // A number without a page, and one outside the tool bar, show nothing.
    window->onShowWidget(Harbrook::LogSearchPage);
    EXPECT_TRUE(errors->isHidden());
    window->onShowWidget(6);
    EXPECT_TRUE(plan->isHidden());
    EXPECT_TRUE(errors->isHidden());
}

TEST_F(EarlierWindow, PanelsCoverTheWindowAndTheErrorPanelRises)
{
    auto *panel = new QPushButton(window.get());
    QObject::connect(panel, SIGNAL(clicked()), window.get(), SLOT(onHideRightPushWidget()));
    window->slidePanelIn(panel);
    EXPECT_TRUE(window->covered());
    QTRY_COMPARE(panel->pos(), QPoint(1280 - 640, t));
    EXPECT_EQ(panel->size(), QSize(640, 800 - t));
    panel->click();
    EXPECT_FALSE(window->covered());
    QTRY_COMPARE(panel->pos(), QPoint(1280, t));

    auto *errors = new QWidget(window.get());
    window->setErrorPanel(errors);
    const int expanded = (800 - t - 57) / 2;
    window->onPopupErrWidget(true);
    EXPECT_TRUE(errors->isVisible());
    QTRY_COMPARE(errors->pos(), QPoint(1, 800 - expanded));
    EXPECT_EQ(errors->size(), QSize(1278, expanded));
    window->onPopupErrWidget(false);
    QTRY_COMPARE(errors->pos(), QPoint(1, 800 - 48));
}

TEST_F(EarlierWindow, SecondSlideTakesTheAnimationOver)
{
    ToolWidget *first = addPage(Harbrook::DeviceManagementPage);
    ToolWidget *second = addPage(Harbrook::ConfigurationPage);
    window->slidePageIn(first);
    const QPoint stopped = first->pos();
    window->slidePageIn(second);
    QTRY_COMPARE(second->pos(), QPoint(1, t));
    EXPECT_EQ(first->pos(), stopped);
    EXPECT_NE(first->pos(), QPoint(1, t));

    // A missing target or a negative duration does nothing.
    window->slide(QPoint(0, 0), QPoint(5, 5), nullptr, 50);
    window->slide(QPoint(0, 0), QPoint(5, 5), second, -1);
    QTest::qWait(100);
    EXPECT_EQ(second->pos(), QPoint(1, t));
}

// The program as main runs it: it starts on the program folder's database,
// shows the window and ends when the window is closed.
TEST(EarlierProgram, RunsHeadlessAndEndsWhenClosed)
{
    programFolder();
    qputenv("HARBROOK_SINGLE_INSTANCE", "0");
    bool shown = false;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *window = qobject_cast<Harbrook *>(w);
            if (!window)
                continue;
            shown = window->isVisible();
            window->winTitle()->closeButton()->click();
        }
    });
    static int argc = 1;
    static char name[] = "HarbrookEarlier";
    static char *argv[] = {name, nullptr};
    EXPECT_EQ(runEarlierProgram(argc, argv), 0);
    EXPECT_TRUE(shown);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<Harbrook *>(w), nullptr);
}

} // namespace
