// JPEG clean-ups (f_clean_jpeg) kept for a while, so that the conversions
// of one image under several settings clean it once, and a clean-up
// started on a spare thread while the image is decoded.
//
// A clean-up that reported an error is never kept: it reports the error
// again each time, as before. Thread safety: the functions may be called
// from any thread; one JpegCleanAhead belongs to one caller.
#pragma once

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

inline constexpr size_t kCleanedJpegsKept = 16;

class JpegCleanAhead {
 public:
  JpegCleanAhead() = default;
  ~JpegCleanAhead();  // waits for a clean-up under way
  JpegCleanAhead(const JpegCleanAhead&) = delete;
  JpegCleanAhead& operator=(const JpegCleanAhead&) = delete;

  // Starts cleaning a copy of bytes when they begin as a JPEG does, no
  // kept result covers them and a spare thread is free.
  void start(const std::vector<uint8_t>& bytes);
  // For bytes equal to those started with: waits and hands back the
  // clean-up (its length as f_clean_jpeg returns it, the cleaned bytes,
  // the error message). False when none was started for them.
  bool take(const std::vector<uint8_t>& bytes, uint32_t& length, std::vector<uint8_t>& cleaned,
            std::string& message);

 private:
  std::thread thread_;
  std::vector<uint8_t> input_;
  std::vector<uint8_t> work_;
  uint32_t length_ = 0;
  std::string message_;
};

// f_clean_jpeg on bytes (size at most 2^32 - 1), the result taken in; a
// kept result, else ahead's when it cleaned these bytes, else a new one.
void f_clean_jpeg_kept(std::vector<uint8_t>& bytes, JpegCleanAhead* ahead);
