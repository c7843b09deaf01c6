// QLVJavaScript's value helpers, used by the interpreter, the built-in
// objects and the hosts.
#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVInterpretObject.h"
#include "TavoFormat/QLVJavaScript.h"
#include "TavoFormat/QLVJavaScriptString.h"

// A string in ref is swapped for a String object holding the same text, so that "abc" can be asked
// for members. Whatever is not a string stays as it is and still gives 0.
int32_t QLVJavaScript::to_object(QLVInterpretHeap& heap, QLVInterpretRef& ref) {
  const QLVIString* s = heap.get_string(ref);
  if (!s) return 0;
  QLVJavaScriptString* object = f_make<QLVJavaScriptString>(s->text).release();
  if (!object) return 1;
  QLVInterpretRef value;
  const int32_t r = heap.create_object_value(object, value);
  if (r != 0) {
    // The heap did not take the object, so it is still owned here.
    delete object;
    return r;
  }
  heap.move_reference(value, ref);
  return 0;
}

// Replaces a member reference by the member's value, in place. Each path returns 0: code 7 (no
// value to give, as for Math's functions) keeps the handle, so it can still be called, and other
// failures turn into undefined.
int32_t QLVJavaScript::resolve_primitive(QLVInterpretHeap& heap, QLVInterpretRef& ref) {
  const QLVIObject* o = heap.get_object(ref);
  if (!o || !o->is_member()) return 0;
  QLVInterpretRef value;
  const int32_t r = o->object ? o->object->get_state(*o, heap, value, REF_EMPTY) : 7;
  if (r == 7) {
    heap.remove_reference(value);
    return 0;
  }
  if (r != 0) {
    heap.remove_reference(value);
    value = QLVInterpretRef::undefined();
  }
  heap.move_reference(value, ref);
  return 0;
}

int32_t QLVJavaScript::resolve_value(QLVInterpretHeap& heap, const QLVInterpretRef& ref,
                                     QLVInterpretRef& out) {
  return heap.primitive_from(ref, out);
}

// Finds the "this" of a call. An ordinary object becomes this_ref itself; for an activation object
// or a script function this_ref is left untouched; for the rest the callee handle is passed on.
int32_t QLVJavaScript::get_base(QLVInterpretHeap& heap, const QLVInterpretRef& callee,
                                QLVInterpretRef& this_ref) {
  const QLVIObject* handle = heap.get_object(callee);
  if (!handle) return 9;
  ScriptableObject* object = handle->object;
  if (object && object->get_type() == ScriptableObject::TYPE_OBJECT) {
    if (is_activation_object(object)) return 0;
    return heap.create_object_value(object, this_ref);
  }
  if (object && object->get_type() == ScriptableObject::TYPE_FUNCTION) return 0;
  heap.duplicate_reference(callee, this_ref);
  return 0;
}

bool QLVJavaScript::is_native_function(const QLVIObject& handle) {
  return !handle.object || handle.object->get_type() != ScriptableObject::TYPE_FUNCTION;
}

bool QLVJavaScript::is_activation_object(const ScriptableObject* object) {
  return object && object->get_type() == ScriptableObject::TYPE_OBJECT &&
         static_cast<const QLVInterpretObject*>(object)->is_activation();
}

// eval has no object behind it, so its member code alone identifies it.
bool QLVJavaScript::is_eval_function(const QLVIObject& handle) {
  return !handle.object && handle.member_code == JSW_EVAL;
}
