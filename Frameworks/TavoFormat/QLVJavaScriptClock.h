// QLVJavaScriptClock: setTimeout, clearTimeout, setInterval and
// clearInterval for book scripts, over the reader's clock (QLVClock) and
// the book's scripting object (EBookScripting), which runs a timer's code.
//
// Timer table: entries (event id, one-shot or repeated, code) in the order
// they were made. A one-shot timer is removed after it ran; a repeated one
// stays while its code runs successfully.
//
// States: unbound (constructed) -> bound (setup) -> timers registered, fired,
// removed by clear*, by a failing run, by reset_all or by the destructor.
//
// Ownership: the clock and the scripting object are not owned and must
// outlive the binding. Failure: 25 a member reference with an index or no
// clock bound, 9 a code that is no timer function, 13 argument counts, 14
// the clock refused, 1 out of memory; conversions pass their codes on.
// Thread safety: none (events arrive on the scripts' thread).
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/StrDescriptor.h"
#include "System/QLVClock.h"
#include "TavoFormat/ScriptableObject.h"

class EBookScripting;

class QLVJavaScriptClock : public ScriptableObject, public TimeAwareObject {
 public:
  enum ETimerType : uint32_t {
    TIMER_REPEATED = 0,  // setInterval
    TIMER_ONE_SHOT = 1,  // setTimeout
  };
  struct STimerDescription {
    uint32_t id = 0;
    ETimerType type = TIMER_ONE_SHOT;
    StrDescriptor code;
  };

  QLVJavaScriptClock() = default;
  // Unregisters every timer.
  ~QLVJavaScriptClock() override;

  // Binds the clock and the scripting object; a clock already bound first
  // loses every timer (reset_all).
  void setup(QLVClock* clock, EBookScripting* scripting);

  int32_t find_member(const SUnifiedIdentifier& name, QLVIObject& member,
                      bool create) const override;
  [[nodiscard]] int32_t execute_method(const QLVIObject& member, uint32_t count,
                                       QLVInterpretStack& stack, QLVInterpretRef& result) override;
  // Runs the code of the first timer with that id through the scripting
  // object.
  void time_event(QLVClock* clock, uint32_t event) override;

  // Removes the first entry with that id and type (unregistering it); true
  // when found.
  bool remove_timer(uint32_t id, ETimerType type);
  // Unregisters every entry and empties the table.
  void reset_all();

  uint32_t timer_count() const { return count_; }
  const STimerDescription& timer(uint32_t i) const { return timers_[i]; }

 private:
  void remove_at(uint32_t index);

  QLVClock* clock_ = nullptr;
  EBookScripting* scripting_ = nullptr;
  CombStorage<STimerDescription> timers_;
  uint32_t count_ = 0;
};
