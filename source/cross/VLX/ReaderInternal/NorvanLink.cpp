/*
 * Builds store links from parsed values or from record bytes, leaving the two positions to the
 * base Link and adding one u32 for the target type.
 */
#include "VLX/ReaderInternal/NorvanLink.h"

#include "ZTM/Foundation/Serializer.h"

// The build sets the store's scheme and host.
#ifndef VLX_STORE_HOST
#error "VLX_STORE_HOST names the store's scheme and host (source/CMakeLists.txt)"
#endif

namespace VLX {
namespace ReaderInternal {

// The literals join at compile time, so the host must be a string literal without a trailing
// slash.
const ZTM::Foundation::UString NorvanLink::kUrlBuy(VLX_STORE_HOST
                                                   "/store/catalog/anchor/buyEbook.xml");
const ZTM::Foundation::UString NorvanLink::kUrlDetail(VLX_STORE_HOST
                                                      "/store/catalog/anchor/detailPageEbook.xml");

NorvanLink::NorvanLink(const Reader::Position& start, const Reader::Position& end,
                       ENorvanLinkType targetType, ZTM::Foundation::UString ctid)
    : Link(start, end), targetType_(targetType), ctid_(ctid) {}

NorvanLink::NorvanLink(std::vector<unsigned char>& bytes, unsigned int& offset)
    : Link(bytes, offset) {
  if (isReadable()) serialize(bytes, offset, false);
}

const void* NorvanLink::getUnsafeItem(ELinkType type) const {
  // The cast must come before the conversion to void*, because the INorvanLink part can lie at
  // another address than the whole object; a caller has to cast back to exactly that type.
  return type == eLinkNorvan ? static_cast<const Reader::INorvanLink*>(this) : nullptr;
}

bool NorvanLink::serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write) {
  // A read skips the base part because the reading constructor has already consumed it through
  // Link.
  if (write) Link::serialize(bytes, offset, true);
  unsigned int stored = static_cast<unsigned int>(targetType_);
  if (ZTM::Foundation::serializeUInt32(stored, bytes, offset, write)) {
    targetType_ = static_cast<ENorvanLinkType>(static_cast<int>(stored));
    return true;
  }
  refuse(bytes, offset);
  return false;
}

}  // namespace ReaderInternal
}  // namespace VLX
