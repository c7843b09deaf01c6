// Shared helpers of the converter error handler tests.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Unicode/String.h"
#include "converter/startup/ErrorHandler.h"
#include "messages/LanguageErrorMessages.h"

namespace handler_test {

constexpr uint32_t kNo = Error::kNoValue;

// One written message: its fragments and their join.
struct Written {
  std::vector<std::string> fragments;  // "" stands for a null fragment
  std::vector<bool> null;
  std::string text;
};

// Keeps every message the base handler writes or collects.
class CapturingHandler : public ErrorHandler {
 public:
  CapturingHandler() : ErrorHandler(false, 0xFFFFFFFFu) {}
  CapturingHandler(const char* path, bool logging, uint32_t limit)
      : ErrorHandler(path, logging, limit) {}
  ~CapturingHandler() override {
    // Held messages reach this handler's writers, not only the base ones.
    flush_all_pipes();
  }

  void write_stuff(const char* const* fragments, uint32_t count) override {
    std::lock_guard<std::recursive_mutex> lock(f_message_lock());
    written.push_back(capture(fragments, count));
    ErrorHandler::write_stuff(fragments, count);
  }
  void collect_message(const char* const* fragments, uint32_t count) override {
    std::lock_guard<std::recursive_mutex> lock(f_message_lock());
    collected.push_back(capture(fragments, count).text);
  }

  // Registers a UTF-8 text (long-lived unless said otherwise).
  uint32_t name(const char* text, Error::EIdPersistance persistence = Error::PERSIST_LONG) {
    const int id = register_name(String(text, String::ENC_UTF8), persistence);
    EXPECT_GE(id, 0) << text;
    return static_cast<uint32_t>(id);
  }

  std::vector<std::string> texts() const {
    std::lock_guard<std::recursive_mutex> lock(f_message_lock());
    std::vector<std::string> out;
    for (const Written& w : written) out.push_back(w.text);
    return out;
  }
  std::string all() const {
    std::string out;
    for (const std::string& t : texts()) out += t;
    return out;
  }
  std::string last() const {
    std::lock_guard<std::recursive_mutex> lock(f_message_lock());
    return written.empty() ? "<nothing>" : written.back().text;
  }

  // Exposes the protected catalogue switch.
  bool use_catalogue(std::unique_ptr<LanguageErrorMessages> catalogue) {
    return set_catalogue(std::move(catalogue));
  }

  std::vector<Written> written;        // guarded by f_message_lock()
  std::vector<std::string> collected;  // guarded by f_message_lock()

 private:
  static Written capture(const char* const* fragments, uint32_t count) {
    Written w;
    for (uint32_t i = 0; i < count; ++i) {
      w.null.push_back(fragments[i] == nullptr);
      w.fragments.emplace_back(fragments[i] ? fragments[i] : "");
      if (fragments[i]) w.text += fragments[i];
    }
    return w;
  }
};

// A catalogue with a few records of our own, for the edges of the tables.
class TestCatalogue : public LanguageErrorMessages {
 public:
  void load() override {
    static const MessageEntry errors[] = {{36005, {" last error", 0}}, {36006, {" past", 0}}};
    static const MessageEntry warnings[] = {{32004, {" last warning", 0}}, {32005, {" past", 0}}};
    static const MessageEntry infos[] = {{17003, {" last info", 0}}, {17004, {" past", 0}}};
    static const char* const error_prefixes[] = {"E:"};
    static const char* const warning_prefixes[] = {"W:"};
    static const char* const info_prefixes[] = {"I:"};
    static const char* const fragments[] = {"\r\n"};
    CatalogueTexts texts{};
    texts.errors = errors;
    texts.warnings = warnings;
    texts.infos = infos;
    texts.error_prefixes = error_prefixes;
    texts.warning_prefixes = warning_prefixes;
    texts.info_prefixes = info_prefixes;
    texts.fragments = fragments;
    install(texts);
  }
};

// A thread that runs the tasks it is given, one at a time, each to its end
// before run returns: tests drive several threads in a fixed order.
class WorkerThread {
 public:
  WorkerThread() : thread_([this] { loop(); }) {}
  ~WorkerThread() { stop(); }

  void run(const std::function<void()>& task) {
    std::unique_lock<std::mutex> lock(mutex_);
    task_ = task;
    has_task_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !has_task_; });
  }
  // Ends the thread (its thread-local state is destroyed) and waits for it.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      changed_.notify_all();
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  void loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return has_task_ || stopping_; });
      if (has_task_) {
        task_();
        has_task_ = false;
        changed_.notify_all();
      } else {
        return;
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> task_;
  bool has_task_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the rest is ready
};

// Everything written to a stdio stream so far.
inline std::string read_stream(std::FILE* file) {
  std::fflush(file);
  const long end = std::ftell(file);
  std::string out(static_cast<size_t>(end < 0 ? 0 : end), '\0');
  std::rewind(file);
  const size_t n = std::fread(out.data(), 1, out.size(), file);
  out.resize(n);
  std::fseek(file, 0, SEEK_END);
  return out;
}

}  // namespace handler_test
