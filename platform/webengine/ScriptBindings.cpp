// The DOM half of the script binding: window, document, nodes, elements,
// images and the host's native functions.
#include "platform/webengine/ScriptBindings.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/webengine/CSSSelector.h"
#include "platform/webengine/CachedResource.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/EngineLimits.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameView.h"
#include "platform/webengine/RenderBlock.h"
#include "platform/webengine/RenderImage.h"
#include "platform/webengine/ScriptBindingSupport.h"
#include "platform/webengine/ScriptLayoutMetrics.h"
#include "platform/webengine/StyleResolver.h"

namespace WebCore {
namespace bindings {

// Exposes the engine's node tree to Duktape scripts through wrapper objects that hold a raw engine
// pointer and a kind tag under hidden symbols. ScriptBindings::install stores the controller in
// the global stash and builds a shared node prototype, after which native functions recover their
// node from this, do the work and push a result. Accessors share a few C functions and tell their
// properties apart by the function's magic number. A wrapper holds a reference on its node, and
// the controller's map from node to wrapper, which does not keep wrappers alive, is tidied by the
// finalizer. ScriptBindings::evaluate runs source text through a cache of compiled functions and
// hands back the result as text.
const char* const kPointer = DUK_HIDDEN_SYMBOL("ptr");
const char* const kKind = DUK_HIDDEN_SYMBOL("kind");
const char* const kSheet = DUK_HIDDEN_SYMBOL("sheet");

// Reads the pointer that ScriptBindings::install put in the global stash and leaves the value
// stack as it found it. A stash without a pointer gives null, which callers test for.
ScriptController* controller(duk_context* ctx) {
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, "controller");
  void* pointer = duk_get_pointer(ctx, -1);
  duk_pop_2(ctx);
  return static_cast<ScriptController*>(pointer);
}

// Checks the kind before giving out the pointer, because callers cast the void* to a class on the
// strength of that kind alone. A value that is not an object, or an object without the matching
// tag, gives null.
void* wrapped(duk_context* ctx, duk_idx_t index, Kind kind) {
  if (!duk_is_object(ctx, index)) return nullptr;
  // A relative index such as -1 would name the property pushed next instead of the wrapper, so it
  // is made absolute before the stack grows.
  index = duk_normalize_index(ctx, index);
  duk_get_prop_string(ctx, index, kKind);
  const bool match = duk_is_number(ctx, -1) && duk_get_int(ctx, -1) == kind;
  duk_pop(ctx);
  if (!match) return nullptr;
  duk_get_prop_string(ctx, index, kPointer);
  void* pointer = duk_get_pointer(ctx, -1);
  duk_pop(ctx);
  return pointer;
}

void* wrappedThis(duk_context* ctx, Kind kind) {
  duk_push_this(ctx);
  void* pointer = wrapped(ctx, -1, kind);
  duk_pop(ctx);
  return pointer;
}

// Leaves the new wrapper on top of the stack. It takes no reference on pointer: a caller whose
// kind is released by the finalizer must add one itself, as pushNode does.
void pushWrapper(duk_context* ctx, const char* prototype, Kind kind, void* pointer, void* sheet) {
  duk_push_object(ctx);
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, prototype);
  // With the stash and the prototype above it, the new object sits at -3. duk_set_prototype pops
  // the prototype, so the single pop that follows removes the stash.
  duk_set_prototype(ctx, -3);
  duk_pop(ctx);
  duk_push_pointer(ctx, pointer);
  duk_put_prop_string(ctx, -2, kPointer);
  duk_push_int(ctx, kind);
  duk_put_prop_string(ctx, -2, kKind);
  if (sheet) {
    duk_push_pointer(ctx, sheet);
    duk_put_prop_string(ctx, -2, kSheet);
  }
}

// Pushes exactly one value: null, the node's recorded wrapper, or a new wrapper. The map holds
// bare heap pointers that do not keep wrappers alive, so an entry is valid only until
// nodeFinalizer removes it.
void pushNode(duk_context* ctx, Node* node) {
  if (!node) {
    duk_push_null(ctx);
    return;
  }
  // A node has one wrapper while it lives, so that scripts can compare
  // nodes (document.body === document.body).
  ScriptController* c = controller(ctx);
  auto* wrappers = c ? &ScriptBindings::nodeWrappersOf(c) : nullptr;
  if (wrappers) {
    auto found = wrappers->find(node);
    if (found != wrappers->end()) {
      // Safe even when the wrapper waits for its finalizer: pushing it
      // again cancels that.
      duk_push_heapptr(ctx, found->second);
      return;
    }
  }
  // The prototype name must match the stash key set by installNodePrototype, since the finalizer
  // that drops the node's reference is inherited from there.
  pushWrapper(ctx, "Node", KindNode, node);
  node->ref();  // dropped by the node finalizer
  if (wrappers) {
    try {
      wrappers->emplace(node, duk_get_heapptr(ctx, -1));
    } catch (const std::bad_alloc&) {
      // Unrecorded, the wrapper still works; the next read makes another.
    }
  }
}

Node* toNode(duk_context* ctx, duk_idx_t index) {
  return static_cast<Node*>(wrapped(ctx, index, KindNode));
}

Element* toElement(duk_context* ctx, duk_idx_t index) {
  return WebCore::toElement(toNode(ctx, index));
}

String fromScriptText(std::string_view text) {
  // The interpreter keeps each half of a surrogate pair as a 3-byte
  // sequence of its own (ED A0-BF xx), which UTF-8 forbids: those become
  // the UTF-16 units they encode, the rest reads as UTF-8.
  String out;
  // Start marks the first byte not yet copied to out, so ordinary text is converted in whole runs
  // between surrogate halves instead of byte by byte.
  size_t start = 0;
  // Written as i + 2 < size because size() - 2 would wrap round to a huge value for texts shorter
  // than two bytes.
  for (size_t i = 0; i + 2 < text.size();) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    const auto b1 = static_cast<unsigned char>(text[i + 1]);
    const auto b2 = static_cast<unsigned char>(text[i + 2]);
    // Proper UTF-8 for U+D000 to U+D7FF also begins with ED, but its second byte is 80 to 9F, so
    // those characters stay in the ordinary run. ED is never a continuation byte, so stepping one
    // byte at a time cannot match in the middle of a character.
    if (b0 == 0xED && b1 >= 0xA0 && b1 <= 0xBF && (b2 & 0xC0) == 0x80) {
      out += fromUTF8(text.substr(start, i - start));
      // Rebuilds the unit from the low six bits of the last two bytes. For ED A0 BD: 0xD000 | 0x20
      // << 6 | 0x3D = 0xD83D; the following ED B8 80 gives 0xDE00, and the two units together are
      // U+1F600.
      out.push_back(static_cast<char16_t>(0xD000 | (b1 & 0x3F) << 6 | (b2 & 0x3F)));
      i += 3;
      start = i;
    } else {
      ++i;
    }
  }
  out += fromUTF8(text.substr(start));
  return out;
}

String argument(duk_context* ctx, duk_idx_t index) {
  // A missing argument reads like an explicit undefined. The comparison with the stack top covers
  // functions registered with DUK_VARARGS, whose absent arguments are not filled in; it expects a
  // non-negative index.
  if (duk_is_undefined(ctx, index) || duk_get_top(ctx) <= index) return u"undefined";
  // The conversion replaces the value in its slot, so it works on a copy. nodeSet depends on this:
  // it reads slot 0 again as a number for scrollTop and scrollLeft.
  duk_dup(ctx, index);
  duk_size_t length = 0;
  const char* text = duk_safe_to_lstring(ctx, -1, &length);
  // The bytes belong to the interpreter's string, so they are copied into out before the pop can
  // let that string go.
  String out = fromScriptText(std::string_view(text, length));
  duk_pop(ctx);
  return out;
}

void pushString(duk_context* ctx, const String& text) {
  const std::string utf8 = toUTF8(text);
  // Passing the length keeps text with embedded NUL characters whole.
  duk_push_lstring(ctx, utf8.data(), utf8.size());
}

void defineAccessor(duk_context* ctx, duk_idx_t object, const char* name, duk_c_function getter,
                    duk_c_function setter, int magic) {
  // The key and functions pushed below would shift a relative index; installWindow passes -1 for
  // the screen object.
  object = duk_normalize_index(ctx, object);
  duk_push_string(ctx, name);
  duk_uint_t flags =
      DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_CONFIGURABLE | DUK_DEFPROP_SET_ENUMERABLE;
  // duk_def_prop expects the key, then the getter, then the setter, and pops them all. The magic
  // goes on both functions, so that one C function can serve many properties by reading it back.
  duk_push_c_function(ctx, getter, 0);
  duk_set_magic(ctx, -1, magic);
  // Without a setter the property is read-only: an assignment is ignored in sloppy code and raises
  // a TypeError in strict code.
  if (setter) {
    duk_push_c_function(ctx, setter, 1);
    duk_set_magic(ctx, -1, magic);
    flags |= DUK_DEFPROP_HAVE_SETTER;
  }
  duk_def_prop(ctx, object, flags);
}

void defineMethod(duk_context* ctx, duk_idx_t object, const char* name, duk_c_function function,
                  duk_idx_t nargs) {
  object = duk_normalize_index(ctx, object);
  duk_push_c_function(ctx, function, nargs);
  duk_put_prop_string(ctx, object, name);
}

}  // namespace bindings

namespace {

using namespace bindings;

Document* currentDocument(duk_context* ctx) {
  ScriptController* c = controller(ctx);
  return c ? c->document() : nullptr;
}

// The document a method was called on (another frame's, through its
// contentDocument), else the script's own.
Document* thisDocument(duk_context* ctx) {
  Node* node = static_cast<Node*>(wrappedThis(ctx, KindNode));
  if (node && node->isDocumentNode()) return static_cast<Document*>(node);
  return currentDocument(ctx);
}

// Builds a plain array from the nodes as they are now. Unlike a live DOM collection, it does not
// follow later changes to the tree.
void pushNodeArray(duk_context* ctx, const std::vector<Node*>& nodes) {
  duk_push_array(ctx);
  duk_uarridx_t i = 0;
  for (Node* node : nodes) {
    pushNode(ctx, node);
    duk_put_prop_index(ctx, -2, i++);
  }
}

// Runs when the collector frees a wrapper or the heap is destroyed, with the object in slot 0. The
// prototype carries this finalizer too, but has neither kind nor pointer, so for it nothing is
// released.
duk_ret_t nodeFinalizer(duk_context* ctx) {
  duk_get_prop_string(ctx, 0, kKind);
  const int kind = duk_get_int(ctx, -1);
  duk_pop(ctx);
  duk_get_prop_string(ctx, 0, kPointer);
  void* pointer = duk_get_pointer(ctx, -1);
  duk_pop(ctx);
  // Forget the pointer so a second run does nothing.
  duk_push_pointer(ctx, nullptr);
  duk_put_prop_string(ctx, 0, kPointer);
  if (pointer && kind == KindNode) {
    if (ScriptController* c = controller(ctx)) {
      auto& wrappers = ScriptBindings::nodeWrappersOf(c);
      auto found = wrappers.find(static_cast<Node*>(pointer));
      // The entry is erased only when it names this very wrapper. If recording a first wrapper
      // failed for lack of memory, the node may have a second, recorded one, which must stay in
      // the map when the first is finalized.
      if (found != wrappers.end() && found->second == duk_get_heapptr(ctx, 0))
        wrappers.erase(found);
    }
  }
  // Comes after the map entry is gone, because dropping the last reference may destroy the node
  // that serves as its key. Inline style wrappers hold a reference on their element and are
  // released here as well.
  if (pointer && (kind == KindNode || kind == KindInlineStyle))
    static_cast<Node*>(pointer)->deref();
  return 0;
}

// The values double as the magic numbers of the accessors that installNodePrototype defines;
// nodeGet and nodeSet switch on them.
enum NodeProperty {
  NodeName,
  NodeType,
  TagName,
  Id,
  ClassName,
  ParentNode,
  FirstChild,
  LastChild,
  NextSibling,
  PreviousSibling,
  ChildNodes,
  Children,
  TextContent,
  InnerHTML,
  OuterHTML,
  Style,
  Src,
  Type,
  Rel,
  Media,
  Title,
  Href,
  Width,
  Height,
  // From here to ScrollLeft the order must match LayoutMetric, because nodeGet and nodeSet
  // subtract OffsetWidth and cast the result. OffsetTop, for example, becomes 2 and ScrollLeft
  // becomes 9.
  OffsetWidth,
  OffsetHeight,
  OffsetTop,
  OffsetLeft,
  ClientWidth,
  ClientHeight,
  ScrollWidth,
  ScrollHeight,
  ScrollTop,
  ScrollLeft,
  Data,
  Body,
  Head,
  DocumentElement,
  Images,
  StyleSheets,
  DefaultView,
  OwnerDocument,
  Complete,
  NaturalWidth,
  NaturalHeight,
  Length,
  Lang,
  Dir,
  Align,
};

// Pairs a property with the attribute that stores its text. The two names can differ, as with
// ClassName and class.
struct AttributeReflection {
  NodeProperty property;
  const char16_t* attribute;
};
const AttributeReflection kReflected[] = {
    {Id, u"id"},     {ClassName, u"class"}, {Src, u"src"},     {Type, u"type"},
    {Rel, u"rel"},   {Media, u"media"},     {Title, u"title"}, {Href, u"href"},
    {Lang, u"lang"}, {Dir, u"dir"},         {Align, u"align"},
};

// Gives null for a property outside the table, which sends nodeGet and nodeSet on to their switch.
// A new plain attribute property needs an enum value, a row in kReflected and a row in
// installNodePrototype.
const char16_t* reflectedAttribute(int property) {
  for (const AttributeReflection& r : kReflected)
    if (r.property == property) return r.attribute;
  return nullptr;
}

std::vector<Node*> childElements(Node* node) {
  std::vector<Node*> out;
  for (Node* child = node->firstChild(); child; child = child->nextSibling())
    if (child->isElementNode()) out.push_back(child);
  return out;
}

// Asks the host's resource hook for an image's source; a script's onload
// runs when it loaded.
void loadImage(duk_context* ctx, Element* image) {
  Document* doc = image->document();
  if (!doc || !image->hasAttribute(u"src")) return;
  CachedResource* resource = doc->cachedResourceLoader()->requestImage(
      doc->completeURL(toUTF8(image->getAttribute(u"src"))));
  // A missing or failed resource ends the work here, so onload does not run for it.
  if (!resource || resource->errorOccurred()) return;
  // Takes the image's wrapper from the running call's this, so loadImage must be called from a
  // native function invoked on that wrapper, as nodeSet is.
  duk_push_this(ctx);
  duk_get_prop_string(ctx, -1, DUK_HIDDEN_SYMBOL("onload"));
  if (duk_is_function(ctx, -1)) {
    // The copy of the wrapper becomes this inside the handler. The protected call leaves either a
    // result or an error in place of the function and its this, so two pops balance the stack
    // whether or not the handler fails, and its error does not reach the script that set src.
    duk_dup(ctx, -2);
    (void)duk_pcall_method(ctx, 0);
  }
  duk_pop_2(ctx);
}

// An image's own size once its picture has loaded; 0 x 0 while it loads,
// when it has no source or when the picture is broken. Its attributes and
// its CSS size do not count.
void naturalImageSize(Element* image, int& width, int& height) {
  // Cleared first, so that each early return below reports 0 x 0.
  width = height = 0;
  if (!image || !image->hasTagName(u"img")) return;
  Document* doc = image->document();
  if (!doc || !doc->cachedResourceLoader() || image->getAttribute(u"src").empty()) return;
  CachedResource* resource = doc->cachedResourceLoader()->requestImage(
      doc->completeURL(toUTF8(image->getAttribute(u"src"))));
  if (!resource || resource->status() != CachedResource::Cached) return;
  // Cleared again on failure, so that a size written before the data proved unreadable does not
  // get out.
  if (!imageIntrinsicSize(resource->data(), width, height)) width = height = 0;
}

// Serves the readable properties that installNodePrototype lists, for elements, text and documents
// alike, since they share a prototype. Reflected attributes are answered first, then the switch.
// Returning 1 hands over the pushed value, and returning 0 gives undefined.
duk_ret_t nodeGet(duk_context* ctx) {
  Node* node = static_cast<Node*>(wrappedThis(ctx, KindNode));
  if (!node) return DUK_RET_TYPE_ERROR;
  Element* element = WebCore::toElement(node);
  const int property = duk_get_current_magic(ctx);
  if (const char16_t* attribute = reflectedAttribute(property)) {
    pushString(ctx, element ? element->getAttribute(attribute) : String());
    return 1;
  }
  // A document stands for itself here, so body, head or images work on it as well as on a node
  // inside it.
  Document* doc = node->isDocumentNode() ? static_cast<Document*>(node) : node->document();
  switch (property) {
    case NodeName:
    case TagName:
      pushString(ctx, node->nodeName());
      return 1;
    case NodeType:
      duk_push_int(ctx, node->nodeType());
      return 1;
    case ParentNode:
      pushNode(ctx, node->parentNode());
      return 1;
    case FirstChild:
      pushNode(ctx, node->firstChild());
      return 1;
    case LastChild:
      pushNode(ctx, node->lastChild());
      return 1;
    case NextSibling:
      pushNode(ctx, node->nextSibling());
      return 1;
    case PreviousSibling:
      pushNode(ctx, node->previousSibling());
      return 1;
    case ChildNodes: {
      std::vector<Node*> children;
      for (Node* child = node->firstChild(); child; child = child->nextSibling())
        children.push_back(child);
      pushNodeArray(ctx, children);
      return 1;
    }
    case Children:
      pushNodeArray(ctx, childElements(node));
      return 1;
    case TextContent:
    case Data:
      // A document has null as its text content, as the DOM defines, not the joined text of the
      // page.
      if (node->isDocumentNode())
        duk_push_null(ctx);
      else
        pushString(ctx, node->textContent());
      return 1;
    case InnerHTML:
      pushString(ctx, element ? element->innerHTML() : String());
      return 1;
    case OuterHTML:
      pushString(ctx, element ? element->outerHTML() : String());
      return 1;
    case Style:
      if (!element) return 0;
      pushInlineStyle(ctx, element);
      return 1;
    case Width:
    case Height: {
      const bool wide = property == Width;
      // A rendered picture gives its content box, one that is not its
      // attribute, or else its natural size.
      int size = 0;
      // Tries the rendered box first, then the attribute, then the picture itself. An unrendered
      // img with width "40px" gives 40, because atoi stops at the first character that is not a
      // digit; without the attribute, a loaded 120 x 80 picture gives 120.
      if (element && element->hasTagName(u"img") && !contentBoxSizeOf(element, wide, size)) {
        const String attribute = element->getAttribute(wide ? u"width" : u"height");
        if (!attribute.empty()) {
          size = std::atoi(toUTF8(attribute).c_str());
        } else {
          int width = 0, height = 0;
          naturalImageSize(element, width, height);
          size = wide ? width : height;
        }
      } else if (element && !element->hasTagName(u"img")) {
        size = std::atoi(toUTF8(element->getAttribute(wide ? u"width" : u"height")).c_str());
      }
      duk_push_int(ctx, size);
      return 1;
    }
    case NaturalWidth:
    case NaturalHeight: {
      int width = 0, height = 0;
      naturalImageSize(element, width, height);
      duk_push_int(ctx, property == NaturalWidth ? width : height);
      return 1;
    }
    case OffsetWidth:
    case OffsetHeight:
    case OffsetTop:
    case OffsetLeft:
    case ClientWidth:
    case ClientHeight:
    case ScrollWidth:
    case ScrollHeight:
    case ScrollTop:
    case ScrollLeft:
      // The distance from OffsetWidth is the LayoutMetric value: ClientWidth is four places
      // further on and becomes 4.
      duk_push_int(ctx, layoutMetricOf(element, static_cast<LayoutMetric>(property - OffsetWidth)));
      return 1;
    case Body:
      pushNode(ctx, doc ? doc->body() : nullptr);
      return 1;
    case Head:
      pushNode(ctx, doc ? doc->head() : nullptr);
      return 1;
    case DocumentElement:
      pushNode(ctx, doc ? doc->documentElement() : nullptr);
      return 1;
    case Images: {
      std::vector<Node*> images;
      if (doc)
        for (Element* image : doc->getElementsByTagName(u"img")) images.push_back(image);
      pushNodeArray(ctx, images);
      return 1;
    }
    case StyleSheets:
      pushSheetList(ctx);
      return 1;
    case DefaultView:
      duk_push_global_object(ctx);
      return 1;
    case OwnerDocument:
      // A document has no owner and gives null; other nodes give the document they belong to.
      pushNode(ctx, node->isDocumentNode() ? nullptr : doc);
      return 1;
    case Complete:
      duk_push_true(ctx);
      return 1;
    case Length:
      duk_push_uint(ctx, node->isTextNode() ? static_cast<CharacterData*>(node)->length() : 0);
      return 1;
    default:
      return 0;
  }
}

// The counterpart of nodeGet for the settable properties. The value is converted before the node
// is looked up, since turning an object into a string may run the script's own toString, which can
// change the tree.
duk_ret_t nodeSet(duk_context* ctx) {
  const String value = argument(ctx, 0);
  Node* node = static_cast<Node*>(wrappedThis(ctx, KindNode));
  if (!node) return DUK_RET_TYPE_ERROR;
  Element* element = WebCore::toElement(node);
  const int property = duk_get_current_magic(ctx);
  if (const char16_t* attribute = reflectedAttribute(property)) {
    if (!element) return 0;
    element->setAttribute(attribute, value);
    // The load comes after setAttribute because loadImage reads the address back from the element.
    // Since it runs onload before the assignment returns, a script has to set onload before src.
    if (property == Src && element->hasTagName(u"img")) loadImage(ctx, element);
    if (property == Src && element->hasTagName(u"iframe")) {
      // loadFrame takes the wrapper beside the element, because the onload handler is stored on
      // the wrapper.
      duk_push_this(ctx);
      loadFrame(ctx, -1, element);
      duk_pop(ctx);
    }
    return 0;
  }
  switch (property) {
    case TextContent:
    case Data:
      // Text and comment nodes take the value as their data. An element loses its children and
      // gets one text node instead, or stays empty for an empty value; a document is left
      // unchanged.
      if (node->isTextNode() || node->nodeType() == Node::COMMENT_NODE) {
        static_cast<CharacterData*>(node)->setData(value);
      } else if (element) {
        element->removeChildren();
        ExceptionCode ec = 0;
        if (!value.empty())
          (void)element->appendChild(node->document()->createTextNode(value).get(), ec);
      }
      return 0;
    case InnerHTML: {
      if (!element) return 0;
      ExceptionCode ec = 0;
      if (!element->setInnerHTML(value, ec)) return DUK_RET_ERROR;
      return 0;
    }
    case Width:
    case Height:
      // Stores the text as an attribute without parsing it. A number is made of it only when
      // nodeGet reads the property.
      if (element) element->setAttribute(property == Width ? u"width" : u"height", value);
      return 0;
    case Style:
      if (element) {
        int ec = 0;
        // Assigning a string to style replaces the text of the inline declarations, as assigning
        // to style.cssText does; the error code is not passed on to the script.
        element->style()->setCssText(value, ec);
      }
      return 0;
    case ScrollTop:
    case ScrollLeft:
      if (element)
        setScrollMetricOf(element, static_cast<LayoutMetric>(property - OffsetWidth),
                          duk_to_number(ctx, 0));
      return 0;
    default:
      return 0;
  }
}

// img.onload: kept on the wrapper for the load that setting src starts.
duk_ret_t onloadGet(duk_context* ctx) {
  duk_push_this(ctx);
  duk_get_prop_string(ctx, -1, DUK_HIDDEN_SYMBOL("onload"));
  return 1;
}
// Keeps the value under a hidden symbol on the wrapper, not on the element, so it lasts as long as
// the wrapper does. Values that are not functions are stored and read back too, but loadImage
// passes over them.
duk_ret_t onloadSet(duk_context* ctx) {
  duk_push_this(ctx);
  duk_dup(ctx, 0);
  duk_put_prop_string(ctx, -2, DUK_HIDDEN_SYMBOL("onload"));
  return 0;
}

duk_ret_t getAttributeFn(duk_context* ctx) {
  const String name = argument(ctx, 0);
  Element* element =
      static_cast<Element*>(WebCore::toElement(static_cast<Node*>(wrappedThis(ctx, KindNode))));
  if (!element) return DUK_RET_TYPE_ERROR;
  // Null tells a missing attribute from one that is present but empty, which gives an empty
  // string.
  if (!element->hasAttribute(name)) {
    duk_push_null(ctx);
    return 1;
  }
  pushString(ctx, element->getAttribute(name));
  return 1;
}

duk_ret_t setAttributeFn(duk_context* ctx) {
  const String name = argument(ctx, 0);
  const String value = argument(ctx, 1);
  Element* element = WebCore::toElement(static_cast<Node*>(wrappedThis(ctx, KindNode)));
  if (!element) return DUK_RET_TYPE_ERROR;
  if (name.empty()) return DUK_RET_ERROR;
  element->setAttribute(name, value);
  // The name is compared in lower case, so setAttribute("SRC", ...) on an iframe loads the frame
  // too. The attribute is already set by then.
  if (element->hasTagName(u"iframe") && asciiLower(name) == u"src") {
    duk_push_this(ctx);
    loadFrame(ctx, -1, element);
    duk_pop(ctx);
  }
  return 0;
}

duk_ret_t removeAttributeFn(duk_context* ctx) {
  const String name = argument(ctx, 0);
  Element* element = WebCore::toElement(static_cast<Node*>(wrappedThis(ctx, KindNode)));
  if (!element) return DUK_RET_TYPE_ERROR;
  element->removeAttribute(name);
  return 0;
}

duk_ret_t hasAttributeFn(duk_context* ctx) {
  const String name = argument(ctx, 0);
  Element* element = WebCore::toElement(static_cast<Node*>(wrappedThis(ctx, KindNode)));
  if (!element) return DUK_RET_TYPE_ERROR;
  duk_push_boolean(ctx, element->hasAttribute(name));
  return 1;
}

duk_ret_t appendChildFn(duk_context* ctx) {
  Node* parent = static_cast<Node*>(wrappedThis(ctx, KindNode));
  Node* child = toNode(ctx, 0);
  if (!parent || !child) return DUK_RET_TYPE_ERROR;
  ExceptionCode ec = 0;
  // A refused insertion becomes a generic script error; the reason in ec is not passed on.
  if (!parent->appendChild(child, ec)) return DUK_RET_ERROR;
  // A subtree assembled outside the document has its resources requested once it is appended under
  // a parent that is in the document.
  if (parent->inDocument() && child->document()) child->document()->requestSubresources(child);
  // Returns the argument itself, so the script gets back the same wrapper object it passed in.
  duk_dup(ctx, 0);
  return 1;
}

duk_ret_t insertBeforeFn(duk_context* ctx) {
  Node* parent = static_cast<Node*>(wrappedThis(ctx, KindNode));
  Node* child = toNode(ctx, 0);
  // Null, a missing argument or a value that is not a node makes before null; unlike a bad child,
  // this is not treated as a type error.
  Node* before = toNode(ctx, 1);
  if (!parent || !child) return DUK_RET_TYPE_ERROR;
  ExceptionCode ec = 0;
  if (!parent->insertBefore(child, before, ec)) return DUK_RET_ERROR;
  duk_dup(ctx, 0);
  return 1;
}

duk_ret_t removeChildFn(duk_context* ctx) {
  Node* parent = static_cast<Node*>(wrappedThis(ctx, KindNode));
  Node* child = toNode(ctx, 0);
  if (!parent || !child) return DUK_RET_TYPE_ERROR;
  ExceptionCode ec = 0;
  // The removed child stays usable by the script, because its wrapper still holds a reference
  // after the tree has let go of it.
  if (!parent->removeChild(child, ec)) return DUK_RET_ERROR;
  duk_dup(ctx, 0);
  return 1;
}

duk_ret_t hasChildNodesFn(duk_context* ctx) {
  Node* node = static_cast<Node*>(wrappedThis(ctx, KindNode));
  if (!node) return DUK_RET_TYPE_ERROR;
  duk_push_boolean(ctx, node->hasChildNodes());
  return 1;
}

duk_ret_t getElementsByTagNameFn(duk_context* ctx) {
  const String name = argument(ctx, 0);
  Node* root = static_cast<Node*>(wrappedThis(ctx, KindNode));
  if (!root) return DUK_RET_TYPE_ERROR;
  std::vector<Node*> found;
  // Walks the descendants in document order and stays inside root, which is not itself a
  // candidate.
  for (Node* n = root->firstChild(); n; n = n->traverseNextNode(root)) {
    Element* e = WebCore::toElement(n);
    // HTML names match without case, so "DIV" finds a div. Other elements need the exact name:
    // "lineargradient" does not find an SVG linearGradient.
    if (e && (name == u"*" || (e->isHTMLElement() ? equalIgnoringASCIICase(e->localName(), name)
                                                  : e->localName() == name)))
      found.push_back(e);
  }
  pushNodeArray(ctx, found);
  return 1;
}

duk_ret_t getElementByIdFn(duk_context* ctx) {
  const String id = argument(ctx, 0);
  // On a document wrapper this searches that document, which may belong to another frame. On
  // another node, or a foreign this, it searches the script's own document.
  Document* doc = thisDocument(ctx);
  pushNode(ctx, doc ? doc->getElementById(id) : nullptr);
  return 1;
}

// querySelectorAll / querySelector under this node.
duk_ret_t querySelectorFn(duk_context* ctx) {
  const String text = argument(ctx, 0);
  Node* root = static_cast<Node*>(wrappedThis(ctx, KindNode));
  if (!root) return DUK_RET_TYPE_ERROR;
  // installNodePrototype registers this function twice: magic 1 collects the matches in an array,
  // and magic 0 stops at the first and gives null when there is none.
  const bool all = duk_get_current_magic(ctx) == 1;
  std::vector<Node*> found;
  {
    // The block ends the life of the parsed selectors before results are pushed. Text that does
    // not parse becomes a SyntaxError.
    std::optional<SelectorList> selectors = parseSelectorText(text);
    if (!selectors) return DUK_RET_SYNTAX_ERROR;
    for (Node* n = root->firstChild(); n; n = n->traverseNextNode(root)) {
      Element* e = WebCore::toElement(n);
      if (!e) continue;
      bool match = false;
      // One matching selector of the comma-separated list is enough, and an element is added once
      // even if several match: for "p, .x" a p with class x appears a single time.
      for (const ComplexSelector& s : *selectors)
        match = match || StyleResolver::matches(s, *e, PseudoId::None);
      if (!match) continue;
      found.push_back(e);
      if (!all) break;
    }
  }
  if (all)
    pushNodeArray(ctx, found);
  else
    pushNode(ctx, found.empty() ? nullptr : found[0]);
  return 1;
}

duk_ret_t createElementFn(duk_context* ctx) {
  const String name = argument(ctx, 0);
  Document* doc = thisDocument(ctx);
  if (!doc) return DUK_RET_ERROR;
  ExceptionCode ec = 0;
  RefPtr<Element> element = doc->createElement(name, ec);
  if (!element) return DUK_RET_ERROR;
  // pushNode takes the wrapper's own reference while the RefPtr still holds the element. After the
  // return, an element not yet in the tree lives only through its wrapper.
  pushNode(ctx, element.get());
  return 1;
}

duk_ret_t createTextNodeFn(duk_context* ctx) {
  const String data = argument(ctx, 0);
  Document* doc = thisDocument(ctx);
  if (!doc) return DUK_RET_ERROR;
  RefPtr<Text> text = doc->createTextNode(data);
  pushNode(ctx, text.get());
  return 1;
}

// new Image(width, height): an img element.
duk_ret_t imageConstructor(duk_context* ctx) {
  // Uses the script's document directly, because in a constructor call this is a fresh object and
  // not a node wrapper.
  Document* doc = currentDocument(ctx);
  if (!doc) return DUK_RET_ERROR;
  // Counting the real arguments keeps new Image() from getting a width attribute of "undefined";
  // this needs the DUK_VARARGS registration in installWindow.
  const int nargs = duk_get_top(ctx);
  const String width = nargs > 0 ? argument(ctx, 0) : String();
  const String height = nargs > 1 ? argument(ctx, 1) : String();
  ExceptionCode ec = 0;
  RefPtr<Element> image = doc->createElement(u"img", ec);
  if (!width.empty()) image->setAttribute(u"width", width);
  if (!height.empty()) image->setAttribute(u"height", height);
  // A constructor that returns an object replaces the instance made by new, so the script receives
  // the node wrapper.
  pushNode(ctx, image.get());
  return 1;
}

// Looks the document up at each access, so window.document follows the document the controller
// currently has.
duk_ret_t documentGet(duk_context* ctx) {
  pushNode(ctx, currentDocument(ctx));
  return 1;
}

// These values are the magic numbers of metricGet's accessors on the window and on its screen
// object.
enum WindowMetric {
  InnerWidth,
  InnerHeight,
  OuterWidth,
  OuterHeight,
  ScreenWidth,
  ScreenHeight,
  ScrollX,
  ScrollY,
  DevicePixelRatio
};

duk_ret_t metricGet(duk_context* ctx) {
  ScriptController* c = controller(ctx);
  const ScriptController::Metrics m = c ? c->metrics() : ScriptController::Metrics();
  switch (duk_get_current_magic(ctx)) {
    case InnerWidth:
      duk_push_int(ctx, m.innerWidth);
      break;
    case InnerHeight:
      duk_push_int(ctx, m.innerHeight);
      break;
    case OuterWidth:
      duk_push_int(ctx, m.outerWidth);
      break;
    case OuterHeight:
      duk_push_int(ctx, m.outerHeight);
      break;
    case ScreenWidth:
      duk_push_int(ctx, m.screenWidth);
      break;
    case ScreenHeight:
      duk_push_int(ctx, m.screenHeight);
      break;
    case DevicePixelRatio:
      duk_push_int(ctx, 1);
      break;
    // ScrollX and ScrollY end here and read as 0, which agrees with scrollTo and scrollBy doing
    // nothing.
    default:
      duk_push_int(ctx, 0);
      break;
  }
  return 1;
}

// "[object HTMLParagraphElement]": the interface name scripts print.
duk_ret_t nodeToString(duk_context* ctx) {
  // A this that is not a node wrapper is accepted here and prints as "[object Node]" instead of
  // raising a type error.
  Node* node = static_cast<Node*>(wrappedThis(ctx, KindNode));
  std::string name = "Node";
  if (node && node->isDocumentNode()) {
    name = "HTMLDocument";
  } else if (node && node->isTextNode()) {
    name = "Text";
  } else if (node && node->nodeType() == Node::COMMENT_NODE) {
    name = "Comment";
  } else if (Element* element = WebCore::toElement(node)) {
    static const struct {
      const char16_t* tag;
      const char* name;
    } names[] = {{u"a", "Anchor"},
                 {u"body", "Body"},
                 {u"br", "BR"},
                 {u"caption", "TableCaption"},
                 {u"col", "TableCol"},
                 {u"colgroup", "TableCol"},
                 {u"del", "Mod"},
                 {u"div", "Div"},
                 {u"dl", "DList"},
                 {u"font", "Font"},
                 {u"form", "Form"},
                 {u"h1", "Heading"},
                 {u"h2", "Heading"},
                 {u"h3", "Heading"},
                 {u"h4", "Heading"},
                 {u"h5", "Heading"},
                 {u"h6", "Heading"},
                 {u"head", "Head"},
                 {u"hr", "HR"},
                 {u"html", "Html"},
                 {u"iframe", "IFrame"},
                 {u"img", "Image"},
                 {u"input", "Input"},
                 {u"ins", "Mod"},
                 {u"li", "LI"},
                 {u"link", "Link"},
                 {u"meta", "Meta"},
                 {u"ol", "OList"},
                 {u"p", "Paragraph"},
                 {u"pre", "Pre"},
                 {u"q", "Quote"},
                 {u"blockquote", "Quote"},
                 {u"script", "Script"},
                 {u"span", "Span"},
                 {u"style", "Style"},
                 {u"table", "Table"},
                 {u"tbody", "TableSection"},
                 {u"td", "TableCell"},
                 {u"tfoot", "TableSection"},
                 {u"th", "TableCell"},
                 {u"thead", "TableSection"},
                 {u"title", "Title"},
                 {u"tr", "TableRow"},
                 {u"ul", "UList"}};
    // The fallback for tags outside the table. A listed tag then overrides it: for p the parts
    // "HTML", "Paragraph" and "Element" join to HTMLParagraphElement.
    name = element->isHTMLElement() ? "HTMLElement" : "Element";
    for (const auto& n : names)
      if (element->hasTagName(n.tag)) name = std::string("HTML") + n.name + "Element";
  }
  const std::string text = "[object " + name + "]";
  duk_push_lstring(ctx, text.data(), text.size());
  return 1;
}

duk_ret_t nothingFn(duk_context*) {
  return 0;
}

// A host function: its arguments as strings, its answer as a string.
duk_ret_t nativeCall(duk_context* ctx) {
  // The count is taken before anything is pushed, since the stack top equals the number of
  // arguments only on entry.
  const int nargs = duk_get_top(ctx);
  // All host functions share this C function. The name that installNative stored on the function
  // object tells which one was called, even if the script has copied it to another variable.
  duk_push_current_function(ctx);
  duk_get_prop_string(ctx, -1, DUK_HIDDEN_SYMBOL("name"));
  const std::string name = duk_safe_to_string(ctx, -1);
  duk_pop_2(ctx);
  // Declared outside the block so that the argument strings and the copied function are destroyed
  // before the answer is pushed.
  std::optional<String> answer;
  {
    std::vector<String> args;
    for (int i = 0; i < nargs; ++i) args.push_back(argument(ctx, i));
    ScriptController* c = controller(ctx);
    // Looked up at each call, so a newly registered function under the same name takes effect at
    // once, and a name with no function gives a ReferenceError.
    const ScriptController::NativeFunction* function = c ? c->findNativeFunction(name) : nullptr;
    if (!function) return DUK_RET_REFERENCE_ERROR;
    // A copy: the host function may register functions again.
    const ScriptController::NativeFunction call = *function;
    answer = call(args);
  }
  // No answer gives undefined, while an empty string is returned as a string.
  if (!answer) return 0;
  pushString(ctx, *answer);
  return 1;
}

// Builds the prototype shared by node wrappers and stores it in the stash under the name pushNode
// asks for, so it has to run before the first node is pushed. Several script names may map to one
// property, such as data and nodeValue.
void installNodePrototype(duk_context* ctx) {
  duk_push_global_stash(ctx);
  duk_push_object(ctx);
  const duk_idx_t proto = duk_get_top_index(ctx);
  static const struct {
    const char* name;
    NodeProperty property;
    bool settable;
  } properties[] = {
      {"nodeName", NodeName, false},
      {"nodeType", NodeType, false},
      {"tagName", TagName, false},
      {"id", Id, true},
      {"className", ClassName, true},
      {"parentNode", ParentNode, false},
      {"parentElement", ParentNode, false},
      {"firstChild", FirstChild, false},
      {"lastChild", LastChild, false},
      {"nextSibling", NextSibling, false},
      {"previousSibling", PreviousSibling, false},
      {"childNodes", ChildNodes, false},
      {"children", Children, false},
      {"textContent", TextContent, true},
      {"innerHTML", InnerHTML, true},
      {"outerHTML", OuterHTML, false},
      {"style", Style, true},
      {"src", Src, true},
      {"type", Type, true},
      {"rel", Rel, true},
      {"media", Media, true},
      {"title", Title, true},
      {"href", Href, true},
      {"width", Width, true},
      {"height", Height, true},
      {"offsetWidth", OffsetWidth, false},
      {"offsetHeight", OffsetHeight, false},
      {"offsetTop", OffsetTop, false},
      {"offsetLeft", OffsetLeft, false},
      {"clientWidth", ClientWidth, false},
      {"clientHeight", ClientHeight, false},
      {"scrollWidth", ScrollWidth, false},
      {"scrollHeight", ScrollHeight, false},
      {"scrollTop", ScrollTop, true},
      {"scrollLeft", ScrollLeft, true},
      {"data", Data, true},
      {"nodeValue", Data, true},
      {"body", Body, false},
      {"head", Head, false},
      {"documentElement", DocumentElement, false},
      {"images", Images, false},
      {"styleSheets", StyleSheets, false},
      {"defaultView", DefaultView, false},
      {"ownerDocument", OwnerDocument, false},
      {"complete", Complete, false},
      {"naturalWidth", NaturalWidth, false},
      {"naturalHeight", NaturalHeight, false},
      {"length", Length, false},
      {"lang", Lang, true},
      {"dir", Dir, true},
      {"align", Align, true},
  };
  for (const auto& p : properties)
    defineAccessor(ctx, proto, p.name, nodeGet, p.settable ? nodeSet : nullptr, p.property);
  defineAccessor(ctx, proto, "onload", onloadGet, onloadSet, 0);
  // Both spellings use the same hidden slot, so a handler set through one is read through the
  // other and runs once.
  defineAccessor(ctx, proto, "onLoad", onloadGet, onloadSet, 0);
  defineMethod(ctx, proto, "toString", nodeToString, 0);
  defineMethod(ctx, proto, "getAttribute", getAttributeFn, 1);
  defineMethod(ctx, proto, "setAttribute", setAttributeFn, 2);
  defineMethod(ctx, proto, "removeAttribute", removeAttributeFn, 1);
  defineMethod(ctx, proto, "hasAttribute", hasAttributeFn, 1);
  defineMethod(ctx, proto, "appendChild", appendChildFn, 1);
  defineMethod(ctx, proto, "insertBefore", insertBeforeFn, 2);
  defineMethod(ctx, proto, "removeChild", removeChildFn, 1);
  defineMethod(ctx, proto, "hasChildNodes", hasChildNodesFn, 0);
  defineMethod(ctx, proto, "getElementsByTagName", getElementsByTagNameFn, 1);
  defineMethod(ctx, proto, "getElementById", getElementByIdFn, 1);
  duk_push_c_function(ctx, querySelectorFn, 1);
  duk_set_magic(ctx, -1, 1);
  duk_put_prop_string(ctx, proto, "querySelectorAll");
  duk_push_c_function(ctx, querySelectorFn, 1);
  duk_set_magic(ctx, -1, 0);
  duk_put_prop_string(ctx, proto, "querySelector");
  defineMethod(ctx, proto, "createElement", createElementFn, 1);
  defineMethod(ctx, proto, "createTextNode", createTextNodeFn, 1);
  duk_push_c_function(ctx, nodeFinalizer, 1);
  // Duktape finds finalizers through the prototype chain, so setting it here covers the wrappers
  // that inherit from this object.
  duk_set_finalizer(ctx, proto);
  duk_put_prop_string(ctx, -2, "Node");
  duk_pop(ctx);
}

// Sets up the global object as the window. As window and self are the global object itself,
// window.window === window holds.
void installWindow(duk_context* ctx) {
  duk_push_global_object(ctx);
  const duk_idx_t global = duk_get_top_index(ctx);
  defineAccessor(ctx, global, "document", documentGet, nullptr, 0);
  duk_push_global_object(ctx);
  duk_put_prop_string(ctx, global, "window");
  duk_push_global_object(ctx);
  duk_put_prop_string(ctx, global, "self");
  static const struct {
    const char* name;
    WindowMetric metric;
  } metrics[] = {{"innerWidth", InnerWidth},
                 {"innerHeight", InnerHeight},
                 {"outerWidth", OuterWidth},
                 {"outerHeight", OuterHeight},
                 {"scrollX", ScrollX},
                 {"scrollY", ScrollY},
                 {"pageXOffset", ScrollX},
                 {"pageYOffset", ScrollY},
                 {"devicePixelRatio", DevicePixelRatio}};
  for (const auto& m : metrics) defineAccessor(ctx, global, m.name, metricGet, nullptr, m.metric);
  // Screen is a separate object whose accessors reuse metricGet. The available size is the same as
  // the full screen size.
  duk_push_object(ctx);
  defineAccessor(ctx, -1, "width", metricGet, nullptr, ScreenWidth);
  defineAccessor(ctx, -1, "height", metricGet, nullptr, ScreenHeight);
  defineAccessor(ctx, -1, "availWidth", metricGet, nullptr, ScreenWidth);
  defineAccessor(ctx, -1, "availHeight", metricGet, nullptr, ScreenHeight);
  duk_put_prop_string(ctx, global, "screen");
  defineMethod(ctx, global, "scrollTo", nothingFn, DUK_VARARGS);
  defineMethod(ctx, global, "scrollBy", nothingFn, DUK_VARARGS);
  duk_push_c_function(ctx, imageConstructor, DUK_VARARGS);
  duk_put_prop_string(ctx, global, "Image");
  duk_pop(ctx);
}

}  // namespace

std::map<std::string, ScriptController::NativeFunction>& ScriptBindings::nativesOf(
    ScriptController* controller) {
  return controller->natives_;
}

// The controller goes into the stash first, since controller() reads it from there. It is a bare
// pointer that finalizers use too, so the controller and its wrapper map must last until the heap
// is destroyed.
void ScriptBindings::install(duk_context* ctx, ScriptController* controller) {
  duk_push_global_stash(ctx);
  duk_push_pointer(ctx, controller);
  duk_put_prop_string(ctx, -2, "controller");
  duk_pop(ctx);
  installNodePrototype(ctx);
  installStyle(ctx);
  installWindow(ctx);
  installFrames(ctx);
}

// Creates a global function whose hidden name leads nativeCall to the host function. A global that
// already has this name is replaced.
void ScriptBindings::installNative(duk_context* ctx, const std::string& name) {
  duk_push_global_object(ctx);
  duk_push_c_function(ctx, nativeCall, DUK_VARARGS);
  duk_push_string(ctx, name.c_str());
  duk_put_prop_string(ctx, -2, DUK_HIDDEN_SYMBOL("name"));
  duk_put_prop_string(ctx, -2, name.c_str());
  duk_pop(ctx);
}

// Returns the controller's own map by reference, so that pushNode and nodeFinalizer add and remove
// entries in place.
std::unordered_map<const Node*, void*>& ScriptBindings::nodeWrappersOf(
    ScriptController* controller) {
  return controller->nodeWrappers_;
}

namespace {

// The heap stash's object of compiled scripts by source, and the count and
// source bytes it holds.
constexpr const char* kCompiledScripts = DUK_HIDDEN_SYMBOL("compiledScripts");
constexpr const char* kCompiledCount = DUK_HIDDEN_SYMBOL("compiledCount");
constexpr const char* kCompiledBytes = DUK_HIDDEN_SYMBOL("compiledBytes");

// [ ] -> [ function ]: the eval code of the source (udata), compiled before
// or compiled now and kept; a full set of kept scripts is dropped for a
// new one. Throws the compile error. Runs inside duk_safe_call: the
// stash's objects take heap memory, which may run out.
duk_ret_t compiledScript(duk_context* ctx, void* udata) {
  const std::string& source = *static_cast<const std::string*>(udata);
  duk_push_heap_stash(ctx);
  const duk_idx_t stash = duk_get_top_index(ctx);
  // A failed lookup still pushes undefined, which is popped before the new cache object is made.
  // The object is duplicated because storing it in the stash uses up one copy, and the other stays
  // at the cache index.
  if (!duk_get_prop_string(ctx, stash, kCompiledScripts)) {
    duk_pop(ctx);
    duk_push_object(ctx);
    duk_dup_top(ctx);
    duk_put_prop_string(ctx, stash, kCompiledScripts);
  }
  const duk_idx_t cache = duk_get_top_index(ctx);
  duk_push_lstring(ctx, source.data(), source.size());
  // duk_get_prop replaces the key with the value found, so on a hit the kept function is already
  // on top. On a miss it leaves undefined, which is popped.
  if (duk_get_prop(ctx, cache)) return 1;
  duk_pop(ctx);
  // Compiled before the cache and its counters are touched, so a source with a syntax error leaves
  // the kept scripts as they were.
  duk_compile_lstring(ctx, DUK_COMPILE_EVAL, source.data(), source.size());
  duk_get_prop_string(ctx, stash, kCompiledCount);
  const unsigned count = duk_get_uint_default(ctx, -1, 0);
  duk_get_prop_string(ctx, stash, kCompiledBytes);
  const double bytes = duk_get_number_default(ctx, -1, 0);
  duk_pop_2(ctx);
  // Tests whether this script would pass either limit. If 970 bytes were kept under a limit of
  // 1000, a source of 40 bytes would make 1010 and start a new set.
  const bool full = count >= kMaxCompiledScripts || bytes + source.size() > kMaxCompiledScriptBytes;
  if (full) {
    duk_push_object(ctx);
    // Puts the empty object in the old cache's stack slot, so the store below reaches the new set.
    // The stash gets the same object, and the old functions become collectable.
    duk_replace(ctx, cache);
    duk_dup(ctx, cache);
    duk_put_prop_string(ctx, stash, kCompiledScripts);
  }
  duk_push_lstring(ctx, source.data(), source.size());
  // Stores a copy, so the compiled function itself remains on top as the return value.
  duk_dup(ctx, -2);
  duk_put_prop(ctx, cache);
  // After a reset the new set holds just this script: the count becomes 1 and the byte total its
  // own size. Otherwise both are added to the previous totals.
  duk_push_uint(ctx, full ? 1 : count + 1);
  duk_put_prop_string(ctx, stash, kCompiledCount);
  duk_push_number(ctx, static_cast<double>(source.size()) + (full ? 0 : bytes));
  duk_put_prop_string(ctx, stash, kCompiledBytes);
  return 1;
}

}  // namespace

ScriptValue ScriptBindings::evaluate(duk_context* ctx, const std::string& source,
                                     std::string& error) {
  // The stack is emptied on entry and again on exit, so a caller must not keep values of its own
  // on it across this call.
  duk_set_top(ctx, 0);
  duk_int_t rc;
  // A source above the byte limit could not fit even in an empty cache, so it is compiled and run
  // directly and never kept.
  if (source.size() <= kMaxCompiledScriptBytes) {
    // The const_cast only satisfies the void* parameter; compiledScript reads the string as const.
    // One value remains afterwards, the function or the error.
    rc = duk_safe_call(ctx, compiledScript, const_cast<std::string*>(&source), 0, 1);
    // Eval code runs with the global object as this, as duk_peval runs it.
    if (rc == 0) {
      // duk_pcall_method expects the function with its this value above it. Errors are caught, so
      // rc and the top of the stack report them just as the direct evaluation does.
      duk_push_global_object(ctx);
      rc = duk_pcall_method(ctx, 0);
    }
  } else {
    rc = duk_peval_lstring(ctx, source.data(), source.size());
  }
  ScriptValue value;
  if (rc != 0) {
    // The error text is written on failure only; a successful run leaves the caller's string as it
    // was. The safe conversion also copes with a thrown object whose own toString fails.
    error = duk_safe_to_string(ctx, -1);
  } else if (!duk_is_undefined(ctx, -1)) {
    duk_size_t length = 0;
    const char* text = duk_safe_to_lstring(ctx, -1, &length);
    // Other results are passed on as text, so 2 + 3 gives "5" and null gives "null". An undefined
    // result keeps the default ScriptValue and so differs from the string "undefined".
    value = ScriptValue(fromScriptText(std::string_view(text, length)));
  }
  duk_set_top(ctx, 0);
  return value;
}

}  // namespace WebCore
