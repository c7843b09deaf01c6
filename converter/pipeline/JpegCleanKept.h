// JPEG clean-ups (f_clean_jpeg) kept for a while, so that the conversions
// of one image under several settings clean it once, and a clean-up
// started on a spare thread while the image is decoded. Conversions of one
// image under several settings at once share one clean-up under way.
//
// A clean-up that reported an error is never kept: it reports the error
// again each time, as before. Thread safety: the functions may be called
// from any thread; one JpegCleanAhead belongs to one caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

inline constexpr size_t kCleanedJpegsKept = 16;

// A clean-up under way, shared by every JpegCleanAhead started for the
// same bytes.
struct JpegCleanRun;

class JpegCleanAhead {
 public:
  JpegCleanAhead() = default;
  ~JpegCleanAhead();  // waits for a clean-up this object runs
  JpegCleanAhead(const JpegCleanAhead&) = delete;
  JpegCleanAhead& operator=(const JpegCleanAhead&) = delete;

  // When bytes begin as a JPEG does and no kept result covers them: joins
  // a clean-up of equal bytes under way, else starts cleaning a copy of
  // them when a spare thread is free.
  void start(const std::vector<uint8_t>& bytes);
  // For bytes equal to those started with: waits and hands back the
  // clean-up (its length as f_clean_jpeg returns it, the cleaned bytes,
  // the error message). False when none was started or joined for them.
  bool take(const std::vector<uint8_t>& bytes, uint32_t& length, std::vector<uint8_t>& cleaned,
            std::string& message);

 private:
  std::thread thread_;
  std::shared_ptr<JpegCleanRun> run_;
};

// f_clean_jpeg on bytes (size at most 2^32 - 1), the result taken in; a
// kept result, else ahead's when it cleaned these bytes, else a new one.
void f_clean_jpeg_kept(std::vector<uint8_t>& bytes, JpegCleanAhead* ahead);
