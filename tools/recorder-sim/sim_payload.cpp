/*
 * Generates the bytes of a simulated playback as a pure function of the span key and the byte
 * offset, with no stored state. The key is hashed to a seed, a fixed header is laid out, and each
 * later 8-byte word is the mixed sum of seed and word number. A range can therefore be produced on
 * its own, in whatever order the caller asks, and the checker regenerates the expected bytes
 * instead of keeping a copy.
 */
#include "sim_payload.h"

#include <cstring>

#include "korvex_wire.h"

namespace recsim {

namespace {

uint64_t splitmix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Mixing after each field makes its position count; a plain XOR would give channel 1, stream 0 the
// same seed as channel 0, stream 1.
uint64_t seedOf(const SpanKey& k) {
    uint64_t h = 0xCBF29CE484222325ULL;
    for (unsigned char c : k.device) {
        h ^= c;
        h *= 0x100000001B3ULL;
    }
    h = splitmix(h ^ static_cast<uint32_t>(k.channel));
    h = splitmix(h ^ k.stream);
    h = splitmix(h ^ static_cast<uint64_t>(k.start));
    h = splitmix(h ^ static_cast<uint64_t>(k.end));
    return h;
}

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void put64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

SpanKey spanKey(const std::string& device, int32_t channel, uint8_t stream, const KVX_TIME& start,
                const KVX_TIME& end) {
    SpanKey k;
    k.device = device;
    k.channel = channel;
    k.stream = stream;
    k.start = kvxwire::toSeconds(start);
    k.end = kvxwire::toSeconds(end);
    return k;
}

void payloadBytes(const SpanKey& key, uint64_t offset, uint8_t* out, size_t n) {
    const uint64_t seed = seedOf(key);
    // Header: "QHSV", version, channel, stream, start, end, seed (40 bytes).
    uint8_t header[kvxwire::kHeaderBytes];
    std::memcpy(header, "QHSV", 4);
    put32(header + 4, 1);
    put32(header + 8, static_cast<uint32_t>(key.channel));
    put32(header + 12, key.stream);
    put64(header + 16, static_cast<uint64_t>(key.start));
    put64(header + 24, static_cast<uint64_t>(key.end));
    put64(header + 32, seed);
    size_t i = 0;
    while (i < n && offset + i < kvxwire::kHeaderBytes) {
        out[i] = header[offset + i];
        ++i;
    }
    // Byte o of the body is byte o % 8 of word o / 8 (little-endian): a
    // partial first word, whole words, then a partial last word.
    if (i < n && (offset + i) % 8 != 0) {
        // With offset 43 and n 10, o is 43: bytes 3 to 7 of word 5 come first, then index is 6 and
        // the tail takes bytes 0 to 4 of word 6.
        const uint64_t o = offset + i;
        const uint64_t word = splitmix(seed + o / 8);
        for (unsigned b = static_cast<unsigned>(o % 8); b < 8 && i < n; ++b)
            out[i++] = static_cast<uint8_t>(word >> (8 * b));
    }
    uint64_t index = (offset + i) / 8;
    for (; n - i >= 8; i += 8) {
        const uint64_t word = splitmix(seed + index++);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        std::memcpy(out + i, &word, 8);
#else
        put64(out + i, word);
#endif
    }
    if (i < n) {
        const uint64_t word = splitmix(seed + index);
        for (unsigned b = 0; i < n; ++b) out[i++] = static_cast<uint8_t>(word >> (8 * b));
    }
}

std::vector<uint8_t> payloadRange(const SpanKey& key, uint64_t offset, size_t n) {
    std::vector<uint8_t> v(n);
    payloadBytes(key, offset, v.data(), n);
    return v;
}

// Regenerates the payload in pieces of up to 4096 bytes, so memory use does not grow with n. The
// index returned counts from the start of data, not from offset; n of 0 gives -1.
int64_t firstMismatch(const SpanKey& key, uint64_t offset, const uint8_t* data, size_t n) {
    uint8_t buf[4096];
    size_t done = 0;
    while (done < n) {
        size_t k = n - done < sizeof buf ? n - done : sizeof buf;
        payloadBytes(key, offset + done, buf, k);
        for (size_t i = 0; i < k; ++i)
            if (buf[i] != data[done + i]) return static_cast<int64_t>(done + i);
        done += k;
    }
    return -1;
}

}  // namespace recsim
