/*
 * Keeps timer events as byte-copied records in one unsorted list, where every lookup by id is a
 * linear scan. Records are read out as copies, so a change lasts only once put writes it back.
 * Registering picks an id, asks the platform hook for a timer and only then stores the record; a
 * firing timer enters through event, which finds the record and calls its client.
 */
#include "System/QLVClock.h"

#include <cstdio>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<QLVClock::SEventInfo>, "events are stored by byte copy");

QLVClock::QLVClock() : events_(sizeof(SEventInfo)) {}

QLVClock::~QLVClock() = default;

QLVClock::SEventInfo QLVClock::get(uint32_t index) const {
  SEventInfo e;
  events_.get(index, &e, 1);
  return e;
}

void QLVClock::put(uint32_t index, const SEventInfo& e) {
  events_.set(index, &e, 1);
}

uint32_t QLVClock::find(uint32_t id) const {
  if (id == kNoEvent) return CombTable::kNoIndex;
  const uint32_t count = events_.get_count();
  for (uint32_t i = 0; i < count; ++i) {
    if (get(i).id == id) return i;
  }
  return CombTable::kNoIndex;
}

void QLVClock::cancel(uint32_t& id) {
  const uint32_t index = find(id);
  if (index == CombTable::kNoIndex) return;
  // The hook marks this copy done; it needs no put, since the stored record is removed next.
  SEventInfo e = get(index);
  // The event leaves the list whether or not the platform could stop it.
  actual_kill(e);
  events_.remove(index, 1);
  id = kNoEvent;
}

bool QLVClock::add(TimeAwareObject* client, bool repeated, uint32_t time, uint32_t& id) {
  SEventInfo e;
  e.id = generate_quillstave_event_id();
  e.client = client;
  e.repeated = repeated;
  e.time = time;
  // On failure nothing has been stored and the caller's id is not written.
  if (!actual_create(e)) return false;
  // A timer whose record could not be stored is stopped again, as its id could never be found.
  if (events_.push(&e) == CombTable::kNoIndex) {
    actual_kill(e);
    return false;
  }
  id = e.id;
  return true;
}

bool QLVClock::register_repeated_event(TimeAwareObject* client, uint32_t interval, uint32_t& id) {
  // Cancelling first frees the old id for reuse: if the only event has id 0, the new one gets 0
  // again.
  cancel(id);
  return add(client, true, interval, id);
}

bool QLVClock::register_alarm_elapsed(TimeAwareObject* client, uint32_t delay, uint32_t& id,
                                      bool replace) {
  if (replace) cancel(id);
  return add(client, false, delay, id);
}

void QLVClock::unregister(TimeAwareObject* /*client*/, uint32_t& id, bool /*unused*/) {
  cancel(id);
}

void QLVClock::event(uint32_t id) {
  const uint32_t index = find(id);
  if (index == CombTable::kNoIndex) return;
  SEventInfo e = get(index);
  if (e.done) return;
  if (!e.repeated) {
    e.done = true;
    // Stored before delivery, so a nested call with the same id stops at the done check.
    put(index, e);
  }
  // Deliver from the copy: the client may change the list meanwhile.
  if (e.client) e.client->time_event(this, e.id);
}

bool QLVClock::is_active() const {
  const uint32_t count = events_.get_count();
  for (uint32_t i = 0; i < count; ++i) {
    if (!get(i).done) return true;
  }
  return false;
}

uint32_t QLVClock::generate_quillstave_event_id() const {
  const uint32_t count = events_.get_count();
  bool has_zero = false;
  uint32_t largest = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t id = get(i).id;
    if (id == 0) has_zero = true;
    if (id > largest) largest = id;
  }
  // Ids 1 and 5 give 0 here; ids 0, 1 and 5 give 6 below.
  if (!has_zero) return 0;
  // With 0, 1 and 0xFFFFFFFE in use, the sum equals kNoEvent, so the search below returns 2.
  if (largest + 1 != kNoEvent) return largest + 1;
  // The ids reach the top of the range: take the smallest free one.
  for (uint32_t candidate = 1;; ++candidate) {
    if (find(candidate) == CombTable::kNoIndex) return candidate;
  }
}

#ifdef FRAMEWORK_CONVERTER
bool QLVClock::actual_create(SEventInfo& /*e*/) {
  std::printf("TODO: Functionality not implemented %s\n",
              "\"QLVClock::actual_create (SEventInfo &e)\"");
  return false;
}

bool QLVClock::actual_kill(SEventInfo& /*e*/) {
  std::printf("TODO: Functionality not implemented %s\n",
              "\"QLVClock::actual_kill (SEventInfo &e)\"");
  return false;
}
#else
bool QLVClock::actual_create(SEventInfo& e) {
  e.id = 0;
  return false;
}

bool QLVClock::actual_kill(SEventInfo& e) {
  e.done = true;
  return true;
}
#endif

bool QLVClock::actual_registering(SEventInfo& /*e*/, uint32_t& id) {
  id = 0;
  return false;
}
