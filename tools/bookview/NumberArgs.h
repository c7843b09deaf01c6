// Numbers on bookview's command line: the whole argument, in decimal.
#pragma once

#include <cerrno>
#include <cstdlib>

namespace bookview {

// Any integer that fits in 64 bits.
inline bool parseNumber(const char* text, long long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtoll(text, &end, 10);
  return *text && !*end && errno == 0;
}

// An integer in [low, high]; out is left as it was otherwise.
inline bool parseNumber(const char* text, long low, long high, long& out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end || value < low || value > high) return false;
  out = value;
  return true;
}

// A number in [low, high].
inline bool parseNumber(const char* text, double low, double high, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && !*end && out >= low && out <= high;
}

}  // namespace bookview
