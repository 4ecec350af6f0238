#pragma once
// Test helper: runs build/bin/recorder-sim as a child process on loopback.
//
//   RecorderSim sim(R"(
//     device nvr1 user=admin password=pw analog=4
//     records nvr1 ch=1 stream=main start=todayT08:00:00 count=3 length=60 size=6000
//   )");
//   ASSERT_TRUE(sim.ok()) << sim.error();
//   KVX_Login_V30(sim.address("nvr1").c_str(), sim.port("nvr1"), "admin", "pw", &info);
//   sim.command("fault nvr1 break_at=50");
//   sim.counters("nvr1").logins;
//
// Every device, resolver and control port 0 in the scenario is bound to a
// free port by the simulator and reported back. The destructor stops the
// simulator (control command, then SIGKILL after a grace period).
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>

#include "sim_payload.h"
#include "sim_scenario.h"

namespace harbrook_test {

struct SimCounters {
    uint64_t logins = 0;
    uint64_t logouts = 0;
    uint64_t loginFailures = 0;
    int64_t sessions = 0;
    int64_t playbacks = 0;
    uint64_t bytes = 0;
    uint64_t searches = 0;
    uint64_t speeds = 0;    // speed limits received by playbacks
    int64_t kbps = -1;      // the latest limit (kbit/s), -1 none
    bool valid = false;
};

class RecorderSim {
public:
    // Writes the scenario to a temporary file and starts the simulator.
    explicit RecorderSim(const std::string& scenarioText);
    ~RecorderSim();
    RecorderSim(const RecorderSim&) = delete;
    RecorderSim& operator=(const RecorderSim&) = delete;

    bool ok() const { return pid_ > 0 && error_.empty(); }
    const std::string& error() const { return error_; }

    std::string address(const std::string& device) const;
    uint16_t port(const std::string& device) const;
    std::string resolverAddress() const { return resolverAddress_; }
    uint16_t resolverPort() const { return resolverPort_; }
    uint16_t controlPort() const { return controlPort_; }

    // Sends one control line and returns the reply line ("OK ..." or "ERR ...");
    // empty when the simulator does not answer.
    std::string command(const std::string& line);
    SimCounters counters(const std::string& device = "");

    // The parsed scenario, for expected sizes and contents.
    const recsim::Scenario& scenario() const { return scenario_; }
    const recsim::Device* device(const std::string& name) const { return scenario_.device(name); }

    // Stops the simulator; true when it ended by itself.
    bool stop();
    bool running();

    // Path of the recorder-sim executable (HARBROOK_BIN_DIR).
    static std::string executable();

private:
    pid_t pid_ = -1;
    int outFd_ = -1;
    std::string error_;
    std::string scenarioPath_;
    recsim::Scenario scenario_;
    std::map<std::string, std::pair<std::string, uint16_t>> devices_;
    std::string resolverAddress_;
    uint16_t resolverPort_ = 0;
    std::string controlAddress_ = "127.0.0.1";
    uint16_t controlPort_ = 0;
};

// The bytes a playback of a span streams, from offset, n bytes.
inline std::vector<uint8_t> expectedPayload(const std::string& device, int32_t channel, uint8_t stream,
                                            const KVX_TIME& start, const KVX_TIME& end, uint64_t offset,
                                            size_t n) {
    return recsim::payloadRange(recsim::spanKey(device, channel, stream, start, end), offset, n);
}

}  // namespace harbrook_test
