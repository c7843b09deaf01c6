// Captures every message raised while it lives, as "KIND CODE PARAM..."
// (a registered name in place of its number; absent values left out, or
// kept as "-" in slots), and restores the previous handler when destroyed.
// One thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Foundation/Error.h"
#include "Foundation/ErrorSink.h"
#include "Unicode/String.h"

namespace testsupport {

class MessageLog : public ErrorSink {
 public:
  MessageLog() : previous_(f_get_error_handler()) { f_set_error_handler(this); }
  ~MessageLog() override { f_set_error_handler(previous_); }
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  void report_error(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) override {
    add("error", code, {p1, p2, p3});
  }
  void report_warning(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) override {
    add("warning", code, {p1, p2, p3, p4});
  }
  void report_info(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) override {
    add("info", code, {p1, p2, p3});
  }
  int register_name(const String& text, EIdPersistance) override {
    String copy(text);
    copy.select_all();
    if (copy.nb_bytes() > 0 && copy.get_encoding() != String::ENC_UTF8)
      copy.convert(String::ENC_UTF8);
    names_.push_back(
        copy.get_buffer()
            ? std::string(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes())
            : std::string());
    return static_cast<int>(names_.size() - 1);
  }
  void flush() override {}

  // The lines that begin with prefix.
  std::vector<std::string> with(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : lines)
      if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    return out;
  }

  // The codes alone, in order.
  std::vector<int32_t> codes() const {
    std::vector<int32_t> out;
    for (const std::string& l : lines) out.push_back(std::stoi(l.substr(l.find(' ') + 1)));
    return out;
  }

  std::vector<std::string> lines;
  // The same messages with every value in its place, "-" for an absent one:
  // "KIND CODE P1 P2 P3" (and P4 for a warning).
  std::vector<std::string> slots;

 private:
  void add(const char* kind, int32_t code, std::initializer_list<uint32_t> params) {
    std::string l = std::string(kind) + " " + std::to_string(code);
    std::string s = l;
    for (const uint32_t p : params) {
      const std::string value =
          p == Error::kNoValue ? "-" : (p < names_.size() ? names_[p] : std::to_string(p));
      s += " " + value;
      if (p != Error::kNoValue) l += " " + value;
    }
    lines.push_back(l);
    slots.push_back(s);
  }
  ErrorSink* previous_;
  std::vector<std::string> names_;
};

}  // namespace testsupport
