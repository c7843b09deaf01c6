// IBookStorage: the storage of one open book, through which the SDK's
// providers and content objects read it. Operations in a fixed slot order;
// every one but the destructors and the presence tests returns an int code
// (0 success, tavo8sdk/ErrorCodes.h) and hands its results out through its
// reference arguments, which it fills only on success unless it says
// otherwise. Texts are UTF-8; byte arrays handed out through data belong to
// the caller, who frees them with f_free.
//
// Ownership: held through ManagedPtr<IBookStorage>; the book is closed when
// the last holder lets go.
//
// Thread safety: none (one thread per process uses the SDK).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/CombStorage.h"
#include "TavoFormat/Index.h"
#include "tavo8sdk/ManagedObject.h"
#include "tavo8sdk/UTF8EncodedString.h"

namespace Tavo8SDK {

struct BookDetails;
struct CoverImageMetaData;
struct FragmentMetaData;
struct GuideItemMetaData;
struct SkeletonMetaData;
struct TableOfContentsEntryData;
class IResourceContainer;
class IWordIterator;
class Tavo8WordIterator;

// What an internal URI names: a resource (embed, flow), a position, or
// something else.
enum LinkType : int32_t {
  LINK_RESOURCE = 0,
  LINK_POSITION = 1,
  LINK_OTHER = 2,
};

// Word iterators by kind.
enum WordIteratorType : int32_t {
  WORD_ITERATOR_LEXING = 0,
  WORD_ITERATOR_ICU = 1,
};

class IBookStorage : public ManagedObject {
 public:
  ~IBookStorage() override;

  virtual int initializeContentLookup() = 0;
  virtual int getFragmentMetaData(FragmentMetaData& out, uint32_t position) = 0;
  virtual int getFragmentMetaData(FragmentMetaData& out, UTF8EncodedString uri,
                                  uint32_t& offset) = 0;
  virtual int getNextFragmentMetaData(FragmentMetaData& out, const FragmentMetaData& current) = 0;
  virtual int getPreviousFragmentMetaData(FragmentMetaData& out,
                                          const FragmentMetaData& current) = 0;
  virtual int getSkeletonMetaData(SkeletonMetaData& out, uint32_t skeletonId) = 0;
  virtual int getSkeletonContent(UTF8EncodedString& text, const SkeletonMetaData& skeleton) = 0;
  virtual int getFragmentContent(UTF8EncodedString& text, const FragmentMetaData& fragment) = 0;
  virtual int getResource(const unsigned char*& data, uint32_t& length, UTF8EncodedString& mimeType,
                          UTF8EncodedString& uri) = 0;
  virtual int getResource(const unsigned char*& data, uint32_t& length, UTF8EncodedString& uri,
                          uint32_t index) = 0;
  virtual int getLinkType(LinkType& type, const UTF8EncodedString& uri) = 0;
  virtual int getUserLocationForPosition(uint32_t& location, uint32_t position) = 0;
  virtual int getPositionForUserLocation(uint32_t& position, uint32_t location) = 0;
  virtual int getExtraHeaderValueAsResource(unsigned char*& data, uint32_t& length,
                                            uint32_t type) = 0;
  virtual int getExtraHeaderValueAsString(UTF8EncodedString& value, uint32_t type) = 0;
  virtual int getExtraHeaderValueAsUINT32(uint32_t& value, uint32_t type) = 0;
  virtual int getExtraHeaderStringValueAsList(CombStorage<UTF8EncodedString>& values,
                                              uint32_t type) = 0;
  virtual int getExtraHeaderUINT32ValueAsList(std::vector<uint32_t>& values, uint32_t type) = 0;
  virtual int getBookMetaData(BookDetails& details) = 0;
  virtual int getCoverImageMetaData(CoverImageMetaData& cover) = 0;
  virtual int getGuideItemMetaData(GuideItemMetaData& item, const UTF8EncodedString& type) = 0;
  virtual int getAllGuideItemMetaData(CombStorage<GuideItemMetaData>& items) = 0;
  virtual int getWordIterator(ManagedPtr<IWordIterator>& out, uint32_t position,
                              bool noBlockCache) = 0;
  virtual int getWordIteratorByType(ManagedPtr<IWordIterator>& out, uint32_t position,
                                    WordIteratorType type) = 0;
  virtual int getTavo8WordIterator(ManagedPtr<Tavo8WordIterator>& out, uint32_t position,
                                   bool returnSameWord) = 0;
  virtual bool isTableOfContentsPresent() = 0;
  virtual bool isSecondaryTableOfContentsPresent() = 0;
  virtual int getTableOfContentsEntryData(TableOfContentsEntryData& entry, uint32_t position) = 0;
  virtual int getTableOfContentsEntryData(TableOfContentsEntryData& entry, IndexState& state) = 0;
  virtual int getImageResourcesByTagName(CombStorage<UTF8EncodedString>& uris,
                                         UTF8EncodedString& name, IndexState entry) = 0;
  virtual int getStringsByTagName(CombStorage<UTF8EncodedString>& values, UTF8EncodedString& name,
                                  IndexState entry) = 0;
  virtual int getStringMetadataList(CombStorage<UTF8EncodedString>& names,
                                    CombStorage<UTF8EncodedString>& values, IndexState entry) = 0;
  virtual int getImageMetadataList(CombStorage<UTF8EncodedString>& names,
                                   CombStorage<UTF8EncodedString>& uris, IndexState entry) = 0;
  virtual int getTableOfContentsEntryDataByIndex(TableOfContentsEntryData& entry, uint32_t row) = 0;
  virtual int getSecondaryTOCStartIndex(uint32_t& row) = 0;
  virtual int getSecondaryTableOfContentsCount(uint32_t& count) = 0;
  virtual int getFirstChildNodeIndex(uint32_t& childRow, uint32_t row) = 0;
  virtual int getSecondaryTOCLabel(UTF8EncodedString& label, uint32_t row) = 0;
  virtual int getSecondaryTOCClass(UTF8EncodedString& nodeClass, uint32_t row) = 0;
  virtual int getMetadataValueAsString(UTF8EncodedString& value, UTF8EncodedString& name) = 0;
  virtual int getMetadataValueAsUINT32(uint32_t& value, UTF8EncodedString& name) = 0;
  virtual int getMetadataStringValueAsList(CombStorage<UTF8EncodedString>& values,
                                           UTF8EncodedString& name) = 0;
  virtual int getMetadataUINT32ValueAsList(std::vector<uint32_t>& values,
                                           UTF8EncodedString& name) = 0;
  // The value of the spine entry of skeleton index under the attribute
  // named first, into second.
  virtual int getSpineMetadataValue(uint32_t index, UTF8EncodedString& first,
                                    UTF8EncodedString& second) = 0;
  virtual bool isResourceContainersPresent() = 0;
  virtual int fetchResourceContainersInfo(
      std::vector<ManagedPtr<IResourceContainer>>& containers) = 0;
  virtual int fetchContainerResourceList(uint32_t containerId, std::vector<std::string>& uris) = 0;
  virtual int fetchResourceFromContainer(const unsigned char*& data, uint32_t& length,
                                         UTF8EncodedString& mimeType, UTF8EncodedString& uri,
                                         uint32_t containerId) = 0;
  virtual int linkResourceContainer(const unsigned char* path,
                                    ManagedPtr<IResourceContainer>& container) = 0;
};

}  // namespace Tavo8SDK
