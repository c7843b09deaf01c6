// A link to a footnote. Its record's target (Link.h) is the 64-bit
// footnote id.
#pragma once

#include "VLX/ReaderInternal/Link.h"

namespace VLX {
namespace ReaderInternal {

class FootnoteLink : public Link, public virtual Reader::IFootnoteLink {
 public:
  FootnoteLink(const Reader::Position& start, const Reader::Position& end, long long footnoteId);
  // Reads a whole record at `offset`; see isReadable().
  FootnoteLink(std::vector<unsigned char>& bytes, unsigned int& offset);

  ELinkType getType() const override { return eLinkFootnote; }
  const void* getUnsafeItem(ELinkType type) const override;
  long long getFootnoteId() const override { return footnoteId_; }

  // Write: the Link part, then the id. Read: the id only.
  bool serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write);

 private:
  long long footnoteId_ = 0;
};

}  // namespace ReaderInternal
}  // namespace VLX
