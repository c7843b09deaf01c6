// Kept clean-ups: found by a hash of their input first, oldest forgotten
// past kCleanedJpegsKept. One that gained nothing is kept with its flag
// clear, so that the image is not transcoded again only to learn that.
#include "converter/pipeline/JpegCleanKept.h"

#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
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

bool is_kept(size_t hash, const std::vector<uint8_t>& bytes) {
  std::lock_guard<std::mutex> guard(g_cleaned_lock);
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

JpegCleanAhead::~JpegCleanAhead() {
  if (thread_.joinable()) thread_.join();
}

void JpegCleanAhead::start(const std::vector<uint8_t>& bytes) {
  if (thread_.joinable() || bytes.size() < 3 || bytes.size() > UINT32_MAX) return;
  if (bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) return;
  if (is_kept(hash_cleaned_input(bytes), bytes) || !f_take_spare_thread()) return;
  input_ = bytes;
  work_ = bytes;
  try {
    thread_ = std::thread([this] {
      f_advise_thread_heap();
      length_ = f_clean_jpeg_quiet(work_.data(), static_cast<uint32_t>(work_.size()), message_);
      f_return_spare_thread();
    });
  } catch (const std::system_error&) {
    input_.clear();
    work_.clear();
    f_return_spare_thread();
  }
}

bool JpegCleanAhead::take(const std::vector<uint8_t>& bytes, uint32_t& length,
                          std::vector<uint8_t>& cleaned, std::string& message) {
  if (!thread_.joinable()) return false;
  thread_.join();
  if (input_ != bytes) return false;
  length = length_;
  cleaned.swap(work_);
  message.swap(message_);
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
