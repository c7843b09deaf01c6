/*
 * Keeps a per-thread list of raw pointers to scheduled timers and fires them in rounds. Starting a
 * timer appends it under a fresh sequence number, stopping or destroying it takes it out, and a
 * round walks a sorted snapshot checked against the live list. An active timer must be stopped or
 * destroyed on the thread that started it, since current() differs per thread.
 */
#include "platform/webengine/ThreadTimers.h"

#include <algorithm>

namespace WebCore {

TimerBase::~TimerBase() {
  stop();
}

void TimerBase::startOneShot(double interval) {
  stop();
  interval_ = interval < 0 ? 0 : interval;
  ThreadTimers::current().schedule(this);
}

void TimerBase::stop() {
  if (active_) ThreadTimers::current().unschedule(this);
}

ThreadTimers& ThreadTimers::current() {
  thread_local ThreadTimers timers;
  return timers;
}

void ThreadTimers::schedule(TimerBase* timer) {
  timer->active_ = true;
  timer->sequence_ = nextSequence_++;
  timers_.push_back(timer);
}

void ThreadTimers::unschedule(TimerBase* timer) {
  timer->active_ = false;
  timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

void ThreadTimers::sharedTimerFired() {
  ThreadTimers& self = current();
  struct Due {
    TimerBase* timer;
    double interval;
    uint64_t sequence;
  };
  std::vector<Due> due;
  for (TimerBase* timer : self.timers_) due.push_back({timer, timer->interval_, timer->sequence_});
  std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
    return a.interval != b.interval ? a.interval < b.interval : a.sequence < b.sequence;
  });
  for (const Due& entry : due) {
    // A timer fired earlier in this round may have stopped, deleted or
    // rescheduled this one: only a timer still scheduled as it was fires.
    auto found = std::find(self.timers_.begin(), self.timers_.end(), entry.timer);
    // The snapshot pointer is only compared until the live list confirms it, so a deleted timer is
    // not read.
    if (found == self.timers_.end() || entry.timer->sequence_ != entry.sequence) continue;
    TimerBase* timer = entry.timer;
    // Removed before fired(), so the callback may restart or delete the timer, which is not
    // touched afterwards.
    self.timers_.erase(found);
    timer->active_ = false;
    timer->fired();
  }
}

}  // namespace WebCore
