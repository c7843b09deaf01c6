/*
 * Runs host scripts on a document through a Duktape heap made only when the first script comes.
 * executeScript checks permission and length, makes the heap if needed, then passes the source to
 * ScriptBindings::evaluate while the document is guarded. Host functions sit in a map per
 * controller: registering one defines its name in the heaps that exist, and ensureHeap defines the
 * names of this controller and those above when a heap comes later. A controller serves either a
 * frame or a bare document, and the other pointer stays null.
 */
#include "platform/webengine/ScriptController.h"

#include <duktape.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "platform/webengine/Document.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/ScriptBindings.h"
#include "platform/webengine/Settings.h"

namespace WebCore {

namespace {

// Every live controller, for GCController.
std::set<ScriptController*>& liveControllers() {
  // Plain pointers that own nothing: each constructor's insert needs the destructor's erase, or
  // garbageCollectNow would reach a destroyed controller.
  static std::set<ScriptController*> controllers;
  return controllers;
}

}  // namespace

// The heap's allocator counts every block (a size header before it) and
// refuses one that would pass the cap; the engine turns the refusal into a
// RangeError inside the script.
struct ScriptController::Heap {
  duk_context* context = nullptr;
  size_t bytes = 0;
  size_t cap = kMaxScriptHeapBytes;

  // A whole alignment unit, so that the address after the header is aligned as well as the one
  // malloc gave.
  static constexpr size_t kHeader = alignof(std::max_align_t);

  static void* allocate(void* udata, duk_size_t size) {
    auto* heap = static_cast<Heap*>(udata);
    // The first test keeps the sum in the second from wrapping around on a huge size. With a cap
    // of 1000 and 900 bytes held, 100 more pass and 101 are refused; headers are not counted.
    if (size > heap->cap || heap->bytes + size > heap->cap) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!block) return nullptr;
    *reinterpret_cast<size_t*>(block) = size;
    heap->bytes += size;
    return block + kHeader;
  }
  static void release(void* udata, void* pointer) {
    if (!pointer) return;
    auto* heap = static_cast<Heap*>(udata);
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    heap->bytes -= *reinterpret_cast<size_t*>(block);
    std::free(block);
  }
  static void* reallocate(void* udata, void* pointer, duk_size_t size) {
    if (!pointer) return allocate(udata, size);
    if (size == 0) {
      release(udata, pointer);
      return nullptr;
    }
    auto* heap = static_cast<Heap*>(udata);
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    const size_t old = *reinterpret_cast<size_t*>(block);
    // Only growth is tested, so a block can shrink even when the cap was lowered below what is
    // held. Going from 100 to 160 bytes counts as 60 more.
    if (size > old && (size - old > heap->cap || heap->bytes + (size - old) > heap->cap))
      return nullptr;
    auto* moved = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
    // A failed realloc leaves the old block and its header as they were, so the count must not
    // change.
    if (!moved) return nullptr;
    *reinterpret_cast<size_t*>(moved) = size;
    heap->bytes = heap->bytes - old + size;
    return moved + kHeader;
  }
  // Reached only on an error outside any protected call, which the
  // controller never makes: nothing can be recovered then.
  static void fatal(void*, const char* message) {
    std::fprintf(stderr, "script engine: fatal error: %s\n", message ? message : "");
    std::abort();
  }

  // Destroying the heap frees its blocks through release, which still updates bytes here. context
  // is null when the creation failed.
  ~Heap() {
    if (context) duk_destroy_heap(context);
  }
};

ScriptController::ScriptController(Frame* frame) : frame_(frame), heapLimit_(kMaxScriptHeapBytes) {
  liveControllers().insert(this);
}

ScriptController::ScriptController(Document* document)
    : document_(document), heapLimit_(kMaxScriptHeapBytes) {
  if (document_) document_->guardRef();
  liveControllers().insert(this);
}

ScriptController::~ScriptController() {
  liveControllers().erase(this);
  // The wrappers' finalizers release their nodes while the document lives.
  heap_.reset();
  // Pairs with the guardRef of the document constructor, and must follow the heap's end.
  if (document_) document_->guardDeref();
}

Document* ScriptController::document() const {
  return frame_ ? frame_->document() : document_;
}

bool ScriptController::canExecuteScripts() const {
  if (!frame_) return document_ != nullptr;
  return frame_->document() && frame_->settings() && frame_->settings()->isJavaScriptEnabled();
}

void ScriptController::registerNativeFunction(const std::string& name, NativeFunction function) {
  natives_[name] = std::move(function);
  installNativeBelow(name);
}

void ScriptController::installNativeBelow(const std::string& name) {
  if (heap_) ScriptBindings::installNative(heap_->context, name);
  if (!frame_) return;
  FrameTree* tree = frame_->tree();
  // A controller without a heap yet only costs its object; its heap gets
  // the function when it is made.
  for (size_t i = 0; i < tree->childCount(); ++i)
    tree->child(i)->script()->installNativeBelow(name);
}

// The pointer leads into a controller's map: adding other names leaves it valid, and registering
// the same name again replaces the function behind it.
const ScriptController::NativeFunction* ScriptController::findNativeFunction(
    const std::string& name) const {
  auto found = natives_.find(name);
  if (found != natives_.end()) return &found->second;
  for (Frame* f = frame_ ? frame_->tree()->parent() : nullptr; f; f = f->tree()->parent()) {
    ScriptController* above = f->scriptIfExists();
    if (!above) continue;
    auto it = above->natives_.find(name);
    if (it != above->natives_.end()) return &it->second;
  }
  return nullptr;
}

// A limit below what the heap holds frees nothing; new blocks and growth are refused until
// releases bring the count down.
void ScriptController::setHeapLimit(size_t bytes) {
  heapLimit_ = std::min(bytes, kMaxScriptHeapBytes);
  if (heap_) heap_->cap = heapLimit_;
}

size_t ScriptController::heapBytes() const {
  return heap_ ? heap_->bytes : 0;
}

void ScriptController::ensureHeap() {
  if (heap_) return;
  // The cap is set first because creating the heap already allocates. Duktape keeps this Heap's
  // address as its allocator data, and moving the unique_ptr does not change it.
  auto heap = std::make_unique<Heap>();
  heap->cap = heapLimit_;
  heap->context =
      duk_create_heap(Heap::allocate, Heap::reallocate, Heap::release, heap.get(), Heap::fatal);
  if (!heap->context) return;
  heap_ = std::move(heap);
  ScriptBindings::install(heap_->context, this);
  for (const auto& [name, function] : natives_) ScriptBindings::installNative(heap_->context, name);
  // Catches up on names registered above before this heap existed.
  for (Frame* f = frame_ ? frame_->tree()->parent() : nullptr; f; f = f->tree()->parent())
    if (ScriptController* above = f->scriptIfExists())
      for (const auto& [name, function] : above->natives_)
        ScriptBindings::installNative(heap_->context, name);
}

ScriptValue ScriptController::executeScript(std::u16string_view script, bool userGesture) {
  lastError_.clear();
  if (!canExecuteScripts()) {
    lastError_ = "scripts are not enabled";
    return ScriptValue();
  }
  if (script.size() > kMaxScriptTextUnits) {
    lastError_ = "script text too long";
    return ScriptValue();
  }
  ensureHeap();
  if (!heap_) {
    lastError_ = "no script heap";
    return ScriptValue();
  }
  // The same pointer is guarded and released, so the pair matches even if the frame has another
  // document after the script.
  Document* doc = document();
  if (!doc) return ScriptValue();
  doc->guardRef();
  userGesture_ = userGesture;
  ScriptValue value = ScriptBindings::evaluate(heap_->context, toUTF8(script), lastError_);
  userGesture_ = false;
  doc->guardDeref();
  return value;
}

void ScriptController::collectGarbage() {
  if (!heap_) return;
  // Twice: objects freed by finalizers the first pass ran go in the second.
  duk_gc(heap_->context, 0);
  duk_gc(heap_->context, 0);
}

ScriptController::Metrics ScriptController::metrics() const {
  Metrics m;
  if (Document* doc = document()) {
    const ViewportSize view = doc->viewportSize();
    m.innerWidth = m.outerWidth = view.width;
    m.innerHeight = m.outerHeight = view.height;
  }
  // 0 counts as not set, for each axis alone: setScreenSize(0, 900) over a 1024 by 768 view gives
  // 1024 by 900.
  m.screenWidth = screenWidth_ ? screenWidth_ : m.outerWidth;
  m.screenHeight = screenHeight_ ? screenHeight_ : m.outerHeight;
  return m;
}

void GCController::garbageCollectNow() {
  for (ScriptController* controller : liveControllers()) controller->collectGarbage();
}

}  // namespace WebCore
