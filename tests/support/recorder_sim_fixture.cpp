/*
 * Runs the simulator as a child process and talks to it over two channels. The constructor parses
 * the scenario, saves it to a temporary file, spawns the program and reads its standard output
 * through a pipe until READY, collecting the addresses and ports it prints. Later requests go over
 * the reported control port, one TCP connection each. pid_ ties the process calls together: it is
 * positive while a child is still to be reaped, and running() and stop() set it back to -1 when
 * they reap it.
 */
#include "recorder_sim_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

namespace harbrook_test {

namespace {

using Clock = std::chrono::steady_clock;

// Returns the path of the new file, or an empty string when it cannot be created or fully written.
// mkstemp replaces the X's in place, hence the writable, null-terminated copy of the template.
std::string tempScenarioPath(const std::string& text) {
    const char* dir = std::getenv("TMPDIR");
    std::string tmpl = std::string(dir && *dir ? dir : "/tmp") + "/recorder-sim-XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return "";
    size_t off = 0;
    // write may take only part of the text, so the loop goes on from the offset reached.
    while (off < text.size()) {
        ssize_t k = ::write(fd, text.data() + off, text.size() - off);
        if (k <= 0) break;
        off += static_cast<size_t>(k);
    }
    ::close(fd);
    return off == text.size() ? std::string(name.data()) : std::string();
}

// Takes one line without its newline from buf, reading more from fd as needed. Bytes after the
// newline stay in buf for the next call, so the same buf must be passed for the same fd. False on
// timeout, error or end of input, even when buf holds an unfinished line.
bool readLine(int fd, std::string& buf, std::string& line, Clock::time_point deadline) {
    for (;;) {
        size_t nl = buf.find('\n');
        if (nl != std::string::npos) {
            line = buf.substr(0, nl);
            buf.erase(0, nl + 1);
            return true;
        }
        // Recomputed each round: the deadline bounds the whole call, however many small chunks or
        // interrupted polls it takes.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        char chunk[512];
        ssize_t k = ::read(fd, chunk, sizeof chunk);
        if (k <= 0) return false;
        buf.append(chunk, static_cast<size_t>(k));
    }
}

}  // namespace

// The environment variable wins over the compiled-in directory; with neither, the path is relative
// to the working directory. An empty variable counts as unset.
std::string RecorderSim::executable() {
    const char* env = std::getenv("HARBROOK_BIN_DIR");
    std::string dir = env && *env ? env : "";
#ifdef HARBROOK_BIN_DIR
    if (dir.empty()) dir = HARBROOK_BIN_DIR;
#endif
    if (dir.empty()) dir = "build/bin";
    return dir + "/recorder-sim";
}

RecorderSim::RecorderSim(const std::string& scenarioText) {
    std::string perr;
    // Parsed here before anything is started, so a bad scenario gives a readable error and
    // scenario_ can supply expected values.
    if (!recsim::parseScenario(scenarioText, scenario_, perr)) {
        error_ = "scenario: " + perr;
        return;
    }
    scenarioPath_ = tempScenarioPath(scenarioText);
    if (scenarioPath_.empty()) {
        error_ = "cannot write the scenario file";
        return;
    }
    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the child, except for the copy that dup2 makes as
    // its standard output.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error_ = "pipe failed";
        return;
    }
    // Spawned without copying this process: a fork would make every page of
    // the caller copy-on-write, and its next write to each one fault.
    std::string exe = executable();
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::string scenarioArg = "--scenario";
    char* argv[] = {&exe[0], &scenarioArg[0], &scenarioPath_[0], nullptr};
    pid_t pid = -1;
    // posix_spawn returns the error number itself, which is why strerror gets spawned and not
    // errno.
    const int spawned = ::posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    // With the parent's write end closed, a child that exits early ends the pipe, and the loop
    // below stops at once instead of waiting out its deadline.
    if (spawned != 0) {
        error_ = "recorder-sim could not be started (" + exe + "): " + std::strerror(spawned);
        ::close(pipeFds[0]);
        return;
    }
    // Stored before the wait for READY, so the destructor also stops a child that never gets that
    // far.
    pid_ = pid;
    outFd_ = pipeFds[0];

    std::string buf, line;
    auto deadline = Clock::now() + std::chrono::seconds(20);
    bool ready = false;
    while (readLine(outFd_, buf, line, deadline)) {
        std::istringstream is(line);
        std::string kind, name, addr;
        unsigned port = 0;
        is >> kind;
        if (kind == "READY") {
            ready = true;
            break;
        }
        if (kind == "device" && (is >> name >> addr >> port)) devices_[name] = {addr, static_cast<uint16_t>(port)};
        if (kind == "resolver" && (is >> addr >> port)) {
            resolverAddress_ = addr;
            resolverPort_ = static_cast<uint16_t>(port);
        }
        if (kind == "control" && (is >> addr >> port)) {
            controlAddress_ = addr;
            controlPort_ = static_cast<uint16_t>(port);
        }
    }
    if (!ready) error_ = "recorder-sim did not become ready (" + exe + ")";
}

// The child is stopped before its pipe is closed, as output to a pipe without a reader would raise
// SIGPIPE in it.
RecorderSim::~RecorderSim() {
    stop();
    if (outFd_ >= 0) ::close(outFd_);
    if (!scenarioPath_.empty()) ::unlink(scenarioPath_.c_str());
}

std::string RecorderSim::address(const std::string& device) const {
    auto it = devices_.find(device);
    return it == devices_.end() ? std::string() : it->second.first;
}

uint16_t RecorderSim::port(const std::string& device) const {
    auto it = devices_.find(device);
    return it == devices_.end() ? 0 : it->second.second;
}

// The reply comes back without its newline; a failed connect, a short send or 20 seconds without a
// full line all give an empty string.
std::string RecorderSim::command(const std::string& line) {
    if (pid_ <= 0 || controlPort_ == 0) return "";
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return "";
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(controlPort_);
    ::inet_pton(AF_INET, controlAddress_.c_str(), &sa.sin_addr);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
        std::string out = line + "\n";
        if (::send(fd, out.data(), out.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(out.size())) {
            std::string buf;
            readLine(fd, buf, reply, Clock::now() + std::chrono::seconds(20));
        }
    }
    ::close(fd);
    return reply;
}

// An empty device name sends the bare "counters" command. Unless the reply starts with OK, the
// result keeps its defaults and valid stays false.
SimCounters RecorderSim::counters(const std::string& device) {
    SimCounters c;
    std::string reply = command(device.empty() ? "counters" : "counters " + device);
    std::istringstream is(reply);
    std::string word;
    is >> word;
    if (word != "OK") return c;
    while (is >> word) {
        // "logins=3" splits at index 6 into the key "logins" and the value 3. Words without '='
        // and unknown keys are ignored.
        size_t eq = word.find('=');
        if (eq == std::string::npos) continue;
        std::string k = word.substr(0, eq);
        long long v = std::atoll(word.c_str() + eq + 1);
        if (k == "logins") c.logins = static_cast<uint64_t>(v);
        else if (k == "logouts") c.logouts = static_cast<uint64_t>(v);
        else if (k == "login_failures") c.loginFailures = static_cast<uint64_t>(v);
        else if (k == "sessions") c.sessions = v;
        else if (k == "playbacks") c.playbacks = v;
        else if (k == "bytes") c.bytes = static_cast<uint64_t>(v);
        else if (k == "searches") c.searches = static_cast<uint64_t>(v);
        else if (k == "speeds") c.speeds = static_cast<uint64_t>(v);
        else if (k == "kbps") c.kbps = v;
    }
    c.valid = true;
    return c;
}

// Not a pure query: a child found to have ended is reaped here, its exit status is dropped, and a
// later stop() returns true.
bool RecorderSim::running() {
    if (pid_ <= 0) return false;
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

bool RecorderSim::stop() {
    if (pid_ <= 0) return true;
    command("stop");
    // These ten seconds start after command() returns, which may itself have waited 20 seconds for
    // a reply.
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        int status = 0;
        pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            pid_ = -1;
            // A crash or a non-zero exit code counts as false, like the forced kill below.
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return false;
}

}  // namespace harbrook_test
