// The JPEG fit's encodes, some of them started ahead on spare threads.
//
// The fit (ImageFit.cpp) tries quality and scale pairs one after another,
// each chosen from the size the one before produced. A run ahead follows
// the same rule from a pair the fit is likely to reach (its starting pair,
// or the lowest quality at full size) on a thread of its own, so that by
// the time the fit asks for a pair its encode is done or under way. An
// encode depends on nothing but the image, the quality and the scale, so
// what the fit takes from here is what encoding again would give; pairs
// the fit asks for that no run reached are encoded by the caller.
//
// Threads: runs ahead take spare threads from a process-wide pool of at
// most kMaxFitAheadThreads (fewer on a machine of few cores); with none
// free nothing is started and the fit encodes everything itself.
// Memory: one encoded result per pair tried; each run resamples one copy
// of the image at a time (and, for an image stripped onto a colour, one
// stripped copy is kept once a scaled pair needs it).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "converter/pipeline/ImageUtils.h"
#include "platform/imagekit/Image.h"

inline constexpr unsigned kMaxFitAheadThreads = 4;
// A fit accepts a result this much below the limit only at full size.
inline constexpr double kFitSmallShare = 0.8;
// A fit aims this much below the limit.
inline constexpr double kFitAimShare = 0.9;

// The fit's rule for the pair after one that produced size bytes and was
// not accepted: a lower quality while above the lowest, else a smaller
// scale (never above 1).
struct FitStep {
  uint32_t quality = 0;
  double scale = 1.0;
};
FitStep f_next_fit_step(uint32_t limit, const ImageQualities& q, const FitStep& at, uint64_t size);
// Whether the fit takes size bytes encoded at the pair.
bool f_fit_accepts(uint32_t limit, const ImageQualities& q, const FitStep& at, uint64_t size);

// Takes a spare thread from the pool; false when none is free.
bool f_take_spare_thread();
void f_return_spare_thread();

class JpegFitAhead {
 public:
  // image: read by the runs ahead; the caller leaves it unchanged (const
  // calls only) until this object is gone. onto: the encodes are those of
  // the image's alpha-stripped copy on that colour (its transparent index
  // the colour's nearest), which is made only for a scaled pair. rows: the
  // rows of image while it is decoded (see f_follow_decode); full-size
  // pairs are encoded from them as they come, the others once it ended.
  JpegFitAhead(const platform::Image& image, uint32_t limit, const ImageQualities& qualities,
               bool may_scale, const platform::ImageColor* onto = nullptr,
               std::shared_ptr<const platform::DecodeRows> rows = nullptr);
  ~JpegFitAhead();  // stops the runs after their current encode and waits
  JpegFitAhead(const JpegFitAhead&) = delete;
  JpegFitAhead& operator=(const JpegFitAhead&) = delete;

  // Starts a run from the pair on a spare thread, if one is free; it
  // follows the fit's rule until a pair is accepted or steps have been
  // encoded.
  void run_from(const FitStep& from, uint32_t steps);
  // Encodes the image at the pair, or takes the encode a run or an earlier
  // call made of it (waiting for one under way). False when encoding fails
  // (out is then empty).
  bool encode(const FitStep& at, std::vector<uint8_t>& out);

 private:
  struct Encoded {
    FitStep at;
    bool done = false;
    bool ok = false;
    std::vector<uint8_t> bytes;
  };
  // The encode at the pair, as encode_jpeg would make it.
  bool encode_now(const FitStep& at, std::vector<uint8_t>& out) const;
  // The entry for the pair; lock held.
  Encoded* find(const FitStep& at);
  void run(FitStep at, uint32_t steps);

  // The image that scaled pairs resample: image_, or its stripped copy.
  const platform::Image& scaled_source() const;

  const platform::Image& image_;
  const std::shared_ptr<const platform::DecodeRows> rows_;
  const bool onto_set_;
  const platform::ImageColor onto_;
  mutable std::once_flag stripped_once_;
  mutable platform::Image stripped_;  // set once through stripped_once_
  const uint32_t limit_;
  const ImageQualities qualities_;
  const bool may_scale_;
  std::mutex lock_;
  std::condition_variable done_;                   // an entry became done
  std::vector<std::unique_ptr<Encoded>> encoded_;  // guarded by lock_
  bool stopping_ = false;                          // guarded by lock_
  std::vector<std::thread> runs_;
};
