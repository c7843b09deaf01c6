#include "TavoFormat/QLVInterpretObject.h"

#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVInterpretText.h"
#include "TavoFormat/QLVJavaScript.h"

namespace {

constexpr uint8_t kBlockShift = 3;          // 8 members per block
constexpr uint8_t kFunctionBlockShift = 4;  // 16 for the Object function

}  // namespace

QLVInterpretObject::QLVInterpretObject() : names_(kBlockShift) {
  values_.setup(sizeof(QLVInterpretRef), kBlockShift);
}

QLVInterpretObject::QLVInterpretObject(QLVInterpretHeap& heap) : QLVInterpretObject() {
  heap_ = &heap;
  owned_ = true;
}

QLVInterpretObject::QLVInterpretObject(bool) : names_(kFunctionBlockShift) {
  values_.setup(sizeof(QLVInterpretRef), kFunctionBlockShift);
  function_ = true;
  owned_ = true;
}

QLVInterpretObject::~QLVInterpretObject() {
  empty();
}

QLVInterpretObject* QLVInterpretObject::new_owned(QLVInterpretHeap& heap) {
  return f_make<QLVInterpretObject>(heap).release();
}

QLVInterpretRef QLVInterpretObject::member_value(uint32_t i) const {
  QLVInterpretRef ref;
  values_.get(i, &ref, 1);
  return ref;
}

void QLVInterpretObject::empty() {
  // A released value may delete objects whose members refer back here: each
  // value leaves the table before it is released.
  while (values_.get_count() > 0) {
    QLVInterpretRef ref = member_value(values_.get_count() - 1);
    values_.remove(values_.get_count() - 1, 1);
    if (heap_) heap_->remove_reference(ref);
  }
  values_.empty();
  names_.empty();
}

bool QLVInterpretObject::add_variable(const StrDescriptor& name, bool redeclare) {
  if (name.is_empty()) return false;
  const uint32_t count = values_.get_count();
  uint32_t existing = CombTable::kNoIndex;
  for (uint32_t i = 0; i < count; ++i)
    if (names_[i] == name) {
      existing = i;
      break;
    }
  if (existing != CombTable::kNoIndex && !redeclare) return true;
  if (!names_.extends_to(count + 1)) return false;
  const QLVInterpretRef undefined = QLVInterpretRef::undefined();
  if (values_.push(&undefined) == CombTable::kNoIndex) return false;
  StrDescriptor& slot = names_[count];
  slot = name;
  if (!slot.make_alone_or_empty() && !name.is_empty()) {
    values_.remove(count, 1);
    return false;
  }
  if (existing != CombTable::kNoIndex) names_[existing].empty();
  return true;
}

int32_t QLVInterpretObject::find_member(const SUnifiedIdentifier& name, QLVIObject& member,
                                        bool create) const {
  if (member.is_member()) return 4;
  QLVInterpretObject* self = const_cast<QLVInterpretObject*>(this);
  if (function_) {
    if (name.code != JSW_CALL) return 4;
    member = QLVIObject(self, QLVIObject::kSelf, JSW_CALL, 0);
    return 0;
  }
  const uint32_t count = values_.get_count();
  // A redeclared name's old member has an empty name: the new one is found.
  for (uint32_t i = 0; i < count; ++i) {
    if (!name.name.is_empty() && names_[i] == name.name) {
      member = QLVIObject(self, i, 0, 1);
      return 0;
    }
  }
  if (!create) return 4;
  if (!self->add_variable(name.name, false)) return 1;
  const uint32_t index = values_.get_count() - 1;
  if (!lookup_creates_undefined_) {
    const QLVInterpretRef nothing;
    self->values_.set(index, &nothing, 1);
  }
  member = QLVIObject(self, index, 0, 1);
  return 0;
}

int32_t QLVInterpretObject::enumerate_members(const QLVIObject&, uint32_t index, const QLVIObject&,
                                              QLVIObject& member, StrDescriptor& name, bool) {
  if (index >= values_.get_count()) return 4;
  name = names_[index];
  member = QLVIObject(this, index, 0, 1);
  return 0;
}

int32_t QLVInterpretObject::get_state(const QLVIObject& member, QLVInterpretHeap& heap,
                                      QLVInterpretRef& out, EInterpretRefType) const {
  if (member.member_code != 0 || member.member_index >= values_.get_count()) return 25;
  const QLVInterpretRef value = member_value(member.member_index);
  if (value.is_empty()) return 7;
  QLVInterpretRef copy;
  heap.duplicate_reference(value, copy);
  heap.move_reference(copy, out);
  return 0;
}

int32_t QLVInterpretObject::set_state(const QLVIObject& member, QLVInterpretHeap& heap,
                                      const QLVInterpretRef& value) {
  if (member.member_code != 0 || member.member_index >= values_.get_count()) return 25;
  QLVInterpretRef copy;
  heap.duplicate_reference(value, copy);
  QLVInterpretRef old = member_value(member.member_index);
  values_.set(member.member_index, &copy, 1);
  heap.remove_reference(old);
  return 0;
}

int32_t QLVInterpretObject::execute_method(const QLVIObject& member, uint32_t count,
                                           QLVInterpretStack& stack, QLVInterpretRef& result) {
  if (!function_ || member.member_index != QLVIObject::kSelf ||
      (member.member_code != 0 && member.member_code != JSW_CALL))
    return 9;
  if (count > 1) return 13;
  QLVInterpretHeap* heap = stack.get_heap();
  if (!heap) return 26;
  QLVInterpretRef argument;
  if (count == 1) heap->duplicate_reference(stack.from_top(0), argument);
  int32_t r = QLVJavaScript::resolve_primitive(*heap, argument);
  if (r == 0) {
    switch (argument.kind()) {
      case REF_STRING:
        r = QLVJavaScript::to_object(*heap, argument);
        break;
      case REF_OBJECT:
        break;
      case REF_INT32:
      case REF_UNDEFINED:
      case REF_EMPTY:
      case REF_WORD:
        heap->remove_reference(argument);
        r = heap->create_object(argument);
        break;
      default:
        r = 15;
        break;
    }
  }
  if (r != 0) {
    heap->remove_reference(argument);
    return r;
  }
  heap->move_reference(argument, result);
  return 0;
}

void QLVInterpretObject::heap_action(EHeapAction action, QLVInterpretHeap& heap) {
  if (action == HEAP_ATTACH) {
    heap_ = &heap;
  } else if (owned_) {
    delete this;
  }
}

// ---- Script functions ----------------------------------------------------------------

QLVJavaScriptFunction::~QLVJavaScriptFunction() {
  if (text_) text_->release();
}

int32_t QLVJavaScriptFunction::set_function_definition(QLVInterpretText* text, uint32_t entry,
                                                       const QLVInterpretScopeChain& chain,
                                                       const StrDescriptor& name) {
  if (text) text->add_ref();
  QLVInterpretText* old = text_;
  text_ = text;
  if (old) old->release();
  entry_ = entry;
  name_ = name;
  return chain_.copy(chain);
}

int32_t QLVJavaScriptFunction::get_instruction_list(SQLVInterpretES& state) const {
  if (!text_) return 1;
  text_->get_instruction_list(entry_, state);
  return 0;
}

int32_t QLVJavaScriptFunction::prepare_scope_chain(QLVInterpretStack& stack,
                                                   uint32_t argument_count,
                                                   QLVInterpretScopeChain& chain) const {
  if (!text_) return 1;
  return text_->prepare_scope_chain(chain, chain_, entry_, argument_count, stack);
}

int32_t QLVJavaScriptFunction::find_member(const SUnifiedIdentifier& name, QLVIObject& member,
                                           bool) const {
  if ((member.member_index != QLVIObject::kSelf && member.member_code != 0) ||
      name.code != JSW_CALL)
    return 4;
  member.object = const_cast<QLVJavaScriptFunction*>(this);
  member.member_code = JSW_CALL;
  return 0;
}

int32_t QLVJavaScriptFunction::get_state(const QLVIObject&, QLVInterpretHeap&, QLVInterpretRef&,
                                         EInterpretRefType) const {
  return 7;
}

void QLVJavaScriptFunction::heap_action(EHeapAction action, QLVInterpretHeap&) {
  if (action == HEAP_RELEASE) delete this;
}
