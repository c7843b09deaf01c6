// The read-only description of an opened book: bibliographic texts, flags,
// cover, size in locations and positions, and typed access to the raw
// metadata items of its container.
//
// Texts returned are owned by the information and valid until it changes
// or is destroyed; they are never null. Results of create operations are
// new and owned by the caller (texts freed with delete[]).
#pragma once

#include "VLX/Graphics/IImageBuffer.h"
#include "VLX/Reader/IInnerNavigationOrientation.h"
#include "VLX/Reader/Position.h"
#include "ZTM/Foundation/IArray.h"
#include "ZTM/Foundation/IBuffer.h"
#include "ZTM/Foundation/UString.h"

namespace VLX {
namespace Reader {

// Metadata of one chapter; no kind of book adds any.
class IChapterMetadata {
 public:
  virtual ~IChapterMetadata() = default;
};

class IDocumentInfo {
 public:
  virtual const char* getTitle() const = 0;
  virtual const char* getAuthor() const = 0;
  virtual const char* getPublisher() const = 0;
  virtual const char* getPublishingDate() const = 0;
  virtual const char* getPrimaryWritingMode() const = 0;
  virtual const char* getCtid() const = 0;
  virtual const char* getGuid() const = 0;
  virtual const char* getBaseLanguage() const = 0;
  virtual const char* getMimeType() const = 0;
  virtual char* createStringFromMetadata(const char* key) const = 0;
  virtual char* createStringFromMetadata(int item) const = 0;
  virtual int* createIntFromMetadata(const char* key) const = 0;
  virtual int* createIntFromMetadata(int item) const = 0;
  virtual ZTM::Foundation::IBuffer* createBufferFromMetadata(const char* key) const = 0;
  virtual ZTM::Foundation::IBuffer* createBufferFromMetadata(int item) const = 0;
  virtual ZTM::Foundation::IArray<ZTM::Foundation::UString>* createStringListFromMetadata(
      const char* key) const = 0;
  virtual ZTM::Foundation::IArray<ZTM::Foundation::UString>* createStringListFromMetadata(
      int item) const = 0;
  virtual ZTM::Foundation::IArray<int>* createIntListFromMetadata(const char* key) const = 0;
  virtual ZTM::Foundation::IArray<int>* createIntListFromMetadata(int item) const = 0;
  virtual bool isSample() const = 0;
  // A fraction of the book from 0 to 1; -1.1 when none is known.
  virtual float getClippingLimit() const = 0;
  virtual float getSpanForRange(const Position& start, const Position& end) const = 0;
  virtual long long getMaxLocation() const = 0;
  virtual Position getMaxPositionId() const = 0;
  virtual long long getLocationFromPositionId(const Position& position) const = 0;
  virtual const Graphics::IImageBuffer* getCover() const = 0;
  virtual const char* getCoverId() const = 0;
  virtual bool hasCoverPage() const = 0;
  virtual bool hasTocPage() const = 0;
  virtual bool hasDictionaryLookups() const = 0;
  virtual bool hasAudioMedia() const = 0;
  virtual bool hasVideoMedia() const = 0;
  virtual bool isFixedLayout() const = 0;
  virtual int getOriginalWidth() const = 0;
  virtual int getOriginalHeight() const = 0;
  // 1 for a book read left to right, 0 for right to left.
  virtual int getReadingDirection() const = 0;
  virtual const ZTM::Foundation::IArray<IChapterMetadata>& getChapterMetadatas() const = 0;
  virtual const IInnerNavigationOrientation& getInnerNavigationOrientation() const = 0;
  // Page image 0, version 7 1 or 4, version 8 2.
  virtual int getBookFileType() const = 0;
  virtual char* createLabelFromLocation(long long location) const = 0;
  virtual long long getLocationFromLabel(const char* label) const = 0;
  virtual ~IDocumentInfo() = default;
};

}  // namespace Reader
}  // namespace VLX
