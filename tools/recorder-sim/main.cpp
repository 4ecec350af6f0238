// recorder-sim: serves simulated recorders on loopback addresses.
//
//   recorder-sim --scenario FILE [--control-port N] [--control-address A]
//
// Prints one line per listener ("device NAME ADDRESS PORT", "resolver ADDRESS
// PORT", "control ADDRESS PORT") and then "READY"; stops on SIGINT, SIGTERM
// or the control command "stop".
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "sim_scenario.h"
#include "sim_server.h"

namespace {

// Set by the signal handler, read by the watcher thread: a lock-free atomic is
// safe in both places.
std::atomic<int> g_signalled{0};
static_assert(std::atomic<int>::is_always_lock_free, "signal flag must be lock-free");

void onSignal(int) { g_signalled = 1; }

int usage() {
    std::cerr << "usage: recorder-sim --scenario FILE [--control-port N] [--control-address 127.x.y.z]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scenarioPath, controlAddress;
    long controlPort = -1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--scenario" || a == "--control-port" || a == "--control-address") && i + 1 < argc) {
            std::string v = argv[++i];
            if (a == "--scenario") scenarioPath = v;
            else if (a == "--control-address") controlAddress = v;
            else {
                char* end = nullptr;
                controlPort = std::strtol(v.c_str(), &end, 10);
                if (*end != '\0' || controlPort < 0 || controlPort > 65535) return usage();
            }
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            return usage();
        }
    }
    if (scenarioPath.empty()) return usage();

    recsim::Scenario sc;
    std::string error;
    if (!recsim::parseScenarioFile(scenarioPath, sc, error)) {
        std::cerr << "recorder-sim: " << scenarioPath << ": " << error << "\n";
        return 2;
    }
    if (!controlAddress.empty()) sc.controlAddress = controlAddress;
    if (controlPort >= 0) sc.controlPort = static_cast<uint16_t>(controlPort);

    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    recsim::Server server(sc);
    if (!server.start(error)) {
        std::cerr << "recorder-sim: " << error << "\n";
        return 2;
    }
    std::cout << server.describe() << "READY" << std::endl;

    std::thread watcher([&server] {
        while (!g_signalled) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server.requestStop();
    });
    server.run();
    g_signalled = 1;
    watcher.join();
    std::cerr << "recorder-sim: stopped\n";
    return 0;
}
