#include "TavoFormat/MemoryDatabase.h"

namespace {

bool is_ascii_alnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

int MemoryDatabase::make_safe_name(const StrDescriptor& name, StrDescriptor& safe) {
  const uint32_t n = name.get_length() < kMaxSafeName ? name.get_length() : kMaxSafeName;
  unsigned char bytes[kMaxSafeName] = {};
  bool kept = false;
  const unsigned char* data = name.get_data();
  for (uint32_t i = 0; i < n; ++i) {
    kept = kept || is_ascii_alnum(data[i]);
    bytes[i] = is_ascii_alnum(data[i]) ? data[i] : '_';
  }
  StrDescriptor out(bytes, n);
  if (!kept || out.get_length() != n) {
    safe.empty();
    return 1;
  }
  safe = out;
  return 0;
}
