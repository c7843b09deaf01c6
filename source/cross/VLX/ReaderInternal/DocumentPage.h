// The base of the pages of every kind of book: it owns the element, link
// and decorative-rectangle lists a derived page fills (elements in content
// order, positions ascending), and answers hit tests, covering rectangles
// and text extraction from them.
#pragma once

#include <vector>

#include "VLX/Reader/IDocumentPage.h"
#include "VLX/Reader/IRenderingSettings.h"
#include "VLX/Reader/ISettingsLimitations.h"
#include "VLX/ReaderInternal/Link.h"
#include "VLX/ReaderInternal/PageElement.h"
#include "ZTM/Foundation/ArrayAdaptor.h"

namespace VLX {
namespace ReaderInternal {

struct PageElementPointerConverter {
  static const Reader::IPageElement& convert(PageElement* const& item) { return *item; }
  static Reader::IPageElement& convert(PageElement*& item) { return *item; }
};

struct LinkPointerConverter {
  static const Reader::ILink& convert(Link* const& item) { return *item; }
  static Reader::ILink& convert(Link*& item) { return *item; }
};

class DocumentPage : public virtual Reader::IDocumentPage {
 public:
  static constexpr unsigned int kPageTypeFixedLayoutBlank =
      kPageTypeFixedLayoutFacingPagesBlankPageAny | kPageTypeFixedLayoutFacingPagesBlankPageAligned;
  static constexpr unsigned int kPageTypeFixedLayoutBlankOrUnknown = kPageTypeFixedLayoutBlank;
  static constexpr unsigned int kPageTypeFixedLayoutFirstTile =
      kPageTypeFixedLayoutFirstPage | kPageTypeFixedLayoutFacingPagesBlankPageAny;
  static constexpr unsigned int kPageTypeFixedLayoutSecondTile =
      kPageTypeFixedLayoutSecondPage | kPageTypeFixedLayoutFacingPagesBlankPageAny;
  // The cached page type while none has been worked out.
  static constexpr unsigned int kPageTypeNotWorkedOut = 0x7FFFFFFF;

  using ElementList = ZTM::Foundation::ArrayWithAdaptor<Reader::IPageElement, PageElement*,
                                                        PageElementPointerConverter>;
  using LinkList = ZTM::Foundation::ArrayWithAdaptor<Reader::ILink, Link*, LinkPointerConverter>;

  DocumentPage() = default;
  // Neither is owned.
  DocumentPage(const Reader::IRenderingSettings* settings,
               const Reader::ISettingsLimitations* limitations);
  DocumentPage(const DocumentPage&) = delete;
  DocumentPage& operator=(const DocumentPage&) = delete;
  ~DocumentPage() override;

  const ZTM::Foundation::IArray<Reader::ILink>& getLinks() const override { return links_; }
  bool hasScalableGraphics() const override { return false; }
  const ZTM::Foundation::IArray<Reader::IPageElement>& getElements() const override {
    return elements_;
  }
  ZTM::Foundation::IAlterableArray<Reader::IPageElement>& getElements() override {
    return elements_;
  }
  const ZTM::Foundation::IArray<ZTM::Foundation::Rectangle>& getDecorativeRectangles()
      const override {
    return decorations_;
  }
  const Reader::IPageElement* getElementAtPoint(int x, int y, unsigned int mask,
                                                bool character) const override;
  Reader::IPageElement* getElementAtPoint(int x, int y, unsigned int mask, bool character) override;
  const Reader::IPageElement* getElementClosestToPoint(int x, int y, unsigned int mask,
                                                       bool character) const override;
  Reader::IPageElement* getElementClosestToPoint(int x, int y, unsigned int mask,
                                                 bool character) override;
  ZTM::Foundation::IArray<ZTM::Foundation::Rectangle>* createCoveringRectangles(
      const Reader::Position& start, const Reader::Position& end) const override;
  char* createText(const Reader::Position& start, const Reader::Position& end,
                   int maxWords) const override;
  // Assembles the page's cache image (DocumentPageCache.cpp): the header,
  // settings and page sections, each with its CRC-32. At most the cache
  // directory is created; the image is released and no file is written,
  // so the answer is false. The argument has no effect.
  bool writeToCache(bool force) override;
  unsigned int getPageType() const override { return kPageTypeReflowable; }

  // Page record: first and last position, the elements (words, images,
  // audio, video), the links and the decorative rectangles, each list
  // counted. Writing refuses a page with an invalid first or last position
  // and stops with false at an element of another kind (after its type).
  // Reading appends what the record holds to the page's lists; a record
  // that runs past the vector is refused with false (what was read before
  // it stays in the lists).
  virtual bool serialize(std::vector<unsigned char>& bytes, unsigned int& offset, bool write);
  // Whether the page may go into the cache; the base declines.
  virtual bool checkCache(const char* cachePath, const char* fileName, int maxNumCaches) {
    (void)cachePath, (void)fileName, (void)maxNumCaches;
    return false;
  }
  // Appends the settings record of the page's settings and limitations;
  // false, writing nothing, without either.
  virtual bool serializeSettings(std::vector<unsigned char>& bytes, unsigned int& offset) const;
  // The document's file, its last path component, and the locations of the
  // page's first and last position; empty and 0 without a document, as in
  // the base.
  virtual ZTM::Foundation::UString getFileName() const { return {}; }
  virtual ZTM::Foundation::UString getFilePath() const { return {}; }
  virtual long long getFirstLocation() const { return 0; }
  virtual long long getLastLocation() const { return 0; }

  // Builds the cache image into `image` (replacing what it held):
  //
  //   offset        size  content
  //   0             4     magic 0x3F2F1F0F
  //   4             4     u32 3
  //   8             4     u32 L1, the header section's length
  //   12            L1    file path (text), first and last location (i64),
  //                       first and last position
  //   12+L1         4     CRC-32 of bytes 0 to 12+L1-1
  //   16+L1         4     u32 L2; then the settings record (L2 bytes)
  //   20+L1+L2      4     CRC-32 of the L2 field and the record
  //   24+L1+L2      4     u32 L3; then the page record (L3 bytes)
  //   28+L1+L2+L3   4     CRC-32 of the L3 field and the record
  //
  // False, with the image ending where the failing section began, when
  // the settings or the page record cannot be written.
  bool assembleCacheImage(std::vector<unsigned char>& image);

  // Compares the flagged entries of a settings record at `offset` with the
  // settings; false at the first difference (the offset just after that
  // entry) or for a record that ends early.
  static bool checkSerializedSettings(const Reader::IRenderingSettings& settings,
                                      const std::vector<unsigned char>& bytes,
                                      unsigned int& offset);
  // Run-length encodes 32-bit words: word 0 the source length in bytes,
  // word 1 the bytes after it, then runs (a header with bit 31 set: a
  // repeat count and the repeated word; otherwise a literal count and the
  // words). False for a length that is not a multiple of 4.
  static bool runLengthEncoding(const unsigned int* source, unsigned long length,
                                std::vector<unsigned int>& destination,
                                unsigned long& destinationLength);
  // The cache keeps no files: both answer 0.
  static int getNumFiles(const char* directory, ZTM::Foundation::UString& name) {
    (void)directory, (void)name;
    return 0;
  }
  static int getAccessTime(const char* name) {
    (void)name;
    return 0;
  }

  // Deletes every element, link and rectangle and forgets the page type.
  void clear();
  // The element holding the position (tables and togglable regions
  // aside), or the one just before (`before`) or after it; -1 outside
  // the page.
  int findClosestElementIndex(const Reader::Position& position, bool before) const;
  // The nearest element of a kind in `mask` (ties: smaller type, then the
  // earlier one) and its distance; -1 and 0xFFFFFFFF when none.
  int getElementIndexClosestToPoint(int x, int y, unsigned int mask, unsigned int& distance) const;

  // Take the objects over.
  void addElement(PageElement* element);
  void addLink(Link* link);
  void addDecorativeRectangle(const ZTM::Foundation::Rectangle& rectangle);

 protected:
  unsigned int cachedPageType_ = kPageTypeNotWorkedOut;
  const Reader::IRenderingSettings* settings_ = nullptr;
  const Reader::ISettingsLimitations* limitations_ = nullptr;

 private:
  const Reader::IPageElement* pick(int x, int y, unsigned int mask, bool character,
                                   bool atPoint) const;
  int firstIndex(const Reader::Position& start, bool inclusive) const;
  int lastIndex(const Reader::Position& end, bool inclusive) const;

  ElementList elements_;
  LinkList links_;
  ZTM::Foundation::VectorArray<ZTM::Foundation::Rectangle> decorations_;
};

}  // namespace ReaderInternal
}  // namespace VLX
