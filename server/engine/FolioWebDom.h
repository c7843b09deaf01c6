// The DOM calls the server makes on its web view's document: XPath
// lookup, ranges, contextual fragments, insertion and removal. Thin
// functions over the engine's objects; a call that fails leaves the tree
// as it was and sets *error (when given) to the engine's exception code.
//
// Ownership: objects made by a call come as counted references (RefPtr);
// nodes reached through the tree are borrowed and live while they are in
// it or referenced.
#pragma once

#include "platform/webengine/Document.h"
#include "platform/webengine/Range.h"
#include "platform/webengine/RefPtr.h"

typedef WebCore::Node WebKitDOMNode;
typedef WebCore::Range WebKitDOMRange;
typedef WebCore::DocumentFragment WebKitDOMDocumentFragment;

// The first node (document order) that expression selects from context,
// or null (also for an expression of another form).
WebKitDOMNode* webkit_dom_document_evaluate_first_node(WebCore::Document* document,
                                                       const char* expression,
                                                       WebKitDOMNode* context, int* error);
WebCore::RefPtr<WebKitDOMRange> webkit_dom_document_create_range(WebCore::Document* document);
bool webkit_dom_range_select_node(WebKitDOMRange* range, WebKitDOMNode* node, int* error);
bool webkit_dom_range_set_start(WebKitDOMRange* range, WebKitDOMNode* node, unsigned offset,
                                int* error);
bool webkit_dom_range_set_end(WebKitDOMRange* range, WebKitDOMNode* node, unsigned offset,
                              int* error);
bool webkit_dom_range_delete_contents(WebKitDOMRange* range, int* error);
// Parses UTF-8 markup in the context of the range's start.
WebCore::RefPtr<WebKitDOMDocumentFragment> webkit_dom_range_create_contextual_fragment(
    WebKitDOMRange* range, const char* markup, size_t length, int* error);
bool webkit_dom_node_insert_before(WebKitDOMNode* parent, WebKitDOMNode* child,
                                   WebKitDOMNode* reference, int* error);
bool webkit_dom_node_append_child(WebKitDOMNode* parent, WebKitDOMNode* child, int* error);
bool webkit_dom_node_remove_child(WebKitDOMNode* parent, WebKitDOMNode* child, int* error);
