/*
 * Frees the cover and the chapter objects this class owns, and measures ranges against the book's
 * maximum position.
 */
#include "VLX/ReaderInternal/DocumentInfo.h"

#include "VLX/ReaderInternal/SpanUtilities.h"

namespace VLX {
namespace ReaderInternal {

DocumentInfo::~DocumentInfo() {
  delete cover_;
  ZTM::Foundation::VectorArray<ChapterMetadata*>& chapters = chapters_.getVectorArray();
  for (unsigned long i = 0; i < chapters.getCount(); ++i) delete chapters.getItem(i);
}

float DocumentInfo::getSpanForRange(const Reader::Position& start,
                                    const Reader::Position& end) const {
  return SpanUtilities::getSpanForRange(start, end, getMaxPositionId());
}

void DocumentInfo::setCover(Graphics::IImageBuffer* image, const char* coverId) {
  // Setting the stored image again must not delete it, since the pointer is kept; the id is copied
  // in either case.
  if (image != cover_) delete cover_;
  cover_ = image;
  coverId_.copyFrom(coverId);
}

}  // namespace ReaderInternal
}  // namespace VLX
