/*
 * Runs simulated recorders on loopback TCP sockets. One poll loop in run() accepts connections for
 * the device, resolver and control listeners and gives each connection its own thread. On a device
 * port the first frame picks the role: a login session hands out a token, and separate playback
 * connections present that token to stream bytes. mu_ guards listeners, devices, connections and
 * the scenario, each device's own mutex guards its faults, tokens and socket sets, and loadMu_
 * guards the handover of a new scenario from a control thread to the loop. start() must succeed
 * before run(), and stop_ ends every loop so that the threads can be joined.
 */
#include "sim_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/crypto.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>

#include "korvex_wire.h"
#include "sim_payload.h"
#include "sim_records.h"

using namespace kvxwire;

namespace recsim {

namespace {

using Clock = std::chrono::steady_clock;

// Counts device, resolver and control connections together; accept() closes a connection beyond it
// without an answer.
constexpr size_t kMaxConnections = 1024;
constexpr int kIoTimeoutMs = 10000;
// Longer than the general limit because it covers whole stream frames, which a slowly reading
// client takes in late.
constexpr int kSendTimeoutMs = 30000;
// Finished searches count too: only FIND_CLOSE or the end of the session frees one.
constexpr size_t kMaxFindsPerSession = 64;
// Bounds the wait for PLAY_START and the length of a stall, so a forgotten client cannot hold its
// thread forever.
constexpr auto kMaxIdle = std::chrono::minutes(10);

// One open search. The results are complete from the start and pos is the next one to send. The
// busy and failure settings are taken from the faults when the search opens, so a later fault
// command changes new searches only.
struct FindState {
    std::vector<Recording> results;
    size_t pos = 0;
    int busyLeft = 0;
    int failAfter = -1;
};

// Turns civil seconds back into wire times. The channel is not carried over, since the client
// named it when it opened the search.
FindRecord toWire(const Recording& r) {
    FindRecord w;
    w.start = fromSeconds(r.start);
    w.end = fromSeconds(r.end);
    w.size = r.size;
    w.recordType = r.type;
    w.stream = r.stream;
    return w;
}

}  // namespace

// Sessions and playbacks are left alone because they count what is open now: each is decremented
// when its connection ends, so clearing them here would upset that balance. A lastKbps of -1 means
// no speed command has come yet.
void Counters::reset() {
    logins = 0;
    logouts = 0;
    loginFailures = 0;
    bytes = 0;
    searches = 0;
    speedCommands = 0;
    lastKbps = -1;
}

// Run-time state of one device. The listener, the device map and the connection threads share
// ownership, so a thread can finish its work after a load has dropped the device. def is filled
// before the device is published and only read afterwards, which is why handlers use it without
// taking mu.
struct Server::DeviceRt {
    Device def;
    uint16_t port = 0;
    std::mutex mu;
    // Live copy of the scenario's faults, changed by the fault command and by the lock after
    // failed logins.
    Faults faults;
    // Wrong logins in a row; a successful login clears it, and so does a fault command that leaves
    // the user unlocked.
    int failedLogins = 0;
    std::set<int> sessionFds;
    std::set<int> playFds;
    // Raw token bytes of the open sessions. They are checked when a playback opens and not again,
    // so a running playback outlives the logout of its session.
    std::set<std::string> tokens;
    Counters c;
};

Server::Server(Scenario scenario) : scenario_(std::move(scenario)) {}

// The threads are joined before mu_ is taken, because each one needs mu_ to close its socket;
// holding it across the join would deadlock.
Server::~Server() {
    stop_ = true;
    reap(true);
    std::lock_guard<std::mutex> lk(mu_);
    for (auto& l : listeners_)
        if (l.fd >= 0) ::close(l.fd);
    if (control_.fd >= 0) ::close(control_.fd);
}

// Sleeps in slices of 20 ms so that a stop is noticed quickly. Returns false when the server is
// stopping; zero or less returns at once.
bool Server::pause(int ms) {
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!stop_ && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return !stop_;
}

// Waits between bytes but not before the first, so 10 bytes at 1000 ms take about 9 seconds. On
// false the peer may hold part of a frame, so the connection cannot be used for another one.
bool Server::drip(int fd, const uint8_t* data, size_t n, int paceMs) {
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && !pause(paceMs)) return false;
        if (sendAll(fd, data + i, 1, kIoTimeoutMs) != Io::Ok) return false;
    }
    return true;
}

// When answers drip, the frame is laid out by hand: magic, version, type, two zero bytes, payload
// length, payload. This must stay in step with the frame built in servePlayback. A failed drip is
// reported as Closed whatever the cause; callers here only compare with Ok.
Io Server::sendAnswer(int fd, uint8_t type, const std::vector<uint8_t>& payload, const Faults& fl) {
    if (!fl.dripAnswers) return writeFrame(fd, type, payload, kIoTimeoutMs);
    Writer frame;
    frame.bytes(kMagic, 4);
    frame.u8(kVersion);
    frame.u8(type);
    frame.u16(0);
    frame.u32(static_cast<uint32_t>(payload.size()));
    frame.bytes(payload.data(), payload.size());
    return drip(fd, frame.data().data(), frame.data().size(), fl.dripMs) ? Io::Ok : Io::Closed;
}

// An error payload is just the 32-bit code. It goes through sendAnswer so that errors drip like
// other session answers.
Io Server::sendAnswerError(int fd, uint32_t code, const Faults& fl) {
    Writer e;
    e.u32(code);
    return sendAnswer(fd, ERROR, e.data(), fl);
}

// Returns the listening socket, or -1 with error set and nothing left open. bound receives the
// port really in use.
int Server::bindListener(const std::string& address, uint16_t port, uint16_t& bound, std::string& error) {
    if (!isLoopbackV4(address)) {
        error = "refusing to listen on " + address + ": only 127.0.0.0/8 is allowed";
        return -1;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    // Lets a load or a restart bind the same port again while old connections still linger in
    // TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 64) != 0) {
        error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    // Asks the kernel for the address back, since with port 0 it has picked a free port itself.
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    bound = ntohs(sa.sin_port);
    return fd;
}

// Opens all listeners of a scenario or none: on failure the sockets already opened are closed and
// both containers emptied. error must be empty on entry, because its being empty is what counts as
// success here.
bool Server::bindAll(const Scenario& sc, std::vector<Listener>& out,
                     std::map<std::string, std::shared_ptr<DeviceRt>>& devs, uint16_t& resolverPort,
                     std::string& error) {
    for (const auto& d : sc.devices) {
        auto rt = std::make_shared<DeviceRt>();
        rt->def = d;
        rt->faults = d.faults;
        Listener l;
        l.kind = Kind::Device;
        l.device = rt;
        l.fd = bindListener(d.address, d.port, rt->port, error);
        if (l.fd < 0) break;
        out.push_back(l);
        devs[d.name] = rt;
    }
    if (error.empty() && sc.resolver) {
        Listener l;
        l.kind = Kind::Resolver;
        l.fd = bindListener(sc.resolverAddress, sc.resolverPort, resolverPort, error);
        if (l.fd >= 0) out.push_back(l);
    }
    if (!error.empty()) {
        for (auto& l : out) ::close(l.fd);
        out.clear();
        devs.clear();
        return false;
    }
    return true;
}

// The control listener is bound first and kept apart from the others, so it survives later loads.
bool Server::start(std::string& error) {
    std::lock_guard<std::mutex> lk(mu_);
    control_.kind = Kind::Control;
    control_.fd = bindListener(scenario_.controlAddress, scenario_.controlPort, controlPort_, error);
    if (control_.fd < 0) return false;
    return bindAll(scenario_, listeners_, devices_, resolverPort_, error);
}

// Reports bound ports rather than configured ones, so a device set to port 0 is listed with the
// port the kernel gave it.
std::string Server::describe() {
    std::lock_guard<std::mutex> lk(mu_);
    std::ostringstream os;
    for (const auto& d : scenario_.devices) {
        auto it = devices_.find(d.name);
        if (it != devices_.end()) os << "device " << d.name << " " << d.address << " " << it->second->port << "\n";
    }
    if (scenario_.resolver) os << "resolver " << scenario_.resolverAddress << " " << resolverPort_ << "\n";
    os << "control " << scenario_.controlAddress << " " << controlPort_ << "\n";
    return os.str();
}

// The 200 ms poll limit bounds how late a stop, a pending load or a finished connection is
// noticed. New scenarios are applied on this thread after the accept pass, so no listener is
// closed while its copied descriptor is still in use.
void Server::run() {
    while (!stop_) {
        std::vector<Listener> ls;
        {
            std::lock_guard<std::mutex> lk(mu_);
            // Copied so that poll and accept() run without mu_, which accept() takes itself.
            ls = listeners_;
            ls.push_back(control_);
        }
        std::vector<pollfd> pfds;
        for (const auto& l : ls) pfds.push_back(pollfd{l.fd, POLLIN, 0});
        int r = ::poll(pfds.data(), pfds.size(), 200);
        if (r > 0) {
            for (size_t i = 0; i < pfds.size(); ++i)
                if (pfds[i].revents & POLLIN) accept(ls[i]);
        }
        applyPending();
        reap(false);
    }
    reap(true);
}

// mu_ is held from the limit check until the thread object is stored. A very short connection may
// finish its work before that, but it must wait for mu_ to close its socket, and reap() cannot see
// the entry half built.
void Server::accept(const Listener& l) {
    int fd = ::accept4(l.fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    std::lock_guard<std::mutex> lk(mu_);
    if (conns_.size() >= kMaxConnections || stop_) {
        ::close(fd);
        return;
    }
    // Sends small writes at once; otherwise the kernel could gather single dripped bytes into
    // larger segments.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto c = std::make_unique<Conn>();
    c->fd = fd;
    Conn* raw = c.get();
    conns_.push_back(std::move(c));
    // The thread owns a copy of the listener, whose shared pointer keeps the device alive even if
    // a load removes it meanwhile.
    Listener copy = l;
    raw->thread = std::thread([this, raw, fd, copy]() {
        switch (copy.kind) {
        case Kind::Device: serveDevice(fd, copy.device); break;
        case Kind::Resolver: serveResolver(fd); break;
        case Kind::Control: serveControl(fd); break;
        }
        {
            // Closing and marking the descriptor happen in one locked step. Otherwise reap() could
            // shut down a number that the system has already given to another connection.
            std::lock_guard<std::mutex> g(mu_);
            ::close(fd);
            raw->fd = -1;
        }
        // Set last, since reap() joins the thread and frees the entry once it sees this.
        raw->done = true;
    });
}

// Moves connections out of the list under mu_ and joins them after releasing it, because the
// ending threads need mu_ themselves. With all set, it first shuts the sockets down to wake
// threads blocked on them; otherwise it collects finished ones only, so the join is brief.
void Server::reap(bool all) {
    std::list<std::unique_ptr<Conn>> finished;
    {
        std::lock_guard<std::mutex> lk(mu_);
        if (all) {
            // Set under mu_, so an accept() that gets the lock afterwards sees it and starts no
            // new thread.
            stop_ = true;
            for (auto& c : conns_)
                if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
            finished.swap(conns_);
        } else {
            for (auto it = conns_.begin(); it != conns_.end();) {
                if ((*it)->done) {
                    finished.push_back(std::move(*it));
                    it = conns_.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    for (auto& c : finished)
        if (c->thread.joinable()) c->thread.join();
}

// Swaps in the scenario left by a load command. Old listeners close before the new ones are bound,
// so both scenarios may use the same ports. If binding fails, the server goes on with an empty
// scenario and only the control channel.
void Server::applyPending() {
    std::unique_ptr<Scenario> sc;
    {
        std::lock_guard<std::mutex> lk(loadMu_);
        if (!pending_) return;
        sc = std::move(pending_);
    }
    std::string error;
    {
        std::lock_guard<std::mutex> lk(mu_);
        for (auto& l : listeners_) ::close(l.fd);
        listeners_.clear();
        for (auto& kv : devices_) {
            // The order is mu_ first, then a device's mutex. Code holding a device's mutex must
            // not take mu_, or the two could deadlock.
            std::lock_guard<std::mutex> g(kv.second->mu);
            // Shut down but not closed: the connection thread still uses the descriptor and closes
            // it itself.
            for (int fd : kv.second->sessionFds) ::shutdown(fd, SHUT_RDWR);
            for (int fd : kv.second->playFds) ::shutdown(fd, SHUT_RDWR);
            kv.second->tokens.clear();
        }
        devices_.clear();
        resolverPort_ = 0;
        // The control listener stays open across loads, so its address in the new file is replaced
        // by the one in use.
        sc->controlAddress = scenario_.controlAddress;
        sc->controlPort = scenario_.controlPort;
        scenario_ = *sc;
        if (!bindAll(scenario_, listeners_, devices_, resolverPort_, error)) scenario_ = Scenario();
    }
    std::string result = error.empty() ? "OK" : "ERR " + error;
    // Reported only after binding, so the client that asked for the load gets OK once the new
    // ports are listening.
    std::lock_guard<std::mutex> lk(loadMu_);
    loadResult_ = result;
    loadDone_ = true;
    loadCv_.notify_all();
}

// ---- Device connections -------------------------------------------------------------------

void Server::serveDevice(int fd, std::shared_ptr<DeviceRt> d) {
    // Playback connections do not log in; they carry a session's token in PLAY_OPEN, so one frame
    // is enough to tell the two kinds apart. A malformed or unexpected frame is answered with 11,
    // while other read failures just end the connection.
    Frame f;
    Io io = readFrame(fd, f, kIoTimeoutMs, kIoTimeoutMs, 4096, &stop_);
    if (io == Io::Malformed) {
        sendError(fd, 11, kIoTimeoutMs);
        return;
    }
    if (io != Io::Ok) return;
    if (f.type == HELLO)
        serveSession(fd, d, f.payload);
    else if (f.type == PLAY_OPEN)
        servePlayback(fd, d, f.payload);
    else
        sendError(fd, 11, kIoTimeoutMs);
}

// Login takes two round trips: the user name is answered with a random challenge, then the client
// sends its own nonce and a MAC over both. After LOGIN_OK the session handles one request at a
// time until logout, a failed read or send, a malformed request, or stop.
void Server::serveSession(int fd, const std::shared_ptr<DeviceRt>& d, const std::vector<uint8_t>& hello) {
    std::string user;
    {
        Reader r(hello);
        if (!r.text(user, 64) || !r.atEnd()) {
            sendError(fd, 11, kIoTimeoutMs);
            return;
        }
    }
    Faults fl;
    {
        std::lock_guard<std::mutex> lk(d->mu);
        fl = d->faults;
    }
    uint8_t nonce[kNonceSize];
    if (!randomBytes(nonce, kNonceSize)) return;
    if (sendAnswer(fd, CHALLENGE, std::vector<uint8_t>(nonce, nonce + kNonceSize), fl) != Io::Ok) return;
    Frame f;
    Io io = readFrame(fd, f, kIoTimeoutMs, kIoTimeoutMs, 1024, &stop_);
    if (io != Io::Ok) {
        if (io == Io::Malformed) sendError(fd, 11, kIoTimeoutMs);
        return;
    }
    uint8_t clientNonce[kNonceSize], mac[kMacSize];
    Reader ar(f.payload);
    if (f.type != AUTH || !ar.bytes(clientNonce, kNonceSize) || !ar.bytes(mac, kMacSize) || !ar.atEnd()) {
        sendError(fd, 11, kIoTimeoutMs);
        return;
    }
    {
        // Read again because the client may have taken a while to answer; faults set in the
        // meantime apply to this login.
        std::lock_guard<std::mutex> lk(d->mu);
        fl = d->faults;
    }
    if (fl.loginDelayMs > 0 && !pause(fl.loginDelayMs)) return;

    uint8_t expected[kMacSize];
    // An unknown user and a wrong password end in the same result. The comparison takes the same
    // time wherever the bytes differ, and it runs only when loginMac has filled expected.
    bool match = user == d->def.user && loginMac(d->def.password, nonce, clientNonce, user, expected) &&
                 CRYPTO_memcmp(expected, mac, kMacSize) == 0;
    uint32_t code = 0;
    uint8_t token[kTokenSize];
    std::string tokenKey;
    {
        std::lock_guard<std::mutex> lk(d->mu);
        // The first matching case wins, so a forced error hides a lock and a lock hides a wrong
        // password. Only logins that get as far as the password check add to failedLogins.
        if (d->faults.loginError) {
            code = static_cast<uint32_t>(d->faults.loginError);
        } else if (d->faults.locked) {
            code = 153;
        } else if (!match) {
            code = 1;
            ++d->failedLogins;
            // With lockAfter 3, the third wrong login still gets 1 but sets the lock; the fourth
            // gets 153 even with the right password.
            if (d->faults.lockAfter > 0 && d->failedLogins >= d->faults.lockAfter) d->faults.locked = true;
        } else if (d->faults.maxSessions > 0 && d->c.sessions >= d->faults.maxSessions) {
            // With maxSessions 2 the third login at the same time ends here; 0 lifts the limit.
            code = 52;
        } else if (!randomBytes(token, kTokenSize)) {
            code = 29;
        } else {
            d->failedLogins = 0;
            // The length is given explicitly because random bytes may include zeros.
            tokenKey.assign(reinterpret_cast<char*>(token), kTokenSize);
            d->tokens.insert(tokenKey);
            d->sessionFds.insert(fd);
            // Counted in the same locked step as the limit check, so two logins at once cannot
            // both take the last place.
            ++d->c.sessions;
            ++d->c.logins;
        }
    }
    if (code) {
        ++d->c.loginFailures;
        sendAnswerError(fd, code, fl);
        return;
    }
    Writer ok;
    ok.bytes(token, kTokenSize);
    KVX_LOGIN_INFO info = deviceInfo(d->def);
    ok.bytes(&info, sizeof info);

    // Logout ends the session early and the code after the loop ends it again; this flag keeps the
    // second call from decrementing the count twice.
    bool ended = false;
    auto endSession = [&]() {
        std::lock_guard<std::mutex> lk(d->mu);
        if (ended) return;
        ended = true;
        d->tokens.erase(tokenKey);
        d->sessionFds.erase(fd);
        --d->c.sessions;
    };
    // Used by this thread alone, so no lock is needed, and search ids mean nothing in another
    // session.
    std::map<uint32_t, FindState> finds;
    uint32_t nextFind = 1;
    bool alive = sendAnswer(fd, LOGIN_OK, ok.data(), fl) == Io::Ok;
    while (alive && !stop_) {
        io = readFrame(fd, f, -1, kIoTimeoutMs, 4096, &stop_);
        if (io != Io::Ok) {
            if (io == Io::Malformed) sendError(fd, 11, kIoTimeoutMs);
            break;
        }
        Reader r(f.payload);
        Writer w;
        uint32_t err = 0;
        bool malformed = false;
        uint8_t answer = 0;
        {
            // A fresh copy for each request lets a fault command act on open sessions, and avoids
            // holding the lock during a slow send.
            std::lock_guard<std::mutex> lk(d->mu);
            fl = d->faults;
        }
        switch (f.type) {
        case LOGOUT:
            if (!r.atEnd()) {
                malformed = true;
                break;
            }
            ++d->c.logouts;
            // The session is over before the client hears so: counters read
            // after a logout returns no longer count it.
            endSession();
            sendAnswer(fd, OK, {}, fl);
            alive = false;
            // The answer is already sent, so this skips the common reply below; alive being false
            // then ends the loop.
            continue;
        case FIND_OPEN: {
            int32_t ch = 0, type = 0;
            uint8_t stream = 0;
            KVX_TIME s{}, e{};
            if (!r.i32(ch) || !r.i32(type) || !r.u8(stream) || !r.time(s) || !r.time(e) || !r.atEnd()) {
                malformed = true;
                break;
            }
            // A search may start and end at the same second, unlike a playback. The checks run in
            // order, so a bad time is reported before an unknown channel.
            if (!validTime(s) || !validTime(e) || toSeconds(s) > toSeconds(e) || type < 0 || type > 255 ||
                (stream != 0 && stream != 1 && stream != 3))
                err = 17;
            else if (!d->def.channelExists(ch))
                err = 4;
            else if (fl.findError)
                err = static_cast<uint32_t>(fl.findError);
            else if (finds.size() >= kMaxFindsPerSession)
                err = 29;
            // Leaves the switch only; the common code below sends the error and the session goes
            // on.
            if (err) break;
            FindState fs;
            fs.results = searchRecordings(d->def, ch, type, stream, toSeconds(s), toSeconds(e),
                                          static_cast<size_t>(fl.pageCap), fl.edgeFiles);
            fs.busyLeft = fl.findBusy;
            fs.failAfter = fl.findFailAfter;
            uint32_t id = nextFind++;
            finds[id] = std::move(fs);
            ++d->c.searches;
            w.u32(id);
            answer = FIND_OK;
            break;
        }
        case FIND_NEXT: {
            uint32_t id = 0;
            uint16_t max = 0;
            if (!r.u32(id) || !r.u16(max) || !r.atEnd()) {
                malformed = true;
                break;
            }
            auto it = finds.find(id);
            // A max of 0 is refused because it would yield an empty batch, which the code below
            // reports as the end of the search.
            if (it == finds.end() || max == 0) {
                err = 17;
                break;
            }
            FindState& fs = it->second;
            answer = FIND_BATCH;
            // Busy answers come first and do not move pos: with findBusy 2 the third request is
            // the first that can return records.
            if (fs.busyLeft > 0) {
                --fs.busyLeft;
                w.u8(FIND_BUSY);
                w.u16(0);
                break;
            }
            // Takes the smallest of what was asked for, the protocol limit and what is left: with
            // 150 results, pos 100 and max 80, at most 50 go out.
            size_t n = std::min<size_t>({max, kMaxFindBatch, fs.results.size() - fs.pos});
            // With failAfter 5, 20 results and batches of 3, the client gets 3 records, then 2,
            // then the failure. This comes before the check for the end, so a search with exactly
            // 5 results fails as well, while one with 4 ends normally.
            if (fs.failAfter >= 0) {
                size_t allowed = fs.pos >= static_cast<size_t>(fs.failAfter) ? 0 : fs.failAfter - fs.pos;
                if (allowed == 0) {
                    w.u8(FIND_FAILED);
                    w.u16(0);
                    break;
                }
                n = std::min(n, allowed);
            }
            if (n == 0) {
                w.u8(FIND_DONE);
                w.u16(0);
                break;
            }
            w.u8(FIND_RECORDS);
            w.u16(static_cast<uint16_t>(n));
            for (size_t i = 0; i < n; ++i) w.record(toWire(fs.results[fs.pos + i]));
            fs.pos += n;
            break;
        }
        case FIND_CLOSE: {
            uint32_t id = 0;
            if (!r.u32(id) || !r.atEnd()) {
                malformed = true;
                break;
            }
            // An unknown or already closed id gets 17; when err is set, the answer type below is
            // ignored.
            if (finds.erase(id) == 0) err = 17;
            answer = OK;
            break;
        }
        case GET_CONFIG: {
            uint32_t cmd = 0;
            int32_t ch = 0;
            if (!r.u32(cmd) || !r.i32(ch) || !r.atEnd()) {
                malformed = true;
                break;
            }
            const Device& dev = d->def;
            answer = CONFIG;
            if (cmd == 1062) {
                if (!dev.ipSupport) {
                    err = 23;
                    break;
                }
                KVX_IPCHANNEL_CFG cfg = ipChannelConfig(dev);
                w.bytes(&cfg, sizeof cfg);
            } else if (cmd == 1002) {
                // Names are served for all 64 IP positions, configured or not: with ipFirst 33
                // that is 33 to 96. The picture settings below need a channel that exists.
                if (!dev.isAnalog(ch) && !(dev.ipSupport && ch >= dev.ipFirst && ch < dev.ipFirst + 64)) {
                    err = 4;
                    break;
                }
                KVX_CHANNELNAME_CFG cfg = channelNameConfig(dev, ch);
                w.bytes(&cfg, sizeof cfg);
            } else if (cmd == 1040) {
                if (!dev.channelExists(ch)) {
                    err = 4;
                    break;
                }
                KVX_PICTURE_CFG cfg = pictureConfig(dev, ch);
                w.bytes(&cfg, sizeof cfg);
            } else {
                err = 23;
            }
            break;
        }
        case SNAPSHOT: {
            int32_t ch = 0;
            uint16_t size = 0, quality = 0;
            if (!r.i32(ch) || !r.u16(size) || !r.u16(quality) || !r.atEnd()) {
                malformed = true;
                break;
            }
            if (!d->def.channelExists(ch)) {
                err = 4;
                break;
            }
            // An empty set means that every size is accepted.
            if (!d->def.snapshotSizes.empty() && !d->def.snapshotSizes.count(size)) {
                err = 23;
                break;
            }
            // Written into the image so that a client can tell which device, channel and size the
            // picture was made for.
            std::string comment = "recorder-sim device=" + d->def.name + " channel=" + std::to_string(ch) +
                                  " size=" + std::to_string(size);
            auto jpeg = makeJpeg(comment);
            w.bytes(jpeg.data(), jpeg.size());
            answer = JPEG;
            break;
        }
        default:
            malformed = true;
            break;
        }
        // A request that cannot be parsed ends the session, whereas an error code below leaves it
        // open.
        if (malformed) {
            sendError(fd, 11, kIoTimeoutMs);
            break;
        }
        if (err)
            alive = sendAnswerError(fd, err, fl) == Io::Ok;
        else
            alive = sendAnswer(fd, answer, w.data(), fl) == Io::Ok;
    }
    // Covers every way out of the loop other than logout, such as a client that just disconnects.
    endSession();
}

// Checks the request, answers PLAY_OK with the byte total, waits for PLAY_START, streams DATA
// frames and finishes with END. There is no second thread: client commands are read from the same
// socket between frames. The faults are copied once at the start, so later fault commands affect
// new playbacks only.
void Server::servePlayback(int fd, const std::shared_ptr<DeviceRt>& d, const std::vector<uint8_t>& open) {
    uint8_t token[kTokenSize];
    uint8_t mode = 0, stream = 0;
    int32_t ch = 0;
    KVX_TIME s{}, e{};
    Reader r(open);
    if (!r.bytes(token, kTokenSize) || !r.u8(mode) || !r.i32(ch) || !r.u8(stream) || !r.time(s) || !r.time(e) ||
        !r.atEnd()) {
        sendError(fd, 11, kIoTimeoutMs);
        return;
    }
    Faults fl;
    bool known = false;
    {
        std::lock_guard<std::mutex> lk(d->mu);
        fl = d->faults;
        known = d->tokens.count(std::string(reinterpret_cast<char*>(token), kTokenSize)) > 0;
    }
    // The first failing check decides the code: token, then times and mode, then channel, then the
    // forced error. An empty span is refused, so start must lie before end.
    uint32_t err = 0;
    int chosen = -1;
    uint64_t total = 0;
    if (!known)
        err = 47;
    else if (!validTime(s) || !validTime(e) || toSeconds(s) >= toSeconds(e) || mode > PLAY_BY_STREAM ||
             (mode == PLAY_BY_STREAM && stream > 1))
        err = 17;
    else if (!d->def.channelExists(ch))
        err = 4;
    else if (fl.playError)
        err = static_cast<uint32_t>(fl.playError);
    if (!err) {
        // Playback by time picks the stream itself. When neither stream has bytes, chosen is -1,
        // total stays 0 and the client gets 33.
        chosen = mode == PLAY_BY_TIME ? adaptiveStream(d->def, ch, toSeconds(s), toSeconds(e)) : stream;
        if (chosen >= 0) total = spanBytes(d->def, ch, chosen, toSeconds(s), toSeconds(e));
        if (total == 0) err = 33;
    }
    if (err) {
        sendError(fd, err, kIoTimeoutMs);
        return;
    }
    SpanKey key;
    key.device = d->def.name;
    key.channel = ch;
    key.stream = static_cast<uint8_t>(chosen);
    key.start = toSeconds(s);
    key.end = toSeconds(e);
    {
        // Registering the socket lets the break command and a load shut it down. There is no
        // return between here and the block at the end that undoes it.
        std::lock_guard<std::mutex> lk(d->mu);
        d->playFds.insert(fd);
        ++d->c.playbacks;
    }
    Writer w;
    w.u64(total);

    bool started = false;
    // Bytes per second, with 0 for no limit. rateStart and rateSent measure from the last start or
    // speed command, not from the beginning of the stream.
    int64_t rateBps = 0;
    auto rateStart = Clock::now();
    uint64_t rateSent = 0;
    uint64_t off = 0;
    // Percentages become byte offsets: with a total of 1000, breakAt 25 gives 250 and breakAt 0
    // breaks before the first byte. UINT64_MAX lies beyond any stream and so turns the fault off.
    const uint64_t breakOff = fl.breakAt >= 0 ? total * static_cast<uint64_t>(fl.breakAt) / 100 : UINT64_MAX;
    const uint64_t stallOff = fl.stallAt >= 0 ? total * static_cast<uint64_t>(fl.stallAt) / 100 : UINT64_MAX;
    const uint64_t dripOff = fl.dripAt >= 0 ? total * static_cast<uint64_t>(fl.dripAt) / 100 : UINT64_MAX;

    // Reads one control frame when one arrives within waitMs; false ends the playback.
    auto command = [&](int waitMs) -> bool {
        pollfd p{fd, POLLIN, 0};
        int pr = ::poll(&p, 1, waitMs);
        // No command within the time is normal and lets the playback go on.
        if (pr == 0 || (pr < 0 && errno == EINTR)) return !stop_;
        if (pr < 0) return false;
        Frame f;
        Io io = readFrame(fd, f, kIoTimeoutMs, kIoTimeoutMs, 64, &stop_);
        if (io != Io::Ok) {
            if (io == Io::Malformed) sendError(fd, 11, kIoTimeoutMs);
            return false;
        }
        Reader cr(f.payload);
        if (f.type == PLAY_START && cr.atEnd()) {
            // A repeated PLAY_START is accepted but must not restart the rate measurement.
            if (!started) {
                started = true;
                rateStart = Clock::now();
                rateSent = 0;
            }
            return true;
        }
        int32_t kbps = 0;
        if (f.type == PLAY_SPEED && cr.i32(kbps) && cr.atEnd() && kbps >= 0) {
            ++d->c.speedCommands;
            d->c.lastKbps = kbps;
            // Kilobits per second times 1000 / 8: 800 becomes 100000 bytes per second, and 0
            // removes the limit.
            rateBps = static_cast<int64_t>(kbps) * 125;
            // Measuring starts afresh so that bytes sent at the old speed do not count against the
            // new one.
            rateStart = Clock::now();
            rateSent = 0;
            return true;
        }
        sendError(fd, 11, kIoTimeoutMs);
        return false;
    };

    bool alive = writeFrame(fd, PLAY_OK, w.data(), kIoTimeoutMs) == Io::Ok;
    auto waitStart = Clock::now();
    // Speed commands are accepted here too, so a client can set the rate before the first byte
    // flows.
    while (alive && !started && !stop_) {
        alive = command(200);
        if (Clock::now() - waitStart > kMaxIdle) alive = false;
    }
    std::vector<uint8_t> buf;
    while (alive && started && off < total && !stop_) {
        // Picks up a waiting command before each frame without delaying the stream.
        if (!command(0)) {
            alive = false;
            break;
        }
        // Tested before the stall, so the break wins when both are at the same offset. The
        // connection ends without an END frame.
        if (off >= breakOff) {
            ::shutdown(fd, SHUT_RDWR);
            alive = false;
            break;
        }
        // No more data goes out, but commands are still read, so the stall ends when the client
        // leaves or kMaxIdle has passed.
        if (off >= stallOff) {
            auto stallStart = Clock::now();
            while (!stop_ && command(200) && Clock::now() - stallStart < kMaxIdle) {
            }
            alive = false;
            break;
        }
        // Unthrottled streams go in the largest frames the protocol allows,
        // cut at multiples of the frame size in the stream (after the header,
        // the first frame fills up the first 64 KiB).
        // From the drip point on, frames of drip_bytes go out whole, one
        // every drip_ms, or (drip_bytes 0) each frame goes out byte by byte.
        const bool dripping = off >= dripOff;
        // A limited stream sends about a tenth of a second per frame: 100000 bytes per second
        // gives 10000 bytes. The bounds keep very slow rates from making tiny frames and fast ones
        // from making huge ones.
        uint64_t chunk = rateBps > 0 ? std::clamp<int64_t>(rateBps / 10, 512, 32768) : kMaxDataChunk;
        if (dripping && fl.dripBytes > 0) chunk = static_cast<uint64_t>(fl.dripBytes);
        // Type 1 marks header bytes and 2 the rest; the cut below keeps one frame from holding
        // both.
        uint8_t dataType = off < kHeaderBytes ? 1 : 2;
        if (off < kHeaderBytes)
            chunk = std::min<uint64_t>(chunk, kHeaderBytes - off);
        else if (rateBps == 0)
            chunk = std::min<uint64_t>(chunk, kMaxDataChunk - off % kMaxDataChunk);
        // Also cuts at the next fault offset, so the stream stops exactly there: at offset 200
        // with a break at 250, at most 50 bytes go out. Offsets already passed no longer limit the
        // frame.
        chunk = std::min({chunk, total - off, breakOff > off ? breakOff - off : chunk,
                          stallOff > off ? stallOff - off : chunk, dripOff > off ? dripOff - off : chunk});
        // A frame waits until the rate allows all of its bytes. At 100000 bytes per second, a
        // first frame of 10000 right after the start waits about 101 ms. Dripping has its own pace
        // and skips this.
        if (rateBps > 0 && !dripping) {
            double elapsed = std::chrono::duration<double>(Clock::now() - rateStart).count();
            double allowed = static_cast<double>(rateBps) * elapsed;
            if (static_cast<double>(rateSent + chunk) > allowed) {
                double waitS = (static_cast<double>(rateSent + chunk) - allowed) / static_cast<double>(rateBps);
                int waitMs = static_cast<int>(waitS * 1000) + 1;
                // The wait happens inside command(), so a new speed takes effect at once; the 200
                // ms cap keeps a stop from waiting longer. The loop then works out frame and rate
                // again.
                if (!command(std::min(waitMs, 200))) alive = false;
                continue;
            }
        }
        // The frame is built in place and sent with one call: frame header,
        // data type, stream bytes.
        const size_t payload = 1 + chunk;
        buf.resize(kHeaderSize + payload);
        std::memcpy(buf.data(), kMagic, 4);
        buf[4] = kVersion;
        buf[5] = DATA;
        buf[6] = 0;
        buf[7] = 0;
        // The length is little-endian and includes the data type byte: 65537 goes out as 1, 0, 1,
        // 0.
        for (int i = 0; i < 4; ++i) buf[8 + i] = static_cast<uint8_t>(payload >> (8 * i));
        buf[kHeaderSize] = dataType;
        payloadBytes(key, off, buf.data() + kHeaderSize + 1, chunk);
        // In the byte-by-byte case the frame header drips too, so the client sees even that arrive
        // slowly.
        const bool sent = dripping && fl.dripBytes == 0 ? drip(fd, buf.data(), buf.size(), fl.dripMs)
                                                        : sendAll(fd, buf.data(), buf.size(), kSendTimeoutMs) == Io::Ok;
        if (!sent) {
            alive = false;
            break;
        }
        // Advanced only after the whole frame is sent, and by stream bytes alone, without the
        // frame header and type byte.
        off += chunk;
        rateSent += chunk;
        d->c.bytes += chunk;
        // No pause after the last bytes, so END follows directly.
        if (dripping && fl.dripBytes > 0 && off < total && !pause(fl.dripMs)) {
            alive = false;
            break;
        }
    }
    // END carries the byte count and is sent only after a complete stream, which lets the client
    // tell a finished playback from a broken one.
    if (alive && off == total && !stop_) {
        Writer end;
        end.u64(off);
        if (writeFrame(fd, END, end.data(), kIoTimeoutMs) == Io::Ok) {
            // Let the client close first, bounded.
            auto endStart = Clock::now();
            while (!stop_ && command(200) && Clock::now() - endStart < std::chrono::seconds(30)) {
            }
        }
    }
    {
        // Removed before the connection thread closes the socket, so playFds does not hold a
        // descriptor that might be reused.
        std::lock_guard<std::mutex> lk(d->mu);
        d->playFds.erase(fd);
        --d->c.playbacks;
    }
}

// ---- Resolve server -----------------------------------------------------------------------------

void Server::serveResolver(int fd) {
    // One question and one answer per connection.
    Frame f;
    Io io = readFrame(fd, f, kIoTimeoutMs, kIoTimeoutMs, 1024, &stop_);
    if (io != Io::Ok) {
        if (io == Io::Malformed) sendError(fd, 11, kIoTimeoutMs);
        return;
    }
    std::string name, serial;
    Reader r(f.payload);
    if (f.type != RESOLVE || !r.text(name) || !r.text(serial) || !r.atEnd()) {
        sendError(fd, 11, kIoTimeoutMs);
        return;
    }
    std::string address;
    uint16_t port = 0;
    bool found = false;
    {
        // Held for the whole lookup, because a load replaces both the table and the devices.
        std::lock_guard<std::mutex> lk(mu_);
        for (const auto& e : scenario_.resolve) {
            // Name or serial is enough. Empty fields in the table match nothing, so an entry with
            // only a serial is not found by a request with an empty name.
            bool match = (!e.name.empty() && e.name == name) || (!e.serial.empty() && e.serial == serial);
            if (!match) continue;
            if (!e.device.empty()) {
                // Uses the device's bound port, which matters when its configured port is 0. If
                // the device is not there, the search goes on with the next entry.
                auto it = devices_.find(e.device);
                if (it == devices_.end()) continue;
                address = it->second->def.address;
                port = it->second->port;
            } else {
                address = e.address;
                port = e.port;
            }
            found = true;
            break;
        }
    }
    if (!found) {
        sendError(fd, 29, kIoTimeoutMs);
        return;
    }
    Writer w;
    w.text(address);
    w.u16(port);
    writeFrame(fd, RESOLVED, w.data(), kIoTimeoutMs);
}

// ---- Control channel ---------------------------------------------------------------------------

void Server::serveControl(int fd) {
    // Bytes gather here until a line is complete. Several lines in one packet are answered in
    // order, and half a line waits for the rest.
    std::string buf;
    char chunk[512];
    while (!stop_) {
        size_t nl = buf.find('\n');
        if (nl != std::string::npos) {
            std::string line = buf.substr(0, nl);
            buf.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            std::string reply = control(line) + "\n";
            if (sendAll(fd, reply.data(), reply.size(), kIoTimeoutMs) != Io::Ok) return;
            continue;
        }
        // Reached only when buf holds no newline, so the limit applies to a single unfinished line
        // and not to a queue of short ones.
        if (buf.size() > 4096) {
            std::string reply = "ERR line too long\n";
            sendAll(fd, reply.data(), reply.size(), kIoTimeoutMs);
            return;
        }
        pollfd p{fd, POLLIN, 0};
        int pr = ::poll(&p, 1, 200);
        if (pr == 0 || (pr < 0 && errno == EINTR)) continue;
        if (pr < 0) return;
        ssize_t k = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (k == 0) return;
        if (k < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            return;
        }
        buf.append(chunk, static_cast<size_t>(k));
    }
}

// Runs one command and returns a single reply line, starting with OK or ERR, without the newline.
std::string Server::control(const std::string& line) {
    std::vector<std::string> words;
    std::string error;
    if (!splitWords(line, words, error)) return "ERR " + error;
    if (words.empty()) return "ERR empty command";
    const std::string& cmd = words[0];
    // Holds mu_ only for the lookup. The shared pointer stays valid if a load follows, and the
    // caller can then lock the device without holding mu_.
    auto device = [&](const std::string& name) -> std::shared_ptr<DeviceRt> {
        std::lock_guard<std::mutex> lk(mu_);
        auto it = devices_.find(name);
        return it == devices_.end() ? nullptr : it->second;
    };
    if (cmd == "ping") return "OK pong";
    if (cmd == "help")
        return "OK commands: ping devices counters [DEVICE] fault DEVICE key=value... drop DEVICE break DEVICE "
               "reset [DEVICE] load PATH stop";
    if (cmd == "devices") {
        std::lock_guard<std::mutex> lk(mu_);
        std::string out = "OK";
        for (const auto& d : scenario_.devices) {
            auto it = devices_.find(d.name);
            if (it != devices_.end()) out += " " + d.name + "=" + d.address + ":" + std::to_string(it->second->port);
        }
        if (scenario_.resolver)
            out += " resolver=" + scenario_.resolverAddress + ":" + std::to_string(resolverPort_);
        return out;
    }
    if (cmd == "counters") {
        std::vector<std::shared_ptr<DeviceRt>> ds;
        if (words.size() > 1) {
            auto d = device(words[1]);
            if (!d) return "ERR unknown device " + words[1];
            ds.push_back(d);
        } else {
            std::lock_guard<std::mutex> lk(mu_);
            for (auto& kv : devices_) ds.push_back(kv.second);
        }
        uint64_t logins = 0, logouts = 0, failures = 0, bytes = 0, searches = 0, speeds = 0;
        int64_t sessions = 0, playbacks = 0, kbps = -1;
        for (auto& d : ds) {
            speeds += d->c.speedCommands;
            // Speeds are not added up: the highest last speed among the chosen devices is shown,
            // or -1 when none has had a speed command.
            kbps = std::max<int64_t>(kbps, d->c.lastKbps);
            logins += d->c.logins;
            logouts += d->c.logouts;
            failures += d->c.loginFailures;
            sessions += d->c.sessions;
            playbacks += d->c.playbacks;
            bytes += d->c.bytes;
            searches += d->c.searches;
        }
        std::ostringstream os;
        os << "OK logins=" << logins << " logouts=" << logouts << " login_failures=" << failures
           << " sessions=" << sessions << " playbacks=" << playbacks << " bytes=" << bytes
           << " searches=" << searches << " speeds=" << speeds << " kbps=" << kbps;
        return os.str();
    }
    if (cmd == "fault") {
        if (words.size() < 3) return "ERR usage: fault DEVICE key=value...";
        auto d = device(words[1]);
        if (!d) return "ERR unknown device " + words[1];
        std::lock_guard<std::mutex> lk(d->mu);
        // Edits a copy, so a bad third pair leaves the first two without effect as well.
        Faults f = d->faults;
        for (size_t i = 2; i < words.size(); ++i) {
            size_t eq = words[i].find('=');
            if (eq == std::string::npos) return "ERR expected key=value: " + words[i];
            if (!setFault(f, words[i].substr(0, eq), words[i].substr(eq + 1), error)) return "ERR " + error;
        }
        // Without this, a user unlocked after reaching lockAfter would be locked again by the next
        // single wrong login.
        if (!f.locked) d->failedLogins = 0;
        d->faults = f;
        return "OK";
    }
    if (cmd == "drop" || cmd == "break") {
        if (words.size() != 2) return "ERR usage: " + cmd + " DEVICE";
        auto d = device(words[1]);
        if (!d) return "ERR unknown device " + words[1];
        std::lock_guard<std::mutex> lk(d->mu);
        // drop ends sessions and leaves playbacks running; break does the reverse. Threads remove
        // their sockets from these sets under the same lock before closing them, so each number
        // here still belongs to its connection.
        const auto& fds = cmd == "drop" ? d->sessionFds : d->playFds;
        for (int fd : fds) ::shutdown(fd, SHUT_RDWR);
        return "OK " + std::string(cmd == "drop" ? "dropped=" : "broken=") + std::to_string(fds.size());
    }
    if (cmd == "reset") {
        std::lock_guard<std::mutex> lk(mu_);
        for (auto& kv : devices_)
            if (words.size() < 2 || kv.first == words[1]) kv.second->c.reset();
        return "OK";
    }
    if (cmd == "load") {
        if (words.size() != 2) return "ERR usage: load PATH";
        auto sc = std::make_unique<Scenario>();
        // Parsed on this thread before anything is handed over, so a file with errors leaves the
        // running scenario as it is.
        if (!parseScenarioFile(words[1], *sc, error)) return "ERR " + error;
        std::unique_lock<std::mutex> lk(loadMu_);
        pending_ = std::move(sc);
        loadDone_ = false;
        // Waiting releases loadMu_, which applyPending needs to take the scenario and post its
        // result. A stop also ends the wait, and the next check tells the two apart.
        if (!loadCv_.wait_for(lk, std::chrono::seconds(10), [&] { return loadDone_ || stop_.load(); }))
            return "ERR load timed out";
        if (!loadDone_) return "ERR stopping";
        return loadResult_;
    }
    if (cmd == "stop") {
        // Only sets the flag; run() sees it after its current poll and then closes and joins the
        // connections.
        stop_ = true;
        return "OK stopping";
    }
    return "ERR unknown command " + cmd;
}

}  // namespace recsim
