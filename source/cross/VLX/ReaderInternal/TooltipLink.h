// A link that shows a tooltip text. Its record's target (Link.h) is the tooltip text, a string.
#pragma once

#include "VLX/ReaderInternal/Link.h"

namespace VLX {
namespace ReaderInternal {

class TooltipLink : public Link, public virtual Reader::ITooltipLink {
 public:
  TooltipLink(const Reader::Position& start, const Reader::Position& end,
              ZTM::Foundation::UString content);
  // Reads a whole record at `offset`; see isReadable().
  TooltipLink(std::vector<unsigned char>& bytes, unsigned int& offset);

  ELinkType getType() const override { return eLinkTooltip; }
  const void* getUnsafeItem(ELinkType type) const override;
  const char* getContent() const override { return content_.getData(); }

  // Write: the Link part, then the tooltip text. Read: the tooltip text only.
  bool serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write) {
    return serializeText(content_, bytes, offset, write);
  }

 private:
  ZTM::Foundation::UString content_;
};

}  // namespace ReaderInternal
}  // namespace VLX
