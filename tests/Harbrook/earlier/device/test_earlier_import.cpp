// The earlier device page and its import: the earlier login step on the
// shared task pool against recorder-sim, the slots, the database rows, what
// the current build reads of them, and the refusals.
#include "current_build_peer_run.h"
#include "earlier_device_support.h"

#include "database/DeviceDao.h"
#include "device/DeviceAddTask.h"
#include "device/DeviceImporter.h"
#include "device/DeviceListModel.h"
#include "device/DeviceManagementMainPage.h"
#include "device/DeviceManagementWidget.h"
#include "recorder_sim_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <memory>

using earlier_device_test::StoreTest;
using harbrook_test::RecorderSim;

namespace {

// Drives the device page and its importer against a simulated recorder and the database. entry()
// turns a simulated device into an import request, importAndWait() hands requests to the page and
// waits until it is idle, and column() reads back what the list shows. An import logs in to the
// devices, puts those that answered into free slots and stores them with their channels; one test
// runs the importer alone to see the records themselves. Logins may end in any order, so results
// are matched by port. The simulator's login counters show whether a refused import reached a
// device.
ADD_DEVICE_INFO entry(RecorderSim &sim, const char *device, const char *password = "pw")
{
    ADD_DEVICE_INFO e;
    e.DeviceIP = QString::fromStdString(sim.address(device));
    e.Port = sim.port(device);
    e.Username = QStringLiteral("admin");
    e.Password = QString::fromLatin1(password);
    return e;
}

// Imports and waits until every login was reported.
void importAndWait(DeviceManagementWidget &page, const QVector<ADD_DEVICE_INFO> &entries)
{
    // The call returns while logins are still running. qWaitFor keeps the event loop going, so the
    // page can handle the reports that end the import.
    page.importDevice(entries);
    // A failure here leaves only this helper, not the calling test, whose own checks then run on
    // an unfinished import.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isImporting(); }, 60000));
}

QStringList column(DeviceManagementWidget &page, int column)
{
    QStringList out;
    QStandardItemModel *model = page.mainPage()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QStandardItem *item = model->item(r, column);
        // A missing item gets a text of its own, so it cannot pass for a cell that is present but
        // empty.
        out << (item ? item->text() : QStringLiteral("<none>"));
    }
    return out;
}

using EarlierImport = StoreTest;

// IP channel n of gate has camera number 33 + n. Channels 0 and 5 are enabled and give 33 and 38;
// channel 4 is disabled and left out. For kind 0 the dev number decides: 0 and 65 are left out, 3
// is taken and gives 36. With the four analog cameras that makes 7 channels. lobby has no IP
// support, and refused has a password other than the one the tests send.
const char kIpScenario[] = R"(
    device gate password=pw analog=4 first=1 ip_first=33
    ipchannel gate 0 kind=1 enabled=1
    ipchannel gate 1 kind=0 dev=0 present=1
    ipchannel gate 2 kind=0 dev=65 present=1
    ipchannel gate 3 kind=0 dev=3 present=1
    ipchannel gate 4 kind=1 enabled=0
    ipchannel gate 5 kind=2 enabled=1
    device lobby password=pw analog=2 ip_support=0
    device refused password=other
)";

// 40 analog and 30 IP channels: 70, of which the record keeps 64.
std::string bigDevice()
{
    std::string text = "device big password=pw analog=40 first=1 ip_first=101\n";
    // The IP cameras are numbered 101 to 130, well apart from the analog 1 to 40, so a check can
    // tell by the number which kind an entry holds.
    for (int i = 0; i < 30; ++i)
        text += "ipchannel big " + std::to_string(i) + " kind=2 enabled=1\n";
    return text;
}

TEST_F(EarlierImport, LoginReadsAnalogAndConfiguredIpChannelsIntoNoPlan)
{
    RecorderSim sim(kIpScenario + bigDevice());
    ASSERT_TRUE(sim.ok()) << sim.error();

    DeviceImporter importer;
    importer.setThreadCount(30);
    // Keyed by port, because the simulated devices can share one address and may report in any
    // order. Each record is copied, since the signal passes only a reference.
    std::map<uint16_t, std::pair<std::shared_ptr<DEVICE_INFO>, int>> reports;
    QObject::connect(&importer, &DeviceImporter::signalDeviceAdd, [&](const DEVICE_INFO &d, int error) {
        reports[d.Port] = {std::make_shared<DEVICE_INFO>(d), error};
    });
    QVector<DEVICE_INFO> records;
    for (const char *name : {"gate", "lobby", "refused", "big"}) {
        DEVICE_INFO d;
        copyTextCut(d.DeviceIP, sim.address(name));
        d.Port = sim.port(name);
        copyTextCut(d.Username, "admin");
        copyTextCut(d.Password, "pw");
        records.append(d);
    }
    QSignalSpy finished(&importer, &DeviceImporter::signalFinished);
    ASSERT_TRUE(importer.importDevices(records));
    // The count falls to zero only after the failed login is dealt with too, so the reports can be
    // read from here on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return importer.taskCount() == 0; }, 60000));
    // One report for each record, the refused device included: a failed login is reported with its
    // error, not left out.
    ASSERT_EQ(reports.size(), 4u);

    const DEVICE_INFO &gate = *reports[sim.port("gate")].first;
    EXPECT_EQ(reports[sim.port("gate")].second, 0);
    EXPECT_EQ(gate.IsUsed, 1);
    ASSERT_EQ(gate.ChannelCount, 7);
    EXPECT_EQ(gate.StartIP, 33);
    // Channels left out make gaps in the camera numbers but not in the entries: 33, 36 and 38
    // stand in entries 4, 5 and 6.
    const int cameras[] = {1, 2, 3, 4, 33, 36, 38};
    for (int i = 0; i < 7; ++i) {
        const CHANNEL_INFO &c = gate.Channels[i];
        EXPECT_EQ(c.CameraIndex, cameras[i]) << i;
        EXPECT_EQ(c.IsIP, i >= 4 ? 1 : 0) << i;
        EXPECT_EQ(c.IsAddToGroup, 0) << i;
        EXPECT_EQ(c.GroupID, -1) << i;
        EXPECT_EQ(c.IsAddToManual, -1) << i << ": a new channel is in no manual plan";
        EXPECT_STREQ(c.PicturePath, "") << i;
    }

    const DEVICE_INFO &lobby = *reports[sim.port("lobby")].first;
    EXPECT_EQ(lobby.ChannelCount, 2) << "no IP channel block: the analog channels only";
    // StartIP keeps its unset value of -1 when the device has no IP channels.
    EXPECT_EQ(lobby.StartIP, -1);

    // Wrong password: the SDK's error, the record as it was.
    EXPECT_GT(reports[sim.port("refused")].second, 0);
    // IsUsed is set by a successful login only, so a record that failed still counts as unused.
    EXPECT_EQ(reports[sim.port("refused")].first->IsUsed, 0);
    EXPECT_EQ(reports[sim.port("refused")].first->ChannelCount, -1);

    const DEVICE_INFO &big = *reports[sim.port("big")].first;
    ASSERT_EQ(big.ChannelCount, 64);
    EXPECT_EQ(big.Channels[39].CameraIndex, 40);
    EXPECT_EQ(big.Channels[40].CameraIndex, 101);
    // Analog channels come first and fill 40 entries, leaving 24 for IP channels. The last entry
    // is therefore camera 124, and cameras 125 to 130 are dropped.
    EXPECT_EQ(big.Channels[63].CameraIndex, 101 + 23);
    EXPECT_EQ(big.Channels[63].IsIP, 1);
    EXPECT_EQ(big.StartIP, 101);

    // Every successful login was logged out again.
    const harbrook_test::SimCounters counters = sim.counters();
    // gate, lobby and big; the wrong password does not count as a login. An open session left
    // behind would show in the last of these checks.
    EXPECT_EQ(counters.logins, 3u);
    EXPECT_EQ(counters.logouts, 3u);
    EXPECT_EQ(counters.sessions, 0);
}

TEST_F(EarlierImport, DevicesTakeSlotsAfterTheStoredOnesAndTheCurrentBuildReadsThem)
{
    // The current build has stored two devices (slots 0 and 1) and manual
    // plan 0 with one channel.
    harbrook_test::runCurrentBuild("write");
    RecorderSim sim(kIpScenario + bigDevice());
    ASSERT_TRUE(sim.ok()) << sim.error();

    // The stored devices are read and listed when the page first shows.
    DeviceManagementWidget page;
    // Making the page reads nothing from the database; the rows written above appear only once it
    // is shown.
    EXPECT_FALSE(page.isLoaded());
    EXPECT_EQ(page.mainPage()->model()->rowCount(), 0);
    page.show();
    EXPECT_TRUE(page.isLoaded());
    EXPECT_EQ(column(page, DeviceListModel::AddressColumn), (QStringList{"192.0.2.10", "192.0.2.11"}));
    auto *number = page.findChild<QLabel *>(QStringLiteral("m_deviceNumLabel"));
    EXPECT_EQ(number->text(), QStringLiteral("2"));
    importAndWait(page, {entry(sim, "gate"), entry(sim, "lobby"), entry(sim, "refused"), entry(sim, "big"),
                         entry(sim, "gate")});

    // The refused device and the second gate are dropped without a word.
    EXPECT_TRUE(velui::testing::texts(velui::testing::Kind::Tip).isEmpty());
    // The ID shown is the slot plus one, padded to three digits: the new devices in slots 2 to 4
    // are listed as 003 to 005.
    EXPECT_EQ(column(page, DeviceListModel::IdColumn), (QStringList{"001", "002", "003", "004", "005"}));
    const QString local = QString::fromStdString(sim.address("gate"));
    EXPECT_EQ(column(page, DeviceListModel::AddressColumn).mid(2), (QStringList{local, local, local}));
    // The name column: the stored names; a device added here has none and
    // is named by its address and port, as the channel picker lists it.
    const QStringList names = column(page, DeviceListModel::NameColumn);
    EXPECT_EQ(names.mid(0, 2), (QStringList{"nvr-a", "cam-b"}));
    for (const QString &name : names.mid(2))
        EXPECT_TRUE(name.startsWith(local + QLatin1Char(':'))) << name.toStdString();
    // Which of the three gets slot 2, 3 or 4 depends on which login ends first, so the channel
    // counts are compared by port.
    std::map<int, int> channelsByPort;
    for (int slot = 2; slot <= 4; ++slot) {
        const DEVICE_INFO *d = page.deviceInSlot(slot);
        ASSERT_NE(d, nullptr) << slot;
        EXPECT_EQ(d->DeviceID, slot);
        channelsByPort[d->Port] = d->ChannelCount;
    }
    EXPECT_EQ(channelsByPort, (std::map<int, int>{{sim.port("gate"), 7}, {sim.port("lobby"), 2}, {sim.port("big"), 64}}));
    EXPECT_EQ(page.deviceInSlot(5), nullptr);
    EXPECT_EQ(earlier_device_test::count("SELECT COUNT(*) FROM Device_Table"), 5);
    EXPECT_EQ(number->text(), QStringLiteral("5")) << "the count follows the devices listed";
    // The two stored devices have 64 and 4 channels; gate, lobby and big add 7, 2 and 64. That is
    // 141 rows, so the second gate left none behind.
    EXPECT_EQ(earlier_device_test::count("SELECT COUNT(*) FROM Camera_Table"), 64 + 4 + 7 + 2 + 64);

    const QMap<QString, QString> current = harbrook_test::runCurrentBuild("dump");
    for (int slot = 2; slot <= 4; ++slot) {
        const DEVICE_INFO *d = page.deviceInSlot(slot);
        const QString key = QStringLiteral("device.%1.").arg(slot);
        // The stored name is empty: the address and port in the name column are made for display
        // and are not written to the database.
        EXPECT_EQ(current.value(key + "name"), QString());
        ASSERT_EQ(current.value(key + "channels").toInt(), d->ChannelCount) << slot;
        // The camera number and IP mark are followed by the values of a channel in no plan, so
        // gate's camera 33 reads "33,1,0,-1,-1".
        for (int i = 0; i < d->ChannelCount; ++i)
            EXPECT_EQ(current.value(key + QStringLiteral("channel.%1").arg(i)),
                      QStringLiteral("%1,%2,0,-1,-1").arg(d->Channels[i].CameraIndex).arg(d->Channels[i].IsIP))
                << slot << " " << i;
    }
    // Manual plan 0 still holds its one channel and nothing imported.
    EXPECT_EQ(current.value("manual.0.pair.0"), "1,1");
    EXPECT_FALSE(current.contains("manual.0.pair.1"));
    EXPECT_EQ(current.value("device.0.channels"), "64");
}

TEST_F(EarlierImport, ASecondImportWhileOneRunsIsRefusedWithATip)
{
    // The delay of 600 ms keeps the first import running while the second is asked for; without it
    // the first could already have ended.
    RecorderSim sim(R"(
        device slow password=pw analog=1
        fault slow login_delay_ms=600
        device quick password=pw analog=1
    )");
    ASSERT_TRUE(sim.ok()) << sim.error();
    DeviceManagementWidget page;
    page.importDevice({entry(sim, "slow")});
    ASSERT_TRUE(page.isImporting());
    page.importDevice({entry(sim, "quick")});
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Tip),
              QStringList{QStringLiteral("Devices are still being added. Please try again later.")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.isImporting(); }, 60000));
    EXPECT_EQ(column(page, DeviceListModel::PortColumn), QStringList{QString::number(sim.port("slow"))});
    // The refused entry was neither tried nor queued, so the caller has to ask again, as is done
    // below.
    EXPECT_EQ(sim.counters("quick").logins, 0u);

    // Once it has ended, the next import runs.
    importAndWait(page, {entry(sim, "quick")});
    EXPECT_EQ(column(page, DeviceListModel::PortColumn),
              (QStringList{QString::number(sim.port("slow")), QString::number(sim.port("quick"))}));
}

// The database refuses the third channel row of a four-channel device: the
// tip tells so, and nothing of the device stays, neither its row nor its
// first channels, so the slot is free for the next add.
TEST_F(EarlierImport, AFailedDatabaseWriteGivesATipAndLeavesNothingStored)
{
    RecorderSim sim("device gate password=pw analog=4\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    // Cameras 1 and 2 are accepted before the third fails, so there are rows already written that
    // have to be taken back.
    ASSERT_TRUE(earlier_device_test::sql("CREATE TRIGGER refuse_camera BEFORE INSERT ON Camera_Table "
                                         "WHEN NEW.CameraIndex = 3 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    DeviceManagementWidget page;
    importAndWait(page, {entry(sim, "gate")});
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Tip),
              QStringList{QStringLiteral("Add failed.The device %1 could not be saved.")
                              .arg(QString::fromStdString(sim.address("gate")))});
    // The list is checked as well as the tables: the login succeeded, but a device that could not
    // be saved must not be shown.
    EXPECT_EQ(page.mainPage()->model()->rowCount(), 0);
    EXPECT_EQ(earlier_device_test::count("SELECT COUNT(*) FROM Device_Table"), 0);
    EXPECT_EQ(earlier_device_test::count("SELECT COUNT(*) FROM Camera_Table"), 0);

    // The same device once the database takes it again: the same slot.
    ASSERT_TRUE(earlier_device_test::sql("DROP TRIGGER refuse_camera"));
    importAndWait(page, {entry(sim, "gate")});
    EXPECT_EQ(page.mainPage()->model()->rowCount(), 1);
    ASSERT_NE(page.deviceInSlot(0), nullptr);
    EXPECT_EQ(page.deviceInSlot(0)->Port, sim.port("gate"));
    std::unique_ptr<DEVICE_INFO> stored(new DEVICE_INFO);
    // Read straight from the database, not from the page's copy, which proves that the second
    // attempt was really stored and that the user name and password can be read back.
    ASSERT_TRUE(loadDevice(0, *stored));
    EXPECT_EQ(stored->ChannelCount, 4);
    EXPECT_STREQ(stored->Username, "admin");
    EXPECT_STREQ(stored->Password, "pw");
}

TEST_F(EarlierImport, WithEverySlotStoredAnImportIsRefusedWithATip)
{
    // One transaction for all the rows; otherwise each insert would be committed on its own, which
    // is much slower.
    ASSERT_TRUE(earlier_device_test::sql("begin transaction;"));
    for (int slot = 0; slot < MAX_DEVICE_NUM; ++slot)
        ASSERT_TRUE(earlier_device_test::sql(
            "INSERT INTO Device_Table (DeviceID, IsUsed, DeviceIP, Port) VALUES (?, 1, '192.0.2.1', ?)",
            {slot, 2000 + slot}));
    ASSERT_TRUE(earlier_device_test::sql("commit transaction;"));
    RecorderSim sim("device gate password=pw analog=1\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    DeviceManagementWidget page;
    // The page was not shown, so it has not read the devices yet. The import has to do that
    // itself, or it would take the slots for free.
    page.importDevice({entry(sim, "gate")});
    EXPECT_EQ(page.mainPage()->model()->rowCount(), MAX_DEVICE_NUM) << "an import reads the stored devices first";
    EXPECT_FALSE(page.isImporting());
    EXPECT_EQ(velui::testing::texts(velui::testing::Kind::Tip),
              QStringList{QStringLiteral("Add failed.Device count has up to upper.")});
    // The limit is checked before any login, so the recorder is not contacted when there is no
    // slot to fill.
    EXPECT_EQ(sim.counters("gate").logins, 0u);
}

TEST_F(EarlierImport, AddAsksForThePanelDeleteDoesNothingAndNoOkOrCancelIsOffered)
{
    DeviceManagementWidget page;
    // Shown first, because the children of a hidden window count as not visible and the button
    // checks below would pass without meaning anything.
    page.show();
    QSignalSpy add(&page, &DeviceManagementWidget::signalAddDevice);
    page.findChild<QPushButton *>(QStringLiteral("m_addBtn"))->click();
    EXPECT_EQ(add.count(), 1);
    page.findChild<QPushButton *>(QStringLiteral("m_detelBtn"))->click();
    // The count stays at one: the delete button must not ask for the add panel either.
    EXPECT_EQ(add.count(), 1);
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("m_deviceNumLabel"))->text(), QStringLiteral("0"));
    // Devices are stored as they are added: nothing to confirm or cancel.
    EXPECT_FALSE(page.okButton()->isVisible());
    EXPECT_FALSE(page.cancelButton()->isVisible());
    const QStandardItemModel *model = page.mainPage()->model();
    // The first column has no header text.
    const QStringList headers{QString(), "ID", "Device Type", "IP Address", "Port", "Operation"};
    for (int c = 0; c < headers.size(); ++c)
        EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString(), headers[c]);
}

} // namespace
