#include "Vistrel/TimerFlush.h"

#include "platform/webengine/ThreadTimers.h"

void flushTimers() {
  for (int round = 0; round < kMaxTimerFlushRounds && !WebCore::ThreadTimers::current().empty();
       ++round)
    WebCore::ThreadTimers::sharedTimerFired();
}
