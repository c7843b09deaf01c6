// The bytes that the system receives for a String path (internal to the
// converter's platform functions, see Platform.h): UTF-8, 20105 and -1 text
// as it is, other code pages converted to UTF-8; refused when the text
// cannot be converted, is empty or holds a zero byte.
//
// Thread safety: a SystemPath is used by one thread at a time.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class SystemPath {
 public:
  explicit SystemPath(const String& path);
  SystemPath(const SystemPath&) = delete;
  SystemPath& operator=(const SystemPath&) = delete;

  // False when the path was refused; c_str is then "".
  bool ok() const { return ok_; }
  // The zero-terminated bytes.
  const char* c_str() const { return ok_ ? text_ : ""; }
  uint32_t size() const { return ok_ ? name_.nb_bytes() : 0; }

 private:
  String name_;
  const char* text_ = nullptr;
  bool ok_ = false;
};
