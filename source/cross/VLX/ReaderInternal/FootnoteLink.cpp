#include "VLX/ReaderInternal/FootnoteLink.h"

#include "ZTM/Foundation/Serializer.h"

namespace VLX {
namespace ReaderInternal {

FootnoteLink::FootnoteLink(const Reader::Position& start, const Reader::Position& end,
                           long long footnoteId)
    : Link(start, end), footnoteId_(footnoteId) {}

FootnoteLink::FootnoteLink(std::vector<unsigned char>& bytes, unsigned int& offset)
    : Link(bytes, offset) {
  if (isReadable()) serialize(bytes, offset, false);
}

const void* FootnoteLink::getUnsafeItem(ELinkType type) const {
  return type == eLinkFootnote ? static_cast<const Reader::IFootnoteLink*>(this) : nullptr;
}

bool FootnoteLink::serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write) {
  if (write) Link::serialize(bytes, offset, true);
  if (ZTM::Foundation::serializeInt64(footnoteId_, bytes, offset, write)) return true;
  refuse(bytes, offset);
  return false;
}

}  // namespace ReaderInternal
}  // namespace VLX
