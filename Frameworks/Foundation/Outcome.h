// Outcome: the result of an operation that succeeds or fails with nothing
// more to tell (the reason, where there is one, is in the object's own
// state). Callers ask ok() or failed(); the result cannot be dropped
// unread, and it does not turn into a bool by itself, so a test can never
// read success where the operation meant failure.
//
// Thread safety: a value type.
#pragma once

class [[nodiscard]] Outcome {
 public:
  static constexpr Outcome success() { return Outcome(false); }
  static constexpr Outcome failure() { return Outcome(true); }
  // Failure when the condition holds, success otherwise.
  static constexpr Outcome failure_if(bool condition) { return Outcome(condition); }

  constexpr bool ok() const { return !failed_; }
  constexpr bool failed() const { return failed_; }

  friend constexpr bool operator==(Outcome a, Outcome b) { return a.failed_ == b.failed_; }
  friend constexpr bool operator!=(Outcome a, Outcome b) { return a.failed_ != b.failed_; }

 private:
  explicit constexpr Outcome(bool failed) : failed_(failed) {}

  bool failed_;
};
