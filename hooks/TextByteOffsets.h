// Byte offsets of characters inside a text node, from the node's byte map:
// each unit whose source took more than one byte (a UTF-8 sequence, a
// character reference, CR LF) adds its extra bytes to the units after it.
#pragma once

namespace WebCore {

class Node;

// The byte offset, from the node's location x, of the unit at offset of
// the node's data: its first source byte, or its last with toLastByte. An
// offset past the mapped units counts the extra bytes of all of them; 0
// for a null or non-text node.
int convertToByteOffsetInsideText(const Node* node, int offset, bool toLastByte = false);

// The node's location x plus offset; 0 without a node.
int getByteLocation(const Node* node, int offset);

}  // namespace WebCore
