/*
 * Builds a tooltip link from values or from a byte record, where the Link base reads first and
 * advances the offset to the text.
 */
#include "VLX/ReaderInternal/TooltipLink.h"

namespace VLX {
namespace ReaderInternal {

TooltipLink::TooltipLink(const Reader::Position& start, const Reader::Position& end,
                         ZTM::Foundation::UString content)
    : Link(start, end), content_(content) {}

TooltipLink::TooltipLink(std::vector<unsigned char>& bytes, unsigned int& offset)
    : Link(bytes, offset) {
  // An unreadable base part leaves no valid place to read the text from.
  if (isReadable()) serialize(bytes, offset, false);
}

const void* TooltipLink::getUnsafeItem(ELinkType type) const {
  return type == eLinkTooltip ? static_cast<const Reader::ITooltipLink*>(this) : nullptr;
}

}  // namespace ReaderInternal
}  // namespace VLX
