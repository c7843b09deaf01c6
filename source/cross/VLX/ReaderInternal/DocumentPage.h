// The base of the pages of every kind of book: it owns the element, link
// and decorative-rectangle lists a derived page fills (elements in content
// order, positions ascending), and answers hit tests, covering rectangles
// and text extraction from them.
#pragma once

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
  // Pages are not cached by the base.
  bool writeToCache(bool) override { return false; }
  unsigned int getPageType() const override { return kPageTypeReflowable; }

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
