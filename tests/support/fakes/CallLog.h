// The log that the recording fakes write: one line per call, the
// operation's name and its arguments, "name(arg, arg)".
//
// Arguments are written as: a String as its text in UTF-8 between double
// quotes ('"' and '\' escaped with a backslash, control bytes as \xHH), a
// number in decimal, a bool as true or false, a pointer as null or ptr.
//
// Thread safety: add, lines and clear may be called from any thread (the
// parse and build threads call fakes at once).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "Unicode/String.h"

namespace fakes {

class CallLog {
 public:
  void add(const std::string& name, std::initializer_list<std::string> args = {}) {
    std::string line = name + "(";
    bool first = true;
    for (const std::string& arg : args) {
      if (!first) line += ", ";
      line += arg;
      first = false;
    }
    line += ")";
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
  }
  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;  // guarded by mutex_
};

// The text of a String for the log (see the file comment).
inline std::string arg(const String& text) {
  String utf8;
  utf8.disable_errors();
  std::string bytes;
  if (text.nb_bytes() != 0) {
    utf8.copy(text.get_buffer(), text.nb_bytes(), text.get_type(), text.get_encoding());
    const bool converted =
        text.get_encoding() == String::ENC_UTF8 || utf8.convert(String::ENC_UTF8);
    const String& source = converted ? utf8 : text;
    bytes.assign(reinterpret_cast<const char*>(source.get_buffer()), source.nb_bytes());
  }
  std::string out = "\"";
  for (const char c : bytes) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}
inline std::string arg(bool value) {
  return value ? "true" : "false";
}
inline std::string arg(int32_t value) {
  return std::to_string(value);
}
inline std::string arg(uint32_t value) {
  return std::to_string(value);
}
inline std::string arg(const void* pointer) {
  return pointer != nullptr ? "ptr" : "null";
}

}  // namespace fakes
