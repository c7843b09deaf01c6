/*
 * Builds a script link from its parts or from a record, where the base reads the anchors and type
 * and this class then takes the script text that follows.
 */
#include "VLX/ReaderInternal/JavascriptLink.h"

namespace VLX {
namespace ReaderInternal {

JavascriptLink::JavascriptLink(const Reader::Position& start, const Reader::Position& end,
                               ZTM::Foundation::UString script)
    : Link(start, end), script_(script) {}

JavascriptLink::JavascriptLink(std::vector<unsigned char>& bytes, unsigned int& offset)
    : Link(bytes, offset) {
  if (isReadable()) serialize(bytes, offset, false);
}

const void* JavascriptLink::getUnsafeItem(ELinkType type) const {
  // Cast to the interface before the pointer becomes void*: the interface is a virtual base and
  // may lie at another address than the object itself.
  return type == eLinkJavascript ? static_cast<const Reader::IJavascriptLink*>(this) : nullptr;
}

}  // namespace ReaderInternal
}  // namespace VLX
