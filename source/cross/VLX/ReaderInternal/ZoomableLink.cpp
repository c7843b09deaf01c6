/*
 * Carries a zoomable item's id and preferred size, and moves them to and from byte records. On
 * reading, the constructor has Link take its part before serialize reads the rest; on writing,
 * serialize emits the Link part itself.
 */
#include "VLX/ReaderInternal/ZoomableLink.h"

#include "ZTM/Foundation/Serializer.h"

namespace VLX {
namespace ReaderInternal {

ZoomableLink::ZoomableLink(const Reader::Position& start, const Reader::Position& end,
                           long long zoomableId, int preferredWidth, int preferredHeight)
    : Link(start, end),
      zoomableId_(zoomableId),
      preferredWidth_(preferredWidth),
      preferredHeight_(preferredHeight) {}

ZoomableLink::ZoomableLink(std::vector<unsigned char>& bytes, unsigned int& offset)
    : Link(bytes, offset) {
  if (isReadable()) serialize(bytes, offset, false);
}

const void* ZoomableLink::getUnsafeItem(ELinkType type) const {
  return type == eLinkZoomable ? static_cast<const Reader::IZoomableLink*>(this) : nullptr;
}

bool ZoomableLink::serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write) {
  using namespace ZTM::Foundation;
  // Written only: during a read the offset already stands past the Link part.
  if (write) Link::serialize(bytes, offset, true);
  // Read into locals, so that a refused record changes nothing.
  long long id = zoomableId_;
  int width = preferredWidth_, height = preferredHeight_;
  // The chain fixes the record order as id, width, height and stops at the first failure.
  if (serializeInt64(id, bytes, offset, write) && serializeInt32(width, bytes, offset, write) &&
      serializeInt32(height, bytes, offset, write)) {
    // On a write the locals still equal the members, so this assignment changes nothing.
    zoomableId_ = id, preferredWidth_ = width, preferredHeight_ = height;
    return true;
  }
  refuse(bytes, offset);
  return false;
}

}  // namespace ReaderInternal
}  // namespace VLX
