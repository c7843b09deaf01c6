/*
 * Wraps the engine's DOM objects in plain functions: a call checks its main object for null, lets
 * the engine do the work and shows failure as false or a null result. The bool calls end in one
 * shared helper that holds the rule for success, while the XPath lookup and the fragment parser
 * return an object and drop it when the engine raised an exception. No state is kept between
 * calls.
 */
#include "server/engine/FolioWebDom.h"

#include <cstring>

#include "platform/webengine/XPathResult.h"

using namespace WebCore;

namespace {

// A true result handed in with a non-zero code still counts as failed. error may be null when the
// caller wants only the bool.
bool report(bool ok, ExceptionCode ec, int* error) {
  if (error) *error = ec;
  return ok && ec == 0;
}

}  // namespace

WebKitDOMNode* webkit_dom_document_evaluate_first_node(Document* document, const char* expression,
                                                       WebKitDOMNode* context, int* error) {
  // Cleared first, so that the early return for a null argument leaves 0 and not a stale code.
  if (error) *error = 0;
  if (!document || !expression) return nullptr;
  // The resolver is passed on as a raw pointer, so it has to stay alive until evaluate() returns.
  std::unique_ptr<XPathNSResolver> resolver = document->createNSResolver(document);
  ExceptionCode ec = 0;
  RefPtr<XPathResult> result =
      document->evaluate(fromUTF8(expression), context ? context : document, resolver.get(),
                         XPathResult::FIRST_ORDERED_NODE_TYPE, nullptr, ec);
  if (error) *error = ec;
  if (!result || ec) return nullptr;
  return result->singleNodeValue(ec);
}

RefPtr<WebKitDOMRange> webkit_dom_document_create_range(Document* document) {
  return document ? document->createRange() : RefPtr<WebKitDOMRange>();
}

// A null range stops at the &&: the engine is not called and the result is false with *error 0.
// The other bool calls treat a null range or parent alike.
bool webkit_dom_range_select_node(WebKitDOMRange* range, WebKitDOMNode* node, int* error) {
  ExceptionCode ec = 0;
  return report(range && range->selectNode(node, ec), ec, error);
}

bool webkit_dom_range_set_start(WebKitDOMRange* range, WebKitDOMNode* node, unsigned offset,
                                int* error) {
  ExceptionCode ec = 0;
  return report(range && range->setStart(node, offset, ec), ec, error);
}

bool webkit_dom_range_set_end(WebKitDOMRange* range, WebKitDOMNode* node, unsigned offset,
                              int* error) {
  ExceptionCode ec = 0;
  return report(range && range->setEnd(node, offset, ec), ec, error);
}

bool webkit_dom_range_delete_contents(WebKitDOMRange* range, int* error) {
  ExceptionCode ec = 0;
  return report(range && range->deleteContents(ec), ec, error);
}

RefPtr<WebKitDOMDocumentFragment> webkit_dom_range_create_contextual_fragment(WebKitDOMRange* range,
                                                                              const char* markup,
                                                                              size_t length,
                                                                              int* error) {
  ExceptionCode ec = 0;
  RefPtr<WebKitDOMDocumentFragment> fragment;
  if (range && markup) fragment = range->createContextualFragmentUTF8({markup, length}, ec);
  if (error) *error = ec;
  // The code wins over the pointer, so no fragment is handed out beside an exception. Null markup
  // also gives null, but with *error 0.
  return ec ? RefPtr<WebKitDOMDocumentFragment>() : fragment;
}

bool webkit_dom_node_insert_before(WebKitDOMNode* parent, WebKitDOMNode* child,
                                   WebKitDOMNode* reference, int* error) {
  ExceptionCode ec = 0;
  return report(parent && parent->insertBefore(child, reference, ec), ec, error);
}

bool webkit_dom_node_append_child(WebKitDOMNode* parent, WebKitDOMNode* child, int* error) {
  ExceptionCode ec = 0;
  return report(parent && parent->appendChild(child, ec), ec, error);
}

bool webkit_dom_node_remove_child(WebKitDOMNode* parent, WebKitDOMNode* child, int* error) {
  ExceptionCode ec = 0;
  return report(parent && parent->removeChild(child, ec), ec, error);
}
