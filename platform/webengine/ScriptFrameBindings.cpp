// The frame part of the document binding: a frame element's
// contentDocument and contentWindow, and a window's parent, top,
// frameElement, name and document. The global object is its own frame's
// window; any other frame's window is a wrapper (Window prototype) that
// keeps the frame's serial, not a reference (frames hold script heaps, so a
// reference could make a cycle), and finds the frame again at each use: a
// window whose frame is gone answers null.
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/ScriptBindingSupport.h"
#include "platform/webengine/ScriptBindings.h"
#include "platform/webengine/SubframeLoader.h"

namespace WebCore {

namespace bindings {

namespace {

const char* const kFrameSerial = DUK_HIDDEN_SYMBOL("frame");

Frame* ownFrame(duk_context* ctx) {
  ScriptController* c = controller(ctx);
  return c ? c->frame() : nullptr;
}

void pushWindow(duk_context* ctx, Frame* frame) {
  if (!frame) {
    duk_push_null(ctx);
  } else if (frame == ownFrame(ctx)) {
    duk_push_global_object(ctx);
  } else {
    pushWrapper(ctx, "Window", KindFrame, nullptr);
    duk_push_number(ctx, static_cast<double>(frame->serial()));
    duk_put_prop_string(ctx, -2, kFrameSerial);
  }
}

// The frame a window value stands for: the global object is this frame.
Frame* thisWindowFrame(duk_context* ctx) {
  duk_push_this(ctx);
  Frame* frame = nullptr;
  duk_get_prop_string(ctx, -1, kKind);
  const bool isWindow = duk_is_number(ctx, -1) && duk_get_int(ctx, -1) == KindFrame;
  duk_pop(ctx);
  if (isWindow) {
    duk_get_prop_string(ctx, -1, kFrameSerial);
    if (duk_is_number(ctx, -1))
      frame = Frame::liveFrame(static_cast<uint64_t>(duk_get_number(ctx, -1)));
    duk_pop(ctx);
  } else {
    duk_push_global_object(ctx);
    if (duk_strict_equals(ctx, -1, -2)) frame = ownFrame(ctx);
    duk_pop(ctx);
  }
  duk_pop(ctx);
  return frame;
}

enum WindowProperty { WindowDocument, WindowParent, WindowTop, WindowFrameElement, WindowName };

duk_ret_t windowGet(duk_context* ctx) {
  Frame* frame = thisWindowFrame(ctx);
  switch (duk_get_current_magic(ctx)) {
    case WindowDocument:
      pushNode(ctx, frame ? frame->document() : nullptr);
      return 1;
    case WindowParent:
      // The main frame is its own parent.
      pushWindow(ctx, frame && frame->tree()->parent() ? frame->tree()->parent() : frame);
      return 1;
    case WindowTop:
      pushWindow(ctx, frame ? frame->tree()->top() : nullptr);
      return 1;
    case WindowFrameElement:
      pushNode(ctx, frame ? frame->ownerElement() : nullptr);
      return 1;
    case WindowName:
      pushString(ctx, frame ? fromUTF8(frame->name()) : String());
      return 1;
    default:
      return 0;
  }
}

enum FrameElementProperty { ContentDocument, ContentWindow };

duk_ret_t frameElementGet(duk_context* ctx) {
  duk_push_this(ctx);
  Element* element = toElement(ctx, -1);
  duk_pop(ctx);
  Frame* frame = element && element->hasTagName(u"iframe") ? contentFrame(*element) : nullptr;
  if (duk_get_current_magic(ctx) == ContentDocument)
    pushNode(ctx, frame ? frame->document() : nullptr);
  else
    pushWindow(ctx, frame);
  return 1;
}

void defineWindowProperties(duk_context* ctx, duk_idx_t object, bool withDocument) {
  static const struct {
    const char* name;
    WindowProperty property;
  } properties[] = {{"document", WindowDocument},
                    {"parent", WindowParent},
                    {"top", WindowTop},
                    {"frameElement", WindowFrameElement},
                    {"name", WindowName}};
  for (const auto& p : properties)
    if (withDocument || p.property != WindowDocument)
      defineAccessor(ctx, object, p.name, windowGet, nullptr, p.property);
}

}  // namespace

void loadFrame(duk_context* ctx, duk_idx_t wrapper, Element* owner) {
  wrapper = duk_normalize_index(ctx, wrapper);
  Document* document = owner ? owner->document() : nullptr;
  Frame* frame = document ? document->frame() : nullptr;
  if (!frame) return;
  // An onload that sets a source again loads again inside this call; past
  // kMaxFrameDepth such loads no onload runs, so the chain ends.
  static int nested = 0;
  struct Nesting {
    Nesting() { ++nested; }
    ~Nesting() { --nested; }
  } nesting;
  RefPtr<Element> keep(owner);
  if (!SubframeLoader(frame).loadFrame(*owner) || nested > kMaxFrameDepth) return;
  duk_get_prop_string(ctx, wrapper, DUK_HIDDEN_SYMBOL("onload"));
  if (duk_is_function(ctx, -1)) {
    duk_dup(ctx, wrapper);
    (void)duk_pcall_method(ctx, 0);
  }
  duk_pop(ctx);
}

}  // namespace bindings

void ScriptBindings::installFrames(duk_context* ctx) {
  using namespace bindings;
  duk_push_global_stash(ctx);
  // Element wrappers: the frame of a frame element.
  duk_get_prop_string(ctx, -1, "Node");
  defineAccessor(ctx, -1, "contentDocument", frameElementGet, nullptr, ContentDocument);
  defineAccessor(ctx, -1, "contentWindow", frameElementGet, nullptr, ContentWindow);
  duk_pop(ctx);
  // Windows of other frames.
  duk_push_object(ctx);
  defineWindowProperties(ctx, -1, true);
  duk_put_prop_string(ctx, -2, "Window");
  duk_pop(ctx);
  // The global object is this frame's window ("document" is already there).
  duk_push_global_object(ctx);
  defineWindowProperties(ctx, -1, false);
  duk_pop(ctx);
}

}  // namespace WebCore
