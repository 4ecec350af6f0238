// Korvex client: sessions, searches, playbacks, configuration and snapshots
// over the recorder protocol.
#include "korvex.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "korvex_wire.h"

using namespace kvxwire;

namespace {

constexpr size_t kMaxSessions = 4096;
constexpr size_t kMaxFinds = 4096;
constexpr size_t kMaxPlaybacks = 1024;
constexpr size_t kMaxTextArg = 64;
constexpr uint16_t kFindBatch = 128;
constexpr int32_t kLastHandle = INT32_MAX;

thread_local uint32_t t_lastError = 0;

void setError(uint32_t code) { t_lastError = code; }

uint32_t ioError(Io io) {
    switch (io) {
    case Io::Ok: return 0;
    case Io::Timeout: return KVX_ERR_TIMEOUT;
    case Io::Malformed: return KVX_ERR_DATA;
    default: return KVX_ERR_RECV;
    }
}

struct Session {
    int32_t id = -1;
    int fd = -1;
    std::string address;
    uint16_t port = 0;
    uint8_t token[kTokenSize]{};
    std::mutex io;  // one request/answer at a time
    std::atomic<bool> dead{false};

    ~Session() {
        if (fd >= 0) ::close(fd);
    }
    void kill() {
        dead = true;
        ::shutdown(fd, SHUT_RDWR);
    }
};

struct Find {
    int32_t id = -1;
    std::shared_ptr<Session> session;
    uint32_t serverId = 0;
    int32_t channel = 0;
    std::mutex mu;
    std::deque<FindRecord> queue;
    bool done = false;
    bool failed = false;
    bool any = false;
};

struct Playback {
    int32_t id = -1;
    int fd = -1;
    uint64_t total = 0;
    int recvTimeoutMs = 15000;
    int sendTimeoutMs = 5000;

    std::mutex cbMu;
    KVX_PlayDataCallBack callback = nullptr;
    void* user = nullptr;

    std::mutex writeMu;  // control frames to the device
    std::mutex stopMu;   // start and stop exclude each other
    // The reader's run: set when it has ended (no callback comes any more).
    std::mutex runMu;
    std::condition_variable runEnded;
    bool running = false;
    std::atomic<std::thread::id> runner{};
    std::atomic<bool> started{false};
    std::atomic<bool> stopping{false};
    std::atomic<int> state{0};  // 0 open or streaming, 1 complete, 2 broken
    std::atomic<uint64_t> delivered{0};

    // The reader holds the playback while it runs, so the last owner lets
    // go only after the run has ended.
    ~Playback() {
        if (fd >= 0) ::close(fd);
    }
    void waitForRunEnd() {
        std::unique_lock<std::mutex> lk(runMu);
        runEnded.wait(lk, [this] { return !running; });
    }
};

struct State {
    std::mutex mu;
    bool initialized = false;
    int connectTimeoutMs = 5000;
    int recvTimeoutMs = 15000;
    std::map<int32_t, std::shared_ptr<Session>> sessions;
    std::map<int32_t, std::shared_ptr<Find>> finds;
    std::map<int32_t, std::shared_ptr<Playback>> playbacks;
    int32_t nextLogin = 1;
    int32_t nextFind = 1;
    int32_t nextPlay = 1;
};

// Never destroyed: threads of open playbacks may outlive static destruction.
State& st() {
    static State* s = new State;
    return *s;
}

int envMs(const char* name, int fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    char* end = nullptr;
    long n = std::strtol(v, &end, 10);
    if (*end != '\0' || n < 50 || n > 600000) return fallback;
    return static_cast<int>(n);
}

bool checkInit() {
    std::lock_guard<std::mutex> lk(st().mu);
    if (!st().initialized) {
        setError(KVX_ERR_NOT_INIT);
        return false;
    }
    return true;
}

void timeouts(int& connectMs, int& recvMs) {
    std::lock_guard<std::mutex> lk(st().mu);
    connectMs = st().connectTimeoutMs;
    recvMs = st().recvTimeoutMs;
}

// The open object behind a handle; with `take` it is also removed from the
// map. An unknown handle sets `unknownError`.
template <class T>
std::shared_ptr<T> findIn(std::map<int32_t, std::shared_ptr<T>>& m, int32_t id,
                          uint32_t unknownError = KVX_ERR_PARAMETER, bool take = false) {
    std::lock_guard<std::mutex> lk(st().mu);
    if (!st().initialized) {
        setError(KVX_ERR_NOT_INIT);
        return nullptr;
    }
    auto it = m.find(id);
    if (id < 0 || it == m.end()) {
        setError(unknownError);
        return nullptr;
    }
    std::shared_ptr<T> found = it->second;
    if (take) m.erase(it);
    return found;
}

std::shared_ptr<Session> findSession(int32_t id) {
    auto s = findIn(st().sessions, id, KVX_ERR_USER_NOT_EXIST);
    if (s && s->dead) {
        setError(KVX_ERR_USER_NOT_EXIST);
        return nullptr;
    }
    return s;
}

// Room for one more object in `m`, or KVX_ERR_SDK_LIMIT.
template <class T>
bool belowLimit(const std::map<int32_t, std::shared_ptr<T>>& m, size_t limit) {
    std::lock_guard<std::mutex> lk(st().mu);
    if (m.size() >= limit) {
        setError(KVX_ERR_SDK_LIMIT);
        return false;
    }
    return true;
}

bool textArg(const char* s, size_t maxLen, std::string& out) {
    if (!s) return false;
    size_t n = ::strnlen(s, maxLen + 1);
    if (n > maxLen) return false;
    out.assign(s, n);
    return true;
}

enum class Answer { Ok, Refused, Broken };

// Reads the answer to a request: the expected frame (Ok), a well-formed
// ERROR (Refused, its code set), or an I/O failure or malformed frame
// (Broken). Sets the last error on failure.
Answer readAnswerFrame(int fd, uint8_t expect, Frame& reply, int recvMs) {
    Io io = readFrame(fd, reply, recvMs, recvMs, kMaxPayload);
    if (io != Io::Ok) {
        setError(ioError(io));
        return Answer::Broken;
    }
    if (reply.type == ERROR) {
        Reader r(reply.payload);
        uint32_t code = 0;
        if (!r.u32(code) || !r.atEnd()) {
            setError(KVX_ERR_DATA);
            return Answer::Broken;
        }
        setError(code == 0 ? KVX_ERR_OPERATION : code);
        return Answer::Refused;
    }
    if (reply.type != expect) {
        setError(KVX_ERR_DATA);
        return Answer::Broken;
    }
    return Answer::Ok;
}

// One request and its answer on a session. An I/O failure or a malformed
// answer ends the session; an ERROR answer sets its code.
bool request(Session& s, uint8_t type, const std::vector<uint8_t>& payload, uint8_t expect, Frame& reply) {
    int connectMs = 0, recvMs = 0;
    timeouts(connectMs, recvMs);
    std::lock_guard<std::mutex> lk(s.io);
    if (s.dead) {
        setError(KVX_ERR_USER_NOT_EXIST);
        return false;
    }
    Io io = writeFrame(s.fd, type, payload, recvMs);
    if (io != Io::Ok) {
        s.kill();
        setError(io == Io::Timeout ? KVX_ERR_TIMEOUT : KVX_ERR_SEND);
        return false;
    }
    Answer a = readAnswerFrame(s.fd, expect, reply, recvMs);
    if (a == Answer::Broken) s.kill();
    return a == Answer::Ok;
}

// Sends a request on a fresh connection and reads its answer: the expected
// frame or ERROR. Sets the last error on failure.
bool exchange(int fd, uint8_t type, const std::vector<uint8_t>& payload, uint8_t expect, Frame& reply,
              int recvMs) {
    if (writeFrame(fd, type, payload, recvMs) != Io::Ok) {
        setError(KVX_ERR_SEND);
        return false;
    }
    return readAnswerFrame(fd, expect, reply, recvMs) == Answer::Ok;
}

int32_t takeHandle(int32_t& counter) {
    if (counter >= kLastHandle) return -1;
    return counter++;
}

// Gives `obj` the next handle from `counter` and files it in `m`.
template <class T>
int32_t addHandle(std::map<int32_t, std::shared_ptr<T>>& m, int32_t& counter, const std::shared_ptr<T>& obj) {
    std::lock_guard<std::mutex> lk(st().mu);
    if (!st().initialized) {
        setError(KVX_ERR_NOT_INIT);
        return -1;
    }
    int32_t id = takeHandle(counter);
    if (id < 0) {
        setError(KVX_ERR_RESOURCE);
        return -1;
    }
    obj->id = id;
    m[id] = obj;
    setError(0);
    return id;
}

// Connects to a device or server with the configured time-outs; sets the last
// error on failure.
int connectWithTimeouts(const std::string& address, uint16_t port, int& recvMs) {
    int connectMs = 0;
    timeouts(connectMs, recvMs);
    uint32_t err = 0;
    int fd = connectTo(address, port, connectMs, &err);
    if (fd < 0) setError(err);
    return fd;
}

// ---- Playback thread ---------------------------------------------------------------

// Stream bytes are handed to the callback in runs: consecutive frames of one
// data type, received so that their stream bytes lie in one piece. A run is
// handed on once it reaches a multiple of kRunBytes of the stream (so that a
// consumer writing blocks of that size gets whole blocks), at a change of data
// type, before the stream ends or breaks, and whenever the stream pauses for
// kHandOnAfterMs, so that a slow stream's bytes are not held back.
constexpr size_t kRunBytes = 256 * 1024;
constexpr int kHandOnAfterMs = 20;
// Frames of at most kMaxDataChunk + 1 payload bytes.
constexpr uint32_t kMaxFramePayload = kMaxDataChunk + 1;

// Receive buffers of ended playbacks, kept for the next ones: the first fill
// of a fresh buffer costs a page fault per page, a noticeable share of a
// short playback.
class ReceiveBuffers {
public:
    // One byte in front of the stream bytes (see StreamReader), a run and
    // one more frame with the header after it.
    static constexpr size_t kSize = 1 + kRunBytes + kMaxFramePayload + kHeaderSize;

    std::unique_ptr<uint8_t[]> take() {
        {
            std::lock_guard<std::mutex> lk(mu_);
            if (!idle_.empty()) {
                std::unique_ptr<uint8_t[]> b = std::move(idle_.back());
                idle_.pop_back();
                return b;
            }
        }
        return std::unique_ptr<uint8_t[]>(new uint8_t[kSize]);  // not cleared: only received bytes are read
    }

    void give(std::unique_ptr<uint8_t[]> b) {
        std::lock_guard<std::mutex> lk(mu_);
        if (b && idle_.size() < kMaxIdle) idle_.push_back(std::move(b));
    }

private:
    static constexpr size_t kMaxIdle = 32;
    std::mutex mu_;
    std::vector<std::unique_ptr<uint8_t[]>> idle_;
};

// Never destroyed, like the state: playback threads may outlive static destruction.
ReceiveBuffers& receiveBuffers() {
    static ReceiveBuffers* b = new ReceiveBuffers;
    return *b;
}

// Reads a playback's stream and hands its bytes on in runs, without a copy.
// Each DATA frame is received with one call, together with the next frame's
// header: its data-type byte lands on the last stream byte before it (which
// is put back at once), its stream bytes right behind the ones before, and
// the header after them is taken out before the next frame lands there. The
// socket is switched to blocking receives, each bounded by a receive time-out
// of the socket. Same checks and cancellation as readFrame; each frame must
// be whole within the time-out counted from when the reader begins to wait
// for it (after the frame before it, or after a hand-on), and the stream must
// keep above the stall floor (see the receive deadlines in korvex_wire.h).
class StreamReader {
public:
    explicit StreamReader(Playback& pb)
        : pb_(pb), buf_(receiveBuffers().take()), stall_(pb.recvTimeoutMs) {
        const int flags = ::fcntl(pb_.fd, F_GETFL);
        blocking_ = flags >= 0 && ::fcntl(pb_.fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    }
    ~StreamReader() { receiveBuffers().give(std::move(buf_)); }
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    // Reads the stream to its end, a failure or a stop. Every whole frame's
    // bytes reach the callback before the playback's state changes.
    void run() {
        const int end = stream();
        if (pb_.stopping) return;
        handOn();
        if (!pb_.stopping) pb_.state = end;
    }

private:
    // 1 when the stream ended complete, 2 when it broke (or was stopped).
    int stream() {
        uint8_t header[kHeaderSize];
        deadline_ = Deadline::in(pb_.recvTimeoutMs);
        if (receive(header, kHeaderSize) != Io::Ok) return 2;
        for (;;) {
            if (std::memcmp(header, kMagic, 4) != 0 || header[4] != kVersion || header[6] != 0 || header[7] != 0)
                return 2;
            uint32_t len = 0;
            for (int i = 0; i < 4; ++i) len |= static_cast<uint32_t>(header[8 + i]) << (8 * i);
            if (len > kMaxFramePayload) return 2;
            const uint8_t type = header[5];
            if (type == END) {
                uint8_t payload[8];
                if (len != sizeof payload || receive(payload, len) != Io::Ok) return 2;
                Reader r(payload, len);
                uint64_t sent = 0;
                return r.u64(sent) && sent == received_ && received_ == pb_.total ? 1 : 2;
            }
            if (type != DATA || len < 2) return 2;
            // Room for the frame and the header after it; an empty buffer
            // starts where the stream stands within a run.
            if (end_ + len + kHeaderSize > ReceiveBuffers::kSize && !handOn()) return 2;
            if (start_ == end_) start_ = end_ = 1 + received_ % kRunBytes;
            uint8_t* at = buf_.get() + end_ - 1;
            frame_ = Open{len, *at, 0, false, false};
            if (receive(at, len + kHeaderSize) != Io::Ok || frame_.bad) return 2;
            std::memcpy(header, at + len, kHeaderSize);
            if (end_ - 1 >= kRunBytes && !handOn()) return 2;
        }
    }

    // Receives n bytes to dst by the deadline of the frame waited for. When
    // a DATA frame is open, its payload comes first: its type byte is taken
    // out as soon as it is in, and the frame joins the run once its payload is
    // whole. A pause in the stream hands the run on.
    Io receive(uint8_t* dst, size_t n) {
        size_t got = 0;
        while (got < n) {
            if (pb_.stopping) return Io::Cancelled;
            // A socket time-out of 0 would mean no limit: at least 1 ms.
            if (!waitAtMost(std::max(1, deadline_.msLeft(kHandOnAfterMs)))) return Io::Error;
            const auto asked = std::chrono::steady_clock::now();
            const ssize_t k = ::recv(pb_.fd, dst + got, n - got, blocking_ ? MSG_WAITALL : MSG_DONTWAIT);
            waited_ += std::chrono::steady_clock::now() - asked;
            if (k > 0) {
                got += static_cast<size_t>(k);
                if (frame_.len > 0) {
                    if (!frame_.typeIn) {
                        frame_.type = dst[0];
                        frame_.typeIn = true;
                        dst[0] = frame_.saved;
                    }
                    if (got >= frame_.len && !join()) return Io::Malformed;
                }
                if (got == n) break;
            } else if (k == 0) {
                return Io::Closed;
            } else if (errno == EINTR) {
                continue;
            } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
                return errno == ECONNRESET ? Io::Closed : Io::Error;
            } else if (!blocking_) {
                pollfd pfd{pb_.fd, POLLIN, 0};
                if (::poll(&pfd, 1, std::max(1, deadline_.msLeft(kHandOnAfterMs))) < 0 && errno != EINTR)
                    return Io::Error;
            }
            // Short of n: the stream paused (or a signal came).
            if (!handOn()) return Io::Cancelled;
            if (deadline_.passed()) return Io::Timeout;
        }
        return Io::Ok;
    }

    // The open frame's payload is whole: its stream bytes join the run.
    // False (and the frame marked bad) when the frame breaks the stream.
    bool join() {
        const uint8_t type = frame_.type;
        const uint64_t n = frame_.len - 1;
        frame_.len = 0;
        if ((type != KVX_DATA_HEADER && type != KVX_DATA_STREAM) || received_ + n > pb_.total) {
            frame_.bad = true;
            return false;
        }
        if (type != runType_ && start_ != end_ && !handOn()) {
            frame_.bad = true;
            return false;
        }
        runType_ = type;
        end_ += n;
        received_ += n;
        // A device that sends next to nothing, in frames that each come in
        // time, is as good as silent.
        const auto waitedMs = std::chrono::duration_cast<std::chrono::milliseconds>(waited_);
        waited_ -= waitedMs;
        if (!stall_.add(n, waitedMs.count())) {
            frame_.bad = true;
            return false;
        }
        deadline_ = Deadline::in(pb_.recvTimeoutMs);
        return true;
    }

    // Hands the run on; false when stopping (nothing is handed on then).
    bool handOn() {
        if (start_ == end_) return true;
        if (pb_.stopping) return false;
        KVX_PlayDataCallBack cb;
        void* user;
        {
            std::lock_guard<std::mutex> lk(pb_.cbMu);
            cb = pb_.callback;
            user = pb_.user;
        }
        const size_t n = end_ - start_;
        if (cb) cb(pb_.id, runType_, buf_.get() + start_, static_cast<uint32_t>(n), user);
        pb_.delivered += n;
        start_ = end_;
        // The time spent handing on does not count against the frame waited for.
        deadline_ = Deadline::in(pb_.recvTimeoutMs);
        return true;
    }

    // Bounds the next blocking receive; the socket option is set only when
    // the bound changes (in a steady stream it stays at kHandOnAfterMs).
    bool waitAtMost(int ms) {
        if (!blocking_ || ms == waitMs_) return true;
        timeval tv{};
        tv.tv_sec = ms / 1000;
        tv.tv_usec = (ms % 1000) * 1000;
        if (::setsockopt(pb_.fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return false;
        waitMs_ = ms;
        return true;
    }

    // A DATA frame being received.
    struct Open {
        uint32_t len = 0;    // payload bytes (0: none open)
        uint8_t saved = 0;   // the stream byte under its type byte
        uint8_t type = 0;    // its data type, once in
        bool typeIn = false;
        bool bad = false;
    };

    Playback& pb_;
    std::unique_ptr<uint8_t[]> buf_;
    StallGuard stall_;
    bool blocking_ = false;
    int waitMs_ = -1;
    Deadline deadline_;
    std::chrono::steady_clock::duration waited_{0};
    Open frame_;
    // The run: buf_[start_, end_), stream bytes of runType_.
    size_t start_ = 1;
    size_t end_ = 1;
    uint32_t runType_ = 0;
    uint64_t received_ = 0;  // stream bytes received in whole frames
};

void playbackRun(std::shared_ptr<Playback> pb) {
    pb->runner = std::this_thread::get_id();
    {
        StreamReader reader(*pb);
        reader.run();
    }
    ::shutdown(pb->fd, SHUT_RDWR);
    {
        std::lock_guard<std::mutex> lk(pb->runMu);
        pb->running = false;
        pb->runner = std::thread::id();
    }
    pb->runEnded.notify_all();
}

// Threads that read playbacks. A thread whose playback has ended waits a
// while for the next one, so that a run of playbacks does not make and end
// a thread (its stack, its memory arena) for each.
class ReaderThreads {
public:
    // Runs the playback on an idle reader, or on a new one; false when no
    // thread could be made.
    bool run(std::shared_ptr<Playback> pb) {
        {
            std::lock_guard<std::mutex> lk(mu_);
            if (idle_ > 0) {
                queue_.push_back(std::move(pb));
                --idle_;
                wake_.notify_one();
                return true;
            }
        }
        try {
            std::thread(&ReaderThreads::reader, this, std::move(pb)).detach();
        } catch (...) {
            return false;
        }
        return true;
    }

private:
    static constexpr auto kIdleFor = std::chrono::seconds(30);
    static constexpr int kMaxIdle = 64;

    void reader(std::shared_ptr<Playback> pb) {
        for (;;) {
            playbackRun(std::move(pb));
            pb.reset();
            std::unique_lock<std::mutex> lk(mu_);
            if (idle_ >= kMaxIdle) return;
            ++idle_;
            if (!wake_.wait_for(lk, kIdleFor, [this] { return !queue_.empty(); })) {
                --idle_;
                return;
            }
            pb = std::move(queue_.front());
            queue_.pop_front();
        }
    }

    std::mutex mu_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Playback>> queue_;
    int idle_ = 0;  // readers waiting, less the playbacks queued for them
};

// Never destroyed, like the state: idle readers may outlive static destruction.
ReaderThreads& readerThreads() {
    static ReaderThreads* r = new ReaderThreads;
    return *r;
}

bool playbackStart(const std::shared_ptr<Playback>& pb) {
    std::lock_guard<std::mutex> lk(pb->stopMu);
    if (pb->stopping) {
        setError(KVX_ERR_PARAMETER);
        return false;
    }
    if (pb->started) return true;
    Io io;
    {
        std::lock_guard<std::mutex> w(pb->writeMu);
        io = writeFrame(pb->fd, PLAY_START, nullptr, 0, pb->sendTimeoutMs);
    }
    if (io != Io::Ok) {
        pb->state = 2;
        setError(KVX_ERR_SEND);
        return false;
    }
    {
        std::lock_guard<std::mutex> lk(pb->runMu);
        pb->running = true;
    }
    if (!readerThreads().run(pb)) {
        {
            std::lock_guard<std::mutex> lk(pb->runMu);
            pb->running = false;
        }
        pb->state = 2;
        setError(KVX_ERR_RESOURCE);
        return false;
    }
    pb->started = true;
    return true;
}

// Ends the stream. Returns after the last callback has returned, except
// when called from that callback itself.
void playbackStop(const std::shared_ptr<Playback>& pb) {
    pb->stopping = true;
    ::shutdown(pb->fd, SHUT_RDWR);
    if (pb->runner.load() == std::this_thread::get_id()) return;
    std::lock_guard<std::mutex> lk(pb->stopMu);
    pb->waitForRunEnd();
}

int32_t openPlayback(int32_t loginId, uint8_t mode, int32_t channel, uint8_t stream, const KVX_TIME& start,
                     const KVX_TIME& end) {
    auto s = findSession(loginId);
    if (!s) return -1;
    if (!validTime(start) || !validTime(end) || toSeconds(start) >= toSeconds(end) || channel < 0) {
        setError(KVX_ERR_PARAMETER);
        return -1;
    }
    if (!belowLimit(st().playbacks, kMaxPlaybacks)) return -1;
    int recvMs = 0;
    int fd = connectWithTimeouts(s->address, s->port, recvMs);
    if (fd < 0) return -1;
    auto pb = std::make_shared<Playback>();
    pb->fd = fd;
    pb->recvTimeoutMs = recvMs;
    pb->sendTimeoutMs = recvMs;
    Writer w;
    w.bytes(s->token, kTokenSize);
    w.u8(mode);
    w.i32(channel);
    w.u8(stream);
    w.time(start);
    w.time(end);
    Frame reply;
    if (!exchange(fd, PLAY_OPEN, w.data(), PLAY_OK, reply, recvMs)) return -1;
    Reader r(reply.payload);
    if (!r.u64(pb->total) || !r.atEnd() || pb->total == 0) {
        setError(KVX_ERR_DATA);
        return -1;
    }
    return addHandle(st().playbacks, st().nextPlay, pb);
}

int playControl(int32_t playHandle, uint32_t command, const void* in, uint32_t inLength, void* out,
                uint32_t* outLength) {
    auto pb = findIn(st().playbacks, playHandle);
    if (!pb) return 0;
    switch (command) {
    case KVX_PLAY_START:
        if (!playbackStart(pb)) return 0;
        break;
    case KVX_PLAY_SET_SPEED: {
        int32_t kbps = 0;
        if (!in || inLength < 4) {
            setError(KVX_ERR_PARAMETER);
            return 0;
        }
        std::memcpy(&kbps, in, 4);
        if (kbps < 0) {
            setError(KVX_ERR_PARAMETER);
            return 0;
        }
        Writer w;
        w.i32(kbps);
        Io io;
        {
            std::lock_guard<std::mutex> lk(pb->writeMu);
            io = writeFrame(pb->fd, PLAY_SPEED, w.data(), pb->sendTimeoutMs);
        }
        if (io != Io::Ok) {
            setError(KVX_ERR_SEND);
            return 0;
        }
        break;
    }
    case KVX_PLAY_GET_POS: {
        if (!out) {
            setError(KVX_ERR_PARAMETER);
            return 0;
        }
        int32_t pos = 0;
        int state = pb->state.load();
        if (state == 2)
            pos = KVX_POS_BROKEN;
        else if (state == 1)
            pos = 100;
        else {
            uint64_t d = pb->delivered.load();
            pos = static_cast<int32_t>(d * 100 / pb->total);
            if (pos > 99) pos = 99;
        }
        std::memcpy(out, &pos, 4);
        if (outLength) *outLength = 4;
        break;
    }
    case KVX_PLAY_GET_TOTAL: {
        if (!out) {
            setError(KVX_ERR_PARAMETER);
            return 0;
        }
        uint64_t total = pb->total;
        std::memcpy(out, &total, 8);
        if (outLength) *outLength = 8;
        break;
    }
    default:
        setError(KVX_ERR_NOT_SUPPORTED);
        return 0;
    }
    setError(0);
    return 1;
}

int logout(int32_t loginId) {
    auto s = findIn(st().sessions, loginId, KVX_ERR_USER_NOT_EXIST, true);
    if (!s) return 0;
    if (!s->dead) {
        Frame reply;
        request(*s, LOGOUT, {}, OK, reply);
    }
    s->kill();
    setError(0);
    return 1;
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& data) {
    std::string tmpl = path + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, 0644) == 0;
    size_t off = 0;
    while (ok && off < data.size()) {
        ssize_t k = ::write(fd, data.data() + off, data.size() - off);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            ok = false;
            break;
        }
        off += static_cast<size_t>(k);
    }
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(name.data(), path.c_str()) != 0) ok = false;
    if (!ok) ::unlink(name.data());
    return ok;
}

const char* errorText(uint32_t code) {
    switch (code) {
    case KVX_ERR_NONE: return "No error.";
    case KVX_ERR_PASSWORD: return "User name or password is wrong.";
    case 2: return "No permission.";
    case KVX_ERR_NOT_INIT: return "The SDK is not initialised.";
    case KVX_ERR_CHANNEL: return "The device has no such channel.";
    case KVX_ERR_MAX_LINKS: return "The device refuses more connections.";
    case KVX_ERR_VERSION: return "The device speaks another protocol version.";
    case KVX_ERR_CONNECT: return "Connecting to the device failed.";
    case KVX_ERR_SEND: return "Sending to the device failed.";
    case KVX_ERR_RECV: return "Receiving from the device failed.";
    case KVX_ERR_TIMEOUT: return "The device did not answer in time.";
    case KVX_ERR_DATA: return "Malformed data was exchanged with the device.";
    case KVX_ERR_PARAMETER: return "Parameter error.";
    case KVX_ERR_NOT_SUPPORTED: return "The device does not support this.";
    case KVX_ERR_OPERATION: return "The device could not complete the operation.";
    case KVX_ERR_NO_FILE: return "Nothing is recorded in the requested span.";
    case KVX_ERR_CREATE_FILE: return "A local file could not be written.";
    case KVX_ERR_RESOURCE: return "Local resources are exhausted.";
    case 44: return "A socket could not be created.";
    case KVX_ERR_SDK_LIMIT: return "Too many logins or playbacks are open.";
    case KVX_ERR_USER_NOT_EXIST: return "The login does not exist or has ended.";
    case KVX_ERR_MAX_USERS: return "The device's login limit is reached.";
    case KVX_ERR_LOCKED: return "The user is locked.";
    default: return "Unknown error.";
    }
}

}  // namespace

// ---- Calls -----------------------------------------------------------------------------

extern "C" {

int KVX_Init(void) {
    std::lock_guard<std::mutex> lk(st().mu);
    st().connectTimeoutMs = envMs("HARBROOK_KVX_CONNECT_TIMEOUT_MS", 5000);
    st().recvTimeoutMs = envMs("HARBROOK_KVX_RECV_TIMEOUT_MS", 15000);
    st().initialized = true;
    setError(0);
    return 1;
}

int KVX_Cleanup(void) {
    std::map<int32_t, std::shared_ptr<Session>> sessions;
    std::map<int32_t, std::shared_ptr<Find>> finds;
    std::map<int32_t, std::shared_ptr<Playback>> playbacks;
    {
        std::lock_guard<std::mutex> lk(st().mu);
        if (!st().initialized) {
            setError(KVX_ERR_NOT_INIT);
            return 0;
        }
        st().initialized = false;
        sessions.swap(st().sessions);
        finds.swap(st().finds);
        playbacks.swap(st().playbacks);
    }
    for (auto& p : playbacks) playbackStop(p.second);
    for (auto& s : sessions) s.second->kill();
    setError(0);
    return 1;
}

uint32_t KVX_GetLastError(void) { return t_lastError; }

const char* KVX_GetErrorMsg(int32_t* errorNo) {
    uint32_t code = t_lastError;
    if (errorNo) *errorNo = static_cast<int32_t>(code);
    return errorText(code);
}

int32_t KVX_Login_V30(const char* address, uint16_t port, const char* user, const char* password,
                      KVX_LOGIN_INFO* info) {
    if (!checkInit()) return -1;
    std::string addr, name, pass;
    if (!textArg(address, kMaxTextArg, addr) || !textArg(user, kMaxTextArg, name) ||
        !textArg(password, kMaxTextArg, pass) || addr.empty() || port == 0) {
        setError(KVX_ERR_PARAMETER);
        return -1;
    }
    if (!belowLimit(st().sessions, kMaxSessions)) return -1;
    int recvMs = 0;
    int fd = connectWithTimeouts(addr, port, recvMs);
    if (fd < 0) return -1;
    auto s = std::make_shared<Session>();
    s->fd = fd;
    s->address = addr;
    s->port = port;

    Writer hello;
    hello.text(name);
    Frame reply;
    if (!exchange(fd, HELLO, hello.data(), CHALLENGE, reply, recvMs)) return -1;
    uint8_t serverNonce[kNonceSize];
    {
        Reader r(reply.payload);
        if (!r.bytes(serverNonce, kNonceSize) || !r.atEnd()) {
            setError(KVX_ERR_DATA);
            return -1;
        }
    }
    uint8_t clientNonce[kNonceSize];
    uint8_t mac[kMacSize];
    if (!randomBytes(clientNonce, kNonceSize) || !loginMac(pass, serverNonce, clientNonce, name, mac)) {
        setError(KVX_ERR_RESOURCE);
        return -1;
    }
    Writer auth;
    auth.bytes(clientNonce, kNonceSize);
    auth.bytes(mac, kMacSize);
    if (!exchange(fd, AUTH, auth.data(), LOGIN_OK, reply, recvMs)) return -1;
    KVX_LOGIN_INFO dev{};
    {
        Reader r(reply.payload);
        if (!r.bytes(s->token, kTokenSize) || !r.bytes(&dev, sizeof dev) || !r.atEnd()) {
            setError(KVX_ERR_DATA);
            return -1;
        }
        dev.serial[sizeof dev.serial - 1] = '\0';
    }
    int32_t id = addHandle(st().sessions, st().nextLogin, s);
    if (id >= 0 && info) *info = dev;
    return id;
}

int KVX_Logout_V30(int32_t loginId) { return logout(loginId); }

int KVX_Logout(int32_t loginId) { return logout(loginId); }

int KVX_GetDVRIPByResolveSvr_EX(const char* serverAddress, uint16_t serverPort, const char* deviceName,
                                uint16_t deviceNameLength, const char* serial, uint16_t serialLength,
                                char* outAddress, uint32_t* outPort) {
    if (!checkInit()) return 0;
    std::string server;
    if (!textArg(serverAddress, kMaxTextArg, server) || !outAddress || !outPort ||
        (deviceNameLength > 0 && !deviceName) || (serialLength > 0 && !serial) ||
        deviceNameLength > kMaxText || serialLength > kMaxText) {
        setError(KVX_ERR_PARAMETER);
        return 0;
    }
    std::string name = deviceNameLength ? std::string(deviceName, ::strnlen(deviceName, deviceNameLength)) : "";
    std::string sn = serialLength ? std::string(serial, ::strnlen(serial, serialLength)) : "";
    if (name.empty() && sn.empty()) {
        setError(KVX_ERR_PARAMETER);
        return 0;
    }
    int recvMs = 0;
    int fd = connectWithTimeouts(server, serverPort, recvMs);
    if (fd < 0) return 0;
    Writer w;
    w.text(name);
    w.text(sn);
    Frame reply;
    bool ok = exchange(fd, RESOLVE, w.data(), RESOLVED, reply, recvMs);
    ::close(fd);
    if (!ok) return 0;
    Reader r(reply.payload);
    std::string address;
    uint16_t port = 0;
    if (!r.text(address, 64) || !r.u16(port) || !r.atEnd()) {
        setError(KVX_ERR_DATA);
        return 0;
    }
    for (char c : address) {
        if (c <= ' ' || c > '~') {
            setError(KVX_ERR_DATA);
            return 0;
        }
    }
    std::memset(outAddress, 0, 65);
    std::memcpy(outAddress, address.data(), address.size());
    *outPort = port;
    setError(0);
    return 1;
}

int32_t KVX_FindFile_V40(int32_t loginId, const KVX_SEARCH_COND* cond) {
    auto s = findSession(loginId);
    if (!s) return -1;
    if (!cond || !validTime(cond->startTime) || !validTime(cond->stopTime) ||
        toSeconds(cond->startTime) > toSeconds(cond->stopTime) || cond->channel < 0) {
        setError(KVX_ERR_PARAMETER);
        return -1;
    }
    if (!belowLimit(st().finds, kMaxFinds)) return -1;
    Writer w;
    w.i32(cond->channel);
    w.i32(cond->fileType);
    w.u8(cond->streamType);
    w.time(cond->startTime);
    w.time(cond->stopTime);
    Frame reply;
    if (!request(*s, FIND_OPEN, w.data(), FIND_OK, reply)) return -1;
    auto f = std::make_shared<Find>();
    Reader r(reply.payload);
    if (!r.u32(f->serverId) || !r.atEnd()) {
        s->kill();
        setError(KVX_ERR_DATA);
        return -1;
    }
    f->session = s;
    f->channel = cond->channel;
    return addHandle(st().finds, st().nextFind, f);
}

int32_t KVX_FindNextFile_V40(int32_t findHandle, KVX_FOUND_FILE* data) {
    auto f = findIn(st().finds, findHandle);
    if (!f) return -1;
    if (!data) {
        setError(KVX_ERR_PARAMETER);
        return -1;
    }
    std::lock_guard<std::mutex> lk(f->mu);
    if (f->queue.empty() && !f->done) {
        Writer w;
        w.u32(f->serverId);
        w.u16(kFindBatch);
        Frame reply;
        if (!request(*f->session, FIND_NEXT, w.data(), FIND_BATCH, reply)) {
            f->done = f->failed = true;
            return KVX_FIND_FAILED;
        }
        Reader r(reply.payload);
        uint8_t status = 0;
        uint16_t count = 0;
        bool ok = r.u8(status) && r.u16(count) && status <= FIND_DONE && count <= kFindBatch &&
                  r.remaining() == static_cast<size_t>(count) * kFindRecordSize &&
                  !(status == FIND_RECORDS && count == 0) && !(status == FIND_BUSY && count != 0);
        std::deque<FindRecord> got;
        for (uint16_t i = 0; ok && i < count; ++i) {
            FindRecord rec;
            ok = r.record(rec) && validTime(rec.start) && validTime(rec.end);
            got.push_back(rec);
        }
        if (!ok) {
            f->session->kill();
            f->done = f->failed = true;
            setError(KVX_ERR_DATA);
            return KVX_FIND_FAILED;
        }
        if (status == FIND_BUSY) {
            setError(0);
            return KVX_FIND_BUSY;
        }
        f->queue.insert(f->queue.end(), got.begin(), got.end());
        if (status == FIND_FAILED) f->done = f->failed = true;
        if (status == FIND_DONE) f->done = true;
    }
    if (!f->queue.empty()) {
        FindRecord rec = f->queue.front();
        f->queue.pop_front();
        std::memset(data, 0, sizeof *data);
        data->startTime = rec.start;
        data->stopTime = rec.end;
        data->fileSize = rec.size;
        data->recordType = rec.recordType;
        std::snprintf(data->fileName, sizeof data->fileName, "ch%02d_%04d%02d%02d%02d%02d%02d_%s", f->channel,
                      rec.start.dwYear, rec.start.dwMonth, rec.start.dwDay, rec.start.dwHour, rec.start.dwMinute,
                      rec.start.dwSecond, rec.stream == 1 ? "sub" : "main");
        f->any = true;
        setError(0);
        return KVX_FIND_FOUND;
    }
    if (f->failed) {
        setError(KVX_ERR_OPERATION);
        return KVX_FIND_FAILED;
    }
    setError(0);
    return f->any ? KVX_FIND_END : KVX_FIND_NONE;
}

int KVX_FindClose_V30(int32_t findHandle) {
    auto f = findIn(st().finds, findHandle, KVX_ERR_PARAMETER, true);
    if (!f) return 0;
    if (!f->session->dead) {
        Writer w;
        w.u32(f->serverId);
        Frame reply;
        request(*f->session, FIND_CLOSE, w.data(), OK, reply);
    }
    setError(0);
    return 1;
}

int32_t KVX_PlayBackByTime(int32_t loginId, int32_t channel, const KVX_TIME* start, const KVX_TIME* end,
                           void* window) {
    (void)window;
    if (!checkInit()) return -1;
    if (!start || !end) {
        setError(KVX_ERR_PARAMETER);
        return -1;
    }
    return openPlayback(loginId, PLAY_BY_TIME, channel, 0, *start, *end);
}

int32_t KVX_PlayBackByTime_V40(int32_t loginId, const KVX_PLAY_COND* cond) {
    if (!checkInit()) return -1;
    if (!cond || cond->streamType > 1) {
        setError(KVX_ERR_PARAMETER);
        return -1;
    }
    return openPlayback(loginId, PLAY_BY_STREAM, cond->channel, cond->streamType, cond->startTime,
                        cond->stopTime);
}

int KVX_SetPlayDataCallBack_V40(int32_t playHandle, KVX_PlayDataCallBack callback, void* user) {
    auto pb = findIn(st().playbacks, playHandle);
    if (!pb) return 0;
    std::lock_guard<std::mutex> lk(pb->cbMu);
    pb->callback = callback;
    pb->user = user;
    setError(0);
    return 1;
}

int KVX_SetPlayDataCallBack(int32_t playHandle, KVX_PlayDataCallBack callback, void* user) {
    return KVX_SetPlayDataCallBack_V40(playHandle, callback, user);
}

int KVX_PlayBackControl_V40(int32_t playHandle, uint32_t command, const void* inBuffer, uint32_t inLength,
                            void* outBuffer, uint32_t* outLength) {
    return playControl(playHandle, command, inBuffer, inLength, outBuffer, outLength);
}

int KVX_PlayBackControl(int32_t playHandle, uint32_t command, uint32_t inValue, uint32_t* outValue) {
    return playControl(playHandle, command, &inValue, sizeof inValue, outValue, nullptr);
}

int KVX_StopPlayBack(int32_t playHandle) {
    auto pb = findIn(st().playbacks, playHandle);
    if (!pb) return 0;
    playbackStop(pb);
    {
        std::lock_guard<std::mutex> lk(st().mu);
        auto it = st().playbacks.find(playHandle);
        if (it != st().playbacks.end() && it->second == pb) st().playbacks.erase(it);
    }
    setError(0);
    return 1;
}

int KVX_GetDVRConfig(int32_t loginId, uint32_t command, int32_t channel, void* outBuffer, uint32_t outSize,
                     uint32_t* returnedSize) {
    auto s = findSession(loginId);
    if (!s) return 0;
    uint32_t expected = 0;
    switch (command) {
    case KVX_GET_IPCHANNEL_CFG: expected = sizeof(KVX_IPCHANNEL_CFG); break;
    case KVX_GET_CHANNEL_NAME: expected = sizeof(KVX_CHANNELNAME_CFG); break;
    case KVX_GET_PICTURE_CFG: expected = sizeof(KVX_PICTURE_CFG); break;
    default: setError(KVX_ERR_NOT_SUPPORTED); return 0;
    }
    if (!outBuffer || outSize < expected) {
        setError(KVX_ERR_PARAMETER);
        return 0;
    }
    Writer w;
    w.u32(command);
    w.i32(channel);
    Frame reply;
    if (!request(*s, GET_CONFIG, w.data(), CONFIG, reply)) return 0;
    if (reply.payload.size() != expected) {
        s->kill();
        setError(KVX_ERR_DATA);
        return 0;
    }
    std::memcpy(outBuffer, reply.payload.data(), expected);
    if (returnedSize) *returnedSize = expected;
    setError(0);
    return 1;
}

int KVX_CaptureJPEGPicture(int32_t loginId, int32_t channel, const KVX_SNAPSHOT_PARAM* para, const char* path) {
    auto s = findSession(loginId);
    if (!s) return 0;
    if (!para || !path || !*path || ::strnlen(path, PATH_MAX) >= PATH_MAX) {
        setError(KVX_ERR_PARAMETER);
        return 0;
    }
    Writer w;
    w.i32(channel);
    w.u16(para->sizeCode);
    w.u16(para->quality);
    Frame reply;
    if (!request(*s, SNAPSHOT, w.data(), JPEG, reply)) return 0;
    const auto& j = reply.payload;
    if (j.size() < 4 || j[0] != 0xFF || j[1] != 0xD8 || j[j.size() - 2] != 0xFF || j[j.size() - 1] != 0xD9) {
        s->kill();
        setError(KVX_ERR_DATA);
        return 0;
    }
    if (!writeFileAtomically(path, j)) {
        setError(KVX_ERR_CREATE_FILE);
        return 0;
    }
    setError(0);
    return 1;
}

}  // extern "C"
