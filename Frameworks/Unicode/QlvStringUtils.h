// One text kept in the three forms the platform layer exchanges: a String in
// the system encoding, a UTF-8 String and a StrDescriptor of the UTF-8 bytes.
//
// Failure: each set returns false as soon as a conversion or the descriptor
// copy fails; the forms set before that point keep their new value.
#pragma once

#include "Foundation/StrDescriptor.h"
#include "Unicode/String.h"

class QlvStringUtils {
 public:
  QlvStringUtils() = default;

  [[nodiscard]] bool set(const String& text);
  // A NUL-terminated UTF-8 text (null counts as empty).
  [[nodiscard]] bool set(const char* utf8);
  // The descriptor's bytes, taken as UTF-8.
  [[nodiscard]] bool set(const StrDescriptor& utf8);

  const String& get_string() const { return system_; }
  const StrDescriptor& get_str_descriptor() const { return descriptor_; }
  // The UTF-8 bytes, NUL-terminated (an empty text gives "").
  const char* get_utf8();

 private:
  String system_;
  String utf8_;
  StrDescriptor descriptor_;
};
