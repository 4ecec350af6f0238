// The current build in the language of setup.xml: every page, panel and
// dialog, with a device, a scheduled and a manual plan in the store, shows no
// text left in English (language 1), or shows the English file's mended texts
// instead of the misspelled sources (language 0).
#include "translation_walker.h"

#include "datacenter/DataCenter.h"
#include "program_folder.h"
#include "stored_device.h"
#include "utils/utils.h"

#include "config/ConfigWidget.h"
#include "device/AddDeviceWidget.h"
#include "device/AddPlanChannel.h"
#include "device/DeviceManagementWidget.h"
#include "device/ModifyDeviceWidget.h"
#include "frame/AboutDialog.h"
#include "frame/AboutPopupDialog.h"
#include "frame/ToolBar.h"
#include "frame/ToolTitle.h"
#include "guide/GuideWidget.h"
#include "mainwindow/Harbrook.h"
#include "plan/CopyBackupTimeWidget.h"
#include "plan/ImmediateBackupWidget.h"
#include "plan/PlanBackupWidget.h"
#include "plan/SetPlanNameWidget.h"
#include "records/ErrorMessageWidget.h"
#include "records/LogSearchFileExpertDialog.h"
#include "records/LogSearchWidget.h"
#include "records/VideoRetrievalWidget.h"
#include "running/ChannelShowMoreInfo.h"
#include "running/PlanDetailWidget.h"
#include "running/PlanWidget.h"

#include <korvex.h>
#include <velui_testing.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace translation_test;

namespace {

QTemporaryDir *g_folder = nullptr;

class Environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        g_folder = new QTemporaryDir;
        ASSERT_TRUE(g_folder->isValid());
        ASSERT_TRUE(harbrook_test::setUpProgramFolder(g_folder->path(), harbrook_test::testKeySettings()));
        ASSERT_TRUE(QDir().mkpath(g_folder->filePath("disk")));
        setenv("HARBROOK_DRIVES", ("D=" + g_folder->filePath("disk")).toUtf8().constData(), 1);
        ASSERT_TRUE(startInLanguage(g_folder->path(), testLanguage()));
        KVX_Init();
        velui::testing::enable(true);

        harbrook_test::storeDevice(0, "Gate", "127.0.0.1", 9, 2);
        GROUP_INFO &plan = g_dataCenter->m_groups[0];
        copyTextCut(plan.GroupName, "Plan A");
        plan.Channels[0] = PLAN_CHANNEL(0, 1);
        MANUAL_PLAN_INFO &manual = g_dataCenter->m_manualPlans[0];
        copyTextCut(manual.GroupName, "Copy B");
        manual.Channels[0] = PLAN_CHANNEL(0, 2);
    }
    void TearDown() override
    {
        velui::testing::enable(false);
        KVX_Cleanup();
    }
};

::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

struct Page
{
    const char *name;
    std::function<QWidget *()> make;
};

TEST(CurrentPages, ShowTheChosenLanguage)
{
    const Catalog catalog = Catalog::load();
    ASSERT_FALSE(catalog.translations.isEmpty());
    // Texts that are the store's data, the time or the folder, not the program's.
    const QVector<QRegularExpression> data = {
        QRegularExpression(QStringLiteral("^(Gate|Plan A|Copy B)")),
        QRegularExpression(QStringLiteral("^[A-Z]:?\\\\?$|^[A-Z]:")),
        QRegularExpression(QStringLiteral("^(/|~)")),
        // Sizes and speeds: the units are the same in both languages (the
        // Chinese file keeps "KB/S" and "1.0KB/s" as they are), and the main
        // window's speed label shows "1.0KB/s" until its one-second timer
        // writes the meter's "0.0 KB/S": both are accepted, whenever the timer
        // fires during the walk.
        QRegularExpression(QStringLiteral("^[\\d.]+ ?[KMGT]?B(/[sS])?$")),
        QRegularExpression(QStringLiteral("^[vV]\\d+(\\.\\d+)+ build\\d*$")),
    };
    const Page pages[] = {
        {"tool bar", [] { return new ToolBar; }},
        {"title", [] { return new ToolTitle; }},
        {"about", [] { return new AboutDialog; }},
        {"about pop-up", [] { return new AboutPopupDialog; }},
        {"running panel", [] { return new PlanWidget; }},
        {"running details", [] { return new PlanDetailWidget; }},
        {"running channels", [] { return new ChannelShowMoreInfo; }},
        {"device page", [] { return new DeviceManagementWidget; }},
        {"add device", [] { return new AddDeviceWidget; }},
        {"modify device", [] { return new ModifyDeviceMainWidget; }},
        {"plan channels",
         [] {
             // Its content is made when it first opens.
             auto *picker = new AddPlanChannel;
             picker->initAllState();
             return picker;
         }},
        {"scheduled plans", [] { return new PlanBackupWidget; }},
        {"manual plans", [] { return new ImmediateBackupWidget; }},
        {"plan name", [] { return new SetPlanNameWidget; }},
        {"copy time", [] { return new CopyBackupTimeWidget; }},
        {"configuration", [] { return new ConfigWidget; }},
        {"error panel",
         [] {
             auto *panel = new ErrorMessageWidget;
             panel->onError(0, 0, 0, 0, QStringLiteral("Gate"));
             return panel;
         }},
        {"log page", [] { return new LogSearchWidget; }},
        {"log export", [] { return new FileExpertDialog; }},
        {"record search", [] { return new VideoRetrievalWidget; }},
        {"guide", [] { return new GuideWidget; }},
        // Last: the window that holds them all, as the program starts it.
        {"main window",
         [] {
             auto *window = new Harbrook;
             EXPECT_TRUE(window->isStarted());
             return window;
         }},
    };
    const int language = testLanguage();
    QSet<QString> shown;
    for (const Page &page : pages) {
        std::unique_ptr<QWidget> widget(page.make());
        widget->resize(1280, 760);
        widget->show();
        QTest::qWait(20);
        const QStringList bad = faults(widget.get(), language, catalog, data);
        for (const ShownText &t : shownTexts(widget.get()))
            shown.insert(t.text);
        EXPECT_TRUE(bad.isEmpty()) << page.name << ":\n" << qPrintable(bad.join('\n'));
    }
    // Qt's own texts (a line edit's menu) follow the language too.
    const QString copy = QCoreApplication::translate("QLineEdit", "&Copy");
    EXPECT_EQ(copy == QStringLiteral("&Copy"), language == 0) << qPrintable(copy);
    // The time table's weekday, misspelled in the code, as each language shows it.
    EXPECT_TRUE(shown.contains(language == 1 ? QString::fromUtf8("星期四") : QStringLiteral("Thursday")));
    EXPECT_FALSE(shown.contains(QStringLiteral("Thusday")));
}

} // namespace
