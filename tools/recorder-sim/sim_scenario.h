#pragma once
// Scenario model of recorder-sim: devices, channels, recordings, faults and
// the resolve server's table. The text format is described in README.md.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "korvex_time.h"

namespace recsim {

constexpr size_t kMaxRecordingsPerDevice = 1000000;

struct Recording {
    int32_t channel = 0;
    uint8_t stream = 0;  // 0 main, 1 sub
    int64_t start = 0;   // civil seconds (see kvxwire::toSeconds)
    int64_t end = 0;
    uint32_t size = 0;
    uint8_t type = 0;    // record type
};

struct IpChannel {
    int index = 0;        // 0..63; camera number = ipFirst + index
    int kind = 0;         // stream source kind 0, 1 or 2
    int device = 1;       // IP device number 1..64 (kind 0)
    bool present = true;  // IP device entry present (kind 0)
    bool enabled = true;  // kinds 1 and 2
    std::string name;
    std::string address;
};

// Faults and limits; settable in the scenario and at run time.
struct Faults {
    int loginError = 0;      // every login fails with this code (0: off)
    int loginDelayMs = 0;    // answer logins this late
    bool locked = false;     // the user is locked (153)
    int lockAfter = 0;       // lock after this many failed logins in a row (0: never)
    int maxSessions = 64;    // more logins get 52
    int breakAt = -1;        // playbacks break after this percent of the bytes (-1: off)
    int stallAt = -1;        // playbacks stall after this percent of the bytes (-1: off)
    int findBusy = 0;        // the first N answers of each search are "busy"
    int findFailAfter = -1;  // each search fails after this many records (-1: off)
    int pageCap = 4000;      // one search returns at most this many records
    int findError = 0;       // opening a search fails with this code (0: off)
    int playError = 0;       // opening a playback fails with this code (0: off)
    int dripAt = -1;         // playbacks drip after this percent of the bytes (-1: off)
    int dripMs = 1000;       // pace of a drip: one byte (or frame) every dripMs
    int dripBytes = 0;       // stream bytes of each dripped frame (0: frames go out byte by byte)
    bool dripAnswers = false; // session answers (the login's too) go out byte by byte
    bool edgeFiles = false;  // searches also return records that only touch the window
};

// Sets one fault by its scenario key; false with a message on a bad key or value.
bool setFault(Faults& f, const std::string& key, const std::string& value, std::string& error);

struct Device {
    std::string name;
    std::string address = "127.0.0.1";
    uint16_t port = 0;
    std::string user = "admin";
    std::string password;
    std::string serial;
    int analog = 4;
    int first = 1;
    int ipFirst = 33;
    bool ipSupport = true;
    std::map<int, std::string> names;   // camera number -> on-screen name
    std::map<int, int> resolutions;     // camera number -> resolution code
    std::vector<IpChannel> ipChannels;  // configured stream source entries
    std::set<int> snapshotSizes;        // supported size codes (empty: all)
    std::vector<Recording> recordings;  // sorted by start, end, type, stream
    Faults faults;

    bool isAnalog(int ch) const { return ch >= first && ch < first + analog; }
    const IpChannel* ipEntry(int index) const;
    bool ipConfigured(int index) const;
    // A channel that can record: analog, or an IP channel whose entry is configured.
    bool channelExists(int ch) const;
    std::string channelName(int ch) const;
    int resolution(int ch) const;
};

struct ResolveEntry {
    std::string name;
    std::string serial;
    std::string device;   // answer with this device's address and port, or
    std::string address;  // with this fixed address
    uint16_t port = 0;
};

struct Scenario {
    std::vector<Device> devices;
    bool resolver = false;
    std::string resolverAddress = "127.0.0.1";
    uint16_t resolverPort = 0;
    std::vector<ResolveEntry> resolve;
    std::string controlAddress = "127.0.0.1";
    uint16_t controlPort = 0;

    const Device* device(const std::string& name) const;
};

// Today's local date at 00:00:00 as civil seconds.
int64_t todayStart();

// Parses a scenario; "today" in times is todayStart(). Every address must be
// inside 127.0.0.0/8.
bool parseScenario(const std::string& text, Scenario& out, std::string& error);
bool parseScenarioFile(const std::string& path, Scenario& out, std::string& error);

// Splits a line into words; "double quotes" group, \" and \\ escape.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error);

// Search: records of a channel overlapping [start, end] (zero-length records
// count when they lie inside it; with edges, also records that end at start
// or begin at end), filtered by record type (255: all) and stream code
// (3 main, 1 sub, 0 all), sorted by start, at most cap.
std::vector<Recording> searchRecordings(const Device& d, int channel, int type, int streamCode,
                                        int64_t start, int64_t end, size_t cap, bool edges = false);

// Bytes a playback of [start, end) streams for a channel and stream.
uint64_t spanBytes(const Device& d, int channel, int stream, int64_t start, int64_t end);
// Stream chosen by a playback by time: main when it holds bytes in the span,
// else sub; -1 when neither does.
int adaptiveStream(const Device& d, int channel, int64_t start, int64_t end);

}  // namespace recsim
