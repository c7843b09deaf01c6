// An EXTH block made in memory for the reader tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sdktest {

// "EXTH", total length, count (the items plus extra_count), then one item
// per (type, bytes).
inline std::vector<uint8_t> exth_block(const std::vector<std::pair<uint32_t, std::string>>& items,
                                       uint32_t extra_count = 0) {
  std::vector<uint8_t> out{'E', 'X', 'T', 'H', 0, 0, 0, 0, 0, 0, 0, 0};
  for (const auto& [type, value] : items) {
    const uint32_t n = static_cast<uint32_t>(value.size()) + 8;
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(type >> s));
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(n >> s));
    out.insert(out.end(), value.begin(), value.end());
  }
  const uint32_t total = static_cast<uint32_t>(out.size());
  const uint32_t count = static_cast<uint32_t>(items.size()) + extra_count;
  for (int i = 0; i < 4; ++i) {
    out[4 + i] = static_cast<uint8_t>(total >> (24 - 8 * i));
    out[8 + i] = static_cast<uint8_t>(count >> (24 - 8 * i));
  }
  return out;
}

}  // namespace sdktest
