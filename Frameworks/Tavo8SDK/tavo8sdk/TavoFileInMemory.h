// Storages that hold a book in memory: TavoFileInMemory, filled by its
// caller with skeletons, fragments, resources, the record-0 headers and an
// EXTH block in fixed tables of 50 entries (one instance serves the whole
// process), and TavoFileText, one filled from a text file of key=value
// lines (a fixture format), read through TavoFileText::InputStream.
//
// Text-file lines, in order (the key before the first "=" is ignored; the
// value is the rest, blanks trimmed; numbers are signed decimal):
//   fragment count (not 0); per fragment: id, position, skeleton id, text,
//   link type, XPath; skeleton count (not 0); per skeleton: id, parent id,
//   fragment count, sub-skeleton count, text, link type, XPath.
//
// Operations the in-memory books do not offer answer 18.
//
// Ownership: held through ManagedPtr. The EXTH block is the caller's (kept
// alive by the caller); resources are shared references.
// Thread safety: none; the shared instance is handed out unsynchronised.
#pragma once

#include <cstdint>

#include "Foundation/Storage.h"
#include "tavo8sdk/ContentMetaData.h"
#include "tavo8sdk/IBookStorage.h"
#include "tavo8sdk/Resource.h"

namespace Tavo8SDK {

class TavoFileInMemory : public IBookStorage {
 public:
  static constexpr uint32_t kTableSize = 50;
  static constexpr uint32_t kTextHeaderSize = 16;
  static constexpr uint32_t kMainHeaderSize = 264;
  // The process-wide instance; empty until the first getInstance.
  static ManagedPtr<TavoFileInMemory> tavoFile;

  // The shared instance (made at the first call): 0, or 2.
  static int getInstance(ManagedPtr<TavoFileInMemory>& out);
  ~TavoFileInMemory() override;

  // ---- IBookStorage ------------------------------------------------------
  int initializeContentLookup() override;
  int getFragmentMetaData(FragmentMetaData& out, uint32_t position) override;
  int getFragmentMetaData(FragmentMetaData& out, UTF8EncodedString uri, uint32_t& offset) override;
  int getNextFragmentMetaData(FragmentMetaData& out, const FragmentMetaData& current) override;
  int getPreviousFragmentMetaData(FragmentMetaData& out, const FragmentMetaData& current) override;
  int getSkeletonMetaData(SkeletonMetaData& out, uint32_t skeletonId) override;
  int getSkeletonContent(UTF8EncodedString& text, const SkeletonMetaData& skeleton) override;
  int getFragmentContent(UTF8EncodedString& text, const FragmentMetaData& fragment) override;
  int getResource(const unsigned char*& data, uint32_t& length, UTF8EncodedString& mimeType,
                  UTF8EncodedString& uri) override;
  int getResource(const unsigned char*& data, uint32_t& length, UTF8EncodedString& uri,
                  uint32_t index) override;
  int getLinkType(LinkType& type, const UTF8EncodedString& uri) override;
  int getUserLocationForPosition(uint32_t& location, uint32_t position) override;
  int getPositionForUserLocation(uint32_t& position, uint32_t location) override;
  int getExtraHeaderValueAsResource(unsigned char*& data, uint32_t& length, uint32_t type) override;
  int getExtraHeaderValueAsString(UTF8EncodedString& value, uint32_t type) override;
  int getExtraHeaderValueAsUINT32(uint32_t& value, uint32_t type) override;
  int getExtraHeaderStringValueAsList(CombStorage<UTF8EncodedString>& values,
                                      uint32_t type) override;
  int getExtraHeaderUINT32ValueAsList(std::vector<uint32_t>& values, uint32_t type) override;
  int getBookMetaData(BookDetails& details) override;
  int getCoverImageMetaData(CoverImageMetaData& cover) override;
  int getGuideItemMetaData(GuideItemMetaData& item, const UTF8EncodedString& type) override;
  int getAllGuideItemMetaData(CombStorage<GuideItemMetaData>& items) override;
  int getWordIterator(ManagedPtr<IWordIterator>& out, uint32_t position,
                      bool noBlockCache) override;
  int getWordIteratorByType(ManagedPtr<IWordIterator>& out, uint32_t position,
                            WordIteratorType type) override;
  int getTavo8WordIterator(ManagedPtr<Tavo8WordIterator>& out, uint32_t position,
                           bool returnSameWord) override;
  bool isTableOfContentsPresent() override;
  bool isSecondaryTableOfContentsPresent() override;
  int getTableOfContentsEntryData(TableOfContentsEntryData& entry, uint32_t position) override;
  int getTableOfContentsEntryData(TableOfContentsEntryData& entry, IndexState& state) override;
  int getImageResourcesByTagName(CombStorage<UTF8EncodedString>& uris, UTF8EncodedString& name,
                                 IndexState entry) override;
  int getStringsByTagName(CombStorage<UTF8EncodedString>& values, UTF8EncodedString& name,
                          IndexState entry) override;
  int getStringMetadataList(CombStorage<UTF8EncodedString>& names,
                            CombStorage<UTF8EncodedString>& values, IndexState entry) override;
  int getImageMetadataList(CombStorage<UTF8EncodedString>& names,
                           CombStorage<UTF8EncodedString>& uris, IndexState entry) override;
  int getTableOfContentsEntryDataByIndex(TableOfContentsEntryData& entry, uint32_t row) override;
  int getSecondaryTOCStartIndex(uint32_t& row) override;
  int getSecondaryTableOfContentsCount(uint32_t& count) override;
  int getFirstChildNodeIndex(uint32_t& childRow, uint32_t row) override;
  int getSecondaryTOCLabel(UTF8EncodedString& label, uint32_t row) override;
  int getSecondaryTOCClass(UTF8EncodedString& nodeClass, uint32_t row) override;
  int getMetadataValueAsString(UTF8EncodedString& value, UTF8EncodedString& name) override;
  int getMetadataValueAsUINT32(uint32_t& value, UTF8EncodedString& name) override;
  int getMetadataStringValueAsList(CombStorage<UTF8EncodedString>& values,
                                   UTF8EncodedString& name) override;
  int getMetadataUINT32ValueAsList(std::vector<uint32_t>& values, UTF8EncodedString& name) override;
  int getSpineMetadataValue(uint32_t index, UTF8EncodedString& first,
                            UTF8EncodedString& second) override;
  bool isResourceContainersPresent() override;
  int fetchResourceContainersInfo(std::vector<ManagedPtr<IResourceContainer>>& containers) override;
  int fetchContainerResourceList(uint32_t containerId, std::vector<std::string>& uris) override;
  int fetchResourceFromContainer(const unsigned char*& data, uint32_t& length,
                                 UTF8EncodedString& mimeType, UTF8EncodedString& uri,
                                 uint32_t containerId) override;
  int linkResourceContainer(const unsigned char* path,
                            ManagedPtr<IResourceContainer>& container) override;

  // ---- Filling -----------------------------------------------------------
  // Counts to 0, no EXTH block, encoding 65001, no database name (texts,
  // headers and resources stay until overwritten).
  virtual void clear();
  virtual int setBookEncoding(String::EEncoding encoding);
  virtual int setPDBName(const UTF8EncodedString& name);
  virtual int setBookTitle(const UTF8EncodedString& title);
  // 1 when the table is full or the id is above 49; a later text of one
  // id replaces the earlier one.
  virtual int addFragment(const FragmentMetaData& fragment, const UTF8EncodedString& text);
  virtual int addSkeleton(const SkeletonMetaData& skeleton, const UTF8EncodedString& text);
  virtual int addResource(const UTF8EncodedString& id, ManagedPtr<Resource> resource);
  // The block is kept, not copied.
  virtual int setXHData(const uint8_t* items, uint32_t length, uint32_t count);
  // Copies 16 and 264 bytes.
  virtual int setHeader(const uint8_t* textHeader, const uint8_t* mainHeader);
  virtual int getMetadataResource(ManagedPtr<Resource>& out, uint32_t& type, uint32_t& version);

  uint32_t getFragmentCount() const { return fragmentCount_; }
  uint32_t getSkeletonCount() const { return skeletonCount_; }
  uint32_t getResourceCount() const { return resourceCount_; }

 protected:
  TavoFileInMemory();
  // Copies a text; 0, or 2 when memory runs out.
  static int copyText(UTF8EncodedString& to, const UTF8EncodedString& from);

 private:
  uint32_t fragmentCount_ = 0;
  uint32_t skeletonCount_ = 0;
  FragmentMetaData fragments_[kTableSize];
  SkeletonMetaData skeletons_[kTableSize];
  UTF8EncodedString fragmentTexts_[kTableSize];
  UTF8EncodedString skeletonTexts_[kTableSize];
  uint32_t resourceCount_ = 0;
  UTF8EncodedString resourceIds_[kTableSize];
  ManagedPtr<Resource> resources_[kTableSize];
  uint8_t textHeader_[kTextHeaderSize] = {};
  uint8_t mainHeader_[kMainHeaderSize] = {};
  UTF8EncodedString title_;
  const uint8_t* exth_ = nullptr;
  uint32_t exthLength_ = 0;
  uint32_t exthCount_ = 0;
  String::EEncoding encoding_ = String::ENC_UTF8;
  UTF8EncodedString pdbName_;
};

class TavoFileText : public TavoFileInMemory {
 public:
  // The key=value lines of a text file.
  class InputStream : public ManagedObject {
   public:
    // 6 when the file cannot be read or holds no line; 2 when the object
    // cannot be made.
    static int getInstance(ManagedPtr<InputStream>& out, const FilenameString& path);
    // The next line's value: 0, or 1 when every line was read.
    int getNextLine(UTF8EncodedString& value);
    int getNextUINT32(uint32_t& value);
    bool isEndOfFile() const;

   private:
    InputStream() = default;
    Storage_d<UTF8EncodedString> lines_;
    uint32_t next_ = 0;
  };

  // A new text-file book loaded from path: the load's code, or 2 when it
  // cannot be made (a failed load leaves the partly filled book in out).
  static int getInstance(ManagedPtr<TavoFileText>& out, const FilenameString& path);

  int getWordIterator(ManagedPtr<IWordIterator>& out, uint32_t position,
                      bool noBlockCache) override;
  int getMetadataValueAsString(UTF8EncodedString& value, UTF8EncodedString& name) override;
  bool isResourceContainersPresent() override;
  int fetchResourceContainersInfo(std::vector<ManagedPtr<IResourceContainer>>& containers) override;
  virtual int fetchResourceContainersInfo(std::vector<ManagedPtr<IResourceContainer>>& containers,
                                          const std::vector<uint32_t>& values);

 private:
  TavoFileText() = default;
  int loadTestFile(const FilenameString& path);
};

}  // namespace Tavo8SDK
