#include "hooks/TextByteOffsets.h"

#include "platform/webengine/Node.h"

namespace WebCore {

int convertToByteOffsetInsideText(const Node* node, int offset, bool toLastByte) {
  if (!node || !node->isTextNode()) return 0;
  const std::vector<ByteMapEntry>& map = node->getByteMap();
  if (map.empty()) return offset;
  const int start = node->location().x;
  int extra = 0;
  for (const ByteMapEntry& entry : map) {
    // The unit's index in the data: its byte offset less the extra bytes
    // of the mapped units before it.
    const int unit = entry.location - start - extra;
    if (unit > offset) break;
    if (unit == offset) return offset + extra + (toLastByte ? entry.length - 1 : 0);
    extra += entry.length > 1 ? entry.length - 1 : 0;
  }
  return offset + extra;
}

int getByteLocation(const Node* node, int offset) {
  return node ? node->location().x + offset : 0;
}

}  // namespace WebCore
