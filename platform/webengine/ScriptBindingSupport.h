// Helpers shared by the two halves of the script binding: wrapper objects
// over engine pointers, the controller of a heap, and strings.
//
// Native functions never raise script errors while they hold C++ objects:
// they return a negative DUK_RET_* code, which the script engine turns into
// an error after the function has returned.
#pragma once

#include <duktape.h>

#include <string>

#include "platform/webengine/EngineString.h"

namespace WebCore {

class CSSStyleDeclaration;
class CSSStyleSheet;
class Element;
class Node;
class ScriptController;
class StyleRuleBase;

namespace bindings {

enum Kind : int {
  KindNode = 1,
  KindInlineStyle,    // ptr: the element (referenced)
  KindComputedStyle,  // ptr: an owned CSSComputedStyleDeclaration
  KindRuleStyle,      // ptr: the rule, sheet: its sheet
  KindSheet,
  KindRule,   // ptr: the rule, sheet: its sheet
  KindValue,  // text: the value's text
  KindFrame,  // a window other than the global one (the frame's serial beside)
};

extern const char* const kPointer;
extern const char* const kKind;
extern const char* const kSheet;

ScriptController* controller(duk_context* ctx);
// The pointer of the wrapper at index when it is of kind, else null.
void* wrapped(duk_context* ctx, duk_idx_t index, Kind kind);
void* wrappedThis(duk_context* ctx, Kind kind);
// A new wrapper object with the stash's prototype name.
void pushWrapper(duk_context* ctx, const char* prototype, Kind kind, void* pointer,
                 void* sheet = nullptr);
void pushNode(duk_context* ctx, Node* node);
Node* toNode(duk_context* ctx, duk_idx_t index);
Element* toElement(duk_context* ctx, duk_idx_t index);
// The interpreter's text as UTF-16 (its surrogate halves included).
String fromScriptText(std::string_view text);
// String(value) of an argument; never raises an error.
String argument(duk_context* ctx, duk_idx_t index);
void pushString(duk_context* ctx, const String& text);
// Defines accessor (getter/setter with magic) on the object at index.
void defineAccessor(duk_context* ctx, duk_idx_t object, const char* name, duk_c_function getter,
                    duk_c_function setter, int magic);
void defineMethod(duk_context* ctx, duk_idx_t object, const char* name, duk_c_function function,
                  duk_idx_t nargs);

// Style objects and sheets (ScriptStyleBindings.cpp).
void pushInlineStyle(duk_context* ctx, Element* element);
void pushComputedStyle(duk_context* ctx, Element* element, const String& pseudo);
void pushSheetList(duk_context* ctx);
void pushRule(duk_context* ctx, CSSStyleSheet* sheet, StyleRuleBase* rule);
// Whether sheet is still one of the document's sheets and rule one of its
// rules (at any depth).
bool sheetAlive(duk_context* ctx, CSSStyleSheet* sheet);
bool ruleAlive(CSSStyleSheet* sheet, StyleRuleBase* rule);

// Frames (ScriptFrameBindings.cpp): loads a frame element's new source into
// its child frame, then runs the onload of the wrapper at index when the
// load succeeded.
void loadFrame(duk_context* ctx, duk_idx_t wrapper, Element* owner);

}  // namespace bindings
}  // namespace WebCore
