// A link to another place in the same book. Its record's target (Link.h)
// is the target position.
#pragma once

#include "VLX/ReaderInternal/Link.h"

namespace VLX {
namespace ReaderInternal {

class InternalLink : public Link, public virtual Reader::IInternalLink {
 public:
  InternalLink(const Reader::Position& start, const Reader::Position& end,
               const Reader::Position& target);
  // Reads a whole record at `offset`; see isReadable().
  InternalLink(std::vector<unsigned char>& bytes, unsigned int& offset);

  ELinkType getType() const override { return eLinkInternal; }
  const void* getUnsafeItem(ELinkType type) const override;
  Reader::Position getTarget() const override { return target_; }

  // Write: the Link part, then the target. Read: the target only.
  bool serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write);

 private:
  Reader::Position target_;
};

}  // namespace ReaderInternal
}  // namespace VLX
