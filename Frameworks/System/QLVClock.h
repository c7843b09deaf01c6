// Timer service: repeated events and one-shot alarms for TimeAwareObject
// clients, called back with the event's id.
//
// The clock keeps a list of events. A platform timer layer plugs in through
// the two hooks actual_create and actual_kill; this build's layer creates
// no timers (actual_create fails), so registering only cancels an earlier
// event of the caller and returns false, and no event is ever delivered.
// The list machinery (ids, cancellation, delivery through event) is
// complete, so a timer-capable layer only overrides the hooks and calls
// event when a timer fires.
//
// Ids: an id of kNoEvent (0xFFFFFFFF) held by a client means it holds no
// event. A client's id variable is read and written by the calls below.
//
// Ownership: clients are not owned; a client unregisters its events before
// it goes away.
//
// Thread safety: none; a clock and its clients live on one thread.
#pragma once

#include <cstdint>

#include "Foundation/CombStorageSV.h"
#include "Foundation/DeathWatcher.h"

class QLVClock;

// Receiver of time events.
class TimeAwareObject {
 public:
  virtual ~TimeAwareObject() = default;
  // Called for each event delivered by clock, with the event's id.
  virtual void time_event(QLVClock* clock, uint32_t id) = 0;
};

// A DeathWatchable, so that holders of weak references learn of its end.
class QLVClock : public DeathWatchable {
 public:
  static constexpr uint32_t kNoEvent = 0xFFFFFFFFu;

  // One event of the list.
  struct SEventInfo {
    uint32_t id = 0;
    TimeAwareObject* client = nullptr;  // not owned
    bool repeated = false;              // stays armed after firing; an alarm fires once
    uint32_t time = 0;                  // the interval or delay requested
    bool done = false;                  // killed, or fired as an alarm
  };

  QLVClock();
  // Frees the event list; then the clock dies for its watchers.
  virtual ~QLVClock();
  QLVClock(const QLVClock&) = delete;
  QLVClock& operator=(const QLVClock&) = delete;

  // Cancels the event that id names (when it is in the list: marked done,
  // removed, id set to kNoEvent), then asks the platform for a repeated
  // event every interval. True with id set to the new event's id when the
  // platform made a timer; false otherwise (always in this build).
  bool register_repeated_event(TimeAwareObject* client, uint32_t interval, uint32_t& id);
  // The same for a one-shot alarm after delay; the earlier event is
  // cancelled only when replace is set.
  bool register_alarm_elapsed(TimeAwareObject* client, uint32_t delay, uint32_t& id, bool replace);
  // When id names an event in the list: stops it (actual_kill marks it
  // done), removes it and sets id to kNoEvent. Otherwise nothing.
  void unregister(TimeAwareObject* client, uint32_t& id, bool unused = false);

  // Called by the platform's timer when event id fires: the first event with
  // that id is delivered to its client (time_event(this, id)). An alarm is
  // marked done before delivery and stays in the list, done, until its
  // client unregisters it; a done event is not delivered again. The client
  // may register or unregister from inside time_event.
  void event(uint32_t id);

  // True when any event in the list is not done.
  bool is_active() const;
  // An id for a new event: 0 when no event has id 0, otherwise one more
  // than the largest id (an unused id when that would be kNoEvent).
  uint32_t generate_quillstave_event_id() const;

  // Number of events in the list (for inspection).
  uint32_t get_event_count() const { return events_.get_count(); }

 protected:
  // Platform hooks. actual_create starts a timer for e (e.id already set);
  // this build's sets e.id to 0 and returns false. actual_kill stops e's
  // timer and marks it done; this build's returns true (the converter
  // variant prints a notice and returns false). actual_registering sets id
  // to 0 and returns false.
  virtual bool actual_create(SEventInfo& e);
  virtual bool actual_kill(SEventInfo& e);
  virtual bool actual_registering(SEventInfo& e, uint32_t& id);

 private:
  // Index of the first event with this id, or CombTable::kNoIndex.
  uint32_t find(uint32_t id) const;
  SEventInfo get(uint32_t index) const;
  void put(uint32_t index, const SEventInfo& e);
  // Cancels the event id names through actual_kill, removes it and sets id
  // to kNoEvent; nothing when it is not in the list.
  void cancel(uint32_t& id);
  bool add(TimeAwareObject* client, bool repeated, uint32_t time, uint32_t& id);

  CombStorageSV events_;  // of SEventInfo, stored by byte copy
};
