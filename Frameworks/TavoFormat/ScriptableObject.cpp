#include "TavoFormat/ScriptableObject.h"

int32_t ScriptableObject::find_member(const SUnifiedIdentifier&, QLVIObject&, bool) const {
  return 4;
}

int32_t ScriptableObject::enumerate_members(const QLVIObject&, uint32_t, const QLVIObject&,
                                            QLVIObject&, StrDescriptor&, bool) {
  return 4;
}

int32_t ScriptableObject::execute_method(const QLVIObject&, uint32_t, QLVInterpretStack&,
                                         QLVInterpretRef&) {
  return 9;
}

int32_t ScriptableObject::set_state(const QLVIObject&, QLVInterpretHeap&, const QLVInterpretRef&) {
  return 6;
}

int32_t ScriptableObject::get_state(const QLVIObject&, QLVInterpretHeap&, QLVInterpretRef&,
                                    EInterpretRefType) const {
  return 7;
}

bool ScriptableObject::can_cast_to(ENativeScriptableObjectType) const {
  return false;
}

void ScriptableObject::heap_action(EHeapAction, QLVInterpretHeap&) {}
