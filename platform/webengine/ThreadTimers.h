// Timers of the engine's thread. The engine runs synchronously inside its
// host's calls, so a scheduled timer is due at once: the host drains the
// timers with sharedTimerFired until none is left.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace WebCore {

class ThreadTimers;

class TimerBase {
 public:
  TimerBase() = default;
  virtual ~TimerBase();
  TimerBase(const TimerBase&) = delete;
  TimerBase& operator=(const TimerBase&) = delete;

  // Schedules one firing after interval seconds (the order among timers);
  // a scheduled timer is moved.
  void startOneShot(double interval);
  void stop();
  bool isActive() const { return active_; }
  double nextFireInterval() const { return interval_; }

 protected:
  virtual void fired() = 0;

 private:
  friend class ThreadTimers;
  bool active_ = false;
  double interval_ = 0;
  uint64_t sequence_ = 0;
};

// A timer that calls a function.
class Timer final : public TimerBase {
 public:
  explicit Timer(std::function<void()> callback) : callback_(std::move(callback)) {}

 private:
  void fired() override {
    if (callback_) callback_();
  }
  std::function<void()> callback_;
};

class ThreadTimers {
 public:
  // The timers of the calling thread.
  static ThreadTimers& current();

  // Fires, in order of interval and then of scheduling, every timer that
  // was scheduled when the call began; timers scheduled while firing wait
  // for the next call.
  static void sharedTimerFired();
  bool empty() const { return timers_.empty(); }
  size_t size() const { return timers_.size(); }

 private:
  friend class TimerBase;
  void schedule(TimerBase* timer);
  void unschedule(TimerBase* timer);
  std::vector<TimerBase*> timers_;
  uint64_t nextSequence_ = 1;
};

}  // namespace WebCore
