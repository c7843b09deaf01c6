// The frame part of the document binding: a frame element's
// contentDocument and contentWindow, and a window's parent, top,
// frameElement, name and document. The global object is its own frame's
// window; any other frame's window is a wrapper (Window prototype) that
// holds a reference on the frame and reads through it, so a frame that was
// detached answers null documents rather than dangling.
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/ScriptBindingSupport.h"
#include "platform/webengine/ScriptBindings.h"
#include "platform/webengine/SubframeLoader.h"

namespace WebCore {

namespace bindings {

namespace {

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
    pushWrapper(ctx, "Window", KindFrame, frame);
    frame->ref();  // dropped by the window finalizer
  }
}

// The frame a window value stands for: the global object is this frame.
Frame* thisWindowFrame(duk_context* ctx) {
  duk_push_this(ctx);
  Frame* frame = static_cast<Frame*>(wrapped(ctx, -1, KindFrame));
  if (!frame) {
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

duk_ret_t windowFinalizer(duk_context* ctx) {
  duk_get_prop_string(ctx, 0, kKind);
  const int kind = duk_get_int(ctx, -1);
  duk_pop(ctx);
  duk_get_prop_string(ctx, 0, kPointer);
  void* pointer = duk_get_pointer(ctx, -1);
  duk_pop(ctx);
  duk_push_pointer(ctx, nullptr);
  duk_put_prop_string(ctx, 0, kPointer);
  if (pointer && kind == KindFrame) static_cast<Frame*>(pointer)->deref();
  return 0;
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
  RefPtr<Element> keep(owner);
  if (!SubframeLoader(frame).loadFrame(*owner)) return;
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
  duk_push_c_function(ctx, windowFinalizer, 1);
  duk_set_finalizer(ctx, -2);
  duk_put_prop_string(ctx, -2, "Window");
  duk_pop(ctx);
  // The global object is this frame's window ("document" is already there).
  duk_push_global_object(ctx);
  defineWindowProperties(ctx, -1, false);
  duk_pop(ctx);
}

}  // namespace WebCore
