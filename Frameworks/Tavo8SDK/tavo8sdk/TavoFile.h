// TavoFile: the book storage of one version-8 container file, the plain
// kind or the version-8 part of a combined container (a version-7 book
// whose record 0 names, in EXTH 121, the record 0 of a version-8 part
// further on in the same file). It maps the file through MappedMMPDBFile so
// that the version-8 part's records count from 0.
//
// Record 0 as read here (big-endian; the main header begins at 16):
//
//   offset  size  field
//   4       u32   text length: the book size in positions
//   20      u32   main header length, counted from 16
//   28      u32   text encoding (code page)
//   36      u32   format version; 8 for a version-8 container
//   48      u32   naming index record (low 16 bits; 0xFFFF none)
//   80      u32   first record of the naming index's columns (low 16 bits)
//   84      u32   full title offset in record 0
//   88      u32   full title length
//   108     u32   first resource record, counted from the start of the file
//   128     u32   flags: 0x10 truncation guard, 0x40 EXTH block, 0x800 a
//                 version-8 part follows, 0x4000 resource containers listed
//   244     u32   table-of-contents index record (low 16 bits; 0xFFFF none)
//   248     u32   fragment index record (low 16 bits)
//   252     u32   skeleton index record (low 16 bits)
//   256     u32   location-map record (low 16 bits; 0xFFFF none)
//   260     u32   guide index record (low 16 bits; 0xFFFF none)
//   264     u32   word-map record (0xFFFFFFFF none); when the header length
//                 is at least 249
//   272     u32   first record of the resource containers; when the header
//                 length is at least 264
//
// In a combined file the fields at 20, 28, 36, 108, 264 and 272, the flags
// 0x800 and 0x4000 and EXTH 121 come from the file's first record 0; every
// other field and the EXTH block from the header record, the version-8
// part's record 0. A record too short for the fields read is refused (7).
//
// The content lookup (initializeContentLookup) opens the text book, the
// stream reader and the fragment and skeleton indexes once; the text
// operations (fragments, skeletons, flows) answer 41 until it has
// succeeded. Skeleton and fragment ranges are checked against the book
// size before anything is read.
//
// Locations: the location-map record holds a DATP table or the first
// record of a location index (entry n for location n + 1); without
// either, 150 positions a location. The conversions never fail.
//
// Resource containers: listed by EXTH 536 in a combined file (resource i
// of a container at its record base + 1 + i of the file), or linked
// container files of a plain book (record 1 + i of their own file), kept
// open in a store keyed by their path.
//
// Navigation: the table-of-contents, naming and guide indexes open with the
// book (a book without them opens all the same; their readers then report
// them missing). The naming index names extra columns of the table of
// contents: entry NAME, tag 11 in groups (column type, index record from
// the column base at 80, tag); string columns hold pool offsets, image
// columns resource indexes (handed out as embed URIs). Entries keyed after
// "|" are the secondary tables of contents.
//
// Operations answer the codes of tavo8sdk/ErrorCodes.h.
//
// Ownership: held through ManagedPtr; owns its database, the header record
// and the generic metadata. Arrays handed out through data are the
// caller's (free with f_free).
//
// Thread safety: none; one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/BookBytes.h"
#include "Foundation/ParsedString.h"
#include "TavoFormat/DirectAccessTables.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/Index.h"
#include "TavoFormat/IndexEntryControl.h"
#include "TavoFormat/ResourceContainer.h"
#include "Unicode/FilenameString.h"
#include "tavo8sdk/ContentMetaData.h"
#include "tavo8sdk/IBookStorage.h"
#include "tavo8sdk/Logging.h"
#include "tavo8sdk/MappedMMPDBFile.h"
#include "tavo8sdk/TavoStreamReader.h"

namespace ZQ8WordIterator {
class WordIteratorPDB;
class WordMapParser;
}  // namespace ZQ8WordIterator

namespace Tavo8SDK {

class TavoFile : public IBookStorage {
 public:
  static const char* const loggerName;
  static ILogger* logger;

  // Record-0 fields (offsets from the start of the record).
  enum Record0Field : uint32_t {
    kTextLength = 4,
    kHeaderLength = 20,
    kTextEncoding = 28,
    kFormatVersion = 36,
    kNamingIndex = 48,
    kNamingColumns = 80,
    kTitleOffset = 84,
    kTitleLength = 88,
    kFirstResource = 108,
    kFlags = 128,
    kTocIndex = 244,
    kFragmentIndex = 248,
    kSkeletonIndex = 252,
    kLocationMap = 256,
    kGuideIndex = 260,
    kWordMap = 264,
    kHDContainerStart = 272,
  };
  enum Record0Flag : uint32_t {
    kFlagGuard = 0x10,
    kFlagExth = 0x40,
    kFlagVersion8Part = 0x800,
    kFlagContainers = 0x4000,
  };
  // The first bytes of the truncation-guard record.
  static constexpr uint8_t kGuard[4] = {0xE9, 0x8E, 0x0D, 0x0A};
  // Open mode of the book's record database: read-only, existing.
  static constexpr uint32_t kOpenMode = 41;
  // Positions of a location under the default rule.
  static constexpr uint32_t kPositionsPerLocation = 150;
  // Largest decoded size a font record may declare; a larger one is
  // refused (59) before anything is allocated.
  static constexpr uint32_t kMaxFontResourceSize = 32u << 20;

  // Creates a TavoFile into out (in place of what out held) and opens the
  // container at path: 0, or the code of the first failure (the object
  // then stays in out, half open; callers discard out on any non-zero
  // code). 2 when the object cannot be made.
  static int getInstance(ManagedPtr<TavoFile>& out, FilenameString& path);
  ~TavoFile() override;

  // The main header of the header record (record 0 + 16).
  BookBytes getTavoHeader() const;
  // The whole header record.
  BookBytes getHeaderRecord() const { return header_; }
  uint32_t getBookSize() const { return bookSize_; }
  uint16_t getTOCRecordIndex() const;
  bool isLocationToPositionMapPresent() const;
  // The EXTH block of the header record; 20 when there is none.
  int getExtraHeaderBlock(const uint8_t*& block, uint32_t& length, uint32_t& count);

  bool isCombined() const { return combined_; }
  uint16_t getRecordBase() const { return database_ ? database_->recordBase : 0; }
  String::EEncoding getTextEncoding() const { return encoding_; }
  uint32_t getFormatVersion() const { return formatVersion_; }
  uint32_t getFirstResourceRecord() const { return firstResourceRecord_; }
  uint32_t getWordMapRecord() const { return wordMapRecord_; }
  // The text of the book's skeletons and fragments (after initializeContentLookup)
  // and the record database view it is read from; null until then.
  EBookPDB* getTextBook() const { return textBook_.get(); }
  MappedMMPDBFile* getRecordDatabase() const { return database_.get(); }
  uint32_t getHDContainerStartRecord() const { return hdContainerStartRecord_; }
  // The low 16 bits of a record-number field of the header record.
  uint16_t getHeaderRecordNumber(Record0Field field) const;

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

  // A resource record's content without its header (RESC, VIDE, AUDI,
  // FONT; a FONT record inflated when compressed), as a new array; on entry
  // data and length describe the record.
  virtual int extractResourceContent(unsigned char*& data, uint32_t& length, uint32_t record);
  virtual int handleFontResource(const uint8_t* header, unsigned char*& data, uint32_t& length,
                                 uint32_t record);

  // ---- Content lookup (not in the storage interface) ---------------------
  // The fragment entry at a state of the fragment index.
  int getFragmentMetaData(FragmentMetaData& out, const IndexState& state);
  // The skeleton entry at a state of the skeleton index.
  int getSkeletonMetaData(SkeletonMetaData& out, const IndexState& state);
  // The whole text of a flow, appended to text.
  int getFlowContent(UTF8EncodedString& text, uint32_t flow);
  // The location map's choice, made once by the opening: 0, 51 (none: the
  // default rule) or 52 (the location index does not open).
  int initLoc2PosIndex();
  int getIndexTableUserLocationForPosition(uint32_t& location, uint32_t position);
  int getIndexTablePositionForUserLocation(uint32_t& position, uint32_t location);
  // Resource i of the container of that id (the list entry's position).
  int fetchResourceFromContainer(const unsigned char*& data, uint32_t& length,
                                 UTF8EncodedString& mimeType, UTF8EncodedString& uri,
                                 uint32_t index, uint32_t containerId);
  // An ICU word iterator over the lexed records in the book's language
  // (English when the header gives none); noBlockCache leaves the word
  // source's block cache unset.
  int getICUWordIterator(ManagedPtr<IWordIterator>& out, uint32_t position, bool noBlockCache);
  // ---- Navigation indexes (TavoFileNavigation.cpp, TavoFileGuide.cpp) ---
  // Open the three indexes: 0, or 34/53 (none in the book), 35/49/54 (the
  // index does not open), 2 (no memory).
  int initTableOfContentsIndex();
  int initNamingIndex();
  int initGuideItemIndex();
  // The entry at state of the table-of-contents index, appended to entry's
  // key and lists; 44 for a state that names no entry.
  int readTableOfContentsEntryData(TableOfContentsEntryData& entry, IndexState& state);
  int readGuideItemFromIndex(GuideItemMetaData& item, const IndexState& state);
  // The absolute number (row) of a table-of-contents state; 0xFFFFFFFF
  // when it names no entry or the book has no table of contents.
  uint32_t getTableOfContentsRow(const IndexState& state) const;
  // Tagged values of the entry control is set on: 12 the tag is absent or
  // not one value per group, 15 a value or pool string unreadable.
  int getTaggedIntValue(uint32_t& value, uint8_t tag, IndexEntryControl& control);
  int getTaggedIntArrayValue(std::vector<uint32_t>& values, uint8_t tag,
                             IndexEntryControl& control);
  int getTaggedStringValue(UTF8EncodedString& text, uint8_t tag, IndexEntryControl& control);
  int getTaggedStringArrayValue(CombStorage<UTF8EncodedString>& texts, uint8_t tag,
                                IndexEntryControl& control);
  // The tag under which entries of the index at indexRecord hold the named
  // column, with its type; -1 when the naming index does not name it.
  int32_t getTagColumn(uint32_t& type, const StrDescriptor& name, uint32_t indexRecord);
  // 0 and the entry of key (or, not exact, the one before where it would
  // stand); 11 exact and missing; 31 no place.
  int getIndexEntry(IndexState& state, Index& index, const StrDescriptor& key, bool exact);
  // Every column of type (0 strings, 5 images) of the table-of-contents
  // entry, as names and values; 49 without a naming index.
  int getMetadataListByType(CombStorage<UTF8EncodedString>& names,
                            CombStorage<UTF8EncodedString>& values, IndexState entry,
                            uint32_t type);

  // The number of resource containers listed or linked.
  uint32_t getContainerCount() const { return containers_.get_count(); }

 private:
  TavoFile();
  int open(FilenameString& path);
  // Step 5 of the opening: the version-8 part of a combined file.
  int openVersion8Part(BookBytes record0);
  int checkGuard();
  // Fetches the record of absolute number record (recordBase 0 meanwhile).
  PalmRecord* getAbsoluteRecord(uint32_t record);
  // The book record from the EXTH block and the header record's fields.
  int fillBookMetaData(BookDetails& details, const uint8_t* block, uint32_t length, uint32_t count);
  // Reading an entry's tags: 0, 12 absent, 15 unreadable.
  static int readTag(IndexEntryControl& control, uint8_t tag, uint32_t* values, uint32_t n);
  // The link text of a selector ("P-..." or "S-...") into type and xpath.
  static bool splitLink(const StrDescriptor& link, UTF8EncodedString& type,
                        UTF8EncodedString& xpath);
  // 41 (logged) while the content lookup is not ready, else 0.
  int requireContentLookup(const char* function);
  // A container's record: its header, a resource, a metainfo record.
  PalmRecord* getContainerRecord(const ContainerInfo& entry, uint32_t record, PalmDatabase*& from,
                                 int& failure);
  int extractContainerResourceContent(unsigned char*& data, uint32_t& length, uint32_t record,
                                      UTF8EncodedString& mimeType);
  int linkContainerFile(const String& path, ManagedPtr<IResourceContainer>& container);
  int loadGenericMDContent();
  int ensureGenericMetadata();
  // The word-map parser of the book's map, loaded; none without a map or
  // when it does not load.
  ZQ8WordIterator::WordMapParser* makeWordMapParser(bool returnSameWord, bool setMode);
  // The named column's values on a table-of-contents entry: pool strings
  // (images false) or embed URIs; 0 also when the column is not named.
  int getColumnValues(CombStorage<UTF8EncodedString>& values, const StrDescriptor& name,
                      const IndexState& entry, bool images);
  // readGuideItemFromIndex, answering 2 when an allocation was refused.
  int readGuideItem(GuideItemMetaData& item, const IndexState& state);
  // The entry numbered row (from 0) of the table of contents; 15 past it.
  int tocRow(IndexState& state, uint32_t row, const char* function);
  // The state's first child (tag 22) as an absolute entry number.
  bool firstChildOf(const IndexState& state, uint32_t& child);
  // A word source over the text book with the lexing parser; none when a
  // part cannot be made (logged).
  ZQ8WordIterator::WordIteratorPDB* makeLexingSource(bool blockCache, const char* function,
                                                     const char* noSource, const char* noParser);

  std::unique_ptr<MappedMMPDBFile> database_;
  FOwned<DirectAccessTable> locationTable_;
  PalmRecord* headerRecord_ = nullptr;  // given back to database_ when destroyed
  BookBytes header_;
  String::EEncoding encoding_ = String::ENC_UTF8;
  uint32_t formatVersion_ = 0;
  uint32_t firstResourceRecord_ = 0xFFFFFFFFu;
  uint32_t bookSize_ = 0;
  uint32_t wordMapRecord_ = 0xFFFFFFFFu;
  uint32_t hdContainerStartRecord_ = 0xFFFFFFFFu;
  bool combined_ = false;
  bool resourceContainersPresent_ = false;
  // The resource containers listed by EXTH 536 of a combined file.
  CombStorage<ContainerInfo> containers_;
  ParsedString genericMetadata_;
  bool genericMetadataFailed_ = false;

  // The content lookup: 0 not tried, 1 ready, 2 failed.
  int32_t contentLookupState_ = 0;
  FOwned<EBookPDB> textBook_;
  ManagedPtr<TavoStreamReader> streamReader_;
  FOwned<Index> fragmentIndex_;
  FOwned<Index> skeletonIndex_;
  FOwned<IndexEntryControl> fragmentControl_;
  FOwned<IndexEntryControl> skeletonControl_;
  // The location map: a DATP table, or an open location index.
  bool locationTableInUse_ = false;
  FOwned<Index> locationIndex_;
  // The navigation indexes and the controls that read their entries.
  FOwned<Index> tocIndex_;
  FOwned<Index> namingIndex_;
  FOwned<Index> guideIndex_;
  FOwned<IndexEntryControl> tocControl_;
  FOwned<IndexEntryControl> namingControl_;
  FOwned<IndexEntryControl> guideControl_;
  // Linked container files, by path.
  ContainerPDBStore containerStore_;
};

}  // namespace Tavo8SDK
