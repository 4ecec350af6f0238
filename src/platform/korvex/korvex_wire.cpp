/*
 * Turns protocol values into little-endian bytes and back, and moves them over TCP sockets as
 * frames of a 12-byte header plus payload. A sender fills a Writer and hands its buffer to
 * writeFrame, which goes out through sendAll; readFrame checks the header before it sizes the
 * payload buffer, and a Reader can then parse the result. Receives run through recvUntil against a
 * Deadline fixed beforehand, so partial progress does not extend it. The login MAC and the
 * civil-time conversions are stateless helpers beside this path.
 */
#include "korvex_wire.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvxwire {

namespace {

using Clock = std::chrono::steady_clock;

// Rounds down to whole milliseconds and clamps at 0, because poll takes a negative time-out as an
// endless wait.
int msLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

// ---- Writer -------------------------------------------------------------------

void Writer::u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
}

void Writer::u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
}

void Writer::u64(uint64_t v) {
    for (int i = 0; i < 8; ++i) u8(static_cast<uint8_t>(v >> (8 * i)));
}

void Writer::time(const KVX_TIME& t) {
    i32(t.dwYear);
    i32(t.dwMonth);
    i32(t.dwDay);
    i32(t.dwHour);
    i32(t.dwMinute);
    i32(t.dwSecond);
}

void Writer::text(const std::string& s) {
    // The prefix must carry the cut length, not s.size(): a 200-byte text is written as length 128
    // and 128 bytes, so the reader finds the next field.
    size_t n = s.size() > kMaxText ? kMaxText : s.size();
    u16(static_cast<uint16_t>(n));
    bytes(s.data(), n);
}

void Writer::bytes(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    buf_.insert(buf_.end(), b, b + n);
}

// Field order is the wire format and must match Reader::record: 24 + 24 + 4 + 1 + 1 = 54 bytes,
// which is kFindRecordSize.
void Writer::record(const FindRecord& r) {
    time(r.start);
    time(r.end);
    u32(r.size);
    u8(r.recordType);
    u8(r.stream);
}

// ---- Reader -------------------------------------------------------------------

bool Reader::take(size_t n) {
    // Compares with the bytes left instead of testing pos_ + n, which could overflow. pos_ never
    // exceeds n_, so the subtraction cannot wrap. The position is not moved here; each getter
    // advances it after reading.
    if (!ok_ || n > n_ - pos_) {
        ok_ = false;
        return false;
    }
    return true;
}

bool Reader::u8(uint8_t& v) {
    if (!take(1)) return false;
    v = p_[pos_++];
    return true;
}

bool Reader::u16(uint16_t& v) {
    if (!take(2)) return false;
    // The low byte comes first: bytes 2C 01 give 0x012C, or 300.
    v = static_cast<uint16_t>(p_[pos_] | (p_[pos_ + 1] << 8));
    pos_ += 2;
    return true;
}

bool Reader::u32(uint32_t& v) {
    if (!take(4)) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return true;
}

bool Reader::i32(int32_t& v) {
    uint32_t u = 0;
    if (!u32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
}

bool Reader::u64(uint64_t& v) {
    if (!take(8)) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(p_[pos_ + i]) << (8 * i);
    pos_ += 8;
    return true;
}

// Stops at the first field that fails, so t may be partly overwritten when this returns false.
bool Reader::time(KVX_TIME& t) {
    return i32(t.dwYear) && i32(t.dwMonth) && i32(t.dwDay) && i32(t.dwHour) && i32(t.dwMinute) &&
           i32(t.dwSecond);
}

bool Reader::text(std::string& s, size_t maxLen) {
    uint16_t n = 0;
    if (!u16(n)) return false;
    // A text above the caller's limit fails the whole reader even if its bytes are present, since
    // the length has already been consumed and later fields could not be located.
    if (n > maxLen) {
        ok_ = false;
        return false;
    }
    if (!take(n)) return false;
    s.assign(reinterpret_cast<const char*>(p_ + pos_), n);
    pos_ += n;
    return true;
}

bool Reader::bytes(void* out, size_t n) {
    if (!take(n)) return false;
    std::memcpy(out, p_ + pos_, n);
    pos_ += n;
    return true;
}

bool Reader::record(FindRecord& r) {
    return time(r.start) && time(r.end) && u32(r.size) && u8(r.recordType) && u8(r.stream);
}

// ---- Socket I/O -------------------------------------------------------------------

Io sendAll(int fd, const void* data, size_t n, int timeoutMs) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (n > 0) {
        // MSG_NOSIGNAL makes a closed peer show up as EPIPE instead of a signal; MSG_DONTWAIT
        // leaves all waiting to poll, even on a blocking socket.
        ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (k > 0) {
            p += k;
            n -= static_cast<size_t>(k);
            continue;
        }
        if (k < 0 && errno == EINTR) continue;
        if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int left = msLeft(deadline);
            if (left == 0) return Io::Timeout;
            pollfd pfd{fd, POLLOUT, 0};
            int r = ::poll(&pfd, 1, left);
            if (r < 0 && errno != EINTR) return Io::Error;
            if (r > 0 && (pfd.revents & (POLLERR | POLLNVAL))) return Io::Error;
            continue;
        }
        return (k < 0 && (errno == EPIPE || errno == ECONNRESET)) ? Io::Closed : Io::Error;
    }
    return Io::Ok;
}

// ---- Deadlines ---------------------------------------------------------------------

Deadline Deadline::in(int ms) {
    Deadline d;
    if (ms >= 0) {
        d.never_ = false;
        d.at_ = Clock::now() + std::chrono::milliseconds(ms);
    }
    return d;
}

bool Deadline::passed() const { return !never_ && Clock::now() >= at_; }

int Deadline::msLeft(int cap) const {
    if (never_) return cap;
    // The qualified name is needed because the member msLeft hides the free function.
    const int left = kvxwire::msLeft(at_);
    return left < cap ? left : cap;
}

// A deadline that never passes loses to any finite one; two such deadlines give one that never
// passes.
Deadline Deadline::earlier(const Deadline& other) const {
    if (never_) return other;
    if (other.never_) return *this;
    return at_ <= other.at_ ? *this : other;
}

// The floor scales with the window: 15000 ms at 64 bytes per second needs 960 bytes. Very short
// windows would round down to 0, so at least 1 byte is required. A window of 0 or less switches
// the guard off.
StallGuard::StallGuard(int windowMs)
    : windowMs_(windowMs),
      floor_(windowMs > 0 ? std::max<uint64_t>(1, static_cast<uint64_t>(windowMs) * kStallFloorBytesPerSecond / 1000)
                          : 0) {}

bool StallGuard::add(uint64_t bytes, int64_t waitedMs) {
    if (windowMs_ <= 0) return true;
    waited_ += waitedMs > 0 ? waitedMs : 0;
    bytes_ += bytes;
    // No verdict is given before a full window of waiting has built up. Both counters then
    // restart, so a surplus from one window does not help the next.
    if (waited_ < windowMs_) return true;
    const bool enough = bytes_ >= floor_;
    waited_ = 0;
    bytes_ = 0;
    return enough;
}

// Tries to receive first and looks at the deadline only when the socket has nothing to give, so
// bytes already queued are still taken. With n of 0 it returns Ok without touching the socket,
// which recvAll relies on for one-byte reads.
Io recvUntil(int fd, void* data, size_t n, Deadline deadline, const std::atomic<bool>* cancel) {
    uint8_t* p = static_cast<uint8_t*>(data);
    while (n > 0) {
        if (cancel && cancel->load()) return Io::Cancelled;
        ssize_t k = ::recv(fd, p, n, MSG_DONTWAIT);
        if (k > 0) {
            p += k;
            n -= static_cast<size_t>(k);
            continue;
        }
        if (k == 0) return Io::Closed;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return errno == ECONNRESET ? Io::Closed : Io::Error;
        if (deadline.passed()) return Io::Timeout;
        pollfd pfd{fd, POLLIN, 0};
        // The 200 ms cap bounds how long a cancel goes unnoticed. The poll result is not inspected
        // further, because the next recv reports data, close or error itself.
        if (::poll(&pfd, 1, deadline.msLeft(200)) < 0 && errno != EINTR) return Io::Error;
    }
    return Io::Ok;
}

namespace {

// Receives the first byte of something by its own limit and returns the
// deadline of the whole: timeoutMs from the call, or from the first byte when
// the first wait has no limit.
Io recvFirst(int fd, uint8_t* first, int firstTimeoutMs, int timeoutMs, const std::atomic<bool>* cancel,
             Deadline& whole) {
    whole = firstTimeoutMs >= 0 ? Deadline::in(timeoutMs) : Deadline::never();
    // With limits of 500 and 2000 ms, the first byte is due after 500 ms and everything after 2000
    // ms, both from the call. If the first limit is the longer one, the whole deadline wins.
    Io io = recvUntil(fd, first, 1, Deadline::in(firstTimeoutMs).earlier(whole), cancel);
    if (io == Io::Ok && firstTimeoutMs < 0) whole = Deadline::in(timeoutMs);
    return io;
}

}  // namespace

Io recvAll(int fd, void* data, size_t n, int firstTimeoutMs, int timeoutMs, const std::atomic<bool>* cancel) {
    if (n == 0) return Io::Ok;
    uint8_t* p = static_cast<uint8_t*>(data);
    Deadline whole;
    Io io = recvFirst(fd, p, firstTimeoutMs, timeoutMs, cancel, whole);
    if (io != Io::Ok) return io;
    return recvUntil(fd, p + 1, n - 1, whole, cancel);
}

Io writeFrame(int fd, uint8_t type, const void* payload, size_t n, int timeoutMs) {
    if (n > kMaxPayload) return Io::Malformed;
    uint8_t header[kHeaderSize];
    std::memcpy(header, kMagic, 4);
    header[4] = kVersion;
    header[5] = type;
    header[6] = 0;
    header[7] = 0;
    for (int i = 0; i < 4; ++i) header[8 + i] = static_cast<uint8_t>(n >> (8 * i));
    // Header and payload are joined so that they leave through one sendAll call under one
    // deadline. payload may be null when n is 0.
    std::vector<uint8_t> all(header, header + kHeaderSize);
    if (n > 0) all.insert(all.end(), static_cast<const uint8_t*>(payload), static_cast<const uint8_t*>(payload) + n);
    return sendAll(fd, all.data(), all.size(), timeoutMs);
}

Io writeFrame(int fd, uint8_t type, const std::vector<uint8_t>& payload, int timeoutMs) {
    return writeFrame(fd, type, payload.data(), payload.size(), timeoutMs);
}

// out is valid only on Ok: its type and size are set before the payload has arrived. After
// Malformed the rest of the frame is still unread, so the stream is no longer at a frame boundary.
Io readFrame(int fd, Frame& out, int firstTimeoutMs, int timeoutMs, uint32_t maxPayload,
             const std::atomic<bool>* cancel) {
    uint8_t header[kHeaderSize];
    Deadline whole;
    Io io = recvFirst(fd, header, firstTimeoutMs, timeoutMs, cancel, whole);
    if (io == Io::Ok) io = recvUntil(fd, header + 1, kHeaderSize - 1, whole, cancel);
    if (io != Io::Ok) return io;
    if (std::memcmp(header, kMagic, 4) != 0 || header[4] != kVersion || header[6] != 0 || header[7] != 0)
        return Io::Malformed;
    uint32_t len = 0;
    for (int i = 0; i < 4; ++i) len |= static_cast<uint32_t>(header[8 + i]) << (8 * i);
    // The length comes from the peer, so it is limited before the buffer is allocated. kMaxPayload
    // applies even when the caller passes a larger maximum.
    if (len > maxPayload || len > kMaxPayload) return Io::Malformed;
    out.type = header[5];
    out.payload.assign(len, 0);
    if (len == 0) return Io::Ok;
    return recvUntil(fd, out.payload.data(), len, whole, cancel);
}

void sendError(int fd, uint32_t code, int timeoutMs) {
    Writer w;
    w.u32(code);
    writeFrame(fd, ERROR, w.data(), timeoutMs);
}

// The caller owns the returned socket, which stays non-blocking. errOut may be null and is written
// only on failure; it is 17 also for port 0, and 44 when no socket can be created.
int connectTo(const std::string& address, uint16_t port, int timeoutMs, uint32_t* errOut) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (port == 0 || ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
        if (errOut) *errOut = 17;
        return -1;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        if (errOut) *errOut = 44;
        return -1;
    }
    int r = ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (r != 0 && errno == EINPROGRESS) {
        pollfd pfd{fd, POLLOUT, 0};
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int p = ::poll(&pfd, 1, msLeft(deadline));
            if (p < 0 && errno == EINTR) continue;
            if (p <= 0) {
                r = -1;
                break;
            }
            // Writability only says that the connection attempt has ended; SO_ERROR tells whether
            // it succeeded.
            int soerr = 0;
            socklen_t sl = sizeof soerr;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soerr, &sl);
            r = soerr == 0 ? 0 : -1;
            break;
        }
    }
    if (r != 0) {
        ::close(fd);
        if (errOut) *errOut = 7;
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool isLoopbackV4(const std::string& address) {
    in_addr a{};
    if (::inet_pton(AF_INET, address.c_str(), &a) != 1) return false;
    return (ntohl(a.s_addr) >> 24) == 127;
}

bool loginMac(const std::string& password, const uint8_t* serverNonce, const uint8_t* clientNonce,
              const std::string& user, uint8_t* macOut) {
    static const char kLabel[] = "QHRP-LOGIN";
    // The label goes in without its terminating zero. Label and nonces have fixed lengths, so the
    // user name can follow last without a length field. macOut must hold kMacSize bytes.
    std::vector<uint8_t> msg(kLabel, kLabel + sizeof kLabel - 1);
    msg.insert(msg.end(), serverNonce, serverNonce + kNonceSize);
    msg.insert(msg.end(), clientNonce, clientNonce + kNonceSize);
    msg.insert(msg.end(), user.begin(), user.end());
    unsigned int len = 0;
    const unsigned char* r = ::HMAC(EVP_sha256(), password.data(), static_cast<int>(password.size()),
                                    msg.data(), msg.size(), macOut, &len);
    return r != nullptr && len == kMacSize;
}

bool randomBytes(uint8_t* out, size_t n) {
    return ::RAND_bytes(out, static_cast<int>(n)) == 1;
}

// ---- Civil time ---------------------------------------------------------------------

namespace {

// Counts years from March, so the leap day falls at the year's end, in 400-year eras of 146097
// days. 1970-01-01 becomes year 1969, era 4, day 135080 of that era; 4 * 146097 + 135080 - 719468
// gives 0.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days counted so far, so that dividing by 365 gives the year of the era:
    // day 135080 gives 134991 / 365 = 369.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

}  // namespace

int64_t toSeconds(const KVX_TIME& t) {
    return daysFromCivil(t.dwYear, static_cast<unsigned>(t.dwMonth), static_cast<unsigned>(t.dwDay)) * 86400 +
           t.dwHour * 3600LL + t.dwMinute * 60LL + t.dwSecond;
}

KVX_TIME fromSeconds(int64_t s) {
    // Rounds down for times before 1970 too, so rest stays within 0..86399: -1 gives day -1 and
    // rest 86399, which is 1969-12-31 23:59:59.
    int64_t days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
    int64_t rest = s - days * 86400;
    int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(days, y, m, d);
    KVX_TIME t{};
    t.dwYear = static_cast<int32_t>(y);
    t.dwMonth = static_cast<int32_t>(m);
    t.dwDay = static_cast<int32_t>(d);
    t.dwHour = static_cast<int32_t>(rest / 3600);
    t.dwMinute = static_cast<int32_t>(rest / 60 % 60);
    t.dwSecond = static_cast<int32_t>(rest % 60);
    return t;
}

bool validTime(const KVX_TIME& t) {
    if (t.dwYear < 1970 || t.dwYear > 2999 || t.dwMonth < 1 || t.dwMonth > 12 || t.dwDay < 1 ||
        t.dwHour < 0 || t.dwHour > 23 || t.dwMinute < 0 || t.dwMinute > 59 || t.dwSecond < 0 ||
        t.dwSecond > 59)
        return false;
    // The round trip catches days the month does not have: 30 February comes back as a day in
    // March and fails the comparison.
    KVX_TIME back = fromSeconds(toSeconds(t));
    return back.dwDay == t.dwDay && back.dwMonth == t.dwMonth;
}

}  // namespace kvxwire
