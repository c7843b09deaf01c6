// The rows of an image while it is decoded, for readers that start before
// the decode ends: an encoder reads the rows as they come, instead of
// waiting for the whole image.
//
// States: waiting (nothing shown), showing (the shape and the buffers are
// known; rows [0, ready) are written and stay as they are), ended (the
// decode is over, with its result). A decode goes from waiting to showing
// only for the layouts whose buffers it fills row after row in place (a
// colour JPEG, a non-interlaced PNG with alpha), else straight to ended.
//
// Lifetime: the shown buffers move into the decoded image when the decode
// succeeds, and owner (given at construction, that image's holder) keeps
// it alive for as long as this object lives; a failed decode hands them to
// keep. So shown rows stay readable for as long as a reader holds this
// object, whatever the decode's result.
// Thread safety: one decoding thread calls the decoder side; any thread may
// wait.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/imagekit/ImagePixels.h"

namespace platform {

// A shown image: true colour, three bytes a pixel, rows from the top
// without padding, alpha (one byte a pixel) or none.
struct ShownRows {
  uint32_t width = 0;
  uint32_t height = 0;
  const uint8_t* rgb = nullptr;
  const uint8_t* alpha = nullptr;
};

class DecodeRows {
 public:
  explicit DecodeRows(std::shared_ptr<const void> owner) : owner_(std::move(owner)) {}
  DecodeRows(const DecodeRows&) = delete;
  DecodeRows& operator=(const DecodeRows&) = delete;

  // Decoder side, in this order: show once (the buffers are allocated and
  // stay where they are), publish the count of rows written (growing),
  // keep the buffers if the decode fails after showing them, end once.
  void show(const ShownRows& shape);
  void publish(uint32_t ready);
  void keep(std::vector<uint8_t> rgb, std::vector<uint8_t> alpha) noexcept;
  // abandoned: the decode stopped without a result (it threw).
  void end(bool valid, bool abandoned = false);

  // Waits until rows are shown or the decode ended; true (and shape set)
  // when rows are shown.
  bool wait_shown(ShownRows& shape) const;
  // Waits until at least n rows are written or the decode ended; the rows
  // written then. Rows past them, when the decode ended early, hold
  // whatever the decoder left (zeros, or a damaged file's padding).
  uint32_t wait_rows(uint32_t n) const;
  // Waits for the end: whether the decode succeeded (and in abandoned,
  // when given, whether it stopped without a result).
  bool wait_end(bool* abandoned = nullptr) const;

 private:
  const std::shared_ptr<const void> owner_;
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  bool shown_ = false;              // guarded by lock_
  ShownRows shape_;                 // guarded by lock_; set once when shown_ is
  std::atomic<uint32_t> ready_{0};  // written under lock_
  // The fewest rows a waiter waits for (UINT32_MAX: none waits): the
  // decoder wakes the waiters only once they can go on.
  mutable uint32_t wake_at_ = UINT32_MAX;  // guarded by lock_
  bool ended_ = false;                     // guarded by lock_
  bool valid_ = false;                     // guarded by lock_
  bool abandoned_ = false;                 // guarded by lock_
  std::vector<uint8_t> kept_rgb_;          // guarded by lock_
  std::vector<uint8_t> kept_alpha_;        // guarded by lock_
};

}  // namespace platform
