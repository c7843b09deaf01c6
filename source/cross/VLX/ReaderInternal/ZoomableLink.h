// A link to a zoomable region. Its record's target (Link.h) is the 64-bit
// region id, then the preferred width and height (i32, pixels).
#pragma once

#include "VLX/ReaderInternal/Link.h"

namespace VLX {
namespace ReaderInternal {

class ZoomableLink : public Link, public virtual Reader::IZoomableLink {
 public:
  ZoomableLink(const Reader::Position& start, const Reader::Position& end, long long zoomableId,
               int preferredWidth, int preferredHeight);
  // Reads a whole record at `offset`; see isReadable().
  ZoomableLink(std::vector<unsigned char>& bytes, unsigned int& offset);

  ELinkType getType() const override { return eLinkZoomable; }
  const void* getUnsafeItem(ELinkType type) const override;
  long long getZoomableId() const override { return zoomableId_; }
  int getPreferredWidth() const override { return preferredWidth_; }
  int getPreferredHeight() const override { return preferredHeight_; }

  // Write: the Link part, then id, width and height. Read: those three only.
  bool serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write);

 private:
  long long zoomableId_ = 0;
  int preferredWidth_ = 0;
  int preferredHeight_ = 0;
};

}  // namespace ReaderInternal
}  // namespace VLX
