// Shared helpers of the cleaner tests: UTF-8 texts and a message log.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "Unicode/String.h"

namespace cleaner_test {

inline std::string utf8(const String& s) {
  if (s.get_buffer() == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(s.get_buffer()), s.nb_bytes());
}

inline String u8(const std::string& s) {
  String out;
  out.copy(s.data(), static_cast<uint32_t>(s.size()), String::ENC_UTF8);
  out.select_all();
  return out;
}

// Every message raised while it lives, as "CODE FIRST-PARAMETER" (the
// parameter as text when it is a registered name).
class MessageLog : public ErrorSink {
 public:
  MessageLog() : previous_(f_get_error_handler()) { f_set_error_handler(this); }
  ~MessageLog() override { f_set_error_handler(previous_); }
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  void report_error(int32_t code, uint32_t p1, uint32_t, uint32_t) override { add(code, p1); }
  void report_warning(int32_t code, uint32_t p1, uint32_t, uint32_t, uint32_t) override {
    add(code, p1);
  }
  void report_info(int32_t code, uint32_t p1, uint32_t, uint32_t) override { add(code, p1); }
  int register_name(const String& text, EIdPersistance) override {
    names_.push_back(utf8(text));
    return static_cast<int>(names_.size() - 1);
  }
  void flush() override {}

  std::vector<std::string> lines;

 private:
  void add(int32_t code, uint32_t p1) {
    std::string l = std::to_string(code);
    if (p1 < names_.size()) l += " " + names_[p1];
    lines.push_back(l);
  }
  ErrorSink* previous_;
  std::vector<std::string> names_;
};

}  // namespace cleaner_test
