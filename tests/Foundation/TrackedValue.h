// Test element that owns a heap block, for containers that construct,
// move, copy and destroy their elements. Counts live blocks and copies so
// tests can show that no element's storage is leaked, copied or freed
// twice (AddressSanitizer catches the double frees).
#pragma once

#include <utility>

class TrackedValue {
 public:
  TrackedValue() = default;
  explicit TrackedValue(int v) : value_(new int(v)) { ++live_; }
  TrackedValue(const TrackedValue& other) : value_(clone(other.value_)) { ++copies_; }
  TrackedValue(TrackedValue&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
  TrackedValue& operator=(const TrackedValue& other) {
    if (this != &other) {
      drop();
      value_ = clone(other.value_);
      ++copies_;
    }
    return *this;
  }
  TrackedValue& operator=(TrackedValue&& other) noexcept {
    if (this != &other) {
      drop();
      value_ = std::exchange(other.value_, nullptr);
    }
    return *this;
  }
  ~TrackedValue() { drop(); }

  // -1 for an element that owns nothing.
  int get() const { return value_ ? *value_ : -1; }

  static long live() { return live_; }
  static long copies() { return copies_; }
  static void reset_counts() { copies_ = 0; }

 private:
  static int* clone(const int* v) {
    if (!v) return nullptr;
    ++live_;
    return new int(*v);
  }
  void drop() {
    if (value_) --live_;
    delete value_;
    value_ = nullptr;
  }

  int* value_ = nullptr;
  static inline long live_ = 0;
  static inline long copies_ = 0;
};
