// The page index behind IDocumentIndex, and its file.
//
// An index holds a copy of the settings it was built for (always with page
// alignment enforced), the page starts (owned; entry i starts page i + 1),
// the last position it covers and three flags: complete (the whole book),
// indexed from the beginning, and fixed layout (only a change of the
// column count is then a change of layout). Only a temporary index handed
// to appendIndex may have no page list; queries treat it as empty.
//
// Page-index file (little-endian), written by serialize and read by
// deserialize:
//
//   offset  size    field
//   0       4       u32 0
//   4       4       u32 magic 0xFEA51B1E
//   8       4       u32 version 0
//   12      1       complete (0 or 1)
//   13      1       indexed from the beginning (0 or 1)
//   14      1       fixed layout (0 or 1)
//   15      8       i64 id of the last loaded position
//   23      var     the layout-only settings record (RenderingSettings.h),
//                   beginning with its own u32 length
//   then    8       u64 page count N
//   then    8 x N   i64 id of each page start, in page order
//
// Bytes after the last page start are not looked at. A file with another
// first word, magic or version, unreadable settings or fewer page starts
// than its count gives no index; memory grows with the page starts read,
// never with the count.
//
// Used by one thread at a time.
#pragma once

#include <iosfwd>
#include <memory>

#include "VLX/Reader/IDocumentIndex.h"
#include "VLX/Reader/RenderingSettings.h"
#include "ZTM/Foundation/VectorArray.h"

namespace VLX {
namespace ReaderInternal {

using PositionList = ZTM::Foundation::VectorArray<Reader::Position>;

class DocumentIndex : public virtual Reader::IDocumentIndex {
 public:
  static constexpr unsigned int kMagic = 0xFEA51B1E;
  static constexpr unsigned int kVersion = 0;

  // Takes ownership of pageStarts (may be null only for a temporary index
  // handed to appendIndex).
  DocumentIndex(const Reader::IRenderingSettings& settings, PositionList* pageStarts,
                const Reader::Position& lastLoadedPosition, bool complete,
                bool indexedFromBeginning, bool fixedLayout);
  DocumentIndex(const DocumentIndex&) = delete;
  ~DocumentIndex() override;

  int getPageCount() const override;
  int getPageFromPosition(const Reader::Position& position) const override;
  bool getPositionFromPage(int page, Reader::Position& position) const override;
  const Reader::IRenderingSettings& getSettings() const override { return settings_; }
  bool mergeSettings(const Reader::IRenderingSettings& settings) override;
  bool isCompleteIndex() const override { return complete_; }
  const Reader::Position& getLastLoadedPosition() const override { return lastLoadedPosition_; }
  bool serialize(const char* path) const override;
  DocumentIndex* copy() const override;
  // Copies settings, flags and last position, and replaces the page list
  // by a copy of the other's (no list when it has none). The other index
  // must be a DocumentIndex.
  DocumentIndex& operator=(const Reader::IDocumentIndex& other) override;
  DocumentIndex& operator=(const DocumentIndex& other) {
    return *this = static_cast<const Reader::IDocumentIndex&>(other);
  }
  // Equal settings, page starts, last position and flags.
  bool operator==(const Reader::IDocumentIndex& other) const override;
  // True when settings, last position or a flag differ, or when the two do
  // not hold the very same page list object: the lists are compared by
  // identity, so this is not the negation of operator==.
  bool operator!=(const Reader::IDocumentIndex& other) const override;
  bool operator==(const DocumentIndex& other) const {
    return *this == static_cast<const Reader::IDocumentIndex&>(other);
  }
  bool operator!=(const DocumentIndex& other) const {
    return *this != static_cast<const Reader::IDocumentIndex&>(other);
  }
  bool isPositionInRange(const Reader::Position& position) const override;

  bool isIndexedFromBeginning() const override { return indexedFromBeginning_; }
  bool isFixedLayout() const { return fixedLayout_; }
  // Takes the other's last position and complete flag and appends its page
  // starts; the other index must be a DocumentIndex.
  void appendIndex(const Reader::IDocumentIndex& other);
  // The page list; null only in a temporary index.
  const PositionList* getPageStarts() const { return pageStarts_.get(); }

  // Reads a page-index file: a new index owned by the caller, or null.
  static DocumentIndex* deserialize(const char* path);
  // The same over a stream positioned at the file's first byte.
  static DocumentIndex* deserialize(std::istream& in);
  // Writes the file to the stream; false when the header or the settings
  // could not be written.
  bool serialize(std::ostream& out) const;
  // Writes the first 12 bytes (0, the magic, the version); true when the
  // stream has not failed.
  static bool serializeCommonHeader(std::ostream& out, int version);

 private:
  Reader::RenderingSettings settings_;
  std::unique_ptr<PositionList> pageStarts_;
  Reader::Position lastLoadedPosition_;
  bool complete_;
  bool indexedFromBeginning_;
  bool fixedLayout_;
};

}  // namespace ReaderInternal
}  // namespace VLX
