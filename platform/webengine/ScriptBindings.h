// The document binding scripts see: window (the global object), document,
// nodes and elements, style objects, style sheets and rules, and the host's
// native functions. Wrappers hold a reference on what they wrap and drop it
// when the script heap frees them.
//
// Layout metrics (offset, client and scroll sizes) come from the layout of
// the document's frame view (ScriptLayoutMetrics.h); 0 without one.
#pragma once

#include <map>
#include <string>
#include <unordered_map>

#include "platform/webengine/ScriptController.h"

struct duk_hthread;

namespace WebCore {

struct ScriptBindings {
  static void install(duk_hthread* context, ScriptController* controller);
  static void installNative(duk_hthread* context, const std::string& name);
  // Evaluates UTF-8 source in the global scope; error gets the thrown
  // value's text when it throws. The compiled code of a source is kept in
  // the heap (within kMaxCompiledScripts and kMaxCompiledScriptBytes) and
  // run again when the same source comes back.
  static ScriptValue evaluate(duk_hthread* context, const std::string& source, std::string& error);
  // The style and sheet part of the binding (ScriptStyleBindings.cpp).
  static void installStyle(duk_hthread* context);
  // The frame part (ScriptFrameBindings.cpp): contentDocument and
  // contentWindow of frame elements, window.parent, top and frameElement.
  static void installFrames(duk_hthread* context);
  static std::map<std::string, ScriptController::NativeFunction>& nativesOf(
      ScriptController* controller);
  static std::unordered_map<const Node*, void*>& nodeWrappersOf(ScriptController* controller);
};

}  // namespace WebCore
