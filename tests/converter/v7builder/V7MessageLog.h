// Shared helpers of the version-7 builder tests: UTF-8 conversions and a
// log of every message raised while it lives.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "Foundation/Error.h"
#include "Foundation/ErrorSink.h"
#include "Unicode/String.h"

namespace v7check {

// Captures the messages raised through the current error handler as text lines a test can search.
// A MessageLog installs itself as the handler when built and puts the previous one back when
// destroyed, so nested logs must end in reverse order. Names registered meanwhile get numbers from
// kNameBase up, which add turns back into quoted text when they arrive as parameters. One mutex
// guards both the names and the lines.
inline std::string utf8(const String& s) {
  String copy(s);
  copy.select_all();
  if (copy.get_encoding() != String::ENC_UTF8 && copy.get_encoding() != String::ENC_NONE &&
      copy.get_encoding() != String::ENC_ASCII7 && copy.get_encoding() != String::ENC_SYSTEM)
    copy.convert(String::ENC_UTF8);
  if (copy.get_buffer() == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
}

inline String u8(const std::string& s) {
  String out;
  out.copy(s.data(), static_cast<uint32_t>(s.size()), String::ENC_UTF8);
  out.select_all();
  return out;
}

// Every message raised while it lives, as "KIND CODE VALUE...": a value that
// is a registered name shows as its text in quotes, a number as digits.
class MessageLog : public ErrorSink {
 public:
  MessageLog() : previous_(f_get_error_handler()) { f_set_error_handler(this); }
  ~MessageLog() override { f_set_error_handler(previous_); }
  // A copy's destructor would put the previous handler back a second time.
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
    std::lock_guard<std::mutex> hold(mutex_);
    names_.push_back(utf8(text));
    // The size is read after the push, so the first name gets 1000000 and the second 1000001.
    return static_cast<int>(kNameBase + names_.size() - 1);
  }
  void flush() override {}

  // The lines whose code is code.
  std::vector<std::string> with_code(int32_t code) const {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<std::string> out;
    const std::string mark = " " + std::to_string(code);
    for (const std::string& l : lines_) {
      // The code is compared at the first blank and must end there, so 12 matches "error 12 5" but
      // neither "error 120" nor "error 7 12".
      const size_t blank = l.find(' ');
      if (l.compare(blank, mark.size(), mark) == 0 &&
          (l.size() == blank + mark.size() || l[blank + mark.size()] == ' '))
        out.push_back(l);
    }
    return out;
  }
  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> hold(mutex_);
    // Returns a copy, which stays readable after the lock is released.
    return lines_;
  }

 private:
  static constexpr uint32_t kNameBase = 1000000;
  void add(const char* kind, int32_t code, std::initializer_list<uint32_t> params) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::string l = std::string(kind) + " " + std::to_string(code);
    for (const uint32_t p : params) {
      if (p == Error::kNoValue) continue;
      // With two names registered, 1000001 shows as the second name and 1000002 stays digits.
      if (p >= kNameBase && p - kNameBase < names_.size())
        l += " \"" + names_[p - kNameBase] + "\"";
      else
        l += " " + std::to_string(p);
    }
    lines_.push_back(l);
  }
  ErrorSink* previous_;
  mutable std::mutex mutex_;
  std::vector<std::string> names_;
  std::vector<std::string> lines_;
};

}  // namespace v7check
