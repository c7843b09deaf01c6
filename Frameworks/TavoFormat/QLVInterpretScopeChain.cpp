#include "TavoFormat/QLVInterpretScopeChain.h"

#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVInterpretText.h"

namespace {

constexpr uint8_t kEntryShift = 4;
constexpr uint8_t kFrameShift = 2;

}  // namespace

// ---- Scope chain ----------------------------------------------------------------------

QLVInterpretScopeChain::QLVInterpretScopeChain() {
  entries_.setup(sizeof(QLVInterpretRef), kEntryShift);
}

QLVInterpretRef QLVInterpretScopeChain::entry(uint32_t i) const {
  QLVInterpretRef ref;
  entries_.get(i, &ref, 1);
  return ref;
}

int32_t QLVInterpretScopeChain::push_object(const QLVInterpretRef& ref, bool global) {
  QLVInterpretRef copy;
  if (heap_)
    heap_->duplicate_reference(ref, copy);
  else
    copy = ref;
  const uint32_t index = entries_.push(&copy);
  if (index == CombTable::kNoIndex) {
    if (heap_) heap_->remove_reference(copy);
    return 1;
  }
  if (global) global_ = static_cast<int32_t>(index);
  return 0;
}

int32_t QLVInterpretScopeChain::push_object(ScriptableObject* object, bool global) {
  if (!heap_) return 26;
  QLVInterpretRef value;
  const int32_t r = heap_->create_object_value(object, value);
  if (r != 0) return r;
  const int32_t pushed = push_object(value, global);
  heap_->remove_reference(value);
  return pushed;
}

ScriptableObject* QLVInterpretScopeChain::get_activation_object() const {
  if (!heap_ || entries_.get_count() == 0) return nullptr;
  const QLVIObject* o = heap_->get_object(entry(entries_.get_count() - 1));
  return o ? o->object : nullptr;
}

int32_t QLVInterpretScopeChain::find_member(const SUnifiedIdentifier& name, QLVInterpretRef& out) {
  if (!heap_ || entries_.get_count() == 0) return 4;
  QLVIObject member;
  int32_t result = 4;
  for (uint32_t i = entries_.get_count(); i > 0 && result == 4; --i) {
    const QLVIObject* scope = heap_->get_object(entry(i - 1));
    if (!scope || !scope->object) continue;
    member = QLVIObject();
    result = scope->object->find_member(name, member, false);
  }
  if (result == 4) {
    const QLVIObject* innermost = heap_->get_object(entry(entries_.get_count() - 1));
    if (!innermost || !innermost->object) return 4;
    member = QLVIObject();
    result = innermost->object->find_member(name, member, true);
  }
  if (result != 0) return result;
  QLVInterpretRef made;
  void* slot = nullptr;
  const int32_t r = heap_->create_value(REF_OBJECT, made, slot);
  if (r != 0) return r;
  *static_cast<QLVIObject*>(slot) = member;
  if (member.object) member.object->heap_action(HEAP_ATTACH, *heap_);
  heap_->move_reference(made, out);
  return 0;
}

int32_t QLVInterpretScopeChain::copy(const QLVInterpretScopeChain& other) {
  if (&other == this) return 0;
  empty();
  heap_ = other.heap_;
  if (!entries_.extends_to(other.entries_.get_count())) return 1;
  for (uint32_t i = 0; i < other.entries_.get_count(); ++i) {
    QLVInterpretRef ref;
    if (heap_)
      heap_->duplicate_reference(other.entry(i), ref);
    else
      ref = other.entry(i);
    entries_.push(&ref);
  }
  global_ = other.global_;
  return 0;
}

void QLVInterpretScopeChain::move_from(QLVInterpretScopeChain& other) {
  if (&other == this) return;
  empty();
  heap_ = other.heap_;
  entries_.move_from(other.entries_);
  other.entries_.setup(sizeof(QLVInterpretRef), kEntryShift);
  global_ = other.global_;
  other.global_ = -1;
  other.heap_ = nullptr;
}

void QLVInterpretScopeChain::empty() {
  // Entries are released from the innermost out; a release may delete
  // objects that hold further values of the heap, never this chain.
  while (entries_.get_count() > 0) {
    QLVInterpretRef ref = entry(entries_.get_count() - 1);
    entries_.remove(entries_.get_count() - 1, 1);
    if (heap_) heap_->remove_reference(ref);
  }
  entries_.empty();
  global_ = -1;
}

// ---- Execution state --------------------------------------------------------------

void SQLVInterpretES::hold_text(QLVInterpretText* held) {
  if (held) held->add_ref();
  QLVInterpretText* old = text_hold;
  text_hold = held;
  if (old) old->release();
}

void SQLVInterpretES::reset() {
  if (heap) heap->remove_reference(this_ref);
  this_ref.clear();
  hold_text(nullptr);
  scope_chain.empty();
  name.empty();
  text = nullptr;
  position = 0;
  end = 0;
  argument_count = 0;
  keep_completion = true;
  constructor = false;
  stack_depth = 0;
  line = 0;
}

void SQLVInterpretES::move_from(SQLVInterpretES& other) {
  if (&other == this) return;
  if (heap) heap->remove_reference(this_ref);
  this_ref = other.this_ref;
  other.this_ref.clear();
  heap = other.heap;
  hold_text(other.text_hold);
  text = other.text;
  position = other.position;
  end = other.end;
  argument_count = other.argument_count;
  keep_completion = other.keep_completion;
  constructor = other.constructor;
  stack_depth = other.stack_depth;
  line = other.line;
  name = other.name;
  scope_chain.move_from(other.scope_chain);
  QLVInterpretHeap* keep = other.heap;
  other.reset();
  other.heap = keep;
}

// ---- Operand stack ------------------------------------------------------------------

QLVInterpretStack::QLVInterpretStack() : frames_(kFrameShift) {
  operands_.setup(sizeof(QLVInterpretRef), kEntryShift);
}

QLVInterpretRef QLVInterpretStack::at(uint32_t i) const {
  QLVInterpretRef ref;
  operands_.get(i, &ref, 1);
  return ref;
}

QLVInterpretRef& QLVInterpretStack::slot(uint32_t i) {
  return *static_cast<QLVInterpretRef*>(operands_[i]);
}

bool QLVInterpretStack::has_enough_for(uint32_t n, int32_t& error) const {
  if (operands_.get_count() >= n) return true;
  if (error == 0) error = 22;
  return false;
}

int32_t QLVInterpretStack::push_data_ref(QLVInterpretRef& ref) {
  if (operands_.push(&ref) == CombTable::kNoIndex) {
    if (heap_) heap_->remove_reference(ref);
    ref.clear();
    return 1;
  }
  ref.clear();
  return 0;
}

void QLVInterpretStack::pop(QLVInterpretRef* out, uint32_t n) {
  if (n > operands_.get_count()) n = operands_.get_count();
  const uint32_t base = operands_.get_count() - n;
  for (uint32_t i = n; i > 0; --i) {
    QLVInterpretRef ref = at(base + i - 1);
    operands_.remove(base + i - 1, 1);
    if (out) {
      if (heap_)
        heap_->move_reference(ref, out[i - 1]);
      else
        out[i - 1] = ref;
    } else if (heap_) {
      heap_->remove_reference(ref);
    }
  }
}

int32_t QLVInterpretStack::push_function(SQLVInterpretES& state) {
  if (!frames_.extends_to(frames_used_ + 1)) return 1;
  frames_[frames_used_].move_from(state);
  ++frames_used_;
  return 0;
}

bool QLVInterpretStack::pop_function(SQLVInterpretES& state) {
  if (frames_used_ == 0) return false;
  pop(nullptr, static_cast<uint32_t>(state.argument_count) + 1);
  --frames_used_;
  state.move_from(frames_[frames_used_]);
  return true;
}

void QLVInterpretStack::empty() {
  while (frames_used_ > 0) frames_[--frames_used_].reset();
  pop(nullptr, operands_.get_count());
}
