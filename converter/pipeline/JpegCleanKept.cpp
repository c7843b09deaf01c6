// Kept clean-ups: found by a hash of their input first, oldest forgotten
// past kCleanedJpegsKept. One that gained nothing is kept with its flag
// clear, so that the image is not transcoded again only to learn that.
#include "converter/pipeline/JpegCleanKept.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>

#include "Foundation/Memory.h"
#include "converter/importers/SourceCleaning.h"
#include "converter/pipeline/JpegFitAhead.h"

namespace {

struct CleanedJpeg {
  size_t hash = 0;
  std::vector<uint8_t> input;
  bool smaller = false;  // else the clean-up left the image as it was
  std::vector<uint8_t> cleaned;
};
std::mutex g_cleaned_lock;
std::deque<CleanedJpeg> g_cleaned;  // guarded by g_cleaned_lock, oldest first
// Clean-ups under way; each leaves the list when done.
std::vector<std::shared_ptr<JpegCleanRun>> g_running;  // guarded by g_cleaned_lock
std::condition_variable g_run_done;                    // a run became done

size_t hash_cleaned_input(const std::vector<uint8_t>& bytes) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The kept clean-up of bytes, applied to them; false when none is kept.
bool apply_kept(size_t hash, std::vector<uint8_t>& bytes) {
  std::lock_guard<std::mutex> guard(g_cleaned_lock);
  for (const CleanedJpeg& c : g_cleaned) {
    if (c.hash != hash || c.input != bytes) continue;
    if (c.smaller) bytes = c.cleaned;
    return true;
  }
  return false;
}

// Lock held.
bool is_kept(size_t hash, const std::vector<uint8_t>& bytes) {
  for (const CleanedJpeg& c : g_cleaned)
    if (c.hash == hash && c.input == bytes) return true;
  return false;
}

void keep(CleanedJpeg entry) {
  std::lock_guard<std::mutex> guard(g_cleaned_lock);
  g_cleaned.push_back(std::move(entry));
  if (g_cleaned.size() > kCleanedJpegsKept) g_cleaned.pop_front();
}

}  // namespace

// The input and, once done (under g_cleaned_lock), the result; the bytes
// are written by the running thread only until then.
struct JpegCleanRun {
  size_t hash = 0;
  std::vector<uint8_t> input;
  bool done = false;
  // Done without a result (its thread could not start, or memory ran out
  // in it): whoever takes it cleans the image itself.
  bool abandoned = false;
  uint32_t length = 0;
  std::vector<uint8_t> cleaned;
  std::string message;
};

namespace {

// Ends run with its result (under the lock) and wakes whoever waits for it.
void finish(JpegCleanRun& run, uint32_t length, std::string message, bool abandoned) {
  {
    std::lock_guard<std::mutex> guard(g_cleaned_lock);
    run.length = length;
    run.message = std::move(message);
    run.abandoned = abandoned;
    run.done = true;
    const auto at =
        std::find_if(g_running.begin(), g_running.end(),
                     [&](const std::shared_ptr<JpegCleanRun>& r) { return r.get() == &run; });
    if (at != g_running.end()) g_running.erase(at);
  }
  g_run_done.notify_all();
  f_return_spare_thread();
}

}  // namespace

JpegCleanAhead::~JpegCleanAhead() {
  if (thread_.joinable()) thread_.join();
}

void JpegCleanAhead::start(const std::vector<uint8_t>& bytes) {
  if (run_ || bytes.size() < 3 || bytes.size() > UINT32_MAX) return;
  if (bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) return;
  const size_t hash = hash_cleaned_input(bytes);
  std::shared_ptr<JpegCleanRun> run;
  {
    std::lock_guard<std::mutex> guard(g_cleaned_lock);
    if (is_kept(hash, bytes)) return;
    for (const auto& r : g_running) {
      if (r->hash == hash && r->input == bytes) {
        run_ = r;
        return;
      }
    }
    if (!f_take_spare_thread()) return;
    try {
      run = std::make_shared<JpegCleanRun>();
      run->hash = hash;
      run->input = bytes;
      run->cleaned = bytes;
      g_running.push_back(run);
    } catch (const std::bad_alloc&) {
      f_return_spare_thread();
      return;
    }
  }
  try {
    thread_ = std::thread([run] {
      f_advise_thread_heap();
      std::string message;
      uint32_t length = 0;
      bool abandoned = false;
      try {
        length = f_clean_jpeg_quiet(run->cleaned.data(), static_cast<uint32_t>(run->cleaned.size()),
                                    message);
      } catch (const std::bad_alloc&) {
        abandoned = true;
      }
      finish(*run, length, std::move(message), abandoned);
    });
    run_ = std::move(run);
  } catch (const std::system_error&) {
    // Another image may have taken this run meanwhile: it must not wait
    // for a thread that never came.
    finish(*run, 0, {}, true);
  }
}

bool JpegCleanAhead::take(const std::vector<uint8_t>& bytes, uint32_t& length,
                          std::vector<uint8_t>& cleaned, std::string& message) {
  if (!run_ || run_->input != bytes) return false;
  {
    std::unique_lock<std::mutex> hold(g_cleaned_lock);
    g_run_done.wait(hold, [this] { return run_->done; });
  }
  if (run_->abandoned) return false;
  // Done: nothing writes the run any more, and others may read it too.
  length = run_->length;
  cleaned = run_->cleaned;
  message = run_->message;
  return true;
}

void f_clean_jpeg_kept(std::vector<uint8_t>& bytes, JpegCleanAhead* ahead) {
  const size_t hash = hash_cleaned_input(bytes);
  if (apply_kept(hash, bytes)) return;
  CleanedJpeg entry{hash, bytes, false, {}};
  uint32_t length = 0;
  std::string message;
  if (ahead != nullptr && ahead->take(bytes, length, entry.cleaned, message)) {
    if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  } else {
    entry.cleaned = bytes;
    length = f_clean_jpeg_quiet(entry.cleaned.data(), static_cast<uint32_t>(bytes.size()), message);
    if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  }
  if (!message.empty()) return;
  if (length != 0 && length <= bytes.size()) {
    entry.smaller = true;
    entry.cleaned.resize(length);
    bytes = entry.cleaned;
  } else {
    entry.cleaned.clear();
  }
  keep(std::move(entry));
}
