// The run side of a compiled text: instruction ranges, hoisting of
// declarations into activation objects, and the scope chain of a call.
#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVInterpretObject.h"
#include "TavoFormat/QLVInterpretScopeChain.h"
#include "TavoFormat/QLVInterpretText.h"
#include "TavoFormat/QLVJavaScript.h"

namespace {

// Stores value under name in object, creating the member.
int32_t put(ScriptableObject* object, QLVInterpretHeap& heap, const StrDescriptor& name,
            const QLVInterpretRef& value) {
  SUnifiedIdentifier id;
  id.set_name(name);
  QLVIObject member;
  // The `true` asks find_member to create a missing name. The write then goes through the object
  // named in the returned handle rather than the one passed in, and a handle without an object
  // gives error 6.
  int32_t r = object->find_member(id, member, true);
  if (r != 0) return r;
  return member.object ? member.object->set_state(member, heap, value) : 6;
}

}  // namespace

// Points state at the instructions to run. kNone, or an index past the last function, selects the
// whole code from 0 to code_count(); a valid index selects just that function's range.
void QLVInterpretText::get_instruction_list(uint32_t function, SQLVInterpretES& state) {
  state.hold_text(this);
  state.text = this;
  if (function == kNone || function >= function_count()) {
    state.position = 0;
    state.end = code_count();
  } else {
    const SFunctionDesc range = this->function(function);
    state.position = static_cast<int32_t>(range.start);
    state.end = range.end;
  }
}

// Hoists the declarations owned by function, in declaration order, before its code runs.
// Parameters are skipped because prepare_scope_chain binds them. The first failure returns at
// once, leaving earlier members in place.
int32_t QLVInterpretText::fill_activation_object_no_param(ScriptableObject* object,
                                                          const QLVInterpretScopeChain& chain,
                                                          QLVInterpretHeap& heap,
                                                          uint32_t function) {
  if (!object) return 26;
  QLVInterpretObject* plain = object->get_type() == ScriptableObject::TYPE_OBJECT
                                  ? static_cast<QLVInterpretObject*>(object)
                                  : nullptr;
  for (uint32_t i = 0; i < declaration_count(); ++i) {
    const SDeclaration d = declaration(i);
    if (d.owner != function || d.kind == DECL_PARAMETER || d.name >= string_count()) continue;
    const StrDescriptor& name = string_at(d.name);
    if (d.kind == DECL_VARIABLE) {
      // A plain object takes the variable through add_variable; other object types are asked to
      // create it by a lookup, and no value is written here.
      if (plain) {
        if (!plain->add_variable(name, false)) return 1;
      } else {
        SUnifiedIdentifier id;
        id.set_name(name);
        QLVIObject member;
        const int32_t r = object->find_member(id, member, true);
        if (r != 0) return r;
      }
      continue;
    }
    QLVJavaScriptFunction* made = f_make<QLVJavaScriptFunction>().release();
    if (!made) return 1;
    // The function receives chain as its defining scope, which is how a nested function reaches
    // the variables around it.
    if (made->set_function_definition(this, d.function, chain, name) != 0) {
      delete made;
      return 1;
    }
    QLVInterpretRef value;
    // Until this succeeds the raw pointer is ours to delete; afterwards only the reference in
    // value may be released.
    int32_t r = heap.create_object_value(made, value);
    if (r != 0) {
      delete made;
      return r;
    }
    r = put(object, heap, name, value);
    // Released before r is tested, so a failed put does not leak the reference.
    heap.remove_reference(value);
    if (r != 0) return r;
  }
  return 0;
}

int32_t QLVInterpretText::fill_activation_object(ScriptableObject* object,
                                                 const QLVInterpretScopeChain& chain,
                                                 QLVInterpretHeap& heap) {
  // Top-level declarations carry kNone as their owner, so passing it selects exactly those.
  return fill_activation_object_no_param(object, chain, heap, kNone);
}

// Builds a call's scope from the defining chain, not the caller's, with a fresh activation object
// innermost. Arguments are read from the stack but not popped.
int32_t QLVInterpretText::prepare_scope_chain(QLVInterpretScopeChain& chain,
                                              const QLVInterpretScopeChain& defining,
                                              uint32_t function, uint32_t argument_count,
                                              QLVInterpretStack& stack) {
  QLVInterpretHeap* heap = defining.get_heap() ? defining.get_heap() : stack.get_heap();
  if (!heap) return 26;
  int32_t r = chain.copy(defining);
  if (r != 0) return r;
  chain.set_heap(heap);
  QLVInterpretObject* activation = QLVInterpretObject::new_owned(*heap);
  if (!activation) return 1;
  activation->set_activation(true);
  QLVInterpretRef value;
  r = heap->create_object_value(activation, value);
  if (r != 0) {
    delete activation;
    return r;
  }
  // From here the heap owns the object: the chain's count keeps it.
  r = chain.push_object(value, false);
  heap->remove_reference(value);
  if (r != 0) return r;
  // Parameters in declaration order take the arguments, first deepest.
  const uint32_t first = stack.size() >= argument_count ? stack.size() - argument_count : 0;
  uint32_t bound = 0;
  for (uint32_t i = 0; i < declaration_count(); ++i) {
    const SDeclaration d = declaration(i);
    if (d.owner != function || d.kind != DECL_PARAMETER || d.name >= string_count()) continue;
    if (!activation->add_variable(string_at(d.name), true)) return 1;
    // Relies on add_variable having appended the parameter as the last member.
    const uint32_t index = activation->member_count() - 1;
    if (bound < argument_count && first + bound < stack.size()) {
      QLVInterpretRef value;
      heap->duplicate_reference(stack.at(first + bound), value);
      // Works on a duplicate, so the stack entry stays unchanged while a member handle becomes the
      // value it refers to.
      r = QLVJavaScript::resolve_primitive(*heap, value);
      if (r == 0) r = activation->set_state(QLVIObject(activation, index, 0, 1), *heap, value);
      heap->remove_reference(value);
      if (r != 0) return r;
    }
    ++bound;
  }
  return fill_activation_object_no_param(activation, chain, *heap, function);
}
