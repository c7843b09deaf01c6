// QLVJavaScript's interpreter: prologue, the instruction loop with calls,
// constructs and eval, and the epilogue.
//
// Call of the value n below the top (its arguments above it, first deepest):
//   1. this: a new object for new; else the plain script object holding the
//      callee, none for an activation object, the handle for a native one;
//   2. the callee resolved to its value; new asks it for its call member;
//   3. no object: eval (code 246), else 9;
//   4. a script function: a new level (state saved as a frame);
//   5. any other object: its execute_method at once; callee and arguments
//      leave the stack and the result (undefined when none) is pushed.
#include <cstring>

#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVInterpretObject.h"
#include "TavoFormat/QLVInterpretText.h"
#include "TavoFormat/ScriptEnvironment.h"
#include "TavoFormat/ScriptInterpreter.h"

namespace {

const unsigned char kEvalName[] = "__eval_text";

}  // namespace

// ---- The loop ------------------------------------------------------------------------

void ScriptInterpreter::run(bool& finished, bool (*pause)(void*), void* pause_data) {
  finished = false;
  while (c_.error == 0) {
    SQLVInterpretES& s = c_.state;
    if (s.position < 0 || static_cast<uint32_t>(s.position) >= s.end || !s.text) {
      // The end of a range returns too; the top level ends instead.
      if (c_.stack.frame_count() == 0) {
        finished = true;
        return;
      }
      c_.error = level_return();
      continue;
    }
    const QLVInterpretText& text = *s.text;
    const uint32_t at = static_cast<uint32_t>(s.position);
    const uint32_t head = text.code_word(at);
    const uint32_t opcode = SQLVInstrOpCode::opcode_of(head);
    const uint32_t operands = SQLVInstrOpCode::operands_of(head);
    if (opcode == INSTR_INVALID || opcode > INSTR_LAST || operands > s.end - at - 1) {
      c_.error = 23;
      break;
    }
    const uint32_t first = operands >= 1 ? text.code_word(at + 1) : 0;
    const uint32_t second = operands >= 2 ? text.code_word(at + 2) : 0;
    s.position = static_cast<int32_t>(at + 1 + operands);
    const int32_t r = execute_instruction(opcode, operands, first, second);
    if (r != 0 && c_.error == 0) c_.error = r;
    ++c_.executed;
    if (c_.error != 0) break;
    if (!pause) {
      if (c_.executed >= engine_.budget_) c_.error = 14;
    } else if (pause(pause_data)) {
      return;
    }
  }
  finished = true;
}

int32_t ScriptInterpreter::push_new(int32_t created, QLVInterpretRef& value) {
  if (created != 0) return created;
  return c_.stack.push_data_ref(value);
}

int32_t ScriptInterpreter::jump(uint32_t target) {
  if (target > c_.state.end) return 23;
  c_.state.position = static_cast<int32_t>(target);
  return 0;
}

int32_t ScriptInterpreter::execute_instruction(uint32_t opcode, uint32_t operands, uint32_t first,
                                               uint32_t second) {
  SQLVInterpretES& s = c_.state;
  QLVInterpretRef value;
  switch (opcode) {
    case INSTR_RETURN:
      if (operands != 1) return 23;
      if (first == 1) {
        if (!c_.stack.has_enough_for(1, c_.error)) return 22;
        c_.stack.pop(&c_.completion, 1);
      } else {
        heap_.remove_reference(c_.completion);
      }
      if (c_.stack.frame_count() == 0) {
        s.position = static_cast<int32_t>(s.end);
        return 0;
      }
      return level_return();
    case INSTR_OPERATOR:
      if (operands == 2 && (first == JST_LPAREN || first == JST_NEW))
        return call(second, first == JST_NEW);
      if (operands != 1) return 23;
      return realize_operator(static_cast<int32_t>(first));
    case INSTR_RESOLVE:
      return operands == 0 ? resolve() : 23;
    case INSTR_POP:
      if (operands != 1 || first != 1) return 23;
      if (!c_.stack.has_enough_for(1, c_.error)) return 22;
      c_.stack.pop(&c_.completion, 1);
      return 0;
    case INSTR_PUSH_BOOLEAN_LIT:
      return push_new(heap_.create_boolean_value(first != 0, value), value);
    case INSTR_PUSH_DOUBLE_LIT:
      if (operands != 2) return 23;
      return push_new(heap_.create_number_value(
                          s.text->double_at(static_cast<uint32_t>(s.position) - 2), value),
                      value);
    case INSTR_PUSH_INT_LIT:
      return push_new(heap_.create_int32_value(static_cast<int32_t>(first), value), value);
    case INSTR_PUSH_STRING_LIT:
    case INSTR_PUSH_IDENT_LIT:
      if (first >= s.text->string_count()) return 24;
      return push_new(heap_.create_string_value(s.text->string_at(first), value), value);
    case INSTR_PUSH_JSRW_LIT:
      value = QLVInterpretRef::word(first);
      return c_.stack.push_data_ref(value);
    case INSTR_JUMP:
      return jump(first);
    case INSTR_JUMP_IF_FALSE:
    case INSTR_JUMP_IF_TRUE: {
      if (!c_.stack.has_enough_for(1, c_.error)) return 22;
      c_.stack.pop(&value, 1);
      bool truth = false;
      const int32_t r = heap_.boolean_from(value, truth);
      heap_.remove_reference(value);
      if (r != 0) return r;
      return truth == (opcode == INSTR_JUMP_IF_TRUE) ? jump(first) : 0;
    }
    case INSTR_LINE:
      s.line = first;
      return 0;
    default:
      return 23;
  }
}

int32_t ScriptInterpreter::resolve() {
  if (!c_.stack.has_enough_for(1, c_.error)) return 22;
  QLVInterpretRef name;
  c_.stack.pop(&name, 1);
  QLVInterpretRef found;
  int32_t r = 0;
  SUnifiedIdentifier id;
  switch (name.kind()) {
    case REF_STRING:
      id.set_name(heap_.get_string(name)->text);
      r = c_.state.scope_chain.find_member(id, found);
      if (r == 3 || r == 4) c_.member_name = id.name;
      break;
    case REF_WORD:
      if (name.index() == JSW_THIS) {
        if (c_.state.this_ref.is_empty())
          found = QLVInterpretRef::undefined();
        else
          heap_.duplicate_reference(c_.state.this_ref, found);
      } else {
        id.set_code(name.index());
        r = c_.state.scope_chain.find_member(id, found);
        if (r == 3 || r == 4) c_.member_name = id.name;
      }
      break;
    case REF_OBJECT:
      heap_.move_reference(name, found);
      break;
    default:
      r = 2;
      break;
  }
  heap_.remove_reference(name);
  if (r != 0) {
    heap_.remove_reference(found);
    return r;
  }
  return c_.stack.push_data_ref(found);
}

// ---- Levels ---------------------------------------------------------------------------

int32_t ScriptInterpreter::push_state(SQLVInterpretES& next) {
  if (c_.stack.frame_count() >= engine_.max_depth_) return 1;
  if (c_.stack.push_function(c_.state) != 0) return 1;
  c_.state.move_from(next);
  return 0;
}

int32_t ScriptInterpreter::level_return() {
  SQLVInterpretES& s = c_.state;
  QLVInterpretRef result;
  heap_.move_reference(c_.completion, result);
  int32_t r = QLVJavaScript::resolve_primitive(heap_, result);
  if (r != 0) {
    heap_.remove_reference(result);
    return r;
  }
  if (s.constructor && result.kind() != REF_OBJECT) {
    heap_.remove_reference(result);
    heap_.duplicate_reference(s.this_ref, result);
  }
  // Whatever the level left above its base goes with it.
  if (c_.stack.size() > s.stack_depth) c_.stack.pop(nullptr, c_.stack.size() - s.stack_depth);
  if (!c_.stack.pop_function(s)) {
    heap_.remove_reference(result);
    return 27;
  }
  if (result.is_empty()) result = QLVInterpretRef::undefined();
  return c_.stack.push_data_ref(result);
}

int32_t ScriptInterpreter::enter_function(QLVJavaScriptFunction* function, uint32_t argument_count,
                                          QLVInterpretRef& this_ref, bool construct) {
  SQLVInterpretES next;
  next.set_heap(&heap_);
  int32_t r = function->get_instruction_list(next);
  if (r == 0) r = function->prepare_scope_chain(c_.stack, argument_count, next.scope_chain);
  if (r != 0) return r;
  heap_.move_reference(this_ref, next.this_ref);
  next.argument_count = static_cast<int32_t>(argument_count);
  next.name = function->get_name();
  next.stack_depth = c_.stack.size();
  next.constructor = construct;
  return push_state(next);
}

int32_t ScriptInterpreter::do_eval(uint32_t argument_count) {
  if (argument_count != 1) return 10;
  QLVInterpretRef argument;
  heap_.duplicate_reference(c_.stack.from_top(0), argument);
  int32_t r = QLVJavaScript::resolve_primitive(heap_, argument);
  const QLVIString* source = r == 0 ? heap_.get_string(argument) : nullptr;
  if (r != 0 || !source) {
    if (r == 0) {
      c_.stack.pop(nullptr, 2);
      return c_.stack.push_data_ref(argument);
    }
    heap_.remove_reference(argument);
    return r;
  }
  QLVInterpretText* text = QLVInterpretText::create();
  if (!text) {
    heap_.remove_reference(argument);
    return 1;
  }
  text->add_ref();
  ParseError error;
  const bool compiled = engine_.parse_text(source->text, *text, error, nullptr);
  heap_.remove_reference(argument);
  if (!compiled) {
    text->release();
    return error.code == ParseError::PE_MEMORY ? 1 : 11;
  }
  SQLVInterpretES next;
  next.set_heap(&heap_);
  r = text->fill_activation_object(c_.state.scope_chain.get_activation_object(),
                                   c_.state.scope_chain, heap_);
  if (r == 0) r = next.scope_chain.copy(c_.state.scope_chain);
  if (r == 0) {
    text->get_instruction_list(QLVInterpretText::kNone, next);
    heap_.duplicate_reference(c_.state.this_ref, next.this_ref);
    next.name = StrDescriptor(kEvalName, sizeof kEvalName - 1);
    next.argument_count = 1;
    next.stack_depth = c_.stack.size();
    r = push_state(next);
  }
  // The state holds its own count on the text.
  text->release();
  return r;
}

int32_t ScriptInterpreter::call(uint32_t argument_count, bool construct) {
  if (!c_.stack.has_enough_for(argument_count + 1, c_.error)) return 22;
  const QLVInterpretRef callee = c_.stack.from_top(argument_count);
  if (callee.kind() != REF_OBJECT) return 9;
  QLVInterpretRef this_ref;
  int32_t r =
      construct ? heap_.create_object(this_ref) : QLVJavaScript::get_base(heap_, callee, this_ref);
  if (r != 0) return r;
  QLVInterpretRef target;
  heap_.duplicate_reference(callee, target);
  r = QLVJavaScript::resolve_primitive(heap_, target);
  const QLVIObject* resolved = r == 0 ? heap_.get_object(target) : nullptr;
  if (r == 0 && !resolved) r = 9;
  QLVIObject handle;
  if (r == 0) handle = *resolved;
  if (r == 0 && construct) {
    SUnifiedIdentifier call_member;
    call_member.set_code(JSW_CALL);
    QLVIObject member;
    if (!handle.object || handle.object->find_member(call_member, member, false) != 0 ||
        !member.object)
      r = 9;
    else
      handle = member;
  }
  if (r == 0) {
    if (!handle.object) {
      r = handle.member_code == JSW_EVAL ? do_eval(argument_count) : 9;
    } else if (handle.object->get_type() == ScriptableObject::TYPE_FUNCTION) {
      r = enter_function(static_cast<QLVJavaScriptFunction*>(handle.object), argument_count,
                         this_ref, construct);
    } else {
      QLVInterpretRef result;
      r = handle.object->execute_method(handle, argument_count, c_.stack, result);
      c_.stack.pop(nullptr, argument_count + 1);
      if (r == 0) {
        if (result.is_empty()) result = QLVInterpretRef::undefined();
        r = c_.stack.push_data_ref(result);
      } else {
        heap_.remove_reference(result);
      }
    }
  }
  heap_.remove_reference(target);
  heap_.remove_reference(this_ref);
  return r;
}

// ---- QLVJavaScript's stages --------------------------------------------------------

void QLVJavaScript::set_message_box(IMessageBox* sink) {
  sink_ = sink;
  math_.set_message_box(sink);
}

int32_t QLVJavaScript::execution_prologue(SInterpretationContext*& context,
                                          const QLVInterpretText& text_in,
                                          QLVInterpretScopeChain& chain, QLVInterpretHeap& heap,
                                          const QLVInterpretRef& this_ref,
                                          const StrDescriptor* function_name) {
  QLVInterpretText& text = const_cast<QLVInterpretText&>(text_in);
  context = nullptr;
  if (text.has_failed()) return 11;
  SInterpretationContext* c = f_make<SInterpretationContext>().release();
  if (!c) return 1;
  c->heap = &heap;
  c->stack.set_heap(&heap);
  c->state.set_heap(&heap);
  int32_t r = c->state.scope_chain.copy(chain);
  c->state.scope_chain.set_heap(&heap);
  heap.duplicate_reference(this_ref, c->state.this_ref);
  ScriptableObject* activation = c->state.scope_chain.get_activation_object();
  if (r == 0 && activation) r = text.fill_activation_object(activation, c->state.scope_chain, heap);
  if (r == 0 && text.declaration_count() > 0 && !activation) r = 26;
  text.get_instruction_list(QLVInterpretText::kNone, c->state);
  if (r == 0 && function_name) {
    c->named = true;
    // Nothing runs at the top level: the named function is called.
    c->state.position = static_cast<int32_t>(c->state.end);
    SUnifiedIdentifier id;
    id.set_name(*function_name);
    QLVIObject member;
    r = activation ? activation->find_member(id, member, false) : 4;
    QLVInterpretRef handle;
    void* slot = nullptr;
    if (r == 0) r = heap.create_value(REF_OBJECT, handle, slot);
    if (r == 0) {
      *static_cast<QLVIObject*>(slot) = member;
      if (member.object) member.object->heap_action(HEAP_ATTACH, heap);
      r = c->stack.push_data_ref(handle);
    }
    if (r == 0) {
      ScriptInterpreter interpreter(*this, *c);
      r = interpreter.call(0, false);
    }
    if (r == 0) {
      heap.remove_reference(c->state.this_ref);
      heap.duplicate_reference(this_ref, c->state.this_ref);
      const QLVInterpretRef nothing;
      r = member.object ? member.object->set_state(member, heap, nothing) : 0;
    }
  }
  if (r != 0) {
    c->stack.empty();
    c->state.reset();
    delete c;
    return r;
  }
  context = c;
  return 0;
}

int32_t QLVJavaScript::execution_loop(SInterpretationContext& context, bool& finished,
                                      bool (*pause)(void*), void* pause_data) {
  ScriptInterpreter interpreter(*this, context);
  interpreter.run(finished, pause, pause_data);
  return context.error;
}

RuntimeErrorMsg QLVJavaScript::execution_epilogue(SInterpretationContext* context, bool report,
                                                  QLVInterpretRef* result) {
  RuntimeErrorMsg message;
  if (!context) return message;
  QLVInterpretHeap& heap = *context->heap;
  if (context->named && context->error == 0 && context->stack.size() > 0)
    context->stack.pop(&context->completion, 1);
  if (result)
    heap.move_reference(context->completion, *result);
  else
    heap.remove_reference(context->completion);
  message.code = context->error;
  if (message.code != 0) {
    message.line = context->state.line;
    message.function_name = context->state.name;
    message.member_name = context->member_name;
  }
  context->stack.empty();
  context->state.reset();
  delete context;
  if (report) report_execution_error(message);
  return message;
}

int32_t QLVJavaScript::execute(const QLVInterpretText& text, QLVInterpretScopeChain& chain,
                               QLVInterpretHeap& heap, const QLVInterpretRef& this_ref,
                               const StrDescriptor* function_name, QLVInterpretRef* result) {
  SInterpretationContext* context = nullptr;
  const int32_t r = execution_prologue(context, text, chain, heap, this_ref, function_name);
  if (r != 0) return r;
  bool finished = false;
  execution_loop(*context, finished, nullptr, nullptr);
  return execution_epilogue(context, true, result).code;
}
