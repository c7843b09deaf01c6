// A link to an item of the store: buying it, or showing its detail page.
// Its record's target (Link.h) is the target type, a u32; the catalogue id
// is not stored, so a store link read back has an empty one.
//
// Document bindings recognise store links by their address: one that
// begins with kUrlBuy gives a link of type eNorvanLinkBuy, one that begins
// with kUrlDetail a link of type eNorvanLinkShowBookDetail. Both addresses
// are the store's host (a build setting) followed by their fixed paths.
#pragma once

#include "VLX/ReaderInternal/Link.h"

namespace VLX {
namespace ReaderInternal {

class NorvanLink : public Link, public virtual Reader::INorvanLink {
 public:
  static const ZTM::Foundation::UString kUrlBuy;
  static const ZTM::Foundation::UString kUrlDetail;

  NorvanLink(const Reader::Position& start, const Reader::Position& end, ENorvanLinkType targetType,
             ZTM::Foundation::UString ctid);
  // Reads a whole record at `offset`; see isReadable().
  NorvanLink(std::vector<unsigned char>& bytes, unsigned int& offset);

  ELinkType getType() const override { return eLinkNorvan; }
  const void* getUnsafeItem(ELinkType type) const override;
  ZTM::Foundation::UString getCTID() const override { return ctid_; }
  ENorvanLinkType getTargetType() const override { return targetType_; }

  // Write: the Link part, then the target type. Read: the target type only.
  bool serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write);

 private:
  ENorvanLinkType targetType_ = eNorvanLinkBuy;
  ZTM::Foundation::UString ctid_;
};

}  // namespace ReaderInternal
}  // namespace VLX
