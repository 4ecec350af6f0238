// The shared thumbnail thread, compiled against the earlier records: it finds
// devices in the earlier store, takes the missing pictures from recorder-sim
// and records their paths in the earlier channel entries.
#include "earlier_core_support.h"

#include "datacenter/DataCenter.h"
#include "korvex.h"
#include "qrm_clock.h"
#include "recorder_sim_fixture.h"
#include "thumbnail/LoadPicThread.h"
#include "utils/utils.h"

#include <QFile>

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

} // namespace
