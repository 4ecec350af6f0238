#pragma once
// Deterministic stream content of recorder-sim. A playback of a span streams
// bytes 0..total-1 of this function; the first 40 (or fewer) go to the
// callback as the stream header (type 1), the rest as data (type 2).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "korvex_time.h"

namespace recsim {

struct SpanKey {
    std::string device;   // device name in the scenario
    int32_t channel = 0;
    uint8_t stream = 0;   // 0 main, 1 sub (for a playback by time: the stream it chose)
    int64_t start = 0;    // civil seconds of the requested span
    int64_t end = 0;
};

SpanKey spanKey(const std::string& device, int32_t channel, uint8_t stream, const KVX_TIME& start,
                const KVX_TIME& end);

// Writes n payload bytes starting at offset into out.
void payloadBytes(const SpanKey& key, uint64_t offset, uint8_t* out, size_t n);
std::vector<uint8_t> payloadRange(const SpanKey& key, uint64_t offset, size_t n);

// Index of the first byte where data differs from the payload at offset, or
// -1 when all match.
int64_t firstMismatch(const SpanKey& key, uint64_t offset, const uint8_t* data, size_t n);

}  // namespace recsim
