// Channel thumbnails: file names, the snapshot fallback and the picture
// thread against recorder-sim on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "datacenter/DataCenter.h"
#include "korvex.h"
#include "qrm_clock.h"
#include "recorder_sim_fixture.h"
#include "stored_device.h"
#include "thumbnail/LoadPicThread.h"
#include "utils/utils.h"

using harbrook_test::RecorderSim;

namespace {

// Length of program folder + "ChannelPicture/": thumbnail names of 25 bytes
// or less fit the 255 bytes of PicturePath, longer ones do not.
constexpr int kPictureFolderLength = 230;

// Set once by ProgramFolder::SetUp and ends with a slash, so tests append a file name directly.
std::string g_pictureFolder;

// A temporary program folder padded to a known length, and a clock whose
// sleeps return at once so each run of the picture thread ends quickly.
class ProgramFolder : public ::testing::Environment
{
public:
    // The padding makes up whatever the temporary path lacks. With a base of 30 characters, pad is
    // 230 - 30 - 16 = 184, the program folder has 214, and the slash plus "ChannelPicture/" bring
    // it to 230. The variable is set before getExeDir() is asked for the folder.
    void SetUp() override
    {
        m_dir.reset(new QTemporaryDir);
        ASSERT_TRUE(m_dir->isValid());
        const std::string base = m_dir->path().toStdString() + "/";
        const int pad = kPictureFolderLength - int(base.size()) - int(sizeof "/ChannelPicture/" - 1);
        // A temporary path that is too long stops here; a negative pad would turn into a huge
        // length in the string constructor below.
        ASSERT_GT(pad, 0);
        const std::string program = base + std::string(pad, 'p');
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(program)));
        setenv("HARBROOK_APP_DIR", program.c_str(), 1);
        g_pictureFolder = getExeDir() + "ChannelPicture/";
        ASSERT_EQ(int(g_pictureFolder.size()), kPictureFolderLength);
        qrm::setClock(&m_clock);
    }
    // The clock is a member of this object and was installed by address, so it is taken out before
    // the object is destroyed.
    void TearDown() override { qrm::setClock(nullptr); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    qrm::FastClock m_clock{0};
};

// Registered during static initialization, before the tests run. GoogleTest takes ownership of the
// object and deletes it.
[[maybe_unused]] const auto *g_env = ::testing::AddGlobalTestEnvironment(new ProgramFolder);

bool exists(const std::string &path) { return QFile::exists(QString::fromStdString(path)); }

// A missing file and an empty one both give an empty array; tests that must tell them apart use
// exists().
QByteArray contents(const std::string &path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the expected name independently of the code under test. Cameras count from 1 and file
// names from 0: camera 1 on port 40000 ends in "_40000_0.jpg".
std::string picturePath(const char *address, unsigned port, int camera)
{
    return g_pictureFolder + address + "_" + std::to_string(port) + "_" + std::to_string(camera - 1) + ".jpg";
}

class Thumbnails : public ::testing::Test
{
protected:
    // The picture folder is removed before each test as well as after it, because some tests check
    // that it was never created.
    void SetUp() override
    {
        setenv("HARBROOK_KVX_CONNECT_TIMEOUT_MS", "3000", 1);
        setenv("HARBROOK_KVX_RECV_TIMEOUT_MS", "5000", 1);
        ASSERT_EQ(KVX_Init(), 1);
        removeDirRecursive(g_pictureFolder.c_str());
    }
    // The device store outlives the test, so the slots that putDevice noted are put back to empty
    // records for the next one.
    void TearDown() override
    {
        for (int slot : m_slots)
            g_dataCenter->m_devices[slot] = DEVICE_INFO();
        KVX_Cleanup();
        removeDirRecursive(g_pictureFolder.c_str());
    }

    // Stores a device with cameras 1..cameras in channel entries 0.. of slot.
    DEVICE_INFO &putDevice(int slot, const char *name, const std::string &address, unsigned port,
                           int cameras = 4, const char *password = "pw")
    {
        m_slots.push_back(slot);
        return harbrook_test::storeDevice(slot, name, address, port, cameras, password);
    }

    // Returns a reference into the store, not a copy, so changes made through it are seen by the
    // picture thread. Camera 1 is entry 0.
    static CHANNEL_INFO &channel(int slot, int camera) { return g_dataCenter->m_devices[slot].Channels[camera - 1]; }
    // Reads without the store's lock. Call it only when no thread can still be writing this entry,
    // which is why the tests wait for the loader first.
    static std::string recorded(int slot, int camera) { return fieldText(channel(slot, camera).PicturePath); }

    std::vector<int> m_slots;
};

// ---- Paths -------------------------------------------------------------------------

TEST_F(Thumbnails, PathIsAddressPortAndCameraMinusOne)
{
    DEVICE_INFO &d = putDevice(3, "nvr", "127.0.0.1", 40000, 2);
    // The second entry gets a camera number that differs from its position, which shows that the
    // name uses CameraIndex: 33 gives "_32", not "_1".
    d.Channels[1].CameraIndex = 33;

    // No login: the snapshot fails, the path is built and recorded anyway.
    const std::string first = channelPicturePath(channel(3, 1), "127.0.0.1", -1);
    EXPECT_EQ(first, g_pictureFolder + "127.0.0.1_40000_0.jpg");
    const std::string ip = channelPicturePath(d.Channels[1], "127.0.0.1", -1);
    EXPECT_EQ(ip, g_pictureFolder + "127.0.0.1_40000_32.jpg");
    EXPECT_EQ(fieldText(d.Channels[0].PicturePath), first);
    EXPECT_EQ(fieldText(d.Channels[1].PicturePath), ip);
    EXPECT_TRUE(QDir(QString::fromStdString(g_pictureFolder)).exists());
    EXPECT_FALSE(exists(first));

    // A copy is changed, so the stored channel keeps its device. With a DeviceID that leads to no
    // device, even a valid address gives an empty path.
    CHANNEL_INFO orphan = channel(3, 1);
    orphan.DeviceID = 4;  // a free slot
    EXPECT_EQ(channelPicturePath(orphan, "127.0.0.1", -1), "");
}

TEST_F(Thumbnails, AddressThatIsNotNumericIPv4NeverBecomesAName)
{
    putDevice(5, "nvr", "127.0.0.1", 8000, 1);
    // Covers too few and too many parts, values out of range, spaces, signs, hexadecimal, a
    // trailing newline and path characters. An address becomes part of a file name, so "../../etc"
    // would otherwise lead out of the picture folder.
    const char *refused[] = {"",          "localhost",   "../../etc",  "127.0.0",   "127.0.0.1.5",
                             "256.0.0.1", "127.0.0.1 ",  " 127.0.0.1", "127..0.1",  "1270.0.0.1",
                             "127.0.0.1/", "127.0.0.-1", "0x7f.0.0.1", "127.0.0.1\n"};
    for (const char *address : refused) {
        EXPECT_EQ(channelPicturePath(channel(5, 1), address, -1), "") << '"' << address << '"';
        EXPECT_EQ(recorded(5, 1), "") << '"' << address << '"';
    }
    EXPECT_EQ(channelPicturePath(channel(5, 1), nullptr, -1), "");
    // SetUp removed the folder, so its absence shows that a refused address is turned away before
    // any directory is made.
    EXPECT_FALSE(QDir(QString::fromStdString(g_pictureFolder)).exists());

    // The same channel works with a valid address, so the refusals above were due to the address
    // alone.
    EXPECT_EQ(channelPicturePath(channel(5, 1), "127.0.0.1", -1),
              g_pictureFolder + "127.0.0.1_8000_0.jpg");
}

TEST_F(Thumbnails, PathThatDoesNotFitIsRefusedNotCut)
{
    putDevice(6, "nvr", "127.0.0.1", 40000, 1);
    // 25-byte name: 255 bytes in all, the most PicturePath holds.
    const std::string fits = channelPicturePath(channel(6, 1), "127.000.000.1", -1);
    ASSERT_EQ(fits.size(), 255u);
    EXPECT_EQ(recorded(6, 1), fits);

    // The path recorded by the successful call is wiped, so the check below can tell whether the
    // refused call wrote anything.
    g_dataCenter->m_devices[6].Channels[0].PicturePath[0] = '\0';
    EXPECT_EQ(channelPicturePath(channel(6, 1), "127.000.000.01", -1), "");
    EXPECT_EQ(recorded(6, 1), "");
}

// ---- Snapshots -----------------------------------------------------------------------

TEST_F(Thumbnails, FailedSnapshotFallsBackToTheSizeOfTheResolution)
{
    // The simulated recorder offers sizes 1 and 6 only, so the requested size 0 fails and the
    // channel's resolution decides the second try. Resolution 16 leads to size 6 and 2 leads to
    // size 1; 5 and 19 lead to no picture.
    RecorderSim sim(
        "device nvr address=127.0.0.1 port=0 password=pw analog=4 snapshot_sizes=1,6\n"
        "channel nvr 1 resolution=16\n"
        "channel nvr 2 resolution=2\n"
        "channel nvr 3 resolution=5\n"
        "channel nvr 4 resolution=19\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    KVX_LOGIN_INFO info{};
    const int32_t id = KVX_Login_V30(sim.address("nvr").c_str(), sim.port("nvr"), "admin", "pw", &info);
    ASSERT_GE(id, 0) << KVX_GetLastError();
    // SetUp removed the folder, and this test hands over finished paths instead of going through
    // channelPicturePath, so it creates the folder itself.
    makeDirs(g_pictureFolder.c_str());

    const struct {
        int camera;
        const char *taken;  // size code of the picture, null for none
    } cases[] = {{1, "size=6"}, {2, "size=1"}, {3, nullptr}, {4, nullptr}};
    for (const auto &c : cases) {
        const std::string path = g_pictureFolder + "cam" + std::to_string(c.camera) + ".jpg";
        EXPECT_EQ(captureChannelPicture(id, c.camera, KVX_SNAPSHOT_PARAM{0, 0}, path.c_str()), c.taken != nullptr)
            << "camera " << c.camera;
        // The simulator writes the size into the picture data, so the content shows which attempt
        // succeeded.
        if (c.taken)
            EXPECT_TRUE(contents(path).contains(c.taken)) << "camera " << c.camera;
        else
            EXPECT_FALSE(exists(path)) << "camera " << c.camera;
    }

    // 259 bytes are taken; 260 are refused, not cut to the 259 before them.
    const std::string longest = g_pictureFolder + std::string(259 - kPictureFolderLength - 4, 'n') + ".jpg";
    ASSERT_EQ(longest.size(), 259u);
    EXPECT_TRUE(captureChannelPicture(id, 1, KVX_SNAPSHOT_PARAM{6, 0}, longest.c_str()));
    // The file is deleted so that a path cut from 260 to 259 bytes would give itself away by
    // creating it again.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(longest)));
    EXPECT_FALSE(captureChannelPicture(id, 1, KVX_SNAPSHOT_PARAM{6, 0}, (longest + "x").c_str()));
    EXPECT_FALSE(exists(longest));
    KVX_Logout_V30(id);
}

// ---- The picture thread ---------------------------------------------------------------

TEST_F(Thumbnails, ThreadTakesMissingPicturesAndKeepsExistingOnes)
{
    RecorderSim sim("device nvr address=127.0.0.1 port=0 password=pw analog=4\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    const unsigned port = sim.port("nvr");
    putDevice(10, "nvr", "127.0.0.1", port);
    makeDirs(g_pictureFolder.c_str());
    // Camera 2 already has a file whose content is no JPEG, so any new snapshot over it would be
    // noticed.
    const std::string kept = picturePath("127.0.0.1", port, 2);
    {
        QFile f(QString::fromStdString(kept));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old picture");
    }

    CLoadPicThread loader;
    // addRequest also accepts an empty or unknown device name. Such requests are dropped without
    // an error, and the only trace is that no path gets recorded.
    EXPECT_TRUE(loader.addRequest("nvr", channel(10, 1)));
    EXPECT_TRUE(loader.addRequest("nvr", channel(10, 2)));
    EXPECT_TRUE(loader.addRequest("", channel(10, 3)));         // no name
    EXPECT_TRUE(loader.addRequest("unknown", channel(10, 4)));  // no such device
    // The checks below read what the thread wrote, so they make sense only once it has finished.
    ASSERT_TRUE(loader.wait(60000));

    const std::string taken = picturePath("127.0.0.1", port, 1);
    const QByteArray jpeg = contents(taken);
    ASSERT_GE(jpeg.size(), 4);
    // FF D8 is the marker that starts a JPEG file. The text checked next shows that the first
    // requested size, 0, was accepted without a fallback.
    EXPECT_EQ(jpeg.left(2), QByteArray("\xFF\xD8", 2));
    EXPECT_TRUE(jpeg.contains("channel=1 size=0"));
    EXPECT_EQ(contents(kept), QByteArray("old picture"));
    EXPECT_EQ(recorded(10, 1), taken);
    EXPECT_EQ(recorded(10, 2), kept);
    EXPECT_EQ(recorded(10, 3), "");
    EXPECT_EQ(recorded(10, 4), "");

    const auto c = sim.counters("nvr");
    // This matches one login and one logout for each of the two requests with a known device. No
    // session may stay open on the recorder.
    EXPECT_EQ(c.logins, 2u);
    EXPECT_EQ(c.logouts, 2u);
    EXPECT_EQ(c.sessions, 0);
}

TEST_F(Thumbnails, FailedLoginSkipsTheRestOfThatDeviceOnly)
{
    // A's login answers late, so all four requests are queued while A1 is served.
    RecorderSim sim(
        "device a address=127.0.0.1 port=0 password=pw\n"
        "fault a login_error=1 login_delay_ms=1000\n"
        "device b address=127.0.0.2 port=0 password=pw\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    putDevice(20, "a", sim.address("a"), sim.port("a"));
    putDevice(21, "b", sim.address("b"), sim.port("b"));

    CLoadPicThread loader;
    loader.addRequest("a", channel(20, 1));
    loader.addRequest("a", channel(20, 2));
    loader.addRequest("b", channel(21, 1));
    // Queued behind b's request on purpose: the failed login of a must still be remembered after
    // another device has been served.
    loader.addRequest("a", channel(20, 3));
    ASSERT_TRUE(loader.wait(60000));

    const auto a = sim.counters("a");
    // Only the first request tries to log in. Its path is recorded although no picture exists,
    // while the two skipped requests record nothing.
    EXPECT_EQ(a.loginFailures, 1u);
    EXPECT_EQ(a.logins, 0u);
    EXPECT_EQ(recorded(20, 1), picturePath(sim.address("a").c_str(), sim.port("a"), 1));
    EXPECT_EQ(recorded(20, 2), "");
    EXPECT_EQ(recorded(20, 3), "");
    EXPECT_FALSE(exists(picturePath(sim.address("a").c_str(), sim.port("a"), 1)));

    const auto b = sim.counters("b");
    EXPECT_EQ(b.logins, 1u);
    EXPECT_EQ(b.logouts, 1u);
    EXPECT_TRUE(exists(picturePath(sim.address("b").c_str(), sim.port("b"), 1)));
}

TEST_F(Thumbnails, ThreadSkipsDeviceWhoseAddressIsNotNumericIPv4)
{
    RecorderSim sim("device nvr address=127.0.0.1 port=0 password=pw\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    // The port belongs to a running recorder, so a login attempt would show up in its counters.
    // Both counters at 0 mean that the address was refused before any connection.
    putDevice(30, "named", "localhost", sim.port("nvr"));

    CLoadPicThread loader;
    loader.addRequest("named", channel(30, 1));
    ASSERT_TRUE(loader.wait(60000));

    const auto c = sim.counters("nvr");
    EXPECT_EQ(c.logins + c.loginFailures, 0u);
    EXPECT_EQ(recorded(30, 1), "");
    EXPECT_FALSE(QDir(QString::fromStdString(g_pictureFolder)).exists());
}

TEST_F(Thumbnails, ClearThenAddStartsANewRunWithoutDeadlock)
{
    RecorderSim sim(
        "device a address=127.0.0.1 port=0 password=pw\n"
        "fault a login_delay_ms=1500\n"
        "device b address=127.0.0.2 port=0 password=pw\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    putDevice(40, "a", sim.address("a"), sim.port("a"));
    putDevice(41, "b", sim.address("b"), sim.port("b"));

    CLoadPicThread loader;
    loader.addRequest("a", channel(40, 1));
    loader.addRequest("a", channel(40, 2));
    loader.addRequest("a", channel(40, 3));
    // Let the thread reach A1's slow login, then drop the queue and add more.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // After 300 ms the thread is still inside the login that takes 1500 ms, so the requests for
    // cameras 2 and 3 are waiting and get dropped here.
    loader.clearRequests();
    loader.addRequest("b", channel(41, 1));
    // The time limit turns a deadlock into a failed test instead of a hang.
    ASSERT_TRUE(loader.wait(60000));

    EXPECT_TRUE(exists(picturePath(sim.address("b").c_str(), sim.port("b"), 1)));
    EXPECT_EQ(recorded(41, 1), picturePath(sim.address("b").c_str(), sim.port("b"), 1));
    // Whether the first login has completed by now depends on timing, so 0 and 1 are both right; 2
    // would mean that a dropped request was served.
    EXPECT_LE(sim.counters("a").logins, 1u);
    EXPECT_EQ(recorded(40, 2), "");
    EXPECT_EQ(recorded(40, 3), "");

    // The thread is idle again: one more request starts one more run.
    loader.addRequest("b", channel(41, 2));
    ASSERT_TRUE(loader.wait(60000));
    EXPECT_TRUE(exists(picturePath(sim.address("b").c_str(), sim.port("b"), 2)));

    // A1's capture, let go of by the stop, finishes on its own (read under
    // the store's lock: it records its path from its own thread).
    char path[256] = {};
    // Polls every 20 ms for about 10 seconds at most. If no path arrives, the buffer stays empty
    // and the comparison below fails.
    for (int waited = 0; waited < 10000; waited += 20) {
        if (g_dataCenter->channelText(40, 0, path) && path[0] != '\0')
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(fieldText(path), picturePath(sim.address("a").c_str(), sim.port("a"), 1));
}

} // namespace
