// Scripts: the few programs the reader runs in a document (never a book's
// own scripts or event attributes), over an embedded ECMAScript engine
// with the document binding of ScriptBindings.
//
// A controller owns one script heap whose allocations are counted against
// kMaxScriptHeapBytes. Errors never escape: a script that throws, runs out
// of heap or is refused gives a ScriptValue with no value, and the heap and
// the document stay usable.
//
// Threads: the engine's thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/EngineString.h"

struct duk_hthread;

namespace WebCore {

class Document;
class Frame;
class Node;
class Settings;

// What a script gave: its value converted to a string (as String(value)
// does), or nothing when it threw, was refused or ended with undefined.
class ScriptValue {
 public:
  ScriptValue() = default;
  explicit ScriptValue(String text) : text_(std::move(text)) {}
  bool hasNoValue() const { return !text_.has_value(); }
  // Empty when there is no value.
  String toString() const { return text_.value_or(String()); }

 private:
  std::optional<String> text_;
};

class ScriptController {
 public:
  // A host function scripts call as a global ("name(a, b)"): it gets the
  // arguments as strings and answers a string (or nothing for undefined).
  using NativeFunction = std::function<std::optional<String>(const std::vector<String>&)>;

  // Scripts of frame's document, allowed when its settings enable them.
  explicit ScriptController(Frame* frame);
  // Scripts of a document without a frame (tools, tests): always allowed.
  explicit ScriptController(Document* document);
  ~ScriptController();
  ScriptController(const ScriptController&) = delete;
  ScriptController& operator=(const ScriptController&) = delete;

  // Prepares scripting on the calling thread before its first page. Each
  // script heap is made on first use and lives on one thread, so there is
  // nothing to share: the call may be made any number of times.
  static void initializeThreading() {}

  // Runs script in the document's global scope. userGesture is recorded
  // for the script's duration (nothing here asks for it).
  ScriptValue executeScript(std::u16string_view script, bool userGesture = false);
  bool processingUserGesture() const { return userGesture_; }

  // Whether scripts may run now (the frame's settings).
  bool canExecuteScripts() const;

  // Makes name a global function of this frame's scripts and of the
  // scripts of every frame below it (now and later).
  void registerNativeFunction(const std::string& name, NativeFunction function);
  // The host function scripts of this frame call by name: its own, else
  // the nearest one registered in a frame above; null when none.
  const NativeFunction* findNativeFunction(const std::string& name) const;

  // The document the binding's "document" names now.
  Document* document() const;
  Frame* frame() const { return frame_; }

  // The heap's cap: kMaxScriptHeapBytes unless lowered (tests, hosts with
  // little memory); never raised above it.
  void setHeapLimit(size_t bytes);
  size_t heapLimit() const { return heapLimit_; }

  // Bytes the heap holds now, and the last script's error text (empty
  // after a script that ran to its end).
  size_t heapBytes() const;
  const std::string& lastError() const { return lastError_; }

  // Runs the heap's garbage collection.
  void collectGarbage();

  // What the binding's window and screen report.
  struct Metrics {
    int innerWidth = 800, innerHeight = 600;
    int outerWidth = 800, outerHeight = 600;
    int screenWidth = 800, screenHeight = 600;
  };
  Metrics metrics() const;
  void setScreenSize(int width, int height) { screenWidth_ = width, screenHeight_ = height; }

 private:
  struct Heap;
  void ensureHeap();
  // Defines name as a global in this heap and in those of the frames below.
  void installNativeBelow(const std::string& name);

  Frame* frame_ = nullptr;
  Document* document_ = nullptr;
  // The live wrapper of each node the heap's scripts were given (heap
  // pointers, which do not keep them alive), so that a node reads as one
  // object while a script holds it.
  std::unordered_map<const Node*, void*> nodeWrappers_;
  std::unique_ptr<Heap> heap_;
  bool userGesture_ = false;
  std::string lastError_;
  std::map<std::string, NativeFunction> natives_;
  int screenWidth_ = 0, screenHeight_ = 0;
  size_t heapLimit_;

  friend struct ScriptBindings;
};

class GCController {
 public:
  // Collects the garbage of every live script heap now.
  static void garbageCollectNow();
};

}  // namespace WebCore
