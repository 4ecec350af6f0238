/*
 * Builds the fixed-layout structures and the JPEG that a simulated device answers with, from the
 * parsed scenario or a comment string. The functions that return a structure start from a zeroed
 * one and fill in what the scenario gives, so untouched bytes stay zero. They keep no state and do
 * not change the device.
 */
#include "sim_records.h"

#include <cstring>

namespace recsim {

namespace {

// Cuts s to width - 1 bytes so that the terminator fits; width must be at least 1, or the
// subtraction wraps.
void copyText(char* dst, size_t width, const std::string& s) {
    size_t n = s.size() < width - 1 ? s.size() : width - 1;
    std::memcpy(dst, s.data(), n);
    dst[n] = '\0';
}

}  // namespace

KVX_LOGIN_INFO deviceInfo(const Device& d) {
    KVX_LOGIN_INFO info{};
    copyText(info.serial, sizeof info.serial, d.serial);
    info.analogChannels = static_cast<uint8_t>(d.analog);
    info.firstChannel = static_cast<uint8_t>(d.first);
    int ip = 0;
    // Counts configured entries, not listed ones; with ipSupport off the count is 0.
    for (int i = 0; i < 64; ++i)
        if (d.ipConfigured(i)) ++ip;
    info.ipChannels = static_cast<uint8_t>(ip);
    return info;
}

KVX_IPCHANNEL_CFG ipChannelConfig(const Device& d) {
    KVX_IPCHANNEL_CFG cfg{};
    cfg.size = sizeof cfg;
    cfg.firstIpChannel = static_cast<uint32_t>(d.ipFirst);
    for (const auto& c : d.ipChannels) {
        uint8_t* src = cfg.streamSource[c.index];
        src[0] = static_cast<uint8_t>(c.kind);
        switch (c.kind) {
        case 0:
            src[5] = static_cast<uint8_t>(c.device);
            // Device numbers start at 1, so device 3 fills row 2. Number 0 or one above 64 has no
            // row and is recorded in src[5] alone.
            if (c.device >= 1 && c.device <= 64) {
                uint8_t* dev = cfg.ipDevice[c.device - 1];
                dev[0] = c.present ? 1 : 0;
                copyText(reinterpret_cast<char*>(dev + 4), 16, c.address);
            }
            break;
        case 1: src[8] = c.enabled ? 1 : 0; break;
        case 2: src[4] = c.enabled ? 1 : 0; break;
        default: break;
        }
    }
    // Entries without a configuration stay kind 0 with device 0: unconfigured.
    return cfg;
}

KVX_CHANNELNAME_CFG channelNameConfig(const Device& d, int channel) {
    KVX_CHANNELNAME_CFG cfg{};
    cfg.size = sizeof cfg;
    std::string name = d.channelName(channel);
    // A name that fills the field leaves no terminator; a shorter one is followed by the zeros
    // from initialisation.
    std::memcpy(cfg.name, name.data(), name.size() < sizeof cfg.name ? name.size() : sizeof cfg.name);
    return cfg;
}

KVX_PICTURE_CFG pictureConfig(const Device& d, int channel) {
    KVX_PICTURE_CFG cfg{};
    cfg.size = sizeof cfg;
    cfg.resolution = static_cast<uint8_t>(d.resolution(channel));
    return cfg;
}

std::vector<uint8_t> makeJpeg(const std::string& comment) {
    std::vector<uint8_t> j = {0xFF, 0xD8};
    std::string c = comment.substr(0, 200);
    // The length counts its own two bytes: the comment "abc" gives 5, written high byte first as
    // 00 05.
    uint16_t comLen = static_cast<uint16_t>(2 + c.size());
    j.insert(j.end(), {0xFF, 0xFE, static_cast<uint8_t>(comLen >> 8), static_cast<uint8_t>(comLen)});
    j.insert(j.end(), c.begin(), c.end());
    // Quantisation table 0: all ones.
    j.insert(j.end(), {0xFF, 0xDB, 0x00, 0x43, 0x00});
    j.insert(j.end(), 64, 0x01);
    // Baseline frame: 8 bits, 8 x 8, one component using table 0.
    j.insert(j.end(), {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00});
    // DC table 0 and AC table 0, each a single one-bit code for symbol 0.
    for (uint8_t cls : {0x00, 0x10}) {
        // Length 0x14 is 20: two length bytes, the class byte, 16 code counts and one symbol.
        j.insert(j.end(), {0xFF, 0xC4, 0x00, 0x14, cls, 0x01});
        j.insert(j.end(), 15, 0x00);
        j.push_back(0x00);
    }
    // Scan: one component, tables 0/0, full spectral range.
    j.insert(j.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00});
    // One block: DC difference 0, end of block; padded with ones.
    j.push_back(0x3F);
    j.insert(j.end(), {0xFF, 0xD9});
    return j;
}

}  // namespace recsim
