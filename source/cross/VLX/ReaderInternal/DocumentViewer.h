// The base of the viewers of every kind of book: the document, the page
// index, the settings, the listeners, and page-number navigation through
// the index. Each kind moves between its pages itself.
#pragma once

#include "VLX/Reader/IBrevelDocument.h"
#include "VLX/Reader/RenderingSettings.h"
#include "ZTM/Foundation/VectorArray.h"

namespace VLX {
namespace ReaderInternal {

class DocumentViewer : public virtual Reader::IDocumentViewer {
 public:
  // Settings start as the defaults; a given index is taken over and its
  // settings copied.
  DocumentViewer(const Reader::IBrevelDocument& document, Reader::IDocumentIndex* index);
  DocumentViewer(const DocumentViewer&) = delete;
  DocumentViewer& operator=(const DocumentViewer&) = delete;
  // Deletes the index, not the listeners.
  ~DocumentViewer() override;

  bool applyIndex(Reader::IDocumentIndex* index) override;
  bool gotoPageStartingWith(const Reader::Position& position) override;
  Reader::PageTypeLookup lookupForward(unsigned int) const override { return {}; }
  Reader::PageTypeLookup lookupBackward(unsigned int) const override { return {}; }
  void addListener(Reader::IDocumentNavigationListener* listener) override;
  void removeListener(Reader::IDocumentNavigationListener* listener) override;
  void addListener(Reader::IDocumentPageChangedListener* listener) override;
  void removeListener(Reader::IDocumentPageChangedListener* listener) override;
  void skipPages(int count) override;
  bool gotoPageNumber(int page) override;
  bool hasDocumentIndex() const override { return index_ != nullptr; }
  const Reader::IDocumentIndex* getDocumentIndex() const override { return index_; }
  int getCurrentPageNumber() const override;
  int getNumberOfPages() const override;
  Reader::IDocumentViewer* createFootnoteViewer(long long) const override { return nullptr; }
  Reader::IDocumentViewer* createZoomableViewer(long long) const override { return nullptr; }
  const Reader::IBrevelDocument& getBrevelDocument() const override { return document_; }

  // Forgets the page index when the settings would give other pages.
  virtual void validateSettings(const Reader::RenderingSettings& settings);
  // Moves to the page holding the position.
  virtual bool gotoPositionId(const Reader::Position& position) = 0;
  // Where the page holding the position starts when pages are aligned.
  virtual Reader::Position calculateAlignedPosition(const Reader::Position& position) = 0;

  // Slots 0 to 3: before and after a next-page turn, before and after a
  // previous-page turn; 4 and 5: before and after a jump.
  void notifyNavigationListeners(int slot);
  void notifyPreGotoPageListeners();
  void notifyPostGotoPageListeners();
  // Calls no one while the notification switch is off.
  void notifyPageChangedListeners();

  bool getNotificationsEnabled() const { return notify_; }
  void setNotificationsEnabled(bool enabled) { notify_ = enabled; }

 protected:
  Reader::RenderingSettings& settings() { return settings_; }
  const Reader::RenderingSettings& settings() const { return settings_; }
  Reader::IDocumentIndex* index() const { return index_; }
  // Deletes the held index and takes index (may be null) over.
  void replaceIndex(Reader::IDocumentIndex* index);

 private:
  const Reader::IBrevelDocument& document_;
  Reader::IDocumentIndex* index_;
  Reader::RenderingSettings settings_;
  bool notify_ = true;
  ZTM::Foundation::VectorArray<Reader::IDocumentPageChangedListener*> pageListeners_;
  ZTM::Foundation::VectorArray<Reader::IDocumentNavigationListener*> navigationListeners_;
};

}  // namespace ReaderInternal
}  // namespace VLX
