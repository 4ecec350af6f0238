// recorder-sim itself: scenario checking, run-time loading and shared ports.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "korvex_test_util.h"

using harbrook_test::RecorderSim;
using namespace kvxtest;

TEST(SimulatorScenario, ErrorsNameTheLineAndTheProblem) {
    struct Case {
        const char* text;
        const char* expected;  // part of the message
    } cases[] = {
        {"device a address=0.0.0.0", "not a loopback address"},
        {"device a\ncontrol address=0.0.0.0", "not a loopback address"},
        {"device a\nrecord a ch=9 start=todayT00:00:00 end=todayT01:00:00 size=1", "line 2: missing or unknown channel"},
        {"device a\nrecord a ch=1 start=todayT02:00:00 end=todayT01:00:00 size=1", "bad end time"},
        {"device a\nrecord a ch=1 start=today-xT00:00:00 end=todayT01:00:00 size=1", "bad start time"},
        {"device a\nrecord a ch=1 start=todayT00:00:00 end=todayT01:00:00", "exactly one of size, rate and kbps"},
        {"device a\nrecord a ch=1 start=todayT00:00:00 end=todayT01:00:00 size=1 kbps=8", "exactly one"},
        {"device a colour=red", "unknown key 'colour'"},
        {"device a\ndevice a", "defined twice"},
        {"device a name=\"open", "unterminated quote"},
        {"device a\nfault a break_at=150", "bad value"},
        {"gadget x", "unknown keyword"},
    };
    for (const auto& c : cases) {
        // Fresh objects for each case keep an earlier message from satisfying a later check.
        recsim::Scenario sc;
        std::string error;
        EXPECT_FALSE(recsim::parseScenario(c.text, sc, error)) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.text << " gave: " << error;
    }
}

// The payload is defined byte by byte: after the 40-byte header (whose last
// 8 bytes hold the seed), byte o is byte o % 8 of splitmix(seed + o / 8),
// little-endian. Any offset and length must give the same bytes.
TEST(SimulatorPayload, AnySliceMatchesTheByteDefinition) {
    // Restated here so that the simulator is not compared with its own code. The word index is
    // added to the seed before mixing, so a word can be computed without the ones before it.
    auto splitmix = [](uint64_t x) {
        x += 0x9E3779B97F4A7C15ULL;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
        return x ^ (x >> 31);
    };
    const recsim::SpanKey key =
        recsim::spanKey("nvr", 3, 1, KVX_TIME{2024, 5, 1, 10, 0, 0}, KVX_TIME{2024, 5, 1, 11, 0, 0});
    const size_t kTotal = 4096;
    const std::vector<uint8_t> whole = recsim::payloadRange(key, 0, kTotal);
    ASSERT_EQ(std::memcmp(whole.data(), "QHSV", 4), 0);
    // Bytes 32 to 39 are put together lowest first. The widening cast has to come before the
    // shift, which reaches 56 bits.
    uint64_t seed = 0;
    for (int i = 0; i < 8; ++i) seed |= static_cast<uint64_t>(whole[32 + i]) << (8 * i);
    // Words are counted from the start of the file, not from the end of the header: byte 40 is the
    // low byte of splitmix(seed + 5), since 40 / 8 = 5.
    for (size_t o = kvxwire::kHeaderBytes; o < kTotal; ++o)
        ASSERT_EQ(whole[o], static_cast<uint8_t>(splitmix(seed + o / 8) >> (8 * (o % 8)))) << "byte " << o;

    // Slices that start and end inside the header, inside a word and on word
    // edges, and one far into a long recording.
    struct Slice {
        // For example, {3, 50} covers bytes 3 to 52 and so crosses the header's end at 40, while
        // {45, 3} starts inside a word and stops at the edge before byte 48.
        uint64_t offset;
        size_t length;
    } slices[] = {{0, 1}, {3, 50}, {39, 2}, {40, 8}, {41, 7}, {45, 3}, {47, 100}, {64, 1000}, {1001, 3000}, {4095, 1}};
    for (const Slice& sl : slices) {
        const std::vector<uint8_t> part = recsim::payloadRange(key, sl.offset, sl.length);
        EXPECT_TRUE(std::equal(part.begin(), part.end(), whole.begin() + static_cast<long>(sl.offset)))
            << sl.offset << "+" << sl.length;
    }
    // Lies beyond 32 bits: an offset cut to 32 bits would become 3 and land in the header. It is
    // also 3 bytes into a word, so the 21 bytes are the last five of one word and two whole words.
    const uint64_t far = (uint64_t{5} << 32) + 3;
    const std::vector<uint8_t> tail = recsim::payloadRange(key, far, 21);
    for (size_t i = 0; i < tail.size(); ++i) {
        const uint64_t o = far + i;
        EXPECT_EQ(tail[i], static_cast<uint8_t>(splitmix(seed + o / 8) >> (8 * (o % 8)))) << "byte " << o;
    }
}

// Supplies only the SDK start and clean-up around each test; the tests build their own simulators.
class Simulator : public KorvexTest {};

TEST_F(Simulator, ControlChannelLoadsAnotherScenario) {
    RecorderSim sim("device first port=0 password=pw\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    // Stays open across the load, so that the end of the test can show what happens to it.
    int32_t old = login(sim, "first");
    ASSERT_GE(old, 0);

    // mkstemp writes the chosen name into this array, so it must be writable and not a pointer to
    // a literal.
    char path[] = "/tmp/recorder-sim-load-XXXXXX";
    int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string text = "device second address=127.0.0.2 port=0 password=pw2\n";
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
    EXPECT_EQ(sim.command(std::string("load ") + path), "OK");
    std::string devices = sim.command("devices");
    ::unlink(path);
    // The search is pinned to position 0, which makes it a prefix test.
    ASSERT_EQ(devices.rfind("OK second=127.0.0.2:", 0), 0u) << devices;
    uint16_t port = static_cast<uint16_t>(std::stoi(devices.substr(devices.rfind(':') + 1)));
    EXPECT_GE(KVX_Login_V30("127.0.0.2", port, "admin", "pw2", nullptr), 0) << KVX_GetLastError();
    uint8_t pic[116];
    EXPECT_EQ(KVX_GetDVRConfig(old, KVX_GET_PICTURE_CFG, 1, pic, sizeof pic, nullptr), 0)
        << "sessions of the replaced scenario are closed";
    EXPECT_EQ(sim.command("load /nonexistent/scenario").rfind("ERR", 0), 0u);
}

TEST_F(Simulator, DevicesShareAPortOnDifferentLoopbackAddresses) {
    // Borrow a free port number from the kernel.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which makes bind pick a free one; getsockname then reads it back. The
    // probe is closed before the simulator listens on that number.
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    socklen_t len = sizeof sa;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&sa), &len);
    unsigned port = ntohs(sa.sin_port);
    ::close(probe);

    std::string p = std::to_string(port);
    RecorderSim sim("device a address=127.0.0.2 port=" + p + " password=a\n" +
                    "device b address=127.0.0.3 port=" + p + " password=b serial=B\n");
    ASSERT_TRUE(sim.ok()) << sim.error();
    EXPECT_EQ(sim.port("a"), port);
    EXPECT_EQ(sim.port("b"), port);
    // Shared by both logins, so afterwards it holds the second answer, and serial B shows that
    // this login reached device b.
    KVX_LOGIN_INFO info{};
    EXPECT_GE(KVX_Login_V30("127.0.0.2", static_cast<uint16_t>(port), "admin", "a", &info), 0);
    EXPECT_GE(KVX_Login_V30("127.0.0.3", static_cast<uint16_t>(port), "admin", "b", &info), 0);
    EXPECT_STREQ(info.serial, "B");
    // One session on each side: the logins were told apart by address, although the port is the
    // same.
    EXPECT_EQ(sim.counters("a").sessions, 1);
    EXPECT_EQ(sim.counters("b").sessions, 1);
}
