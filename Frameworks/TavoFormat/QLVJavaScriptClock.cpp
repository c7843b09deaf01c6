#include "TavoFormat/QLVJavaScriptClock.h"

#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVInterpretScopeChain.h"
#include "TavoFormat/ScriptEnvironment.h"

QLVJavaScriptClock::~QLVJavaScriptClock() {
  reset_all();
}

void QLVJavaScriptClock::setup(QLVClock* clock, EBookScripting* scripting) {
  if (clock_) reset_all();
  clock_ = clock;
  scripting_ = scripting;
}

int32_t QLVJavaScriptClock::find_member(const SUnifiedIdentifier& name, QLVIObject& member,
                                        bool) const {
  if (member.member_index != QLVIObject::kSelf || member.member_code != 0) return 4;
  if (name.code < JSW_SET_TIMEOUT || name.code > JSW_CLEAR_INTERVAL) return 4;
  member = QLVIObject(const_cast<QLVJavaScriptClock*>(this), QLVIObject::kSelf, name.code, 0);
  return 0;
}

void QLVJavaScriptClock::remove_at(uint32_t index) {
  uint32_t id = timers_[index].id;
  if (clock_) clock_->unregister(this, id);
  for (uint32_t i = index; i + 1 < count_; ++i) timers_[i] = timers_[i + 1];
  --count_;
  timers_[count_].code.empty();
}

bool QLVJavaScriptClock::remove_timer(uint32_t id, ETimerType type) {
  for (uint32_t i = 0; i < count_; ++i) {
    if (timers_[i].id == id && timers_[i].type == type) {
      remove_at(i);
      return true;
    }
  }
  return false;
}

void QLVJavaScriptClock::reset_all() {
  for (uint32_t i = 0; i < count_; ++i) {
    uint32_t id = timers_[i].id;
    if (clock_) clock_->unregister(this, id);
    timers_[i].code.empty();
  }
  count_ = 0;
  timers_.empty();
}

int32_t QLVJavaScriptClock::execute_method(const QLVIObject& member, uint32_t count,
                                           QLVInterpretStack& stack, QLVInterpretRef& result) {
  if (member.member_index != QLVIObject::kSelf || !clock_) return 25;
  const uint32_t code = member.member_code;
  if (code < JSW_SET_TIMEOUT || code > JSW_CLEAR_INTERVAL) return 9;
  QLVInterpretHeap* heap = stack.get_heap();
  if (!heap) return 26;
  const bool setting = code == JSW_SET_TIMEOUT || code == JSW_SET_INTERVAL;
  if (count != (setting ? 2u : 1u)) return 13;
  int32_t error = 0;
  if (!stack.has_enough_for(count, error)) return error;
  if (!setting) {
    int32_t id = 0;
    const int32_t r = heap->integer_from(stack.from_top(0), id);
    if (r != 0) return r;
    remove_timer(static_cast<uint32_t>(id),
                 code == JSW_CLEAR_TIMEOUT ? TIMER_ONE_SHOT : TIMER_REPEATED);
    result = QLVInterpretRef::undefined();
    return 0;
  }
  StrDescriptor text;
  int32_t delay = 0;
  int32_t r = heap->string_from(stack.from_top(1), text, false);
  if (r == 0) r = heap->integer_from(stack.from_top(0), delay);
  if (r != 0) return r;
  if (!timers_.extends_to(count_ + 1)) return 1;
  STimerDescription& entry = timers_[count_++];
  entry.id = QLVClock::kNoEvent;
  entry.code.empty();
  const bool once = code == JSW_SET_TIMEOUT;
  const bool registered =
      once ? clock_->register_alarm_elapsed(this, static_cast<uint32_t>(delay), entry.id, false)
           : clock_->register_repeated_event(this, static_cast<uint32_t>(delay), entry.id);
  if (!registered) {
    --count_;
    return 14;
  }
  QLVInterpretRef id;
  r = heap->create_int32_value(static_cast<int32_t>(entry.id), id);
  if (r != 0) {
    remove_at(count_ - 1);
    return r;
  }
  entry.type = once ? TIMER_ONE_SHOT : TIMER_REPEATED;
  entry.code = text;
  heap->move_reference(id, result);
  return 0;
}

void QLVJavaScriptClock::time_event(QLVClock*, uint32_t event) {
  for (uint32_t i = 0; i < count_; ++i) {
    if (timers_[i].id != event) continue;
    const StrDescriptor code = timers_[i].code;
    const ETimerType type = timers_[i].type;
    const bool ran = scripting_ && scripting_->execute(this, code, QLVPoint(), nullptr);
    // The run may have changed the table: the entry is found again.
    if (type == TIMER_ONE_SHOT || !ran) remove_timer(event, type);
    return;
  }
}
