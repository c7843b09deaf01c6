// The viewer runs the engine synchronously on its caller's thread, so it
// drains the engine's timers itself after every engine call that can queue
// work.
#pragma once

// Rounds of the engine's shared timer one flush fires at most: a timer that
// keeps rescheduling itself cannot hold the caller for ever; what is left
// stays queued for the next flush.
inline constexpr int kMaxTimerFlushRounds = 1000;

// Fires the engine's shared timer while timers of this thread are queued,
// at most kMaxTimerFlushRounds times.
void flushTimers();
