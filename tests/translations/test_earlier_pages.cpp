// The earlier build in the language of setup.xml: the main window with every
// page and panel it holds, on a database with a device and a plan, shows no
// text left in English (language 1), or shows the English file's mended texts
// instead of the misspelled sources (language 0).
#include "translation_walker.h"

#include "database/DeviceDao.h"
#include "datacenter/DataCenter.h"
#include "mainwindow/Harbrook.h"
#include "records/ErrorMessageWidget.h"
#include "earlier_program_folder.h"
#include "utils/utils.h"

#include <velui_testing.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace translation_test;

namespace {

TEST(EarlierPages, ShowTheChosenLanguage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(harbrook_test::setUpProgramFolder(folder.path(), harbrook_test::earlierTestKeySettings().constData()));
    ASSERT_TRUE(QDir().mkpath(folder.filePath("disk")));
    setenv("HARBROOK_DRIVES", ("D=" + folder.filePath("disk")).toUtf8().constData(), 1);
    const int language = testLanguage();
    ASSERT_TRUE(startInLanguage(folder.path(), language));
    velui::testing::enable(true);

    std::unique_ptr<DEVICE_INFO> device(new DEVICE_INFO);
    device->IsUsed = 1;
    copyTextCut(device->DeviceName, "Gate");
    copyTextCut(device->DeviceIP, "127.0.0.1");
    device->Port = 9;
    device->ChannelCount = 2;
    for (int i = 0; i < 2; ++i) {
        device->Channels[i].DeviceID = 0;
        device->Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
    }
    ASSERT_TRUE(insertDevice(0, *device));
    ASSERT_TRUE(insertGroup(0, 0, "Plan A", ""));

    const Catalog catalog = Catalog::load();
    const QVector<QRegularExpression> data = {
        QRegularExpression(QStringLiteral("^(Gate|Plan A)")),
        QRegularExpression(QStringLiteral("^[A-Z]:")),
        QRegularExpression(QStringLiteral("^(/|~)")),
        QRegularExpression(QStringLiteral("^[\\d.]+ ?[KMGT]?B(/s)?$")),
    };
    std::unique_ptr<Harbrook> window(new Harbrook);
    window->resize(1280, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::qWait(50);
    // One failure in the error panel: its row shows the time with the day name.
    auto *errors = window->findChild<ErrorMessageWidget *>();
    ASSERT_NE(errors, nullptr);
    errors->onError(QStringLiteral("127.0.0.1"), 9, 1, 1, 1, 7);
    const QStringList bad = faults(window.get(), language, catalog, data);
    EXPECT_TRUE(bad.isEmpty()) << qPrintable(bad.join('\n'));
    window.reset();
    velui::testing::enable(false);
}

} // namespace
