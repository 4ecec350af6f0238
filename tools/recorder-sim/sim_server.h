#pragma once
// recorder-sim's network side: device listeners, sessions, searches,
// playbacks, the resolve server and the control channel.
#include <atomic>
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "korvex_wire.h"
#include "sim_scenario.h"

namespace recsim {

using kvxwire::Io;

struct Counters {
    std::atomic<uint64_t> logins{0};
    std::atomic<uint64_t> logouts{0};
    std::atomic<uint64_t> loginFailures{0};
    std::atomic<int64_t> sessions{0};
    std::atomic<int64_t> playbacks{0};
    std::atomic<uint64_t> bytes{0};
    std::atomic<uint64_t> searches{0};
    std::atomic<uint64_t> speedCommands{0};  // speed limits received by playbacks
    std::atomic<int64_t> lastKbps{-1};       // the latest of them (kbit/s), -1 none
    void reset();
};

class Server {
public:
    explicit Server(Scenario scenario);
    ~Server();

    // Binds every listener; false with a message when one cannot be bound.
    bool start(std::string& error);
    // Serves until a stop is requested (signal or control command).
    void run();
    void requestStop() { stop_ = true; }
    // Lines naming every listener with its bound port.
    std::string describe();

private:
    struct DeviceRt;
    struct Conn {
        std::thread thread;
        std::atomic<bool> done{false};
        int fd = -1;
    };
    enum class Kind { Device, Resolver, Control };
    struct Listener {
        int fd = -1;
        Kind kind = Kind::Device;
        std::shared_ptr<DeviceRt> device;
    };

    bool bindAll(const Scenario& sc, std::vector<Listener>& out, std::map<std::string, std::shared_ptr<DeviceRt>>& devs,
                 uint16_t& resolverPort, std::string& error);
    int bindListener(const std::string& address, uint16_t port, uint16_t& bound, std::string& error);
    void accept(const Listener& l);
    void reap(bool all);
    void applyPending();

    void serveDevice(int fd, std::shared_ptr<DeviceRt> d);
    void serveSession(int fd, const std::shared_ptr<DeviceRt>& d, const std::vector<uint8_t>& hello);
    void servePlayback(int fd, const std::shared_ptr<DeviceRt>& d, const std::vector<uint8_t>& open);
    void serveResolver(int fd);
    void serveControl(int fd);
    std::string control(const std::string& line);
    bool pause(int ms);
    // Sends bytes one at a time, paceMs apart; false when the peer is gone or
    // the simulator stops.
    bool drip(int fd, const uint8_t* data, size_t n, int paceMs);
    // Sends a session answer (an ERROR with code when type is ERROR and no
    // payload is given), dripped when the device's faults ask for it.
    Io sendAnswer(int fd, uint8_t type, const std::vector<uint8_t>& payload, const Faults& fl);
    Io sendAnswerError(int fd, uint32_t code, const Faults& fl);

    Scenario scenario_;
    std::atomic<bool> stop_{false};
    std::mutex mu_;  // listeners, devices, connections, scenario
    std::vector<Listener> listeners_;
    Listener control_;
    uint16_t controlPort_ = 0;
    uint16_t resolverPort_ = 0;
    std::map<std::string, std::shared_ptr<DeviceRt>> devices_;
    std::list<std::unique_ptr<Conn>> conns_;

    // A scenario handed over by the control channel, applied by run().
    std::mutex loadMu_;
    std::condition_variable loadCv_;
    std::unique_ptr<Scenario> pending_;
    bool loadDone_ = false;
    std::string loadResult_;
};

}  // namespace recsim
