// HTML serialisation of a tree, as the HTML fragment serialisation algorithm
// writes it: lower-case HTML names, attributes in order, void elements
// without end tags, the text of raw-text elements unescaped.
#pragma once

#include "platform/webengine/EngineString.h"

namespace WebCore {

class Node;

// The markup of node's children.
String serializeChildren(const Node& node);
// The markup of node itself and its children.
String serializeNode(const Node& node);

}  // namespace WebCore
