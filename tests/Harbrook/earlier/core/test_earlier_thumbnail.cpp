// The shared thumbnail thread, compiled against the earlier records: it finds
// devices in the earlier store, takes the missing pictures from recorder-sim
// and records their paths in the earlier channel entries.
#include "current_build_peer_run.h"
#include "earlier_core_support.h"

#include "backup/DeviceLogin.h"
#include "database/DeviceDao.h"

#include "datacenter/DataCenter.h"
#include "korvex.h"
#include "qrm_clock.h"
#include "recorder_sim_fixture.h"
#include "thumbnail/LoadPicThread.h"
#include "utils/utils.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <type_traits>

namespace {

// The thread's request carries the earlier channel entry.
static_assert(sizeof(CHANNEL_INFO) == 272, "earlier CHANNEL_INFO");
static_assert(std::is_same<decltype(PICTURE_REQUEST::Channel), CHANNEL_INFO>::value, "earlier request");

TEST(EarlierThumbnails, PicturesOfStoredChannelsAreTakenAndRecorded)
{
    earlier_test::programFolder();
    qrm::FastClock clock(0);
    qrm::setClock(&clock);
    setenv("HARBROOK_KVX_CONNECT_TIMEOUT_MS", "3000", 1);
    ASSERT_EQ(KVX_Init(), 1);
    harbrook_test::RecorderSim sim("device nvr address=127.0.0.1 port=0 password=pw analog=4\n");
    ASSERT_TRUE(sim.ok()) << sim.error();

    DEVICE_INFO &d = g_dataCenter->m_devices[6];
    d = DEVICE_INFO();
    d.DeviceID = 6;
    d.IsUsed = 1;
    copyTextCut(d.DeviceName, "nvr");
    copyTextCut(d.DeviceIP, "127.0.0.1");
    copyTextCut(d.Username, "admin");
    copyTextCut(d.Password, "pw");
    d.Port = sim.port("nvr");
    d.ChannelCount = 2;
    for (int i = 0; i < 2; ++i) {
        d.Channels[i].DeviceID = 6;
        d.Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
    }

    {
        CLoadPicThread loader;
        loader.addRequest("nvr", d.Channels[0]);
        loader.addRequest("nvr", d.Channels[1]);
        loader.addRequest("unknown", d.Channels[1]);
        ASSERT_TRUE(loader.wait(60000));
    }
    const std::string folder = getExeDir() + "ChannelPicture/";
    for (int camera = 1; camera <= 2; ++camera) {
        const std::string path =
            folder + "127.0.0.1_" + std::to_string(d.Port) + "_" + std::to_string(camera - 1) + ".jpg";
        EXPECT_TRUE(QFile::exists(QString::fromStdString(path))) << path;
        EXPECT_EQ(fieldText(d.Channels[camera - 1].PicturePath), path);
    }
    EXPECT_EQ(sim.counters("nvr").logins, 2u);

    KVX_Cleanup();
    qrm::setClock(nullptr);
    g_dataCenter->m_devices[6] = DEVICE_INFO();
}

// The earlier build started on a database whose device the current build
// stored under its key file: that user name and password cannot be read, so
// the device is never logged in to (the recorder counts no login, not even a
// failed one) and its stored texts stay as they were, while a device the
// earlier build stored itself gets its pictures as before.
TEST(EarlierThumbnails, ADeviceWhosePasswordCannotBeReadIsNeverLoggedInTo)
{
    const QString folder = earlier_test::programFolder();
    ASSERT_TRUE(earlier_test::sql("DELETE FROM Device_Table"));
    ASSERT_TRUE(earlier_test::sql("DELETE FROM Camera_Table"));
    qrm::FastClock clock(0);
    qrm::setClock(&clock);
    setenv("HARBROOK_KVX_CONNECT_TIMEOUT_MS", "3000", 1);
    ASSERT_EQ(KVX_Init(), 1);
    harbrook_test::RecorderSim sim("device cur address=127.0.0.1 port=0 password=cur-pass analog=2\n"
                                   "device old address=127.0.0.2 port=0 password=old-pass analog=2\n");
    ASSERT_TRUE(sim.ok()) << sim.error();

    // The current build: its key file made from the template, as at its start.
    ASSERT_TRUE(QDir().mkpath(folder + "/maintain"));
    QProcess keySetup;
    keySetup.start(QStringLiteral(HARBROOK_KEY_SETUP),
                   {folder + "/CipherKeys.ini", QStringLiteral(HARBROOK_SOURCE_DIR "/src/Harbrook/maintain/DESetup.xml.benchmark"),
                    folder + "/maintain/DESetup.xml.benchmark"});
    ASSERT_TRUE(keySetup.waitForFinished(30000));
    ASSERT_EQ(keySetup.exitCode(), 0) << keySetup.readAllStandardError().toStdString();
    harbrook_test::runCurrentBuild(QStringList{"recorder", "cur", "127.0.0.1", QString::number(sim.port("cur")),
                                               "cur-pass"});
    ASSERT_TRUE(QFile::exists(folder + "/DESetup.xml"));
    const std::vector<std::string> storedBefore = earlier_test::column("SELECT Password FROM Device_Table");
    ASSERT_EQ(storedBefore.size(), 1u);

    // A device the earlier build stores itself, in the next slot.
    DEVICE_INFO old;
    old.IsUsed = 1;
    copyTextCut(old.DeviceIP, "127.0.0.2");
    copyTextCut(old.Username, "admin");
    copyTextCut(old.Password, "old-pass");
    old.Port = sim.port("old");
    old.ChannelCount = 2;
    for (int i = 0; i < 2; ++i) {
        old.Channels[i].DeviceID = 1;
        old.Channels[i].CameraIndex = static_cast<int16_t>(i + 1);
    }
    ASSERT_TRUE(insertDevice(1, old));

    g_dataCenter->loadFromDatabase();
    const DEVICE_INFO *cur = g_dataCenter->device(0);
    ASSERT_NE(cur, nullptr);
    EXPECT_STREQ(cur->DeviceName, "cur");
    EXPECT_STREQ(cur->Password, "");
    EXPECT_TRUE(isPasswordUnreadable(0));
    EXPECT_FALSE(isPasswordUnreadable(1));

    // Every channel of every used device, as the picker and the details
    // panel ask for them.
    {
        CLoadPicThread loader;
        std::vector<DEVICE_INFO> devices;
        g_dataCenter->usedDevices(devices);
        for (const DEVICE_INFO &device : devices)
            for (int i = 0; i < device.ChannelCount; ++i)
                loader.addRequest(device.DeviceName, device.Channels[i]);
        ASSERT_TRUE(loader.wait(60000));
    }
    EXPECT_EQ(sim.counters("cur").logins, 0u);
    EXPECT_EQ(sim.counters("cur").loginFailures, 0u);
    EXPECT_EQ(sim.counters("old").logins, 2u);
    EXPECT_EQ(earlier_test::column("SELECT Password FROM Device_Table WHERE DeviceID = 0"), storedBefore);

    KVX_Cleanup();
    qrm::setClock(nullptr);
    for (int slot : {0, 1}) {
        setPasswordUnreadable(slot, false);
        g_dataCenter->m_devices[slot] = DEVICE_INFO();
    }
}

} // namespace
