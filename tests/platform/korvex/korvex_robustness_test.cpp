// Malformed traffic in both directions and sessions dropped by the device.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "korvex_test_util.h"

using harbrook_test::RecorderSim;
using namespace kvxtest;
using namespace kvxwire;

namespace {

// These tests pit the protocol's two ends against broken peers. RecorderSim is fed hand-built
// bytes through exchange() and must answer with an error frame, while the client library logs in
// to a FakeDevice whose handlers speak the frames by hand and go wrong at a chosen point. In the
// playback tests connection 0 is the session and each later connection is one playback, so a
// handler picks its role from the index and the client must connect in that order. The final test
// drops a real simulated session and follows the error codes.
const char* kScenario = R"(
device nvr port=0 password=pw analog=2
record nvr ch=1 stream=main start=todayT08:00:00 end=todayT08:10:00 type=0 size=600000
resolver port=0
resolve name=lobby device=nvr
)";

// Returns a negative descriptor when the connection fails; the error detail is dropped because
// callers only test the sign.
int connectLoopback(uint16_t port) {
    uint32_t err = 0;
    return connectTo("127.0.0.1", port, 3000, &err);
}

// Sends raw bytes and reads what comes back until the peer closes.
std::vector<uint8_t> exchange(uint16_t port, const std::vector<uint8_t>& bytes) {
    // A failed connection yields an empty reply, which isErrorFrame() rejects by its size.
    int fd = connectLoopback(port);
    std::vector<uint8_t> got;
    if (fd < 0) return got;
    sendAll(fd, bytes.data(), bytes.size(), 3000);
    uint8_t buf[256];
    for (;;) {
        // Reading one byte at a time keeps each byte of a reply whose length is unknown. Any
        // result other than Ok ends the loop, so a time-out also returns what came so far.
        Io io = recvAll(fd, buf, 1, 5000, 5000);
        if (io != Io::Ok) break;
        got.push_back(buf[0]);
    }
    ::close(fd);
    return got;
}

// claimedLength is separate from the payload so that a test can announce a length it does not
// send. The header is 12 bytes: four of magic, version, type, two zeros, then the length with its
// low byte first, so 3 goes out as 3, 0, 0, 0.
std::vector<uint8_t> frameBytes(uint8_t type, const std::vector<uint8_t>& payload, uint32_t claimedLength) {
    std::vector<uint8_t> f = {'Q', 'H', 'R', 'P', kVersion, type, 0, 0};
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(claimedLength >> (8 * i)));
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

bool isErrorFrame(const std::vector<uint8_t>& got, uint32_t code) {
    // The exact size is tested first, which keeps the reads of byte 5 and of the code in bounds.
    // It also means that anything sent after the error frame makes the check fail.
    if (got.size() != kHeaderSize + 4 || std::memcmp(got.data(), "QHRP", 4) != 0 || got[5] != ERROR) return false;
    uint32_t c = 0;
    for (int i = 0; i < 4; ++i) c |= static_cast<uint32_t>(got[kHeaderSize + i]) << (8 * i);
    return c == code;
}

// A scripted device: each accepted connection runs the handler with its index.
class FakeDevice {
public:
    explicit FakeDevice(std::function<void(int fd, int index)> handler) : handler_(std::move(handler)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The port stays zero, so the system picks a free one and parallel test runs do not
        // collide.
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(fd_, 8);
        // Reads back the port that the bind was given. The socket already listens by now, so a
        // client may connect as soon as the constructor returns.
        socklen_t len = sizeof sa;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len);
        port_ = ntohs(sa.sin_port);
        thread_ = std::thread([this] {
            for (int i = 0; !stop_; ++i) {
                pollfd p{fd_, POLLIN, 0};
                // The wait is cut into 100 ms slices so that stop_ is noticed. Stepping i back
                // undoes the loop's increment, so a quiet slice does not use up a connection
                // index.
                if (::poll(&p, 1, 100) <= 0) {
                    --i;
                    continue;
                }
                int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0) continue;
                // The descriptor and index are captured by value because both change or end with
                // the next pass of the loop.
                workers_.emplace_back([this, c, i] {
                    handler_(c, i);
                    ::close(c);
                });
            }
        });
    }
    ~FakeDevice() {
        stop_ = true;
        // The accepting thread is joined first: it is the one that adds to workers_, so after this
        // the vector no longer changes and can be walked without a lock.
        thread_.join();
        for (auto& w : workers_) w.join();
        ::close(fd_);
    }
    uint16_t port() const { return port_; }

private:
    std::function<void(int, int)> handler_;
    int fd_ = -1;
    uint16_t port_ = 0;
    // Atomic because the destructor sets it while the accepting thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<std::thread> workers_;
};

// Plays the device side of a login that accepts any answer.
bool fakeLogin(int fd) {
    Frame f;
    if (readFrame(fd, f, 3000, 3000, 4096) != Io::Ok || f.type != HELLO) return false;
    // A fixed nonce is enough, since the AUTH answer is checked for its type and not for its
    // content.
    std::vector<uint8_t> nonce(kNonceSize, 7);
    writeFrame(fd, CHALLENGE, nonce, 3000);
    if (readFrame(fd, f, 3000, 3000, 4096) != Io::Ok || f.type != AUTH) return false;
    // The body is a token followed by 80 bytes of device information. Offsets 52 and 53 of that
    // block are the ones the login test reads in KVX_LOGIN_INFO for the channel count and the
    // first channel, here 2 and 1.
    std::vector<uint8_t> ok(kTokenSize + 80, 0);
    ok[kTokenSize + 52] = 2;
    ok[kTokenSize + 53] = 1;
    return writeFrame(fd, LOGIN_OK, ok, 3000) == Io::Ok;
}

// Throws away input until a read fails. Handlers end with it to keep the connection open, so that
// the client reacts to the bad data and not to a disconnect.
void waitClose(int fd) {
    uint8_t b;
    while (recvAll(fd, &b, 1, 5000, 5000) == Io::Ok) {
    }
}

// The device side of a session connection: the login, then the logout.
void serveFakeSession(int fd) {
    Frame f;
    // The wait for the logout is 30000 where the other reads use 3000, because the session sits
    // idle while the playbacks run on their own connections.
    if (fakeLogin(fd) && readFrame(fd, f, 30000, 3000, 4096) == Io::Ok && f.type == LOGOUT)
        writeFrame(fd, OK, nullptr, 0, 3000);
}

// The device side of a playback connection up to its start command; the
// span's total size is announced as given.
bool acceptFakePlayback(int fd, uint64_t total) {
    Frame f;
    if (readFrame(fd, f, 3000, 3000, 4096) != Io::Ok || f.type != PLAY_OPEN) return false;
    Writer w;
    w.u64(total);
    writeFrame(fd, PLAY_OK, w.data(), 3000);
    return readFrame(fd, f, 3000, 3000, 4096) == Io::Ok && f.type == PLAY_START;
}

class Robustness : public KorvexTest {};

}  // namespace

// Every case uses a new connection and expects one error frame followed by a close.
TEST_F(Robustness, SimulatorAnswersJunkWithAnErrorAndKeepsServing) {
    RecorderSim sim(kScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    std::string http = "GET / HTTP/1.0\r\n\r\n";
    // The oversized case sends only a header, so the refusal has to come from the length alone.
    // The cut text announces 50 bytes (50, 0) and brings one. The resolver's HELLO has a
    // consistent length, so there it is the frame type that does not fit.
    struct Case {
        const char* what;
        uint16_t port;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"text instead of a frame", sim.port("nvr"), std::vector<uint8_t>(http.begin(), http.end())},
        {"frame longer than allowed", sim.port("nvr"), frameBytes(HELLO, {}, 0xFFFFFFF0u)},
        {"hello with a cut text", sim.port("nvr"), frameBytes(HELLO, {50, 0, 'a'}, 3)},
        {"unknown first frame", sim.port("nvr"), frameBytes(0x66, {}, 0)},
        {"playback open with a short body", sim.port("nvr"), frameBytes(PLAY_OPEN, {1, 2, 3}, 3)},
        {"resolver gets a login", sim.resolverPort(), frameBytes(HELLO, {0, 0}, 2)},
    };
    for (const auto& c : cases) EXPECT_TRUE(isErrorFrame(exchange(c.port, c.bytes), KVX_ERR_DATA)) << c.what;

    // A stale playback token is refused as an unknown login.
    std::vector<uint8_t> open(kTokenSize, 0);
    // The rest of the body is complete, so the refusal comes from the token and not from parsing;
    // the three-byte PLAY_OPEN above gets KVX_ERR_DATA instead.
    Writer w;
    w.bytes(open.data(), open.size());
    w.u8(PLAY_BY_STREAM);
    w.i32(1);
    w.u8(0);
    w.time(at(0, 8));
    w.time(at(0, 9));
    EXPECT_TRUE(isErrorFrame(exchange(sim.port("nvr"), frameBytes(PLAY_OPEN, w.data(), w.data().size())),
                             KVX_ERR_USER_NOT_EXIST));

    // A session that turns malformed is closed; the device keeps serving others.
    int32_t id = login(sim, "nvr");
    ASSERT_GE(id, 0);
    // rfind with position 0 can match only at the start, so this tests for the prefix ERR.
    EXPECT_EQ(sim.command("this is not a command").rfind("ERR", 0), 0u);
    EXPECT_EQ(sim.command("ping"), "OK pong");
    // The first login is still open here, so this one is a second session beside it.
    EXPECT_GE(login(sim, "nvr"), 0);
}

// Each answer replaces the CHALLENGE that the client expects after its HELLO. Bytes that arrive
// but make no sense give KVX_ERR_DATA; a connection that ends without an answer gives
// KVX_ERR_RECV.
TEST_F(Robustness, ClientRejectsMalformedLoginAnswers) {
    // The garbage is 16 bytes, more than a 12-byte header, so the client can read a full header
    // and reject it instead of waiting for more. The oversized frame claims 2 MiB and sends no
    // payload.
    struct Case {
        const char* what;
        std::function<void(int)> answer;  // after reading HELLO
        uint32_t code;
    } cases[] = {
        {"garbage bytes", [](int fd) { sendAll(fd, "garbage-garbage!", 16, 3000); }, KVX_ERR_DATA},
        {"short nonce", [](int fd) { writeFrame(fd, CHALLENGE, std::vector<uint8_t>(5, 1), 3000); }, KVX_ERR_DATA},
        {"oversized frame",
         [](int fd) {
             auto f = frameBytes(CHALLENGE, {}, 2u << 20);
             sendAll(fd, f.data(), f.size(), 3000);
         },
         KVX_ERR_DATA},
        {"wrong answer type", [](int fd) { writeFrame(fd, FIND_OK, std::vector<uint8_t>(4, 0), 3000); },
         KVX_ERR_DATA},
        {"error frame without a code", [](int fd) { writeFrame(fd, ERROR, std::vector<uint8_t>(2, 0), 3000); },
         KVX_ERR_DATA},
        {"connection closed", [](int) {}, KVX_ERR_RECV},
    };
    for (const auto& c : cases) {
        // The device lives for one pass only. Its destructor joins the worker before c, which the
        // handler holds by reference, moves on to the next case.
        FakeDevice dev([&](int fd, int) {
            Frame f;
            if (readFrame(fd, f, 3000, 3000, 4096) == Io::Ok) c.answer(fd);
        });
        KVX_LOGIN_INFO info{};
        EXPECT_LT(KVX_Login_V30("127.0.0.1", dev.port(), "admin", "pw", &info), 0) << c.what;
        EXPECT_EQ(KVX_GetLastError(), c.code) << c.what;
    }
}

// The search runs on the login's own connection, so a batch that cannot be parsed costs the whole
// session and not just the search.
TEST_F(Robustness, ClientRejectsMalformedSearchAnswersAndEndsTheSession) {
    FakeDevice dev([](int fd, int) {
        if (!fakeLogin(fd)) return;
        Frame f;
        if (readFrame(fd, f, 3000, 3000, 4096) != Io::Ok || f.type != FIND_OPEN) return;
        writeFrame(fd, FIND_OK, std::vector<uint8_t>{1, 0, 0, 0}, 3000);
        if (readFrame(fd, f, 3000, 3000, 4096) != Io::Ok || f.type != FIND_NEXT) return;
        // Announces five records, carries one.
        Writer w;
        w.u8(FIND_RECORDS);
        w.u16(5);
        FindRecord r;
        r.start = at(0, 8);
        r.end = at(0, 9);
        w.record(r);
        writeFrame(fd, FIND_BATCH, w.data(), 3000);
        waitClose(fd);
    });
    int32_t id = KVX_Login_V30("127.0.0.1", dev.port(), "admin", "pw", nullptr);
    ASSERT_GE(id, 0) << KVX_GetLastError();
    KVX_SEARCH_COND cond{};
    cond.channel = 1;
    cond.fileType = 255;
    cond.startTime = at(0, 0);
    cond.stopTime = at(0, 23);
    int32_t find = KVX_FindFile_V40(id, &cond);
    ASSERT_GE(find, 0) << KVX_GetLastError();
    KVX_FOUND_FILE data{};
    EXPECT_EQ(KVX_FindNextFile_V40(find, &data), KVX_FIND_FAILED);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_DATA));
    // The device still holds the connection open at this point, so it is the client that gave up
    // the session.
    EXPECT_EQ(KVX_FindFile_V40(id, &cond), -1) << "the session ended";
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_USER_NOT_EXIST));
    // The id of a broken session stays known until it is logged out, so this logout still
    // succeeds.
    EXPECT_EQ(KVX_Logout_V30(id), 1);
}

TEST_F(Robustness, MalformedStreamDataMarksThePlaybackBroken) {
    // Connection 0 is the session; every later one is a playback whose stream
    // goes wrong in its own way.
    std::vector<std::function<void(int)>> streams = {
        [](int fd) {  // more bytes than announced
            // One type byte and 80 data bytes. Sent twice that makes 160 bytes, past the announced
            // 100.
            std::vector<uint8_t> d(81, 0);
            d[0] = 2;
            writeFrame(fd, DATA, d, 3000);
            writeFrame(fd, DATA, d, 3000);
        },
        [](int fd) {  // unknown data type
            writeFrame(fd, DATA, std::vector<uint8_t>{9, 1, 2, 3}, 3000);
        },
        [](int fd) {  // end claims bytes that never came
            // Type 1 with three data bytes, after which END claims the full 100.
            writeFrame(fd, DATA, std::vector<uint8_t>{1, 1, 2, 3}, 3000);
            Writer w;
            w.u64(100);
            writeFrame(fd, END, w.data(), 3000);
        },
        [](int fd) {  // closed halfway
            writeFrame(fd, DATA, std::vector<uint8_t>{1, 1, 2, 3}, 3000);
        },
    };
    FakeDevice dev([&](int fd, int index) {
        if (index == 0) {
            serveFakeSession(fd);
            return;
        }
        if (!acceptFakePlayback(fd, 100)) return;
        // Playback i arrives as connection i + 1. Shutting down only the sending side afterwards
        // lets the client read all that was sent and then see the end, while the device waits for
        // the client to close.
        if (index - 1 < static_cast<int>(streams.size())) streams[index - 1](fd);
        ::shutdown(fd, SHUT_WR);
        waitClose(fd);
    });
    int32_t id = KVX_Login_V30("127.0.0.1", dev.port(), "admin", "pw", nullptr);
    ASSERT_GE(id, 0) << KVX_GetLastError();
    for (size_t i = 0; i < streams.size(); ++i) {
        KVX_TIME s = at(0, 8), e = at(0, 9);
        int32_t play = KVX_PlayBackByTime(id, 1, &s, &e, nullptr);
        ASSERT_GE(play, 0) << i << " " << KVX_GetLastError();
        Collector col;
        // The callback is set before the start command, so no stream byte can arrive without a
        // receiver.
        KVX_SetPlayDataCallBack_V40(play, &Collector::callback, &col);
        KVX_PlayBackControl_V40(play, KVX_PLAY_START, nullptr, 0, nullptr, nullptr);
        EXPECT_EQ(waitEnd(play, 10000), KVX_POS_BROKEN) << "stream " << i;
        // Bytes beyond the announced total must not reach the callback, even when the device sends
        // 160.
        EXPECT_LE(col.bytes.size(), 100u);
        // Stops the playback before col, whose address the callback was given, goes out of scope.
        KVX_StopPlayBack(play);
    }
    // The logout lets the session's worker return, which the destructor of dev waits for.
    KVX_Logout_V30(id);
}

// Stream bytes reach the callback whole and in order, however the bytes are
// cut on the way: many frames in one send, headers and payloads split into
// small pieces, and runs of full-size frames. Frames of one data type may come
// together in one call; the header comes alone, before the stream data.
TEST_F(Robustness, StreamFramesCutAnyWayArriveWhole) {
    // The first entry is the header frame. Tiny frames beside full-size ones make both merging and
    // splitting happen within one stream.
    const std::vector<size_t> sizes = {40, 1, 2, 100, kMaxDataChunk, 7, kMaxDataChunk, kMaxDataChunk, 1000,
                                       kMaxDataChunk - 1, 3, kMaxDataChunk};
    std::vector<uint8_t> stream;
    std::vector<uint8_t> expected;
    for (size_t i = 0; i < sizes.size(); ++i) {
        std::vector<uint8_t> d(1 + sizes[i]);
        d[0] = i == 0 ? 1 : 2;
        // The value depends on the offset in the whole stream as well as on k and i, so lost,
        // repeated or swapped pieces show up. The first frame starts 31, 62; the second starts at
        // 40 + 31 + 1 = 72.
        for (size_t k = 1; k < d.size(); ++k) d[k] = static_cast<uint8_t>(expected.size() + k * 31 + i);
        expected.insert(expected.end(), d.begin() + 1, d.end());
        const std::vector<uint8_t> f = frameBytes(DATA, d, static_cast<uint32_t>(d.size()));
        stream.insert(stream.end(), f.begin(), f.end());
    }
    Writer end;
    // The total counts data bytes only, without headers and type bytes.
    end.u64(expected.size());
    const std::vector<uint8_t> endFrame = frameBytes(END, end.data(), static_cast<uint32_t>(end.data().size()));
    stream.insert(stream.end(), endFrame.begin(), endFrame.end());

    // Piece sizes per playback; the last piece size repeats to the end.
    const std::vector<std::vector<size_t>> cuts = {
        {stream.size()},                          // everything at once
        {5, 7, 1, 1, 39, 3, 1, 12, 60, 13, 4096},  // headers and payloads in pieces
        {kMaxDataChunk + 13, 1, 65000, 777},      // across whole-frame edges
    };
    FakeDevice dev([&](int fd, int index) {
        if (index == 0) {
            serveFakeSession(fd);
            return;
        }
        // Without this the system may join small sends into one segment and undo the cuts.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        if (!acceptFakePlayback(fd, expected.size())) return;
        const std::vector<size_t>& cut = cuts[static_cast<size_t>(index - 1) % cuts.size()];
        size_t sent = 0;
        for (size_t piece = 0; sent < stream.size(); ++piece) {
            // The inner min repeats the last piece size once the list runs out; the outer one
            // shortens the final piece to what is left.
            const size_t n = std::min(cut[std::min(piece, cut.size() - 1)], stream.size() - sent);
            if (sendAll(fd, stream.data() + sent, n, 3000) != Io::Ok) return;
            sent += n;
            // The pause makes it likely that the client reads the pieces one by one. Only the
            // first 40 get it, which keeps long streams quick.
            if (piece < 40) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        waitClose(fd);
    });
    int32_t id = KVX_Login_V30("127.0.0.1", dev.port(), "admin", "pw", nullptr);
    ASSERT_GE(id, 0) << KVX_GetLastError();
    for (size_t i = 0; i < cuts.size(); ++i) {
        KVX_TIME s = at(0, 8), e = at(0, 9);
        int32_t play = KVX_PlayBackByTime(id, 1, &s, &e, nullptr);
        ASSERT_GE(play, 0) << i << " " << KVX_GetLastError();
        Collector col;
        KVX_SetPlayDataCallBack_V40(play, &Collector::callback, &col);
        KVX_PlayBackControl_V40(play, KVX_PLAY_START, nullptr, 0, nullptr, nullptr);
        // 100 is the position of a playback that ended in full, unlike KVX_POS_BROKEN in the test
        // before.
        EXPECT_EQ(waitEnd(play, 10000), 100) << "cut " << i;
        KVX_StopPlayBack(play);
        ASSERT_GE(col.types.size(), 2u) << "cut " << i;
        // Frames may be joined but not split, so there can be no more calls than data frames.
        EXPECT_LE(col.types.size(), sizes.size()) << "cut " << i;
        EXPECT_EQ(col.types.front(), 1u);
        // A size of exactly 40 shows that no stream data was joined to the header.
        EXPECT_EQ(col.sizes.front(), sizes.front()) << "cut " << i;
        for (size_t k = 1; k < col.types.size(); ++k) EXPECT_EQ(col.types[k], 2u) << "cut " << i;
        EXPECT_TRUE(col.bytes == expected) << "cut " << i;
    }
    KVX_Logout_V30(id);
}

TEST_F(Robustness, DroppedSessionFailsOnceThenReadsAsStale) {
    RecorderSim sim(kScenario);
    ASSERT_TRUE(sim.ok()) << sim.error();
    int32_t id = login(sim, "nvr");
    ASSERT_GE(id, 0);
    EXPECT_EQ(sim.command("drop nvr"), "OK dropped=1");
    uint8_t pic[116];
    EXPECT_EQ(KVX_GetDVRConfig(id, KVX_GET_PICTURE_CFG, 1, pic, sizeof pic, nullptr), 0);
    uint32_t first = KVX_GetLastError();
    // Which of the two comes depends on timing: the request may still be sent before the client
    // learns that the connection is gone.
    EXPECT_TRUE(first == KVX_ERR_RECV || first == KVX_ERR_SEND) << first;
    EXPECT_EQ(KVX_GetDVRConfig(id, KVX_GET_PICTURE_CFG, 1, pic, sizeof pic, nullptr), 0);
    EXPECT_EQ(KVX_GetLastError(), static_cast<uint32_t>(KVX_ERR_USER_NOT_EXIST));
    // As after a malformed answer, the stale id can still be logged out once.
    EXPECT_EQ(KVX_Logout_V30(id), 1);
    int32_t again = login(sim, "nvr");
    EXPECT_GE(again, 0) << "a new login works";
}
