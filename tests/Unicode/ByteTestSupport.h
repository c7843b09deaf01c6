// Byte helpers of the conversion tests: text as bytes and back, and UTF-16
// units as bytes in the machine's order.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace bytetest {

using Bytes = std::vector<uint8_t>;

inline Bytes bytes_of(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

inline std::string text_of(const uint8_t* data, uint32_t n) {
  return std::string(reinterpret_cast<const char*>(data), n);
}

inline std::string utf16(std::initializer_list<uint16_t> units) {
  std::string out;
  for (uint16_t unit : units) out.append(reinterpret_cast<const char*>(&unit), 2);
  return out;
}

}  // namespace bytetest
