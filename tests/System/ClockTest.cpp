/*
 * Exercises the event list of QLVClock without waiting for real time: tests register clients, call
 * event() by hand where a timer would, and check ids, counts and deliveries. The plain clock
 * refuses registrations here, so most tests use a subclass that accepts every timer request and
 * counts the stops. Ids travel by reference: a successful registration writes the new id, and
 * unregister sets it back to kNoEvent.
 */
#include <gtest/gtest.h>

#include <vector>

#include "System/QLVClock.h"

namespace {

// Records every event delivered to it.
class Recorder : public TimeAwareObject {
 public:
  // Both lists grow together, so entry i of each describes the same delivery.
  void time_event(QLVClock* clock, uint32_t id) override {
    clocks.push_back(clock);
    ids.push_back(id);
  }
  std::vector<QLVClock*> clocks;
  std::vector<uint32_t> ids;
};

// A clock whose platform layer makes a timer for every request and counts
// the timers it stops.
class TimedClock : public QLVClock {
 public:
  int created = 0;
  // Zero after an unregister shows that the id matched nothing; a rise during a registration shows
  // that an earlier event was cancelled.
  int killed = 0;

 protected:
  // Returning true is what lets a registration succeed.
  bool actual_create(SEventInfo&) override {
    ++created;
    return true;
  }
  bool actual_kill(SEventInfo& e) override {
    e.done = true;
    ++killed;
    return true;
  }
};

constexpr uint32_t kNone = QLVClock::kNoEvent;

TEST(QLVClockTest, EmptyClock) {
  QLVClock clock;
  EXPECT_FALSE(clock.is_active());
  // Asking for the next id reserves nothing: the count below is still 0.
  EXPECT_EQ(clock.generate_quillstave_event_id(), 0u);
  EXPECT_EQ(clock.get_event_count(), 0u);
}

TEST(QLVClockTest, WatchersLearnOfItsEnd) {
  DeathWatcher watcher;
  {
    QLVClock clock;
    // The watcher outlives the clock, so its target has to turn null when the inner scope ends, or
    // it would dangle.
    watcher.attach(&clock);
    EXPECT_EQ(watcher.get_target(), &clock);
  }
  EXPECT_EQ(watcher.get_target(), nullptr);
}

TEST(QLVClockTest, ThisPlatformMakesNoTimer) {
  QLVClock clock;
  Recorder client;
  uint32_t id = kNone;
  EXPECT_FALSE(clock.register_repeated_event(&client, 100, id));
  EXPECT_EQ(id, kNone);
  EXPECT_FALSE(clock.register_alarm_elapsed(&client, 100, id, true));
  EXPECT_EQ(id, kNone);
  EXPECT_FALSE(clock.is_active());
  EXPECT_EQ(clock.get_event_count(), 0u);
  // A first registration would have received id 0, so silence here shows that the refused requests
  // left no entry behind.
  clock.event(0);
  EXPECT_TRUE(client.ids.empty());
}

#ifdef FRAMEWORK_CONVERTER
TEST(QLVClockTest, ConverterHooksSayTheyAreMissing) {
  QLVClock clock;
  Recorder client;
  uint32_t id = kNone;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(clock.register_repeated_event(&client, 100, id));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "TODO: Functionality not implemented \"QLVClock::actual_create (SEventInfo &e)\"\n");
  EXPECT_EQ(id, kNone);
}
#endif

TEST(QLVClockTest, UnknownIdIsLeftAlone) {
  TimedClock clock;
  Recorder client;
  uint32_t id = kNone;
  ASSERT_TRUE(clock.register_repeated_event(&client, 10, id));
  // The one registered event has id 0, so 77 matches nothing and must come back unchanged.
  uint32_t stranger = 77;
  clock.unregister(&client, stranger);
  EXPECT_EQ(stranger, 77u);
  EXPECT_EQ(clock.get_event_count(), 1u);
  EXPECT_EQ(clock.killed, 0);
}

TEST(QLVClockTest, IdsFollowTheList) {
  TimedClock clock;
  Recorder client;
  uint32_t a = kNone, b = kNone, c = kNone;
  ASSERT_TRUE(clock.register_repeated_event(&client, 10, a));
  ASSERT_TRUE(clock.register_repeated_event(&client, 10, b));
  ASSERT_TRUE(clock.register_alarm_elapsed(&client, 10, c, false));
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 1u);
  EXPECT_EQ(c, 2u);
  // With id 0 gone, 0 is free again; otherwise one past the largest.
  clock.unregister(&client, a);
  EXPECT_EQ(a, kNone);
  EXPECT_EQ(clock.generate_quillstave_event_id(), 0u);
  // Only id 1 remains now. The next registration takes 0, and with 0 and 1 in use the id after
  // that is 2.
  clock.unregister(&client, c);
  ASSERT_TRUE(clock.register_repeated_event(&client, 10, a));
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(clock.generate_quillstave_event_id(), 2u);
}

TEST(QLVClockTest, RepeatedEventStaysArmed) {
  TimedClock clock;
  Recorder client;
  uint32_t id = kNone;
  ASSERT_TRUE(clock.register_repeated_event(&client, 10, id));
  clock.event(id);
  clock.event(id);
  ASSERT_EQ(client.ids.size(), 2u);
  EXPECT_EQ(client.ids[0], id);
  EXPECT_EQ(client.clocks[0], &clock);
  EXPECT_TRUE(clock.is_active());
}

TEST(QLVClockTest, AlarmFiresOnceAndStaysUntilUnregistered) {
  TimedClock clock;
  Recorder client;
  uint32_t id = kNone;
  ASSERT_TRUE(clock.register_alarm_elapsed(&client, 10, id, false));
  EXPECT_TRUE(clock.is_active());
  clock.event(id);
  // The second delivery finds the entry already spent. It still counts as an event, though no
  // longer as an active one.
  clock.event(id);
  EXPECT_EQ(client.ids.size(), 1u);
  EXPECT_FALSE(clock.is_active());
  EXPECT_EQ(clock.get_event_count(), 1u);
  clock.unregister(&client, id);
  EXPECT_EQ(id, kNone);
  EXPECT_EQ(clock.get_event_count(), 0u);
}

TEST(QLVClockTest, RegisteringCancelsTheEarlierEvent) {
  TimedClock clock;
  Recorder client;
  uint32_t id = kNone;
  ASSERT_TRUE(clock.register_repeated_event(&client, 10, id));
  // The variable still holds a live id, so that event is stopped first and the count stays at 1.
  ASSERT_TRUE(clock.register_repeated_event(&client, 20, id));
  EXPECT_EQ(clock.killed, 1);
  EXPECT_EQ(clock.get_event_count(), 1u);
  clock.event(id);
  EXPECT_EQ(client.ids.size(), 1u);

  // An alarm without replace keeps the earlier event.
  uint32_t alarm = id;
  ASSERT_TRUE(clock.register_alarm_elapsed(&client, 5, alarm, false));
  EXPECT_EQ(clock.get_event_count(), 2u);
  EXPECT_EQ(clock.killed, 1);
  // The call above wrote the new alarm's id into the variable, so this replaces that alarm and
  // leaves the repeated event alone.
  ASSERT_TRUE(clock.register_alarm_elapsed(&client, 5, alarm, true));
  EXPECT_EQ(clock.get_event_count(), 2u);
  EXPECT_EQ(clock.killed, 2);
}

TEST(QLVClockTest, EventsAreFoundByIdInListOrder) {
  TimedClock clock;
  Recorder first, second, third;
  uint32_t a = kNone, b = kNone, c = kNone;
  ASSERT_TRUE(clock.register_repeated_event(&first, 1, a));
  ASSERT_TRUE(clock.register_repeated_event(&second, 1, b));
  ASSERT_TRUE(clock.register_repeated_event(&third, 1, c));
  clock.unregister(&second, b);
  // Ids 0 and 2 are left in a list of two, so id 2 can't be used as a position.
  clock.event(c);
  clock.event(a);
  EXPECT_EQ(first.ids, std::vector<uint32_t>{a});
  EXPECT_TRUE(second.ids.empty());
  EXPECT_EQ(third.ids, std::vector<uint32_t>{c});
}

// A client that unregisters itself from inside its callback.
class SelfRemover : public TimeAwareObject {
 public:
  explicit SelfRemover(uint32_t* id) : id_(id) {}
  void time_event(QLVClock* clock, uint32_t) override {
    ++calls;
    clock->unregister(this, *id_);
  }
  int calls = 0;

 private:
  // Points at the test's variable because the id isn't known until registration, after this object
  // is built. The variable must outlive the client.
  uint32_t* id_;
};

TEST(QLVClockTest, ClientMayUnregisterDuringDelivery) {
  TimedClock clock;
  uint32_t id = kNone;
  SelfRemover client(&id);
  ASSERT_TRUE(clock.register_repeated_event(&client, 10, id));
  // The entry leaves the list while event() is still running, so the clock can't count on it once
  // the callback returns.
  clock.event(id);
  EXPECT_EQ(client.calls, 1);
  EXPECT_EQ(id, kNone);
  EXPECT_EQ(clock.get_event_count(), 0u);
}

}  // namespace
