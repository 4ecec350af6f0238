// The device page's checks, deletions, modifications and channel-name
// refreshes, against the data store, the database and recorder-sim.
#include "device_test_support.h"

#include "backup/DeviceLogin.h"
#include "cipher/StringCipher.h"
#include "device/AddChannelWidget.h"
#include "device/AddPlanChannel.h"
#include "device/DeviceAddResultWidget.h"
#include "device/DeviceListDelegate.h"
#include "device/DeviceListModel.h"
#include "device/DeviceListView.h"
#include "device/DeviceManagementMainPage.h"
#include "device/DeviceManagementWidget.h"
#include "device/ModifyDeviceWidget.h"
#include "device/SingleIPWidget.h"
#include "recorder_sim_fixture.h"
#include "widget_input.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>
#include <vector>

using namespace devicetest;
using harbrook_test::RecorderSim;
using velui::testing::Kind;

namespace {

::testing::Environment *const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

// Stores a device without visiting it.
int storeDevice(const char *name, const char *address, uint16_t port, int channels = 4)
{
    std::unique_ptr<DEVICE_INFO> d(new DEVICE_INFO);
    d->IsUsed = 1;
    std::strcpy(d->DeviceName, name);
    std::strcpy(d->DeviceIP, address);
    std::strcpy(d->Username, "admin");
    std::strcpy(d->Password, "pw");
    d->Port = port;
    // Cameras are numbered from 1 while the array starts at 0: with 4 channels, Channels[0] to
    // Channels[3] hold cameras 1 to 4.
    d->ChannelCount = static_cast<int16_t>(channels);
    for (int i = 0; i < channels; ++i)
        d->Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
    // EXPECT instead of ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_EQ(g_dataCenter->addDevice(*d), 0);
    // The slot in the store, or -1 when the name is not found.
    return g_dataCenter->findDevice(name);
}

// Puts one channel of the device in a scheduled plan and the next camera in a manual plan. With
// camera 1, the scheduled plan holds camera 1 and the manual plan holds camera 2. A failing ASSERT
// here leaves only this helper, and the calling test goes on.
void storePlans(int slot, int camera, int scheduledPlan, int manualPlan)
{
    GROUP_INFO group;
    group.IsUsed = 1;
    std::strcpy(group.GroupName, "Weekly");
    group.Channels[0] = PLAN_CHANNEL(static_cast<int16_t>(slot), static_cast<int16_t>(camera));
    // The second argument is the plan's index in m_groups, and for the manual plan below its index
    // in m_manualPlans. The tests look there afterwards.
    ASSERT_EQ(g_dataCenter->addGroup(group, scheduledPlan), 0);
    MANUAL_PLAN_INFO manual;
    std::strcpy(manual.GroupName, "Once");
    manual.FileStartTime = {2024, 1, 1, 0, 0, 0};
    manual.FileEndTime = {2024, 1, 1, 1, 0, 0};
    manual.Channels[0] = PLAN_CHANNEL(static_cast<int16_t>(slot), static_cast<int16_t>(camera + 1));
    ASSERT_EQ(g_dataCenter->addManualPlan(manual, manualPlan), 0);
}

// What the two deletion signals carried, in order, and whether the device
// was still stored when each arrived.
struct PlanReports {
    // The lambdas keep this object's address and the name pointer, and the connections last as
    // long as the page. So the object must not be copied or moved, and the page must not emit
    // these signals once it is gone. Declare it after the page and pass a string literal.
    explicit PlanReports(DeviceManagementWidget &page, const char *device)
    {
        QObject::connect(&page, &DeviceManagementWidget::signalManualIdOfDelDevice,
                         [this, device](std::vector<GROUP_CHANGED> &v) { add("manual", v, device); });
        QObject::connect(&page, &DeviceManagementWidget::signalPlanIdOfDelDevice,
                         [this, device](std::vector<GROUP_CHANGED> &v) { add("plan", v, device); });
    }
    // Makes one line per signal: the kind, the index of each plan with "+name" if its name is
    // filled in, then "stored" if the device can still be found. Plan 2 reported before the delete
    // gives "plan 2 stored"; an empty list gives "manual stored".
    void add(const char *kind, const std::vector<GROUP_CHANGED> &v, const char *device)
    {
        QString line = QString::fromLatin1(kind);
        for (const GROUP_CHANGED &c : v)
            line += QStringLiteral(" %1%2").arg(c.index).arg(c.name[0] ? QStringLiteral("+name") : QString());
        // Looked up while the signal is being handled, so the line shows whether the report came
        // before the device left the store.
        if (g_dataCenter->findDevice(device) >= 0)
            line += QStringLiteral(" stored");
        lines << line;
    }
    QStringList lines;
};

// The centre of a row's operation icon, in coordinates of the view's viewport. The view must be
// shown and laid out, otherwise visualRect() gives no useful rectangle.
QPoint iconCentre(DeviceManagementMainPage *page, int row, int role)
{
    DeviceListView *view = page->view();
    const QModelIndex index = page->model()->index(row, DeviceListModel::OperationColumn);
    QStyleOptionViewItem option;
    option.rect = view->visualRect(index);
    auto *delegate = static_cast<DeviceListDelegate *>(view->itemDelegate());
    return delegate->pixmapRect(option, index, role).center();
}

// For the tests that click into the list. Tests that only call the page's methods or emit its
// signals build the widget without showing it.
struct ShownPage {
    ShownPage()
    {
        page.resize(1200, 700);
        page.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&page));
    }
    DeviceManagementWidget page;
};

using PageTest = StoreTest;

// Each entry is wrong in some way and must be stopped by exactly one warning. No busy dialog may
// appear, which shows that the device was not visited.
TEST_F(PageTest, EntriesAreCheckedInTheStoredFormBeforeAnyVisit)
{
    const QString longName = QString(32, QLatin1Char('N'));
    storeDevice("Dup", "127.0.0.1", 9000);
    storeDevice((longName + QStringLiteral("first")).toLatin1().constData(), "127.0.0.2", 9000);
    DeviceManagementWidget page;

    // The mode is handed on as importDevice()'s second argument: 4 for the entries with a domain,
    // 0 for the others.
    struct Case {
        ADD_DEVICE_INFO entry;
        int mode;
        const char *tip;
    };
    // Builds an entry with a domain and the address that goes with it. The three uses differ in
    // what is wrong: no address, a slash in the domain, or an IPv6 address.
    const auto domainEntry = [](const QString &domain, const QString &address) {
        ADD_DEVICE_INFO e = entry(field("New"), address, 9100);
        e.Domain = domain;
        return e;
    };
    // The first rows use a name that is already taken, so the warning tells which check ran first:
    // a bad flow value is reported ahead of the name. In the port case 9000 + 65536 is 75536,
    // whose low 16 bits are 9000 again, so it meets the address and port of the stored "Dup".
    const Case cases[] = {
        // Flow control: -1, 32 and 99999 pass on to the name check.
        {entry(field("Dup"), field("127.0.0.9"), 9100, field("pw"), 31), 0, "Flow control range error"},
        {entry(field("Dup"), field("127.0.0.9"), 9100, field("pw"), 0), 0, "Flow control range error"},
        {entry(field("Dup"), field("127.0.0.9"), 9100, field("pw"), -2), 0, "Flow control range error"},
        {entry(field("Dup"), field("127.0.0.9"), 9100, field("pw"), 100000), 0, "Flow control range error"},
        {entry(field("Dup"), field("127.0.0.9"), 9100, field("pw"), -1), 0, "Device with the same name has been added"},
        {entry(field("Dup"), field("127.0.0.9"), 9100, field("pw"), 32), 0, "Device with the same name has been added"},
        {entry(field("Dup"), field("127.0.0.9"), 9100, field("pw"), 99999), 0, "Device with the same name has been added"},
        // Names differing only past the field's 32 bytes are the same name.
        {entry(longName + QStringLiteral("second"), field("127.0.0.9"), 9100), 0, "Device with the same name has been added"},
        {entry(QString(), field("127.0.0.9"), 9100), 0, "The device name cannot be empty."},
        {entry(field("New"), field("127.0.0.1"), 9000), 0, "Device has been added"},
        // The port keeps its low 16 bits.
        {entry(field("New"), field("127.0.0.1"), 9000 + 65536), 0, "Device has been added"},
        {entry(field("New"), field("../../etc"), 9100), 0, "The IP address is invalid."},
        {entry(field("New"), field("192.168.1"), 9100), 0, "The IP address is invalid."},
        {domainEntry(field("localhost"), QString()), 4, "Domain parase error"},
        {domainEntry(field("bad/name"), field("127.0.0.9")), 4, "Domain parase error"},
        {domainEntry(field("localhost"), field("0000:0000:0000:0000:0000:0000:0000:0001")), 4, "Domain parase error"},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so that a warning left from the case before cannot satisfy the
        // check.
        velui::testing::clearRecords();
        page.importDevice({c.entry}, c.mode);
        EXPECT_EQ(velui::testing::texts(Kind::Warning), QStringList{field(c.tip)}) << qPrintable(c.entry.DeviceName);
        EXPECT_TRUE(velui::testing::texts(Kind::Tip).isEmpty());
        EXPECT_TRUE(velui::testing::texts(Kind::Busy).isEmpty());
    }
    // Only the two devices stored at the start are listed; no entry got through.
    EXPECT_EQ(page.deviceCount(), 2);
}

TEST_F(PageTest, ABatchRefusesItsOwnDuplicatesAndShowsTheResultsWithoutBusyDialogWhenNothingIsVisited)
{
    // The fault makes the login to x fail, so the first entry is visited but not stored.
    RecorderSim sim("device x password=pw analog=1\nfault x login_error=7\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    const QString address = QString::fromStdString(sim.address("x"));
    DeviceManagementWidget page;

    // The second entry repeats the first one's name on another port, and the third repeats its
    // address and port under another name. Both must be refused by comparison within the batch,
    // since the first entry does not reach the store.
    page.importDevice({entry(field("A"), address, sim.port("x")), entry(field("A"), address, sim.port("x") + 1),
                       entry(field("B"), address, sim.port("x"))},
                      3);
    DeviceAddResultModel *rows = page.resultWidget()->model();
    ASSERT_EQ(rows->rowCount(), 3);
    QStringList reasons;
    for (int r = 0; r < rows->rowCount(); ++r)
        reasons << rows->item(r, 0)->text() + QStringLiteral(": ")
                       + rows->item(r, DeviceAddResultModel::ResultColumn)->data(velui::FirstPixmapTipRole).toString();
    // Sorted, so that the check does not depend on the order in which the results come in.
    reasons.sort();
    EXPECT_EQ(reasons, (QStringList{field("A: Device with the same name has been added"),
                                    field("A: Failed to connect to the device."),
                                    field("B: Device has been added")}));
    // A single failed login: the two duplicates were refused without contacting the device.
    EXPECT_EQ(sim.counters().loginFailures, 1u);

    velui::testing::clearRecords();
    // Flow control 5 is below the lowest accepted value of 32, and the second entry has no name,
    // so there is nothing left to visit.
    page.importDevice({entry(field("C"), address, 9000, field("pw"), 5), entry(QString(), address, 9001)}, 3);
    EXPECT_TRUE(velui::testing::texts(Kind::Busy).isEmpty());
    EXPECT_EQ(velui::testing::texts(Kind::Dialog), QStringList{field("Add Result")});
    // Two rows and not five: the results of the first batch are cleared before the new ones are
    // added to the same model.
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rows->item(0, DeviceAddResultModel::ResultColumn)->data(velui::FirstPixmapTipRole).toString(),
              field("Flow control range error"));
    EXPECT_EQ(rows->item(1, DeviceAddResultModel::ResultColumn)->data(velui::FirstPixmapTipRole).toString(),
              field("The device name cannot be empty."));
}

// A single add the device refuses (a wrong password) is a warning that
// stays until the user closes it, shown once the busy dialog is over; a
// good add is still a passing tip.
TEST_F(PageTest, AWrongPasswordOnASingleAddIsAWarningThatStays)
{
    RecorderSim sim("device x password=pw analog=1\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    const QString address = QString::fromStdString(sim.address("x"));
    DeviceManagementWidget page;

    page.importDevice({entry(field("X"), address, sim.port("x"), field("wrong"))}, 0);
    // The kinds are collected in the order shown, without the debug records, so the comparison
    // proves that the warning came after the busy dialog and that nothing else appeared.
    QStringList kinds;
    for (const velui::testing::Shown &shown : velui::testing::records())
        if (shown.kind != Kind::Debug)
            kinds << (shown.kind == Kind::Busy ? "busy" : shown.kind == Kind::Warning ? "warning" : "other");
    EXPECT_EQ(kinds, (QStringList{"busy", "warning"}));
    // The text is "Add failed." joined without a space to the result text for login code 1.
    EXPECT_EQ(velui::testing::texts(Kind::Warning),
              QStringList{field("Add failed.Incorrect user name or password. Please try again.")});
    EXPECT_EQ(velui::testing::icons(Kind::Warning), QStringList{field(":/Tapestra/Harbrook/Images/Harbrook/icon/error.png")});
    EXPECT_TRUE(velui::testing::texts(Kind::Tip).isEmpty());
    EXPECT_EQ(page.deviceCount(), 0);

    velui::testing::clearRecords();
    // The same entry without a password argument: entry() then fills in one that the device
    // accepts.
    page.importDevice({entry(field("X"), address, sim.port("x"))}, 0);
    EXPECT_EQ(velui::testing::texts(Kind::Tip), QStringList{field("Add successful.")});
    EXPECT_TRUE(velui::testing::texts(Kind::Warning).isEmpty());
    EXPECT_EQ(page.deviceCount(), 1);
}

TEST_F(PageTest, DeletingADeviceReportsItsPlansBeforeItLeavesTheStore)
{
    // The slot is kept because the name can no longer be looked up once the device is deleted, and
    // the count of its camera rows needs it.
    const int slot = storeDevice("Cam", "127.0.0.1", 9000);
    // Scheduled plan 2 gets camera 1 and manual plan 5 gets camera 2, both of this device.
    storePlans(slot, 1, 2, 5);
    storeDevice("Spare", "127.0.0.2", 9000);
    // Built after both devices are stored, so Cam is in row 0 and Spare in row 1. Once Cam is
    // deleted, Spare is in row 0, which the second part clicks.
    ShownPage shown;
    DeviceManagementWidget &page = shown.page;
    PlanReports reports(page, "Cam");

    // The Delete icon of the row, confirmed.
    velui::testing::pushAnswer(1);
    QTest::mouseClick(page.mainPage()->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      iconCentre(page.mainPage(), 0, velui::SecondPixmapRole));

    EXPECT_EQ(velui::testing::texts(Kind::Question), QStringList{field("Do you want to delete device?")});
    // The manual plans are reported first, then the scheduled ones, both while the device can
    // still be found. Neither entry carries a plan name.
    EXPECT_EQ(reports.lines, (QStringList{field("manual 5 stored"), field("plan 2 stored")}));
    EXPECT_EQ(g_dataCenter->findDevice("Cam"), -1);
    EXPECT_EQ(page.deviceCount(), 1);
    // The plans themselves remain; their channel is freed by setting its DeviceID to -1.
    EXPECT_EQ(g_dataCenter->m_groups[2].Channels[0].DeviceID, -1);
    EXPECT_EQ(g_dataCenter->m_manualPlans[5].Channels[0].DeviceID, -1);
    EXPECT_EQ(testenv::count("Device_Table"), 1);
    EXPECT_EQ(testenv::count("Camera_Table WHERE DeviceID = ?", {slot}), 0);

    // A device in no plan still gets an (empty) manual list; a failed delete
    // says so and changes nothing, whichever of its rows the database
    // refuses to delete: the row stays listed, the device and its channels
    // stay in the store and the database, and its slot is not handed out.
    const int spare = g_dataCenter->findDevice("Spare");
    // A delete touches both tables. Refusing each in turn covers the case where one table's rows
    // are already deleted when the other fails, and those rows must then come back.
    for (const char *table : {"Device_Table", "Camera_Table"}) {
        SCOPED_TRACE(table);
        reports.lines.clear();
        velui::testing::clearRecords();
        // Installs a trigger that makes the DELETE fail. It has to be dropped before the next
        // pass, which creates one of the same name.
        ASSERT_TRUE(testenv::refuse("no_delete", "DELETE", table));
        velui::testing::pushAnswer(1);
        QTest::mouseClick(page.mainPage()->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          iconCentre(page.mainPage(), 0, velui::SecondPixmapRole));
        EXPECT_TRUE(testenv::sql("DROP TRIGGER no_delete"));
        // The lines lack "stored" because the reports look up "Cam", which is already gone. They
        // say nothing about whether Spare was stored at that moment.
        EXPECT_EQ(reports.lines, (QStringList{field("manual"), field("plan")}));
        EXPECT_EQ(velui::testing::texts(Kind::Tip), QStringList{field("Delete failed.")});
        QCoreApplication::processEvents(); // the list follows the store
        EXPECT_EQ(page.deviceCount(), 1);
        EXPECT_EQ(g_dataCenter->findDevice("Spare"), spare);
        // Checked with ASSERT because the next line uses the pointer.
        ASSERT_NE(g_dataCenter->device(static_cast<unsigned>(spare)), nullptr);
        EXPECT_EQ(g_dataCenter->device(static_cast<unsigned>(spare))->ChannelCount, 4);
        EXPECT_EQ(testenv::count("Device_Table WHERE DeviceID = ?", {spare}), 1);
        EXPECT_EQ(testenv::count("Camera_Table WHERE DeviceID = ?", {spare}), 4);
    }
    // Were the slot treated as free after the failed delete, the next device would get it and
    // clash with the rows that are still in the database.
    EXPECT_NE(storeDevice("Next", "127.0.0.3", 9000), spare);
    EXPECT_EQ(testenv::count("Device_Table WHERE DeviceID = ?", {spare}), 1);
}

// A device of recorder-sim stored through the page, held by two plans.
struct ModifyFixture {
    // Adds two simulated devices through the page, puts two channels of Cam in scheduled plan 3
    // and finds Cam's row. With freeFirstSlot, a placeholder takes a slot ahead of Cam and is
    // deleted afterwards, so that a lower slot than Cam's is free.
    explicit ModifyFixture(bool freeFirstSlot = false)
        : sim(R"(
            device cam password=pw analog=2 ip_first=33
            ipchannel cam 0 kind=1 enabled=1 name="Door"
            device other password=pw analog=1
          )")
    {
        EXPECT_TRUE(sim.ok()) << sim.error();
        address = QString::fromStdString(sim.address("cam"));
        if (freeFirstSlot)
            storeDevice("Placeholder", "127.0.0.9", 9000);
        // These entries are really visited, so the stored channels come from the simulator: for
        // Cam, analog cameras 1 and 2 and then the IP channel "Door" as camera 33.
        page.importDevice({entry(field("Cam"), address, sim.port("cam")),
                           entry(field("Other"), QString::fromStdString(sim.address("other")), sim.port("other"))},
                          1);
        if (freeFirstSlot) {
            // The placeholder is deleted in the store directly, so the page has to be refreshed;
            // otherwise its row would still be listed and the rows would not match the store.
            EXPECT_EQ(g_dataCenter->deleteDevice("Placeholder", true), 0);
            page.refresh();
        }
        slot = g_dataCenter->findDevice("Cam");
        GROUP_INFO group;
        group.IsUsed = 1;
        std::strcpy(group.GroupName, "Weekly");
        // The plan holds the IP channel 33 first and the second analog camera after it. The modify
        // test takes away camera 2 and expects 33 to stay.
        group.Channels[0] = PLAN_CHANNEL(static_cast<int16_t>(slot), 33);
        group.Channels[1] = PLAN_CHANNEL(static_cast<int16_t>(slot), 2);
        EXPECT_EQ(g_dataCenter->addGroup(group, 3), 0);
        // Modify chosen on the row.
        DeviceManagementMainPage *main = page.mainPage();
        // The record is copied, because the reference is only good for the duration of the signal.
        // The lambda keeps this fixture's address, so the fixture must stay where it is.
        QObject::connect(&page, &DeviceManagementWidget::signalModifyDevice,
                         [this](const DEVICE_INFO &d) { chosen.reset(new DEVICE_INFO(d)); });
        // The row is searched by name, so the tests do not depend on the order in which the two
        // devices were added. It stays -1 if Cam is not listed.
        for (int r = 0; r < main->deviceCount(); ++r)
            if (main->model()->item(r, DeviceListModel::NameColumn)->text() == field("Cam"))
                row = r;
    }
    // Stands in for a click on the modify icon: the main page's signal makes the device page emit
    // its own, which fills chosen. It needs a valid row.
    void chooseModify()
    {
        emit page.mainPage()->signalModifyDevice(page.mainPage()->model()->device(row));
    }
    // Members are built in this order and destroyed in reverse, so the simulator runs before the
    // page exists and until after it is gone.
    RecorderSim sim;
    QString address;
    DeviceManagementWidget page;
    int slot = -1;
    int row = -1;
    std::unique_ptr<DEVICE_INFO> chosen;
};

TEST_F(PageTest, AModifyVisitsAndReplacesTheDeviceAndItsPlansKeepTheChannelsItStillHas)
{
    // A lower slot is free, so the device moves.
    ModifyFixture f(true);
    // Confirms that the placeholder did take slot 0, without which the move could not be seen.
    ASSERT_GE(f.slot, 1);
    PlanReports reports(f.page, "Cam");
    f.chooseModify();
    ASSERT_TRUE(f.chosen);
    EXPECT_STREQ(f.chosen->DeviceName, "Cam");

    // The device now has one analog channel less: camera 2 leaves the plan.
    QTemporaryDir dir;
    QFile changed(dir.filePath(QStringLiteral("changed.scn")));
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    // The same addresses and ports as before, so the page reaches the same devices. Cam now has
    // camera 1 and the IP channel 33, which makes two channels in place of three.
    changed.write(QStringLiteral("device cam address=%1 port=%2 password=pw analog=1 ip_first=33\n"
                                 "ipchannel cam 0 kind=1 enabled=1 name=\"Door\"\n"
                                 "device other address=%3 port=%4 password=pw analog=1\n")
                      .arg(f.address)
                      .arg(f.sim.port("cam"))
                      .arg(QString::fromStdString(f.sim.address("other")))
                      .arg(f.sim.port("other"))
                      .toUtf8());
    // Closing writes out the buffered text, which must be in the file before the simulator reads
    // it.
    changed.close();
    ASSERT_EQ(f.sim.command("load " + changed.fileName().toStdString()).substr(0, 2), "OK");

    // Edits a copy, as the modify panel would hand it back; name and flow control differ from the
    // chosen record.
    std::unique_ptr<DEVICE_INFO> edited(new DEVICE_INFO(*f.chosen));
    std::strcpy(edited->DeviceName, "Front");
    edited->FlowCtrlValue = 64;
    f.page.updateDevice(*edited);

    EXPECT_TRUE(velui::testing::texts(Kind::Tip).filter(field("failed")).isEmpty());
    // Both reports come while the old "Cam" is still stored. The manual list is empty, but its
    // signal is sent all the same.
    EXPECT_EQ(reports.lines, (QStringList{field("manual stored"), field("plan 3 stored")}));
    EXPECT_EQ(g_dataCenter->findDevice("Cam"), -1);
    const int slot = g_dataCenter->findDevice("Front");
    ASSERT_GE(slot, 0);
    const DEVICE_INFO *front = g_dataCenter->device(static_cast<unsigned>(slot));
    EXPECT_EQ(front->FlowCtrlValue, 64);
    // The new record took the free lower slot instead of its old one.
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(front->ChannelCount, 2);
    // The plan's channel follows the device: its DeviceID changes from the old slot to 0 and its
    // camera stays 33. The second channel is freed because the device no longer reports camera 2.
    EXPECT_EQ(g_dataCenter->m_groups[3].Channels[0].DeviceID, slot);
    EXPECT_EQ(g_dataCenter->m_groups[3].Channels[0].CameraIndex, 33);
    EXPECT_TRUE(g_dataCenter->m_groups[3].Channels[1].isFree());
    // The list keeps the device in its row, although its slot has changed.
    EXPECT_EQ(f.page.mainPage()->model()->item(f.row, DeviceListModel::NameColumn)->text(), field("Front"));
    EXPECT_EQ(f.page.mainPage()->model()->item(f.row, DeviceListModel::FlowColumn)->text(), field("64"));

    // The database holds the same: a reload finds the plan's channel.
    std::unique_ptr<DataCenter> stored(new DataCenter);
    // A second DataCenter filled from the database alone, so a change made only in g_dataCenter's
    // memory would show up here as a mismatch.
    stored->loadFromDatabase();
    EXPECT_EQ(stored->findDevice("Front"), slot);
    EXPECT_EQ(stored->findDevice("Cam"), -1);
    EXPECT_EQ(stored->m_groups[3].Channels[0].DeviceID, slot);
    EXPECT_EQ(stored->m_groups[3].Channels[0].CameraIndex, 33);
    EXPECT_TRUE(stored->m_groups[3].Channels[1].isFree());
}

TEST_F(PageTest, AModifyThatFailsKeepsTheOldDevice)
{
    // No slot is freed here: after each refused change, Cam must still be in the slot it started
    // with.
    ModifyFixture f;
    ASSERT_GE(f.slot, 0);
    f.chooseModify();
    std::unique_ptr<DEVICE_INFO> edited(new DEVICE_INFO(*f.chosen));

    // Renamed to another device's name, or moved onto its address: refused.
    std::strcpy(edited->DeviceName, "Other");
    f.page.updateDevice(*edited);
    // The name is put back first, so that the address and port of the other device are the only
    // clash left.
    std::strcpy(edited->DeviceName, "Cam");
    std::strcpy(edited->DeviceIP, f.sim.address("other").c_str());
    edited->Port = f.sim.port("other");
    f.page.updateDevice(*edited);
    // The records are not cleared between the two calls, so the list holds one warning for each,
    // in order.
    EXPECT_EQ(velui::testing::texts(Kind::Warning),
              (QStringList{field("Device with the same name has been added"), field("Device has been added")}));

    // The device refuses the login.
    velui::testing::clearRecords();
    *edited = *f.chosen;
    // The edited record was reset to the chosen one just before, so the password is the only thing
    // wrong.
    std::strcpy(edited->Password, "wrong");
    f.page.updateDevice(*edited);
    EXPECT_EQ(velui::testing::texts(Kind::Warning),
              QStringList{field("Modify failed.Incorrect user name or password. Please try again.")});

    // The store cannot write the new record: the old one stays, in the list too.
    velui::testing::clearRecords();
    // The trigger refuses the new row only after the visit has succeeded with the right password,
    // so this failure comes at the last step, when the old record is about to be replaced.
    ASSERT_TRUE(testenv::refuse("no_insert", "INSERT", "Device_Table"));
    *edited = *f.chosen;
    std::strcpy(edited->DeviceName, "Renamed");
    f.page.updateDevice(*edited);
    EXPECT_EQ(velui::testing::texts(Kind::Warning), QStringList{field("Modify failed.")});
    EXPECT_EQ(g_dataCenter->findDevice("Renamed"), -1);
    EXPECT_EQ(g_dataCenter->findDevice("Cam"), f.slot);
    // The plan must still point at the old slot, so a failed modify may not leave its channel
    // freed or moved.
    EXPECT_EQ(g_dataCenter->m_groups[3].Channels[0].DeviceID, f.slot);
    EXPECT_TRUE(f.page.mainPage()->hasName(field("Cam")));
    EXPECT_FALSE(f.page.mainPage()->hasName(field("Renamed")));
}

TEST_F(PageTest, RefreshingTheChannelNamesRereadsTheDeviceAndStampsTheTime)
{
    ModifyFixture f;
    ASSERT_GE(f.slot, 0);
    // Channels[2] is the IP channel, after the two analog ones. The old name and time are set in
    // memory, so that a refresh that did nothing would be noticed.
    std::strcpy(g_dataCenter->m_devices[f.slot].Channels[2].OsdChannelName, "Stale");
    std::strcpy(g_dataCenter->m_devices[f.slot].OsdUpdateTime, "2000-01-01 00:00:00");
    // Brings the list up to date with the old time, so that the row's stamp has to change as well.
    f.page.refresh();
    PlanReports reports(f.page, "Cam");

    // The same signal that the third operation icon sends, with the record as the row gives it.
    emit f.page.mainPage()->signalUpdateOsd(f.page.mainPage()->model()->device(f.row));

    // A refresh reports the plans as a modify does, while the device is still stored.
    EXPECT_EQ(reports.lines, (QStringList{field("manual stored"), field("plan 3 stored")}));
    // The slot is looked up again instead of using f.slot, since the refresh may store the device
    // anew.
    const DEVICE_INFO *cam = g_dataCenter->device(static_cast<unsigned>(g_dataCenter->findDevice("Cam")));
    ASSERT_NE(cam, nullptr);
    EXPECT_STREQ(cam->Channels[2].OsdChannelName, "Door");
    EXPECT_STRNE(cam->OsdUpdateTime, "2000-01-01 00:00:00");
    // The row's hidden time must equal the one in the store, so list and store show the same
    // refresh.
    EXPECT_EQ(f.page.mainPage()->model()->item(f.row, DeviceListModel::OperationColumn)->data(Qt::UserRole + 1).toString(),
              QString::fromLatin1(cam->OsdUpdateTime));
    // The device still has camera 2, so unlike in the modify test the plan keeps its second
    // channel.
    EXPECT_EQ(g_dataCenter->m_groups[3].Channels[1].CameraIndex, 2);
}

// Empties the store's device table in memory only, as before a start.
void resetStoreMemory()
{
    // Touches the device records only; plans in memory and the rows in the database stay as they
    // are. A loadFromDatabase() afterwards therefore shows what was really written.
    for (DEVICE_INFO &d : g_dataCenter->m_devices)
        d = DEVICE_INFO();
}

// Reads the user names and passwords as the database holds them, without deciphering, one text per
// device. The tests compare two such lists to see whether a login was written again. The fixed
// order by rowid makes the lists comparable.
std::vector<std::string> storedLogins()
{
    std::vector<std::string> texts;
    CSQLite3Recordset rows;
    CSQLite3DB::instance()->query("SELECT Username, Password FROM Device_Table ORDER BY rowid", rows);
    for (; !rows.eof(); rows.nextRow())
        texts.push_back(rows.getStringField(0) + " " + rows.getStringField(1));
    return texts;
}

// A device whose login was stored under another key (as the earlier build
// stores it) loads with an empty user name and password and is marked.
// Nothing logs in to it with them: the refresh of its channel names says the
// password must be entered again, the channel picker takes no picture, and
// the stored texts stay. Once the user types the password in the modify
// panel, the device is visited and stored with it, and is no longer marked.
TEST_F(PageTest, ADeviceWhosePasswordDoesNotDecipherIsLoggedInToOnlyWithATypedPassword)
{
    RecorderSim sim("device cam password=pw analog=2\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    {
        std::unique_ptr<DEVICE_INFO> d(new DEVICE_INFO);
        d->IsUsed = 1;
        std::strcpy(d->DeviceName, "Cam");
        std::strcpy(d->DeviceIP, sim.address("cam").c_str());
        std::strcpy(d->Username, "admin");
        std::strcpy(d->Password, "pw");
        d->Port = sim.port("cam");
        d->ChannelCount = 2;
        for (int i = 0; i < 2; ++i)
            d->Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
        // The other key applies to this inner block only, so the record is written with it and the
        // usual key is back when the store loads below. Without the block, the load would use the
        // same key and decipher the login.
        ScopedCipherKey other(CipherKey{"another key 16b.", "another iv 16 b."});
        ASSERT_EQ(g_dataCenter->addDevice(*d), 0);
    }
    // Taken before the failed uses, as the state that must not change.
    const std::vector<std::string> stored = storedLogins();
    resetStoreMemory();
    ASSERT_EQ(g_dataCenter->loadFromDatabase(), DC_OK);
    const int slot = g_dataCenter->findDevice("Cam");
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(isPasswordUnreadable(slot));
    DeviceManagementWidget page;
    ASSERT_EQ(page.deviceCount(), 1);

    // Refresh OSD on the row.
    emit page.mainPage()->signalUpdateOsd(page.mainPage()->model()->device(0));
    // The refusal comes without a busy dialog, so the page stops before it tries to visit the
    // device.
    EXPECT_EQ(velui::testing::texts(Kind::Warning),
              QStringList{field("Modify failed.The password must be entered again.")});
    EXPECT_TRUE(velui::testing::texts(Kind::Busy).isEmpty());

    // The channel picker, which takes the pictures of every device.
    {
        AddPlanChannel picker;
        // Freshly constructed plans, so the picker has no channels chosen in advance. They are
        // handed over before initAllState(), together with the plan index and type.
        std::unique_ptr<GROUP_INFO[]> groups(new GROUP_INFO[MAX_GROUP_NUM]);
        std::unique_ptr<MANUAL_PLAN_INFO[]> manual(new MANUAL_PLAN_INFO[MAX_MANUAL_PLAN_NUM]);
        picker.setGroups(groups.get());
        picker.setManualPlans(manual.get());
        picker.setCurrentPlanIndex(-1);
        picker.setPlanType(1);
        picker.initAllState();
        picker.show();
        auto *refreshButton = picker.channelWidget()->findChild<QPushButton *>(QStringLiteral("refreshPushButton"));
        ASSERT_NE(refreshButton, nullptr);
        // The loading runs on while the test waits, for up to 20 seconds; the refresh button
        // becoming visible is taken as its end. Checking the counters earlier could miss a login
        // that was still to come.
        QTRY_VERIFY_WITH_TIMEOUT(!refreshButton->isHidden(), 20000);
        picker.stopLoading();
    }
    // Both counters are checked, because a refused login is counted as a failure and would not
    // show among the logins.
    EXPECT_EQ(sim.counters("cam").logins, 0u);
    EXPECT_EQ(sim.counters("cam").loginFailures, 0u);
    EXPECT_EQ(storedLogins(), stored);

    // The modify panel as the main window uses it: the password must be
    // typed; with it the device is visited and stored anew.
    velui::testing::clearRecords();
    // The two connections below close the loop. The page's modify signal fills the panel, and the
    // panel's OK hands its record back to updateDevice().
    ModifyDeviceWidget panel;
    QObject::connect(&page, &DeviceManagementWidget::signalModifyDevice,
                     [&](const DEVICE_INFO &d) { panel.setDevice(d); });
    QObject::connect(&panel, &ModifyDeviceWidget::signalUpdateDevice, [&] {
        std::unique_ptr<DEVICE_INFO> record(new DEVICE_INFO);
        // The record is read before the panel is hidden, and the device is visited after that.
        panel.getDevice(*record);
        panel.hide();
        page.updateDevice(*record);
    });
    // Counts how often OK gets past the panel's own check of the fields.
    QSignalSpy update(&panel, &ModifyDeviceWidget::signalUpdateDevice);
    emit page.mainPage()->signalModifyDevice(page.mainPage()->model()->device(0));
    panel.show();
    SingleIPWidget *form = panel.mainWidget()->form();
    auto *user = form->findChild<QLineEdit *>(QStringLiteral("editUserName"));
    auto *password = form->findChild<QLineEdit *>(QStringLiteral("editPassword"));
    ASSERT_NE(password, nullptr);
    EXPECT_TRUE(password->text().isEmpty());
    // The user name was loaded empty too, so it is typed first. The password is then the only
    // missing field when OK is clicked.
    harbrook_test::typeInto(user, field("admin"));
    panel.findChild<QPushButton *>(QStringLiteral("m_okBtn"))->click();
    EXPECT_EQ(update.count(), 0) << "no password typed";
    harbrook_test::typeInto(password, field("pw"));
    panel.findChild<QPushButton *>(QStringLiteral("m_okBtn"))->click();
    EXPECT_EQ(update.count(), 1);
    EXPECT_TRUE(velui::testing::texts(Kind::Warning).isEmpty()) << velui::testing::texts(Kind::Warning).join(' ').toStdString();
    // One login in all: the visit with the typed password. The failure count stays at 0, so the
    // empty password was not tried beforehand.
    EXPECT_EQ(sim.counters("cam").logins, 1u);
    EXPECT_EQ(sim.counters("cam").loginFailures, 0u);

    // Looked up again, because the modify replaces the stored device.
    const int now = g_dataCenter->findDevice("Cam");
    ASSERT_GE(now, 0);
    EXPECT_FALSE(isPasswordUnreadable(now));
    // The login was written again, now under the current key.
    EXPECT_NE(storedLogins(), stored);
    // Loads once more from the database. The typed password must decipher there and the mark must
    // stay away, which the values in memory alone would not prove.
    resetStoreMemory();
    ASSERT_EQ(g_dataCenter->loadFromDatabase(), DC_OK);
    ASSERT_EQ(g_dataCenter->findDevice("Cam"), now);
    EXPECT_STREQ(g_dataCenter->m_devices[now].Password, "pw");
    EXPECT_FALSE(isPasswordUnreadable(now));
}

} // namespace
