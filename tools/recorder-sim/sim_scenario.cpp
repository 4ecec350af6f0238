/*
 * Turns scenario text into devices, channels, recordings, faults and resolver entries, and answers
 * questions about recorded spans. Each text line loses its comment, is split into words, sorted
 * into positional words and key=value pairs, and handed to a parser that adds to one scenario
 * under construction. Lines act in order, so a device must be defined before the lines that name
 * it, and an IP channel before its recordings. A final pass checks addresses and sorts recordings
 * by start, an order the search and byte-count functions rely on. The caller's scenario is
 * replaced only when everything has succeeded.
 */
#include "sim_scenario.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "korvex_wire.h"

namespace recsim {

namespace {

// Accepts a decimal number only if it uses up the whole string and lies in lo..hi, so "12x" and ""
// both fail. On failure out keeps its old value, which lets callers preset a default.
bool toInt(const std::string& s, long long lo, long long hi, long long& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool toBool(const std::string& s, bool& out) {
    if (s == "1" || s == "yes" || s == "true") {
        out = true;
        return true;
    }
    if (s == "0" || s == "no" || s == "false") {
        out = false;
        return true;
    }
    return false;
}

// "today[+-N]" or "YYYY-MM-DD", then "T" and "HH:MM:SS".
bool toTime(const std::string& s, int64_t& out) {
    // The search is for a capital T, so the small t of "today" does not match. "today+1T08:30:00"
    // splits into "today+1" and "08:30:00" and yields the start of today plus 86400 plus 30600
    // seconds.
    size_t t = s.find('T');
    if (t == std::string::npos) return false;
    std::string day = s.substr(0, t), clock = s.substr(t + 1);
    int64_t base = 0;
    if (day.compare(0, 5, "today") == 0) {
        long long delta = 0;
        std::string rest = day.substr(5);
        if (!rest.empty()) {
            if (rest[0] != '+' && rest[0] != '-') return false;
            // The sign is cut off first and the range starts at 0, so "today+-5" is refused.
            if (!toInt(rest.substr(1), 0, 100000, delta)) return false;
            if (rest[0] == '-') delta = -delta;
        }
        base = todayStart() + delta * 86400;
    } else {
        KVX_TIME d{};
        char extra = 0;
        // The trailing %c catches leftovers: the result is 3 only if nothing follows the day, and
        // 4 for text such as "2024-01-02x".
        if (std::sscanf(day.c_str(), "%4d-%2d-%2d%c", &d.dwYear, &d.dwMonth, &d.dwDay, &extra) != 3) return false;
        if (!kvxwire::validTime(d)) return false;
        base = kvxwire::toSeconds(d);
    }
    int h = 0, m = 0, sec = 0;
    char extra = 0;
    if (std::sscanf(clock.c_str(), "%2d:%2d:%2d%c", &h, &m, &sec, &extra) != 3) return false;
    // %2d can also read a signed value such as "-1", hence the lower bounds.
    if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59) return false;
    out = base + h * 3600 + m * 60 + sec;
    return true;
}

// One scenario line after splitting: the first word, then the words without '=', then the
// key=value pairs. Quotes are already gone here, so a quoted word that contains '=' also counts as
// a pair.
struct Line {
    std::string keyword;
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
};

bool validName(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    // The cast matters because isalnum is undefined for negative char values other than EOF.
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')) return false;
    return true;
}

// The limit is in bytes, and bytes from 0x80 up pass, so UTF-8 text is accepted. Empty text passes
// too; callers that need a value test for that themselves.
bool validText(const std::string& s, size_t maxLen) {
    if (s.size() > maxLen) return false;
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// Applies lines to the scenario it refers to. Call line() for each line in text order, then
// finish() once; the scenario must outlive the parser. After a failed call the scenario may be
// partly changed and has to be dropped, as parseScenario does with its local copy.
class Parser {
public:
    explicit Parser(Scenario& sc) : sc_(sc) {}

    bool line(const Line& l, std::string& err);
    bool finish(std::string& err);

private:
    Device* device(const Line& l, std::string& err);
    bool take(const Line& l, const std::string& key, std::string& out);
    bool recording(const Line& l, bool repeated, std::string& err);
    bool checkKeys(const Line& l, std::initializer_list<const char*> keys, std::string& err);

    Scenario& sc_;
};

// Makes a misspelt key an error instead of letting it pass unnoticed. Positional words are not
// looked at, so each keyword checks their number itself.
bool Parser::checkKeys(const Line& l, std::initializer_list<const char*> keys, std::string& err) {
    for (const auto& kv : l.values) {
        bool known = false;
        for (const char* k : keys)
            if (kv.first == k) known = true;
        if (!known) {
            err = "unknown key '" + kv.first + "' for '" + l.keyword + "'";
            return false;
        }
    }
    return true;
}

// Leaves out untouched when the key is absent. The callers' pattern "take(...) && !toInt(...)"
// thus rejects an optional key only when it is present and malformed, while "!take(...) ||
// !toInt(...)" makes the key mandatory.
bool Parser::take(const Line& l, const std::string& key, std::string& out) {
    auto it = l.values.find(key);
    if (it == l.values.end()) return false;
    out = it->second;
    return true;
}

// The pointer refers into sc_.devices and is valid only until another device is appended, so it
// must not be kept from one line to the next.
Device* Parser::device(const Line& l, std::string& err) {
    if (l.positional.empty()) {
        err = "'" + l.keyword + "' needs a device name";
        return nullptr;
    }
    for (auto& d : sc_.devices)
        if (d.name == l.positional[0]) return &d;
    err = "unknown device '" + l.positional[0] + "'";
    return nullptr;
}

// Handles both "record" and "records". A single record is treated as a series with count 1 and gap
// 0 whose length comes from its end time, so both forms share the size rules and the loop at the
// end.
bool Parser::recording(const Line& l, bool repeated, std::string& err) {
    Device* d = device(l, err);
    if (!d) return false;
    if (repeated) {
        if (!checkKeys(l, {"ch", "stream", "start", "count", "length", "gap", "type", "size", "rate", "kbps"}, err))
            return false;
    } else if (!checkKeys(l, {"ch", "stream", "start", "end", "type", "size", "rate", "kbps"}, err)) {
        return false;
    }
    std::string v;
    long long ch = 0, type = 0, size = -1, rate = -1, count = 1, length = 0, gap = 0;
    int64_t start = 0, end = 0;
    // channelExists requires an analog channel or a configured IP entry, so an ipchannel line has
    // to come before the recordings that use it.
    if (!take(l, "ch", v) || !toInt(v, 1, 65535, ch) || !d->channelExists(static_cast<int>(ch))) {
        err = "missing or unknown channel";
        return false;
    }
    uint8_t stream = 0;
    if (take(l, "stream", v)) {
        if (v == "main") stream = 0;
        else if (v == "sub") stream = 1;
        else {
            err = "stream must be main or sub";
            return false;
        }
    }
    // The range ends at 254 because searchRecordings takes 255 to mean every type.
    if (take(l, "type", v) && !toInt(v, 0, 254, type)) {
        err = "bad record type";
        return false;
    }
    if (!take(l, "start", v) || !toTime(v, start)) {
        err = "missing or bad start time";
        return false;
    }
    if (repeated) {
        if (!take(l, "count", v) || !toInt(v, 1, static_cast<long long>(kMaxRecordingsPerDevice), count) ||
            !take(l, "length", v) || !toInt(v, 0, 86400 * 31, length) ||
            (take(l, "gap", v) && !toInt(v, 0, 86400 * 31, gap))) {
            err = "records needs count, length and optional gap";
            return false;
        }
    } else {
        // An end equal to the start is allowed and makes a recording of zero length.
        if (!take(l, "end", v) || !toTime(v, end) || end < start) {
            err = "missing or bad end time";
            return false;
        }
        length = end - start;
    }
    if (take(l, "size", v) && !toInt(v, 0, UINT32_MAX, size)) {
        err = "bad size";
        return false;
    }
    if (take(l, "rate", v) && !toInt(v, 0, UINT32_MAX, rate)) {
        err = "bad rate";
        return false;
    }
    long long kbps = -1;
    if (take(l, "kbps", v) && !toInt(v, 0, UINT32_MAX, kbps)) {
        err = "bad kbps";
        return false;
    }
    // Each of the three starts at -1 for "not given", so an explicit 0 still counts: "size=0
    // rate=0" is refused as two values, and "size=0" alone is accepted.
    if ((size >= 0) + (rate >= 0) + (kbps >= 0) != 1) {
        err = "give exactly one of size, rate and kbps";
        return false;
    }
    // One kilobit is 1000 bits or 125 bytes. With kbps=2000 the rate is 250000 bytes per second,
    // and a recording of 60 seconds gets 15000000 bytes.
    if (kbps >= 0) rate = kbps * 125;
    long long each = size >= 0 ? size : rate * length;
    // A recording of zero length holds no bytes, even when size was given.
    if (length == 0) each = 0;
    if (each > static_cast<long long>(UINT32_MAX)) {
        err = "recording larger than 4 GiB";
        return false;
    }
    // Tested before the loop, so a series is added whole or not at all.
    if (d->recordings.size() + static_cast<size_t>(count) > kMaxRecordingsPerDevice) {
        err = "too many recordings";
        return false;
    }
    for (long long i = 0; i < count; ++i) {
        Recording r;
        r.channel = static_cast<int32_t>(ch);
        r.stream = stream;
        // With length 600, gap 60 and count 3, the recordings begin 0, 660 and 1320 seconds after
        // start.
        r.start = start + i * (length + gap);
        r.end = r.start + length;
        r.size = static_cast<uint32_t>(each);
        r.type = static_cast<uint8_t>(type);
        d->recordings.push_back(r);
    }
    return true;
}

// Applies one line according to its keyword. On failure err holds the reason without a position;
// parseScenario puts the line number in front.
bool Parser::line(const Line& l, std::string& err) {
    std::string v;
    long long n = 0;
    if (l.keyword == "device") {
        if (!checkKeys(l, {"address", "port", "user", "password", "serial", "analog", "first", "ip_first",
                           "ip_support", "snapshot_sizes"},
                       err))
            return false;
        if (l.positional.size() != 1 || !validName(l.positional[0])) {
            err = "device needs one name of letters, digits, '-', '_' or '.'";
            return false;
        }
        // Keeps names unique, so the lookups that return the first match have just one candidate.
        if (sc_.device(l.positional[0])) {
            err = "device '" + l.positional[0] + "' defined twice";
            return false;
        }
        // Built as a local and appended after the last check, so a rejected line leaves no
        // half-filled device behind.
        Device d;
        d.name = l.positional[0];
        // The default serial must also pass the limit of 47 bytes below, so a device name longer
        // than 43 characters needs an explicit serial.
        d.serial = "SIM-" + d.name;
        if (take(l, "address", v)) d.address = v;
        if (take(l, "port", v)) {
            if (!toInt(v, 0, 65535, n)) {
                err = "bad port";
                return false;
            }
            d.port = static_cast<uint16_t>(n);
        }
        if (take(l, "user", v)) d.user = v;
        if (take(l, "password", v)) d.password = v;
        if (take(l, "serial", v)) d.serial = v;
        if (!validText(d.user, 63) || d.user.empty() || !validText(d.password, 63) || !validText(d.serial, 47)) {
            err = "user, password or serial too long or with control characters";
            return false;
        }
        if (take(l, "analog", v)) {
            if (!toInt(v, 0, 255, n)) {
                err = "bad analog count";
                return false;
            }
            d.analog = static_cast<int>(n);
        }
        if (take(l, "first", v)) {
            if (!toInt(v, 0, 255, n)) {
                err = "bad first channel";
                return false;
            }
            d.first = static_cast<int>(n);
        }
        if (take(l, "ip_first", v)) {
            // The upper bound leaves room for 64 IP channels: at 65471 the last one is 65534,
            // still within the 65535 that channel numbers may reach elsewhere.
            if (!toInt(v, 1, 65535 - 64, n)) {
                err = "bad ip_first";
                return false;
            }
            d.ipFirst = static_cast<int>(n);
        }
        if (take(l, "ip_support", v) && !toBool(v, d.ipSupport)) {
            err = "bad ip_support";
            return false;
        }
        if (take(l, "snapshot_sizes", v)) {
            std::stringstream ss(v);
            std::string item;
            // An empty item, as in "5,,6", fails in toInt; an empty list simply adds nothing.
            while (std::getline(ss, item, ',')) {
                if (!toInt(item, 0, 65535, n)) {
                    err = "bad snapshot_sizes";
                    return false;
                }
                d.snapshotSizes.insert(static_cast<int>(n));
            }
        }
        // The ranges may touch but not overlap. With first 1 and analog 32, ip_first 33 passes and
        // 32 fails. A shared number would be taken as analog by channelExists, hiding the IP
        // channel.
        if (d.first + d.analog > d.ipFirst && d.ipSupport && d.analog > 0) {
            err = "analog channels overlap the IP channels";
            return false;
        }
        sc_.devices.push_back(d);
        return true;
    }
    if (l.keyword == "channel") {
        Device* d = device(l, err);
        if (!d || !checkKeys(l, {"name", "resolution"}, err)) return false;
        if (l.positional.size() != 2 || !toInt(l.positional[1], 1, 65535, n)) {
            err = "channel needs a device and a camera number";
            return false;
        }
        int ch = static_cast<int>(n);
        // Tests the number range of the IP channels, not whether the entry is configured, so a
        // channel line may come before its ipchannel line.
        if (!d->isAnalog(ch) && !(ch >= d->ipFirst && ch < d->ipFirst + 64)) {
            err = "no such channel";
            return false;
        }
        if (take(l, "name", v)) {
            if (!validText(v, 31)) {
                err = "channel name longer than 31 bytes or with control characters";
                return false;
            }
            // A later line for the same channel replaces the earlier name.
            d->names[ch] = v;
        }
        if (take(l, "resolution", v)) {
            if (!toInt(v, 0, 255, n)) {
                err = "bad resolution";
                return false;
            }
            d->resolutions[ch] = static_cast<int>(n);
        }
        return true;
    }
    if (l.keyword == "ipchannel") {
        Device* d = device(l, err);
        if (!d || !checkKeys(l, {"kind", "dev", "present", "enabled", "name", "address"}, err)) return false;
        if (l.positional.size() != 2 || !toInt(l.positional[1], 0, 63, n)) {
            err = "ipchannel needs a device and an entry index 0..63";
            return false;
        }
        IpChannel c;
        c.index = static_cast<int>(n);
        if (take(l, "kind", v)) {
            if (!toInt(v, 0, 255, n)) {
                err = "bad kind";
                return false;
            }
            // Kinds other than 0, 1 and 2 are accepted here, but ipConfigured reports such an
            // entry as not configured.
            c.kind = static_cast<int>(n);
        }
        if (take(l, "dev", v)) {
            if (!toInt(v, 0, 255, n)) {
                err = "bad dev";
                return false;
            }
            c.device = static_cast<int>(n);
        }
        if ((take(l, "present", v) && !toBool(v, c.present)) || (take(l, "enabled", v) && !toBool(v, c.enabled))) {
            err = "bad present or enabled";
            return false;
        }
        if (take(l, "name", v)) {
            if (!validText(v, 31)) {
                err = "channel name longer than 31 bytes or with control characters";
                return false;
            }
            // Entry indexes start at 0 while names are kept by channel number: with ip_first 33,
            // entry 2 names channel 35.
            d->names[d->ipFirst + c.index] = v;
        }
        if (take(l, "address", v)) {
            // 15 bytes plus the terminator fill the 16-byte field that ipChannelConfig writes.
            if (!validText(v, 15)) {
                err = "bad IP device address";
                return false;
            }
            c.address = v;
        }
        for (const auto& other : d->ipChannels)
            if (other.index == c.index) {
                err = "ipchannel entry defined twice";
                return false;
            }
        d->ipChannels.push_back(c);
        return true;
    }
    if (l.keyword == "record") return recording(l, false, err);
    if (l.keyword == "records") return recording(l, true, err);
    if (l.keyword == "fault") {
        Device* d = device(l, err);
        if (!d) return false;
        // setFault rejects unknown keys itself, so checkKeys is not needed. Several fault lines
        // for one device add up, and a repeated key takes the latest value.
        for (const auto& kv : l.values)
            if (!setFault(d->faults, kv.first, kv.second, err)) return false;
        return true;
    }
    if (l.keyword == "resolver") {
        if (!checkKeys(l, {"address", "port"}, err)) return false;
        // The line alone switches the resolver on; without address and port it keeps the defaults.
        sc_.resolver = true;
        if (take(l, "address", v)) sc_.resolverAddress = v;
        if (take(l, "port", v)) {
            if (!toInt(v, 0, 65535, n)) {
                err = "bad port";
                return false;
            }
            sc_.resolverPort = static_cast<uint16_t>(n);
        }
        return true;
    }
    if (l.keyword == "resolve") {
        if (!checkKeys(l, {"name", "serial", "device", "address", "port"}, err)) return false;
        ResolveEntry e;
        take(l, "name", e.name);
        take(l, "serial", e.serial);
        if ((e.name.empty() && e.serial.empty()) || !validText(e.name, 64) || !validText(e.serial, 64)) {
            err = "resolve needs a name or a serial";
            return false;
        }
        // A device reference takes precedence: when it is given, address and port are not read.
        // The device must already be defined.
        if (take(l, "device", e.device)) {
            if (!sc_.device(e.device)) {
                err = "unknown device '" + e.device + "'";
                return false;
            }
        } else if (take(l, "address", e.address) && take(l, "port", v) && toInt(v, 0, 65535, n)) {
            // validText lets spaces through, so they are refused separately.
            if (!validText(e.address, 64) || e.address.find(' ') != std::string::npos) {
                err = "bad address";
                return false;
            }
            e.port = static_cast<uint16_t>(n);
        } else {
            err = "resolve needs device= or address= and port=";
            return false;
        }
        sc_.resolve.push_back(e);
        return true;
    }
    if (l.keyword == "control") {
        if (!checkKeys(l, {"address", "port"}, err)) return false;
        if (take(l, "address", v)) sc_.controlAddress = v;
        if (take(l, "port", v)) {
            if (!toInt(v, 0, 65535, n)) {
                err = "bad port";
                return false;
            }
            sc_.controlPort = static_cast<uint16_t>(n);
        }
        return true;
    }
    err = "unknown keyword '" + l.keyword + "'";
    return false;
}

// Does the work that needs the complete scenario: address checks, the comparison of devices with
// each other and the sorting of recordings, which may have been listed in whatever order.
bool Parser::finish(std::string& err) {
    auto loop = [&](const std::string& what, const std::string& a) {
        if (!kvxwire::isLoopbackV4(a)) {
            err = what + " address " + a + " is not a loopback address (127.0.0.0/8)";
            return false;
        }
        return true;
    };
    for (auto& d : sc_.devices) {
        if (!loop("device " + d.name, d.address)) return false;
        // Addresses are compared as text. Port 0 is exempt, so several devices may use it on one
        // address.
        for (const auto& o : sc_.devices)
            if (&o != &d && o.address == d.address && o.port == d.port && d.port != 0) {
                err = "devices " + o.name + " and " + d.name + " share an address and port";
                return false;
            }
        // searchRecordings and spanBytes stop at the first recording that starts too late. Without
        // this sort by start they would miss recordings listed after a later one.
        std::sort(d.recordings.begin(), d.recordings.end(), [](const Recording& a, const Recording& b) {
            if (a.start != b.start) return a.start < b.start;
            if (a.end != b.end) return a.end < b.end;
            if (a.type != b.type) return a.type < b.type;
            return a.stream < b.stream;
        });
    }
    // The resolver address matters only when a resolver line was given; the control address is
    // checked in every case.
    if (sc_.resolver && !loop("resolver", sc_.resolverAddress)) return false;
    return loop("control", sc_.controlAddress);
}

}  // namespace

// Sets the one fault field that key names, within a range of its own. A bad value or an unknown
// key fills error and leaves f as it was, so callers can apply settings one at a time.
bool setFault(Faults& f, const std::string& key, const std::string& value, std::string& error) {
    long long n = 0;
    auto num = [&](long long lo, long long hi, int& out) {
        if (!toInt(value, lo, hi, n)) {
            error = "bad value '" + value + "' for " + key;
            return false;
        }
        out = static_cast<int>(n);
        return true;
    };
    if (key == "login_error") return num(0, 100000, f.loginError);
    if (key == "login_delay_ms") return num(0, 600000, f.loginDelayMs);
    auto flag = [&](bool& out) {
        if (!toBool(value, out)) {
            error = "bad value for " + key;
            return false;
        }
        return true;
    };
    if (key == "locked") return flag(f.locked);
    if (key == "lock_after") return num(0, 1000000, f.lockAfter);
    if (key == "max_sessions") return num(0, 100000, f.maxSessions);
    if (key == "break_at") return num(-1, 100, f.breakAt);
    if (key == "stall_at") return num(-1, 100, f.stallAt);
    if (key == "find_busy") return num(0, 1000000, f.findBusy);
    if (key == "find_fail_after") return num(-1, 100000000, f.findFailAfter);
    if (key == "page_cap") return num(1, 100000000, f.pageCap);
    if (key == "find_error") return num(0, 100000, f.findError);
    if (key == "play_error") return num(0, 100000, f.playError);
    if (key == "drip_at") return num(-1, 100, f.dripAt);
    if (key == "drip_ms") return num(1, 60000, f.dripMs);
    if (key == "drip_bytes") return num(0, static_cast<long long>(kvxwire::kMaxDataChunk), f.dripBytes);
    if (key == "drip_answers") return flag(f.dripAnswers);
    if (key == "edge_files") return flag(f.edgeFiles);
    error = "unknown fault '" + key + "'";
    return false;
}

// Finds an entry by its index field, not by its place in the list, because ipchannel lines may
// come in a different order or leave gaps. The pointer refers into ipChannels and is null when
// there is no entry.
const IpChannel* Device::ipEntry(int index) const {
    for (const auto& c : ipChannels)
        if (c.index == index) return &c;
    return nullptr;
}

// What counts as configured depends on the kind. Kind 0 needs a device number from 1 to 64 and the
// present flag, and kinds 1 and 2 look at enabled alone. An entry of kind 0 with device 0 is
// therefore unconfigured even if present is set.
bool Device::ipConfigured(int index) const {
    if (!ipSupport) return false;
    const IpChannel* c = ipEntry(index);
    if (!c) return false;
    switch (c->kind) {
    case 0: return c->device >= 1 && c->device <= 64 && c->present;
    case 1:
    case 2: return c->enabled;
    default: return false;
    }
}

bool Device::channelExists(int ch) const {
    if (isAnalog(ch)) return true;
    return ipSupport && ch >= ipFirst && ch < ipFirst + 64 && ipConfigured(ch - ipFirst);
}

// A name from the scenario wins, even an empty one. Otherwise a name is made up: analog channel 5
// becomes "Camera 05", and with ipFirst 33 channel 35 becomes "IPCamera 03", since IP cameras are
// numbered from 1.
std::string Device::channelName(int ch) const {
    auto it = names.find(ch);
    if (it != names.end()) return it->second;
    char buf[32];
    if (isAnalog(ch))
        std::snprintf(buf, sizeof buf, "Camera %02d", ch);
    else
        std::snprintf(buf, sizeof buf, "IPCamera %02d", ch - ipFirst + 1);
    return buf;
}

int Device::resolution(int ch) const {
    auto it = resolutions.find(ch);
    return it != resolutions.end() ? it->second : 19;
}

const Device* Scenario::device(const std::string& name) const {
    for (const auto& d : devices)
        if (d.name == name) return &d;
    return nullptr;
}

// Takes the calendar date in the machine's time zone and converts it with the hour, minute and
// second left at zero, which gives midnight on the same civil scale as the recording times.
int64_t todayStart() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    KVX_TIME t{};
    // tm counts years from 1900 and months from 0.
    t.dwYear = tm.tm_year + 1900;
    t.dwMonth = tm.tm_mon + 1;
    t.dwDay = tm.tm_mday;
    return kvxwire::toSeconds(t);
}

// Splits at blanks outside quotes. Quotes may open in the middle of a word, so name="Front door"
// stays one word, name=Front door. A carriage return counts as a blank, which lets files with CRLF
// line ends parse.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::string cur;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                cur += line[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                cur += c;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            // Set by the quote itself, so that "" yields an empty word instead of nothing.
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            if (inWord) words.push_back(cur);
            cur.clear();
            inWord = false;
        } else {
            cur += c;
            inWord = true;
        }
    }
    if (quoted) {
        error = "unterminated quote";
        return false;
    }
    if (inWord) words.push_back(cur);
    return true;
}

bool parseScenario(const std::string& text, Scenario& out, std::string& error) {
    // Everything is built in this local, so out keeps its old content on each error return.
    Scenario sc;
    Parser p(sc);
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        size_t hash = raw.find('#');
        // '#' starts a comment unless inside quotes.
        if (hash != std::string::npos) {
            bool q = false;
            for (size_t i = 0; i < raw.size(); ++i) {
                // Skips the escaped character as splitWords does. Otherwise the \" in "a\"#b"
                // would seem to close the quote and the text would be cut at '#'.
                if (raw[i] == '\\' && q) {
                    ++i;
                    continue;
                }
                if (raw[i] == '"') q = !q;
                if (raw[i] == '#' && !q) {
                    raw.resize(i);
                    break;
                }
            }
        }
        std::vector<std::string> words;
        std::string err;
        if (!splitWords(raw, words, err)) {
            error = "line " + std::to_string(number) + ": " + err;
            return false;
        }
        // Blank and comment-only lines are skipped but have been counted, so reported numbers
        // match the text.
        if (words.empty()) continue;
        Line l;
        l.keyword = words[0];
        for (size_t i = 1; i < words.size(); ++i) {
            // The split is at the first '=', so a value may contain further ones: "password=a=b"
            // gives the value "a=b".
            size_t eq = words[i].find('=');
            if (eq == std::string::npos) {
                l.positional.push_back(words[i]);
            } else {
                std::string key = words[i].substr(0, eq);
                if (l.values.count(key)) {
                    error = "line " + std::to_string(number) + ": key '" + key + "' given twice";
                    return false;
                }
                l.values[key] = words[i].substr(eq + 1);
            }
        }
        if (!p.line(l, err)) {
            error = "line " + std::to_string(number) + ": " + err;
            return false;
        }
    }
    std::string err;
    if (!p.finish(err)) {
        // These errors concern the scenario as a whole and carry no line number.
        error = err;
        return false;
    }
    out = std::move(sc);
    return true;
}

bool parseScenarioFile(const std::string& path, Scenario& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    if (ss.str().size() > (64u << 20)) {
        error = "scenario file too large";
        return false;
    }
    return parseScenario(ss.str(), out, error);
}

// Returns at most cap recordings of one channel, in order of start. Type 255 matches every type;
// streamCode 3 selects stream 0, 1 selects stream 1, and other codes accept both. Needs the order
// made by Parser::finish.
std::vector<Recording> searchRecordings(const Device& d, int channel, int type, int streamCode, int64_t start,
                                        int64_t end, size_t cap, bool edges) {
    std::vector<Recording> out;
    for (const auto& r : d.recordings) {
        if (out.size() >= cap) break;
        // Not ">=", because a recording that starts exactly at end can still match, either with
        // edges set or with zero length.
        if (r.start > end) break;
        if (r.channel != channel) continue;
        if (type != 255 && r.type != type) continue;
        if (streamCode == 3 && r.stream != 0) continue;
        if (streamCode == 1 && r.stream != 1) continue;
        // For a search of 100 to 200, a recording of 200 to 300 matches only with edges set. One
        // of zero length at 100 matches either way; the strict test would drop it, because its end
        // is not after 100.
        bool overlaps = r.start == r.end ? (r.start >= start && r.start <= end)
                        : edges          ? (r.start <= end && r.end >= start)
                                         : (r.start < end && r.end > start);
        if (overlaps) out.push_back(r);
    }
    return out;
}

// Adds up each recording's share of the span in proportion to the overlap: 1000 bytes over 100
// seconds, overlapped for 25, add 250. The division rounds down per recording, so the parts of a
// split span can total less than the whole: 10 bytes over 3 seconds give 3 for each second, 9 in
// all.
uint64_t spanBytes(const Device& d, int channel, int stream, int64_t start, int64_t end) {
    uint64_t total = 0;
    for (const auto& r : d.recordings) {
        if (r.start >= end) break;
        // Skipping recordings of zero length also keeps the divisor below above zero.
        if (r.channel != channel || r.stream != stream || r.end <= r.start) continue;
        int64_t a = std::max(start, r.start), b = std::min(end, r.end);
        if (b <= a) continue;
        // Widened to 128 bits so that size times seconds cannot overflow before the division.
        unsigned __int128 part = static_cast<unsigned __int128>(r.size) * static_cast<uint64_t>(b - a);
        total += static_cast<uint64_t>(part / static_cast<uint64_t>(r.end - r.start));
    }
    return total;
}

// Prefers stream 0 and falls back to stream 1, going by bytes and not by the mere presence of
// recordings: one of size 0 does not count. The result is -1 when neither stream has bytes in the
// span.
int adaptiveStream(const Device& d, int channel, int64_t start, int64_t end) {
    if (spanBytes(d, channel, 0, start, end) > 0) return 0;
    if (spanBytes(d, channel, 1, start, end) > 0) return 1;
    return -1;
}

}  // namespace recsim
