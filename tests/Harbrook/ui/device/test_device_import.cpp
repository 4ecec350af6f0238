// Device import: the login tasks on the task pool and the device page's add
// path against recorder-sim, down to the data store and the database.
#include "device_test_support.h"

#include "device/DeviceAddResultWidget.h"
#include "device/DeviceImporter.h"
#include "device/DeviceManagementWidget.h"
#include "log/OperationLog.h"
#include "recorder_sim_fixture.h"

#include <velui_dialogs.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstring>
#include <map>
#include <memory>
#include <string>

using namespace devicetest;
using harbrook_test::RecorderSim;

namespace {

::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

QString simAddress(RecorderSim &sim, const char *device)
{
    return QString::fromStdString(sim.address(device));
}

// The rows of the result dialog: device name -> reason text ("" when added).
std::map<QString, QString> resultRows(DeviceManagementWidget &page)
{
    // Rows are keyed by the name in column 0, so two rows with one name would collapse into the
    // later one and the row order is lost. A test that needs the number of rows asks the model
    // itself.
    std::map<QString, QString> rows;
    DeviceAddResultModel *model = page.resultWidget()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QStandardItem *result = model->item(r, DeviceAddResultModel::ResultColumn);
        // Only a flag of 1 counts as added. A missing flag reads as 0 and is taken as a failure,
        // whose reason is the tip text of the result cell.
        const bool added = result->data(Qt::UserRole + 1).toInt() == 1;
        rows[model->item(r, 0)->text()] = added ? QString() : result->data(velui::FirstPixmapTipRole).toString();
    }
    return rows;
}

// The exception entries of the operation log, oldest first, as
// "sub-type: text".
QStringList exceptionLogs()
{
    std::vector<LOG_INFO> rows;
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    // The window reaches a day to either side of now, so it can also return entries that were
    // there before the import. A caller takes the size first and looks only at what follows.
    searchLog(rows, LOG_TYPE_EXCEPTION, now - 86400, now + 86400);
    QStringList texts;
    for (const LOG_INFO &row : rows)
        texts << QString::number(row.LogSubType) + QStringLiteral(": ") + QString::fromLocal8Bit(row.LogContents);
    return texts;
}

// A fresh store loaded from the database.
std::unique_ptr<DataCenter> reloaded()
{
    // This store shares nothing with g_dataCenter, so what it holds can only have come from the
    // database.
    std::unique_ptr<DataCenter> store(new DataCenter);
    store->loadFromDatabase();
    return store;
}

const DEVICE_INFO *storedDevice(DataCenter &store, const char *name)
{
    // findDevice gives -1 for an unknown name, which the cast turns into the largest unsigned
    // value. Callers check the result for null before they read from it.
    return store.device(static_cast<unsigned>(store.findDevice(name)));
}

using ImportTest = StoreTest;

TEST_F(ImportTest, BatchStoresTheGoodDevicesWithTheirChannelsFromTheDevice)
{
    // Gate should end with 6 channels: 4 analog ones and the two enabled IP channels, 0 and 2. Its
    // IP channel 1 is disabled and must leave no gap in the record.
    std::string scenario = R"(
        device gate password=pw analog=4 ip_first=33
        ipchannel gate 0 kind=1 enabled=1 name="Gate IP"
        ipchannel gate 1 kind=1 enabled=0 name="Unused"
        ipchannel gate 2 kind=2 enabled=1 name="Yard IP"
        device lobby password=secret analog=2
        device hall password=pw analog=6 ip_first=33
    )";
    // 6 analog and 64 IP channels: 70, of which a record keeps 64.
    for (int i = 0; i < 64; ++i)
        scenario += "ipchannel hall " + std::to_string(i) + " kind=1 enabled=1 name=\"Hall " + std::to_string(i) + "\"\n";
    RecorderSim sim(scenario);
    ASSERT_TRUE(sim.ok()) << sim.error();

    // Remembered before the import so that mid() below leaves just the entries this batch wrote.
    const int logged = exceptionLogs().size();
    DeviceManagementWidget page;
    // The checks follow directly, so they depend on importDevice returning only after the visits
    // have been reported and the results stored.
    page.importDevice({entry(field("Gate"), simAddress(sim, "gate"), sim.port("gate")),
                       entry(field("Lobby"), simAddress(sim, "lobby"), sim.port("lobby"), field("wrong")),
                       entry(field("Hall"), simAddress(sim, "hall"), sim.port("hall"))},
                      3);

    const std::map<QString, QString> expectedRows = {
        {field("Gate"), QString()},
        {field("Lobby"), field("Incorrect user name or password. Please try again.")},
        {field("Hall"), QString()}};
    EXPECT_EQ(resultRows(page), expectedRows);
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Dialog), QStringList{field("Add Result")});
    // The refused login is a device failure entry of the log as well.
    EXPECT_EQ(exceptionLogs().mid(logged),
              QStringList{field("10: Add device Lobby failed.Incorrect user name or password. Please try again.")});
    EXPECT_EQ(page.deviceCount(), 2);
    EXPECT_EQ(page.importer()->taskCount(), 0);

    // Memory and the database hold the same two devices.
    const auto check = [](DataCenter &store) {
        // An ASSERT in this lambda leaves only the lambda, so a mismatch in memory does not keep
        // the database check from running.
        std::vector<DEVICE_INFO> used;
        store.usedDevices(used);
        ASSERT_EQ(used.size(), 2u);
        EXPECT_EQ(store.findDevice("Lobby"), -1);

        const DEVICE_INFO *gate = storedDevice(store, "Gate");
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->ChannelCount, 6);
        EXPECT_EQ(gate->StartIP, 33);
        // An IP channel's camera number is ip_first plus its index on the device, not its place in
        // the record: index 2 gives 33 + 2 = 35, and 34 is skipped with the disabled channel.
        const int cameras[] = {1, 2, 3, 4, 33, 35};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(gate->Channels[i].CameraIndex, cameras[i]) << i;
            EXPECT_EQ(gate->Channels[i].IsIP, i >= 4 ? 1 : 0) << i;
        }
        EXPECT_STREQ(gate->Channels[4].OsdChannelName, "Gate IP");
        EXPECT_STREQ(gate->Channels[5].OsdChannelName, "Yard IP");

        const DEVICE_INFO *hall = storedDevice(store, "Hall");
        ASSERT_NE(hall, nullptr);
        EXPECT_EQ(hall->ChannelCount, 64);
        EXPECT_EQ(hall->Channels[5].CameraIndex, 6);
        // The 6 analog channels fill slots 0 to 5, so slot 6 is IP channel 0 with camera 33.
        EXPECT_EQ(hall->Channels[6].CameraIndex, 33);
        EXPECT_STREQ(hall->Channels[6].OsdChannelName, "Hall 0");
        // The last slot, 63, holds IP channel 63 - 6 = 57. Channels 58 to 63 of the device no
        // longer fit and are dropped.
        EXPECT_EQ(hall->Channels[63].CameraIndex, 33 + 57);
        EXPECT_STREQ(hall->Channels[63].OsdChannelName, "Hall 57");
    };
    check(*g_dataCenter);
    check(*reloaded());
    EXPECT_EQ(testenv::count("Device_Table"), 2);
    EXPECT_EQ(testenv::count("Camera_Table"), 6 + 64);
    // Every visit logged out again.
    const harbrook_test::SimCounters counters = sim.counters();
    // Three devices were visited, but the refused login of Lobby is not counted. Equal counts of
    // logins and logouts mean no session stays open on a device.
    EXPECT_EQ(counters.logins, 2u);
    EXPECT_EQ(counters.logouts, 2u);
}

// Waits for the importer's first finish notice; the reports come before it.
std::vector<std::pair<std::unique_ptr<DEVICE_INFO>, int>> visit(const QVector<DEVICE_INFO> &devices)
{
    DeviceImporter importer;
    importer.setThreadCount(10);
    std::vector<std::pair<std::unique_ptr<DEVICE_INFO>, int>> reports;
    // There is no context object, so the lambda runs in whichever thread emits the signal. The
    // vector has no lock, so reports must not overlap.
    QObject::connect(&importer, &DeviceImporter::signalDeviceAdd, [&](const DEVICE_INFO &d, int error) {
        reports.emplace_back(new DEVICE_INFO(d), error);
    });
    QEventLoop loop;
    QObject::connect(&importer, &DeviceImporter::signalFinished, &loop, &QEventLoop::quit);
    // Ends the wait if no finish notice comes. The reports gathered so far are returned, and the
    // caller's check of their number fails instead of the test hanging.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    EXPECT_TRUE(importer.importDevices(devices));
    loop.exec();
    // The importer is declared first and so destroyed last, after the vector and the loop its
    // signals refer to. It is stopped here while both still exist.
    importer.stop();
    return reports;
}

DEVICE_INFO target(RecorderSim &sim, const char *device, const char *password = "pw")
{
    DEVICE_INFO d;
    std::strcpy(d.DeviceName, device);
    std::strcpy(d.DeviceIP, sim.address(device).c_str());
    d.Port = sim.port(device);
    std::strcpy(d.Username, "admin");
    std::strcpy(d.Password, password);
    // A value that none of the simulated devices uses, so a test can tell whether a visit replaced
    // StartIP or left it alone.
    d.StartIP = 7;
    return d;
}

TEST_F(ImportTest, VisitReadsConfiguredIpChannelsOnlyAndKeepsAFailedRecordAsItWas)
{
    // On mixed, slots 0 and 2 point to devices 1 and 2 and count as configured; slot 3 with dev=70
    // does not. That makes 4 + 2 = 6 channels, with cameras 33 and 35 for the IP ones.
    RecorderSim sim(R"(
        device mixed password=pw analog=4 first=1 ip_first=33
        ipchannel mixed 0 kind=0 dev=1 present=1 name="Door"
        ipchannel mixed 2 kind=0 dev=2 present=1 name="Gate"
        ipchannel mixed 3 kind=0 dev=70 present=1 name="Bad device"
        device plain password=pw analog=3 first=1 ip_support=0
        device shut password=pw analog=2
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    auto reports = visit({target(sim, "mixed"), target(sim, "plain"), target(sim, "shut", "nope")});
    ASSERT_EQ(reports.size(), 3u);
    // The visits may finish in any order, so reports are looked up by name. The map only borrows
    // the records, which reports continues to own.
    std::map<std::string, std::pair<DEVICE_INFO *, int>> byName;
    for (auto &r : reports)
        byName[r.first->DeviceName] = {r.first.get(), r.second};

    const DEVICE_INFO &mixed = *byName["mixed"].first;
    EXPECT_EQ(byName["mixed"].second, 0);
    EXPECT_EQ(mixed.IsUsed, 1);
    EXPECT_EQ(mixed.ChannelCount, 6);
    EXPECT_EQ(mixed.StartIP, 33);
    EXPECT_EQ(mixed.Channels[4].CameraIndex, 33);
    EXPECT_EQ(mixed.Channels[5].CameraIndex, 35);
    EXPECT_STREQ(mixed.Channels[5].OsdChannelName, "Gate");
    EXPECT_EQ(QString::fromLatin1(mixed.OsdUpdateTime).size(), 19);
    EXPECT_TRUE(QDateTime::fromString(QString::fromLatin1(mixed.OsdUpdateTime), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    .isValid());

    // No IP channel support: the analog channels, StartIP as given.
    const DEVICE_INFO &plain = *byName["plain"].first;
    EXPECT_EQ(byName["plain"].second, 0);
    EXPECT_EQ(plain.ChannelCount, 3);
    EXPECT_EQ(plain.StartIP, 7);

    const DEVICE_INFO &shut = *byName["shut"].first;
    EXPECT_EQ(byName["shut"].second, 1);
    EXPECT_EQ(shut.IsUsed, 0);
    // The failed visit leaves the channel count at -1 rather than 0, and the update time stays
    // empty.
    EXPECT_EQ(shut.ChannelCount, -1);
    EXPECT_EQ(shut.OsdUpdateTime[0], '\0');
}

TEST_F(ImportTest, StopDuringAnImportReturnsPromptlyAndKeepsNoTask)
{
    std::string scenario;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "d" + std::to_string(i);
        // Each login takes 400 ms, so the cancel after 150 ms arrives while the first logins are
        // still pending.
        scenario += "device " + name + " password=pw analog=1\nfault " + name + " login_delay_ms=400\n";
    }
    RecorderSim sim(scenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    QVector<ADD_DEVICE_INFO> entries;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "d" + std::to_string(i);
        entries << entry(QString::fromStdString(name), simAddress(sim, name.c_str()), sim.port(name));
    }

    DeviceManagementWidget page;
    qint64 stopMs = -1;
    // The handler answers for every dialog the page executes. Only the busy dialog is driven here;
    // others, such as the result dialog, are closed at once.
    velui::testing::setExecHandler([&](QDialog *dialog) -> int {
        auto *busy = qobject_cast<velui::ChaseDialog *>(dialog);
        if (!busy)
            return QDialog::Rejected;
        velui::qWait(150);
        QElapsedTimer clock;
        clock.start();
        // Only the call to cancel() is timed, because it must not block until the visits are over.
        // The loop below then handles events until the dialog reports that it has stopped, for at
        // most 10 s.
        busy->cancel();
        stopMs = clock.elapsed();
        QElapsedTimer deadline;
        deadline.start();
        while (!busy->isStopped() && deadline.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return busy->isStopped() ? QDialog::Accepted : QDialog::Rejected;
    });
    page.importDevice(entries, 3);

    // The value is still -1 if no busy dialog was ever shown, which would make the upper limit
    // pass without meaning.
    EXPECT_GE(stopMs, 0);
    EXPECT_LT(stopMs, 3000);
    // The visits that had begun were reported and stored; the rest were dropped.
    const int reported = page.resultWidget()->model()->rowCount();
    EXPECT_GT(reported, 0);
    EXPECT_LE(reported, 10);
    EXPECT_EQ(page.deviceCount(), reported);
    EXPECT_EQ(page.importer()->taskCount(), 0);
    // Equal numbers show that no device was logged in to without its result reaching the page.
    EXPECT_EQ(sim.counters().logins, static_cast<uint64_t>(reported));
}

TEST_F(ImportTest, AFullStoreVisitsNothingAndDevicesBeyondTheFreeSlotsAreRefusedAfterTheirVisit)
{
    RecorderSim sim(R"(
        device a password=pw analog=1
        device b password=pw analog=1
        device c password=pw analog=1
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    DeviceManagementWidget page;
    const QVector<ADD_DEVICE_INFO> entries = {entry(field("a"), simAddress(sim, "a"), sim.port("a")),
                                              entry(field("b"), simAddress(sim, "b"), sim.port("b")),
                                              entry(field("c"), simAddress(sim, "c"), sim.port("c"))};

    // The slots are marked in memory only, and no rows are written for them. This is why the
    // device table holds a single row at the end.
    for (DEVICE_INFO &d : g_dataCenter->m_devices)
        d.IsUsed = 1;
    page.importDevice(entries, 3);
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Warning),
              QStringList{field("Add failed.Device count has up to upper.")});
    // The full store is noticed before any connection is made, not when a result is to be stored.
    EXPECT_EQ(sim.counters().logins, 0u);

    // One free slot left: all three are visited, one is stored.
    g_dataCenter->m_devices[MAX_DEVICE_NUM - 1].IsUsed = 0;
    page.importDevice(entries, 3);
    EXPECT_EQ(sim.counters().logins, 3u);
    // Which device gets the free slot depends on the order in which the visits finish, so the
    // outcomes are counted without naming a device.
    int stored = 0;
    int full = 0;
    for (const auto &row : resultRows(page)) {
        stored += row.second.isEmpty();
        full += row.second == field("Device count has up to upper.");
    }
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(full, 2);
    EXPECT_EQ(testenv::count("Device_Table"), 1);
}

TEST_F(ImportTest, ABatchVisitsNoMoreDevicesThanTheStoreCanHold)
{
    // Closed loopback ports: every visit fails at once.
    QVector<ADD_DEVICE_INFO> entries;
    for (int i = 0; i <= MAX_DEVICE_NUM; ++i)
        entries << entry(QStringLiteral("d%1").arg(i), QStringLiteral("127.200.%1.%2").arg(i / 200).arg(i % 200 + 1), 1);
    DeviceManagementWidget page;
    page.importDevice(entries, 3);

    DeviceAddResultModel *rows = page.resultWidget()->model();
    // The entry that is not visited still gets a row, so the user sees a result for each device of
    // the batch.
    ASSERT_EQ(rows->rowCount(), MAX_DEVICE_NUM + 1);
    int refused = 0;
    for (int r = 0; r < rows->rowCount(); ++r) {
        const QString reason = rows->item(r, DeviceAddResultModel::ResultColumn)->data(velui::FirstPixmapTipRole).toString();
        if (reason == field("Device count has up to upper.")) {
            ++refused;
            // The entries are taken in order, so the one over the limit is the last. No visit
            // succeeds and the store stays empty, so the refusal comes from the size of the batch
            // and not from used slots.
            EXPECT_EQ(rows->item(r, 0)->text(), QStringLiteral("d%1").arg(MAX_DEVICE_NUM));
        }
    }
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(page.importer()->taskCount(), 0);
}

} // namespace
