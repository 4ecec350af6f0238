#pragma once
// Records a simulated device hands out: login output, configuration blocks
// and JPEG snapshots.
#include <cstdint>
#include <string>
#include <vector>

#include "korvex.h"
#include "sim_scenario.h"

namespace recsim {

KVX_LOGIN_INFO deviceInfo(const Device& d);
KVX_IPCHANNEL_CFG ipChannelConfig(const Device& d);
KVX_CHANNELNAME_CFG channelNameConfig(const Device& d, int channel);
KVX_PICTURE_CFG pictureConfig(const Device& d, int channel);

// A small valid baseline JPEG (8 x 8, grey) carrying comment in a COM segment.
std::vector<uint8_t> makeJpeg(const std::string& comment);

}  // namespace recsim
