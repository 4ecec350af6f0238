// Device configuration blocks, snapshots and the resolve server.
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "korvex_test_util.h"

using harbrook_test::RecorderSim;
using namespace kvxtest;

namespace {

// Checks configuration reads, snapshots and address lookup of the client against a simulated
// recorder set up from one scenario text. The fixture hands the text to LoggedInTest, and most
// calls go through the login id_; the resolver test takes its server and expected addresses from
// sim_. One test reads a raw block by byte offsets through configuredEntries, the others compare
// names, files and error codes. The expected values repeat the scenario, so both must change
// together: ip_first=33 makes ipchannel 0 channel 33.
const char* kScenario = R"(
device nvr port=0 password=pw analog=4 first=1 ip_first=33 snapshot_sizes=2,6
channel nvr 1 name="Front door" resolution=3
channel nvr 2 resolution=5
ipchannel nvr 0 kind=0 dev=1 name="Car park" address=127.0.0.20
ipchannel nvr 1 kind=0 dev=2 present=0 name="Gone"
ipchannel nvr 2 kind=1 name="Bay"
ipchannel nvr 3 kind=2 enabled=0
device old port=0 password=pw analog=2 ip_support=0
resolver port=0
resolve name=lobby serial=SN-1 device=nvr
resolve serial=SN-2 device=old
resolve name=fixed address=127.0.0.9 port=9000
)";

class Config : public LoggedInTest {
protected:
    Config() : LoggedInTest(kScenario) {}
};

// Which stream source entries a reader of the block takes as configured.
std::vector<int> configuredEntries(const uint8_t* block) {
    std::vector<int> out;
    for (int i = 0; i < 64; ++i) {
        // The 64 device items of 296 bytes start at 84 and end at 84 + 64 * 296 = 19028, where the
        // 496-byte source entries begin. The last entry ends at 50772, still inside the 50792-byte
        // block.
        const uint8_t* e = block + 19028 + i * 496;
        bool on = false;
        // Kind 0 names its device by a number counted from 1: device 1 has its flag at byte 84,
        // device 2 at 380. The range check has to come first, because an empty entry holds 0 here
        // and would index before the block.
        if (e[0] == 0) on = e[5] >= 1 && e[5] <= 64 && block[84 + (e[5] - 1) * 296] != 0;
        if (e[0] == 1) on = e[8] != 0;
        if (e[0] == 2) on = e[4] != 0;
        if (on) out.push_back(i);
    }
    return out;
}

}  // namespace

TEST_F(Config, IpChannelBlockHasTheDocumentedLayout) {
    std::vector<uint8_t> block(50792, 0);
    uint32_t size = 50792;
    std::memcpy(block.data(), &size, 4);
    uint32_t returned = 0;
    ASSERT_EQ(KVX_GetDVRConfig(id_, KVX_GET_IPCHANNEL_CFG, 0, block.data(), 50792, &returned), 1)
        << KVX_GetLastError();
    EXPECT_EQ(returned, 50792u);
    uint32_t first = 0;
    std::memcpy(&first, block.data() + 16, 4);
    EXPECT_EQ(first, 33u);
    // Entry 1 drops out because its device is not present, entry 3 because it is disabled.
    EXPECT_EQ(configuredEntries(block.data()), (std::vector<int>{0, 2}));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block.data() + 84 + 4)), "127.0.0.20");

    // A buffer one byte short is refused as a bad parameter, while an unknown command with the
    // full size counts as not supported.
    EXPECT_EQ(KVX_GetDVRConfig(id_, KVX_GET_IPCHANNEL_CFG, 0, block.data(), 50791, &returned), 0);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_PARAMETER));
    EXPECT_EQ(KVX_GetDVRConfig(id_, 4242, 0, block.data(), 50792, &returned), 0);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_NOT_SUPPORTED));

    int32_t old = login(*sim_, "old");
    ASSERT_GE(old, 0);
    EXPECT_EQ(KVX_GetDVRConfig(old, KVX_GET_IPCHANNEL_CFG, 0, block.data(), 50792, &returned), 0);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_NOT_SUPPORTED));
}

TEST_F(Config, ChannelNamesAndPictureParameters) {
    // IP channel n is number 33 + n, so 34 is "Gone", 96 is the last (n = 63) and 97 lies outside;
    // 5 falls in the gap after the four analog channels. Channels 34 and 96 show that a name can
    // be read where the picture call fails.
    struct Case {
        int channel;
        const char* name;  // null: the call fails with 4
        int resolution;    // -1: the picture call fails with 4
    } cases[] = {
        {1, "Front door", 3}, {2, "Camera 02", 5}, {33, "Car park", 19}, {34, "Gone", -1},
        {35, "Bay", 19},      {96, "IPCamera 64", -1}, {5, nullptr, -1}, {97, nullptr, -1},
    };
    for (const auto& c : cases) {
        // The filler is not zero, so a name returned without its terminator does not compare
        // equal.
        std::vector<uint8_t> name(7752, 0xEE);
        uint32_t returned = 0;
        int ok = KVX_GetDVRConfig(id_, KVX_GET_CHANNEL_NAME, c.channel, name.data(), 7752, &returned);
        if (c.name) {
            ASSERT_EQ(ok, 1) << c.channel;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(name.data() + 4)), c.name);
        } else {
            EXPECT_EQ(ok, 0) << c.channel;
            EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_CHANNEL));
        }
        uint8_t pic[116] = {};
        ok = KVX_GetDVRConfig(id_, KVX_GET_PICTURE_CFG, c.channel, pic, sizeof pic, &returned);
        if (c.resolution >= 0) {
            ASSERT_EQ(ok, 1) << c.channel;
            EXPECT_EQ(pic[5], c.resolution) << c.channel;
        } else {
            EXPECT_EQ(ok, 0) << c.channel;
            EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_CHANNEL));
        }
    }
}

TEST_F(Config, SnapshotWritesAJpegFileForSupportedSizesOnly) {
    // An array, not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters.
    char dir[] = "/tmp/korvex-snap-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/127.0.0.1_8000_0.jpg";

    KVX_SNAPSHOT_PARAM para{0, 0};
    EXPECT_EQ(KVX_CaptureJPEGPicture(id_, 1, &para, path.c_str()), 0);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_NOT_SUPPORTED));
    EXPECT_NE(::access(path.c_str(), F_OK), 0) << "no file after a failed snapshot";

    para.sizeCode = 2;
    ASSERT_EQ(KVX_CaptureJPEGPicture(id_, 1, &para, path.c_str()), 1) << KVX_GetLastError();
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> jpeg((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Guards the indexing from the end below; a JPEG starts with FF D8 and ends with FF D9.
    ASSERT_GE(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    EXPECT_EQ(jpeg[jpeg.size() - 2], 0xFF);
    EXPECT_EQ(jpeg[jpeg.size() - 1], 0xD9);
    EXPECT_NE(std::string(jpeg.begin(), jpeg.end()).find("channel=1"), std::string::npos);

    EXPECT_EQ(KVX_CaptureJPEGPicture(id_, 34, &para, path.c_str()), 0);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_CHANNEL));
    // Channel and size are the ones that just worked, so only the missing folder can make this
    // call fail.
    std::string missing = std::string(dir) + "/no/such/folder/x.jpg";
    EXPECT_EQ(KVX_CaptureJPEGPicture(id_, 1, &para, missing.c_str()), 0);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_CREATE_FILE));
    ::unlink(path.c_str());
    ::rmdir(dir);
}

TEST_F(Config, ResolveServerAnswersByNameOrSerial) {
    // Either key alone must find an entry, with the other passed as an empty string of length 0.
    // Device ports are asked of sim_ because the scenario only says port=0.
    struct Case {
        const char* what;
        const char* name;
        const char* serial;
        std::string address;  // empty: not found
        uint32_t port;
    } cases[] = {
        {"by name", "lobby", "", sim_->address("nvr"), sim_->port("nvr")},
        {"by serial", "", "SN-2", sim_->address("old"), sim_->port("old")},
        {"fixed entry", "fixed", "", "127.0.0.9", 9000},
        {"unknown", "nobody", "SN-0", "", 0},
    };
    for (const auto& c : cases) {
        char address[65];
        std::memset(address, 'x', sizeof address);
        uint32_t port = 0;
        int ok = KVX_GetDVRIPByResolveSvr_EX(sim_->resolverAddress().c_str(), sim_->resolverPort(), c.name,
                                             static_cast<uint16_t>(std::strlen(c.name)), c.serial,
                                             static_cast<uint16_t>(std::strlen(c.serial)), address, &port);
        if (c.address.empty()) {
            EXPECT_EQ(ok, 0) << c.what;
            EXPECT_NE(KVX_GetLastError(), 0u) << c.what;
            continue;
        }
        ASSERT_EQ(ok, 1) << c.what << " " << KVX_GetLastError();
        EXPECT_EQ(std::string(address), c.address) << c.what;
        EXPECT_EQ(port, c.port) << c.what;
    }
    char address[65] = {};
    uint32_t port = 0;
    EXPECT_EQ(KVX_GetDVRIPByResolveSvr_EX("127.0.0.1", 1, "lobby", 5, "", 0, address, &port), 0);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_CONNECT));
}
