/*
 * Carries a link's target position to and from the byte record. The base class handles the anchors
 * and type first, and the target follows at the offset the base leaves behind.
 */
#include "VLX/ReaderInternal/InternalLink.h"

#include "VLX/ReaderInternal/PositionField.h"

namespace VLX {
namespace ReaderInternal {

InternalLink::InternalLink(const Reader::Position& start, const Reader::Position& end,
                           const Reader::Position& target)
    : Link(start, end), target_(target) {}

InternalLink::InternalLink(std::vector<unsigned char>& bytes, unsigned int& offset)
    : Link(bytes, offset) {
  // The base constructor has moved the offset past the anchors and type, so it now stands at the
  // target. After a refused base part there is no target to look for.
  if (isReadable()) serialize(bytes, offset, false);
}

const void* InternalLink::getUnsafeItem(ELinkType type) const {
  return type == eLinkInternal ? static_cast<const Reader::IInternalLink*>(this) : nullptr;
}

bool InternalLink::serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write) {
  if (write) Link::serialize(bytes, offset, true);
  if (serializePosition(target_, bytes, offset, write)) return true;
  refuse(bytes, offset);
  return false;
}

}  // namespace ReaderInternal
}  // namespace VLX
