#pragma once
// Framing and socket helpers of the recorder protocol, shared by the Korvex
// client and recorder-sim. See tools/recorder-sim/PROTOCOL.md.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "korvex_time.h"

namespace kvxwire {

constexpr uint8_t kMagic[4] = {'Q', 'H', 'R', 'P'};
constexpr uint8_t kVersion = 1;
constexpr size_t kHeaderSize = 12;
constexpr uint32_t kMaxPayload = 1u << 20;      // any frame
constexpr uint32_t kMaxDataChunk = 64u * 1024;  // one DATA frame's stream bytes
constexpr size_t kNonceSize = 32;
constexpr size_t kMacSize = 32;
constexpr size_t kTokenSize = 16;
constexpr size_t kMaxText = 128;                // any text field
constexpr size_t kHeaderBytes = 40;             // stream header of a span (data type 1)
constexpr size_t kFindRecordSize = 54;
constexpr uint16_t kMaxFindBatch = 256;

enum MsgType : uint8_t {
    HELLO = 0x01,       // C: text user
    CHALLENGE = 0x02,   // S: nonce[32]
    AUTH = 0x03,        // C: nonce[32], mac[32]
    LOGIN_OK = 0x04,    // S: token[16], device info[80]
    LOGOUT = 0x10,      // C: -
    OK = 0x11,          // S: -
    FIND_OPEN = 0x20,   // C: i32 channel, i32 type, u8 stream, time start, time end
    FIND_OK = 0x21,     // S: u32 search id
    FIND_NEXT = 0x22,   // C: u32 search id, u16 max records
    FIND_BATCH = 0x23,  // S: u8 status, u16 count, count x record
    FIND_CLOSE = 0x24,  // C: u32 search id
    GET_CONFIG = 0x30,  // C: u32 command, i32 channel
    CONFIG = 0x31,      // S: bytes
    SNAPSHOT = 0x32,    // C: i32 channel, u16 size code, u16 quality
    JPEG = 0x33,        // S: bytes
    PLAY_OPEN = 0x40,   // C: token[16], u8 mode, i32 channel, u8 stream, time start, time end
    PLAY_OK = 0x41,     // S: u64 total bytes
    PLAY_START = 0x42,  // C: -
    PLAY_SPEED = 0x43,  // C: i32 kbit/s
    DATA = 0x44,        // S: u8 data type, bytes
    END = 0x45,         // S: u64 bytes sent
    RESOLVE = 0x50,     // C: text name, text serial
    RESOLVED = 0x51,    // S: text address, u16 port
    ERROR = 0x7F,       // S: u32 code
};

enum FindStatus : uint8_t {
    FIND_RECORDS = 0,   // count records follow (count may be 0 only with another status)
    FIND_BUSY = 1,
    FIND_FAILED = 2,
    FIND_DONE = 3,
};

enum PlayMode : uint8_t {
    PLAY_BY_TIME = 0,    // adaptive: main stream when recorded, else sub-stream
    PLAY_BY_STREAM = 1,  // the given stream
};

// One search result on the wire.
struct FindRecord {
    KVX_TIME start{};
    KVX_TIME end{};
    uint32_t size = 0;
    uint8_t recordType = 0;
    uint8_t stream = 0;
};

// Little-endian payload builder.
class Writer {
public:
    void u8(uint8_t v) { buf_.push_back(v); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void u64(uint64_t v);
    void time(const KVX_TIME& t);
    void text(const std::string& s);  // u16 length + bytes (cut to kMaxText)
    void bytes(const void* p, size_t n);
    void record(const FindRecord& r);
    const std::vector<uint8_t>& data() const { return buf_; }

private:
    std::vector<uint8_t> buf_;
};

// Bounds-checked payload reader: every getter fails (returns false) instead of
// reading past the end; a failed reader stays failed.
class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    explicit Reader(const std::vector<uint8_t>& v) : p_(v.data()), n_(v.size()) {}
    bool u8(uint8_t& v);
    bool u16(uint16_t& v);
    bool u32(uint32_t& v);
    bool i32(int32_t& v);
    bool u64(uint64_t& v);
    bool time(KVX_TIME& t);
    bool text(std::string& s, size_t maxLen = kMaxText);
    bool bytes(void* out, size_t n);
    bool record(FindRecord& r);
    size_t remaining() const { return ok_ ? n_ - pos_ : 0; }
    const uint8_t* cursor() const { return p_ + pos_; }
    bool ok() const { return ok_; }
    bool atEnd() const { return ok_ && pos_ == n_; }

private:
    bool take(size_t n);
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    bool ok_ = true;
};

enum class Io { Ok, Timeout, Closed, Error, Malformed, Cancelled };

struct Frame {
    uint8_t type = 0;
    std::vector<uint8_t> payload;
};

// ---- Receive deadlines ---------------------------------------------------------
//
// Every receive of the protocol, on both sides, follows one rule:
// - A frame must arrive whole by its deadline: the time-out counted from when
//   the reader begins to wait for it (for a reader that waits for the first
//   byte without limit, from that first byte). Bytes that trickle in do not
//   move the deadline, so a device that drips its answers cannot hold a
//   reader for longer than one time-out per frame.
// - A playback stream must, besides, deliver at least the stall floor
//   (StallGuard) for the time its reader spends waiting for it.
// How a reader waits is free (poll and a non-blocking receive, or a blocking
// receive with a time-out), as long as no single wait outlasts
// Deadline::msLeft() and Deadline::passed() is checked after each wait.

// A moment on the steady clock; never() does not pass.
class Deadline {
public:
    static Deadline never() { return Deadline(); }
    // ms milliseconds from now; a negative ms never passes.
    static Deadline in(int ms);
    bool isNever() const { return never_; }
    bool passed() const;
    // Milliseconds left, at most cap (0 once passed; cap for never()).
    int msLeft(int cap) const;
    Deadline earlier(const Deadline& other) const;

private:
    bool never_ = true;
    std::chrono::steady_clock::time_point at_{};
};

// Least stream bytes a playback must bring per second of waiting for them.
constexpr uint64_t kStallFloorBytesPerSecond = 64;

// The stall floor of a playback stream: bytes are counted against the time
// the reader waited for them (time spent handing them on is not counted);
// once the waiting adds up to one window (the receive time-out), the window
// must have brought the floor for that time, else the stream is stalled.
class StallGuard {
public:
    explicit StallGuard(int windowMs);
    // Counts bytes that arrived after waitedMs of waiting; false once the
    // stream is stalled.
    bool add(uint64_t bytes, int64_t waitedMs);

private:
    int64_t windowMs_;
    uint64_t floor_;
    int64_t waited_ = 0;
    uint64_t bytes_ = 0;
};

// Sends a whole buffer within timeoutMs (poll + send, no SIGPIPE).
Io sendAll(int fd, const void* data, size_t n, int timeoutMs);
// Receives exactly n bytes by the deadline. cancel is checked at least every
// 200 ms.
Io recvUntil(int fd, void* data, size_t n, Deadline deadline, const std::atomic<bool>* cancel = nullptr);
// Receives exactly n bytes: the first within firstTimeoutMs (-1: until cancel
// or close), all of them within timeoutMs of the call, or, when the first
// wait has no limit, of the first byte.
Io recvAll(int fd, void* data, size_t n, int firstTimeoutMs, int timeoutMs,
           const std::atomic<bool>* cancel = nullptr);

Io writeFrame(int fd, uint8_t type, const std::vector<uint8_t>& payload, int timeoutMs);
Io writeFrame(int fd, uint8_t type, const void* payload, size_t n, int timeoutMs);
// Reads one frame with the deadlines of recvAll (the whole frame within
// timeoutMs); a bad magic or version, or a length above maxPayload, gives
// Malformed.
Io readFrame(int fd, Frame& out, int firstTimeoutMs, int timeoutMs, uint32_t maxPayload,
             const std::atomic<bool>* cancel = nullptr);
// Sends an ERROR frame with code (best effort).
void sendError(int fd, uint32_t code, int timeoutMs);

// Opens a TCP connection to a numeric IPv4 address within timeoutMs.
// Returns the socket or -1 (errOut: 7 failed/timed out, 17 bad address).
int connectTo(const std::string& address, uint16_t port, int timeoutMs, uint32_t* errOut);

// True when text is a numeric IPv4 address inside 127.0.0.0/8.
bool isLoopbackV4(const std::string& address);

// HMAC-SHA256 over "QHRP-LOGIN" | server nonce | client nonce | user, keyed
// with the password.
bool loginMac(const std::string& password, const uint8_t* serverNonce, const uint8_t* clientNonce,
              const std::string& user, uint8_t* macOut);
bool randomBytes(uint8_t* out, size_t n);

// Civil date-time to seconds since 1970-01-01 00:00:00 (no time zone) and back.
int64_t toSeconds(const KVX_TIME& t);
KVX_TIME fromSeconds(int64_t s);
// A plausible calendar value (year 1970..2999, valid day of month).
bool validTime(const KVX_TIME& t);

}  // namespace kvxwire
