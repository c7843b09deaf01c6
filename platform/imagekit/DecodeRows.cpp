/*
 * Passes the progress of one decode to the threads waiting on it. The decoding side changes the
 * state under lock_ and notifies after releasing it, and the waiting side tests its predicate
 * under the same lock, so a change made before the wait is not missed. Setting ended_ releases all
 * three kinds of wait, so a decode that fails before showing anything must still call end.
 */
#include "platform/imagekit/DecodeRows.h"

#include <algorithm>

namespace platform {

void DecodeRows::show(const ShownRows& shape) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    shape_ = shape;
    shown_ = true;
  }
  changed_.notify_all();
}

void DecodeRows::publish(uint32_t ready) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    ready_.store(ready, std::memory_order_release);
    // With one waiter at 16 rows, publishing 1 to 15 wakes nobody and 16 does.
    if (ready < wake_at_) return;
    wake_at_ = UINT32_MAX;  // those that still wait set it again
  }
  changed_.notify_all();
}

void DecodeRows::keep(std::vector<uint8_t> rgb, std::vector<uint8_t> alpha) noexcept {
  std::lock_guard<std::mutex> guard(lock_);
  kept_rgb_ = std::move(rgb);
  kept_alpha_ = std::move(alpha);
}

void DecodeRows::end(bool valid, bool abandoned) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    ended_ = true;
    valid_ = valid;
    abandoned_ = abandoned;
  }
  changed_.notify_all();
}

bool DecodeRows::wait_shown(ShownRows& shape) const {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return shown_ || ended_; });
  if (shown_) shape = shape_;
  return shown_;
}

uint32_t DecodeRows::wait_rows(uint32_t n) const {
  // Pairs with the release store in publish: whoever sees the count also sees the bytes of those
  // rows.
  const uint32_t ready = ready_.load(std::memory_order_acquire);
  if (ready >= n) return ready;
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [&] {
    if (ended_ || ready_.load(std::memory_order_relaxed) >= n) return true;
    wake_at_ = std::min(wake_at_, n);
    return false;
  });
  return ready_.load(std::memory_order_relaxed);
}

bool DecodeRows::wait_end(bool* abandoned) const {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return ended_; });
  if (abandoned) *abandoned = abandoned_;
  return valid_;
}

}  // namespace platform
