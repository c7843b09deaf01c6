// QLVJavaScript's global scope, value setting and run-time error messages.
#include <cstring>

#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVInterpretObject.h"
#include "TavoFormat/QLVJavaScript.h"
#include "TavoFormat/QLVJavaScriptDate.h"
#include "TavoFormat/QLVJavaScriptString.h"
#include "TavoFormat/ScriptEnvironment.h"

extern const char* const kgRuntimeErrorMessages[kRuntimeErrorMessageCount] = {
    "No Error",
    "Error: Not Enough Memory",
    "Error: Cannot Resolve this type of object",
    "Error: Object Unknown: ",
    "Error: Member Unknown: ",
    "Error: left of assignment must be an object or a variable",
    "Error: Could not set value of object",
    "Error: Could not get value of object",
    "Error: Mathematic library not available",
    "Error: Invalid type for requested action",
    "Error: eval() function badly used",
    "Error: could not parse text",
    "Error: Error while trying to convert a value (probably cannot get text or number from "
    "object)",
    "Error: Bad parameter count",
    "Error: Insufficient system resources to fulfill request",
    "Error: Not yet implemented",
    "Error: Could not load document or data",
    "Error: Some data format seems to be more recent than reader",
    "Error: Data is corrupted (or incoherent)",
    "Error: Syntax error in SQL request",
    "Error: Unknown object (table or column) referenced in SQL request",
    "Internal error: Bad Operator",
    "Internal error: Stack Underflow",
    "Internal error: Bad Opcode",
    "Internal error: Bad String Litteral Number",
    "Internal error: Member code is not valid",
    "Internal error: Heap in invalid state",
    "Internal error: State should not be reached in normal conditions",
    "Error: exception not handled",
};

extern const char* const kGlobalText = "global text";

namespace {

// The interface texts the environment supplies.
constexpr uint32_t kMessageTemplateText = 5030;
constexpr uint32_t kMathText = 5031;
// Used when the environment has no template of its own.
const char kDefaultTemplate[] = "%1\r\nin: %2\r\nline: %3";

StrDescriptor literal(const char* text) {
  StrDescriptor out;
  out.attach(reinterpret_cast<const unsigned char*>(text),
             static_cast<uint32_t>(std::strlen(text)));
  return out;
}

}  // namespace

bool RuntimeErrorMsg::build_full_msg(const StrDescriptor& templ, const StrDescriptor* code8,
                                     StrDescriptor& out) const {
  StrDescriptor params[3];
  if (code == 8 && code8 && !code8->is_empty()) {
    params[0] = *code8;
  } else {
    const char* text = code >= 0 && code < static_cast<int32_t>(kRuntimeErrorMessageCount)
                           ? kgRuntimeErrorMessages[code]
                           : "";
    if (!params[0].concat(reinterpret_cast<const unsigned char*>(text),
                          static_cast<uint32_t>(std::strlen(text))))
      return false;
  }
  if (!params[0].concat(member_name)) return false;
  params[1] = function_name.is_empty() ? literal(kGlobalText) : function_name;
  if (!params[2].cat_num(line, 10)) return false;
  return templ.parameterize(params, 3, out);
}

void QLVJavaScript::report_execution_error(const RuntimeErrorMsg& message) {
  if (!sink_ || !environment_ || message.code == 0) return;
  StrDescriptor templ;
  if (!environment_->get_gui_string(templ, kMessageTemplateText) || templ.is_empty())
    templ = literal(kDefaultTemplate);
  StrDescriptor math_text;
  if (message.code == 8) environment_->get_gui_string(math_text, kMathText);
  StrDescriptor full;
  if (!message.build_full_msg(templ, &math_text, full)) return;
  sink_->message_box(0xFFFFFFFFu, full, MSGBOX_ERROR);
}

int32_t QLVJavaScript::put_value(QLVInterpretHeap& heap, ScriptableObject* object,
                                 const StrDescriptor& name, const QLVInterpretRef& value) {
  if (!object) return 9;
  SUnifiedIdentifier id;
  id.set_name(name);
  QLVIObject member;
  const int32_t r = object->find_member(id, member, true);
  if (r != 0) return r;
  return member.object ? member.object->set_state(member, heap, value) : 6;
}

int32_t QLVJavaScript::prepare_global_scope(QLVInterpretHeap& heap, QLVInterpretRef& global,
                                            QLVInterpretObject* object) {
  int32_t r = object ? heap.create_object_value(object, global) : heap.create_object(global);
  if (r != 0) return 1;
  ScriptableObject* target = heap.get_object(global)->object;
  // Each built-in goes in under its word's text.
  auto put_object = [&](uint32_t word, ScriptableObject* made, bool owned) {
    if (!made) return 1;
    QLVInterpretRef value;
    if (heap.create_object_value(made, value) != 0) {
      if (owned) delete made;
      return 1;
    }
    StrDescriptor name;
    if (!f_js_word_descriptor(word, name)) {
      heap.remove_reference(value);
      return 1;
    }
    const int32_t put = put_value(heap, target, name, value);
    heap.remove_reference(value);
    return put == 0 ? 0 : 1;
  };
  math_.set_message_box(sink_);
  r = put_object(JSW_MATH, &math_, false);
  if (r == 0) {
    // eval: a member handle with no object and the word's code.
    QLVInterpretRef value;
    void* slot = nullptr;
    r = heap.create_value(REF_OBJECT, value, slot) == 0 ? 0 : 1;
    if (r == 0) {
      *static_cast<QLVIObject*>(slot) = QLVIObject(nullptr, QLVIObject::kSelf, JSW_EVAL, 0);
      StrDescriptor name;
      r = f_js_word_descriptor(JSW_EVAL, name) && put_value(heap, target, name, value) == 0 ? 0 : 1;
      heap.remove_reference(value);
    }
  }
  if (r == 0) r = put_object(JSW_STRING, f_make<QLVJavaScriptString>().release(), true);
  if (r == 0) r = put_object(JSW_DATE, f_make<QLVJavaScriptDate>().release(), true);
  if (r == 0) r = put_object(JSW_OBJECT, f_make<QLVInterpretObject>(true).release(), true);
  if (r != 0) heap.remove_reference(global);
  return r;
}
