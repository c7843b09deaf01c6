#include "VLX/ReaderInternal/ExternalLink.h"

namespace VLX {
namespace ReaderInternal {

ExternalLink::ExternalLink(const Reader::Position& start, const Reader::Position& end,
                           ZTM::Foundation::UString url)
    : Link(start, end), url_(url) {}

ExternalLink::ExternalLink(std::vector<unsigned char>& bytes, unsigned int& offset)
    : Link(bytes, offset) {
  if (isReadable()) serialize(bytes, offset, false);
}

const void* ExternalLink::getUnsafeItem(ELinkType type) const {
  return type == eLinkExternal ? static_cast<const Reader::IExternalLink*>(this) : nullptr;
}

}  // namespace ReaderInternal
}  // namespace VLX
