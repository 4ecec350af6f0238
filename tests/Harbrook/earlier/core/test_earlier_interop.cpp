// One database, two builds: what the current build stores reads in the
// earlier build with the older columns, and what the earlier build writes
// reads back in the current build without losing the current build's columns.
// The current build's side runs as its own program (current_build_peer).
#include "current_build_peer_run.h"
#include "earlier_core_support.h"

#include "datacenter/DataCenter.h"
#include "database/DeviceDao.h"
#include "settings/settings.h"
#include "utils/utils.h"

#include <memory>

namespace {

using harbrook_test::runCurrentBuild;

// Each test starts from the emptied tables of EarlierDatabase, which the peer's "write" needs for
// its devices to land in slots 0 and 1.
class Interop : public earlier_test::EarlierDatabase
{
protected:
    // Uses a new DataCenter for each call, so what the tests see comes from the database and not
    // from records held since an earlier test. Call it after the peer has written.
    static std::unique_ptr<DataCenter> loadedStore()
    {
        std::unique_ptr<DataCenter> store(new DataCenter);
        store->loadFromDatabase();
        return store;
    }
};

TEST_F(Interop, CurrentBuildDatabaseReadsWithTheOlderColumns)
{
    runCurrentBuild("write");
    std::unique_ptr<DataCenter> store = loadedStore();

    const DEVICE_INFO *nvr = store->device(0);
    ASSERT_NE(nvr, nullptr);
    EXPECT_STREQ(nvr->DeviceName, "nvr-a");
    EXPECT_STREQ(nvr->DeviceIP, "192.0.2.10");
    EXPECT_EQ(nvr->ChannelCount, 64);
    // Index 63 is camera 64, the last one. Index 39 below is camera 40, which lies above the first
    // IP camera, 33.
    EXPECT_EQ(nvr->Channels[63].CameraIndex, 64);
    EXPECT_EQ(nvr->Channels[39].IsIP, 1);
    EXPECT_STREQ(nvr->Channels[39].PicturePath, "");
    // IP cameras are numbered from the first one: 33 is 01, so 34 is 02.
    EXPECT_EQ(store->channelName(0, 34), QStringLiteral("nvr-a_IPCamera 02"));
    // The current build's secrets read empty in the earlier build.
    EXPECT_STREQ(nvr->Username, "");
    EXPECT_STREQ(nvr->Password, "");
    ASSERT_NE(store->device(1), nullptr);
    EXPECT_EQ(store->device(1)->ChannelCount, 4);

    const GROUP_INFO &weekly = store->m_groups[0];
    EXPECT_STREQ(weekly.GroupName, "weekly");
    EXPECT_STREQ(weekly.FilePath, "/srv/backup");
    EXPECT_EQ(weekly.Schedule[2].TaskStartTime.Hour, 20);
    EXPECT_EQ(weekly.Schedule[2].TaskStartTime.Minute, 30);
    EXPECT_EQ(weekly.Schedule[2].Duration, 7200);
    // The peer enables odd rows only, so row 3 reads 1.
    EXPECT_EQ(weekly.Schedule[3].IsEanbel, 1);
    EXPECT_EQ(weekly.Schedule[3].FileType, 1);
    EXPECT_EQ(weekly.Channels[1].CameraIndex, 34);
    EXPECT_EQ(weekly.Channels[2].DeviceID, 1);
    // The peer stored three pairs, at indexes 0 to 2, so index 3 is the first free one.
    EXPECT_TRUE(weekly.Channels[3].isFree());
    EXPECT_STREQ(store->m_groups[1].GroupName, "nightly");
    EXPECT_STREQ(store->m_manualPlans[0].GroupName, "once");
    EXPECT_EQ(store->m_manualPlans[0].FileStartTime.dwHour, 8);
    EXPECT_EQ(store->m_manualPlans[0].Channels[0].CameraIndex, 1);

    SYSTEM_CONFIG system;
    ASSERT_TRUE(readSystemConfig(system));
    // On empty tables the earlier build starts with DiskMode 0 and ReconnetNum 9, so 1 and 13 can
    // only come from the row the peer stored.
    EXPECT_EQ(system.DiskMode, 1);
    EXPECT_EQ(system.ReconnetNum, 13);
    EXPECT_STREQ(system.Disk, "DE");
    EXPECT_STREQ(system.OSUsername, "");
    MAIL_CONFIG mail;
    ASSERT_TRUE(readMailConfig(mail));
    EXPECT_STREQ(mail.SMTPAddr, "smtp.example.org");
    EXPECT_EQ(mail.SMTPPort, 465);
    // The earlier build's own default is 0, so 2 shows that the stored column was read.
    EXPECT_EQ(mail.EncryptionType, 2);
    EXPECT_STREQ(mail.MailName, "");
}

// Runs a round trip: the peer writes, this process changes plans, settings and devices, and the
// peer then dumps what it finds. Untouched values must come back as the peer first stored them.
TEST_F(Interop, EarlierWritesReadBackInTheCurrentBuild)
{
    runCurrentBuild("write");
    std::unique_ptr<DataCenter> store = loadedStore();

    // A device added by the earlier device page.
    std::unique_ptr<DEVICE_INFO> added(new DEVICE_INFO);
    added->IsUsed = 1;
    copyTextCut(added->DeviceName, "old-dev");
    copyTextCut(added->DeviceIP, "192.0.2.20");
    copyTextCut(added->Username, "old-user");
    added->Port = 8000;
    added->ChannelCount = 3;
    for (int i = 0; i < 3; ++i) {
        // The channels repeat the slot passed to insertDevice. Slot 2 is free because the peer
        // filled 0 and 1.
        added->Channels[i].DeviceID = 2;
        added->Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
    }
    ASSERT_TRUE(insertDevice(2, *added));

    // The plan page's save: a changed plan is deleted and added again.
    GROUP_INFO weekly = store->m_groups[0];
    copyTextCut(weekly.GroupName, "weekly-2");
    weekly.Schedule[1].TaskStartTime = {21, 0, 0};
    // The weekly record above is a copy and not a reference, so it outlives the deletion and can
    // be added again to the same slot.
    ASSERT_EQ(store->deleteGroup(0), 0);
    ASSERT_EQ(store->addGroup(weekly, 0), 0);
    // A new plan in a free slot.
    const int slot = store->getValidGroupID();
    // Slots 0 and 1 hold weekly and nightly, which makes 2 the first free one.
    ASSERT_EQ(slot, 2);
    GROUP_INFO fresh;
    fresh.IsUsed = 1;
    copyTextCut(fresh.GroupName, "added");
    ASSERT_EQ(store->addGroup(fresh, slot), 0);

    SystemConfig system;
    // Loading comes before get and set, because set saves the whole record. Without it the fields
    // not changed here would be saved from the defaults.
    ASSERT_TRUE(system.load());
    SYSTEM_CONFIG s;
    system.get(s);
    s.ReconnetNum = 5;
    ASSERT_TRUE(system.set(s));
    MailConfig mail;
    ASSERT_TRUE(mail.load());
    MAIL_CONFIG m;
    mail.get(m);
    m.SMTPPort = 2526;
    ASSERT_TRUE(mail.set(m));

    // The dump runs in a separate process, so it can show only what really reached the database.
    const QMap<QString, QString> current = runCurrentBuild("dump");
    // The rewritten plan keeps the current build's order, state and streams.
    EXPECT_EQ(current.value("group.0.name"), "weekly-2");
    EXPECT_EQ(current.value("group.0.path"), "/srv/backup");
    EXPECT_EQ(current.value("group.0.order"), "5");
    EXPECT_EQ(current.value("group.0.state"), "1");
    EXPECT_EQ(current.value("group.0.stream"), "2");
    EXPECT_EQ(current.value("group.0.row.0.stream"), "2");
    // Row 3 was stored with stream type 1 inside a plan of type 2, so this fails if the rewrite
    // spreads the plan's value over its rows.
    EXPECT_EQ(current.value("group.0.row.3.stream"), "1");
    // Only row 1 was changed, from 20:30 to 21:00.
    EXPECT_EQ(current.value("group.0.row.1.start"), "21:00:00");
    EXPECT_EQ(current.value("group.0.row.2.duration"), "7200");
    EXPECT_EQ(current.value("group.0.pair.1"), "0,34");
    EXPECT_EQ(current.value("group.1.order"), "2");
    EXPECT_EQ(current.value("group.1.stream"), "1");
    EXPECT_EQ(current.value("group.2.name"), "added");
    // A plan first stored by the earlier build has no earlier stream type to keep and reads 0.
    EXPECT_EQ(current.value("group.2.stream"), "0");
    EXPECT_EQ(current.value("manual.0.stream"), "1");

    EXPECT_EQ(current.value("device.0.channels"), "64");
    EXPECT_EQ(current.value("device.0.osd.63"), "osd 64");
    // The earlier build saw this name as empty, yet its work on other records must leave the
    // stored text readable here.
    EXPECT_EQ(current.value("device.0.user"), "cur-user");
    EXPECT_EQ(current.value("device.2.name"), "old-dev");
    EXPECT_EQ(current.value("device.2.channels"), "3");
    EXPECT_EQ(current.value("device.2.osdTime"), "");
    // The earlier build's secrets read empty in the current build.
    EXPECT_EQ(current.value("device.2.user"), "");

    // The peer stored 0 and a new row would get 1, so 0 proves that the earlier save kept the
    // stored switch.
    EXPECT_EQ(current.value("system.autoChange"), "0");
    EXPECT_EQ(current.value("system.reconnect"), "5");
    EXPECT_EQ(current.value("system.diskMode"), "1");
    EXPECT_EQ(current.value("system.disk"), "DE");
    EXPECT_EQ(current.value("system.email"), "1");
    EXPECT_EQ(current.value("mail.port"), "2526");
    EXPECT_EQ(current.value("mail.encryption"), "2");
    EXPECT_EQ(current.value("mail.server"), "smtp.example.org");
}

} // namespace
