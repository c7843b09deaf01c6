// A document kind for tests: a small text file of pages read without a
// layout engine. Lines are tab-separated:
//
//   fixture-book                          first line
//   info NAME VALUE                       title, author, publisher, language
//   maxposition N / start N               the book's last and start position
//   layout fixed                          a fixed-layout book
//   page FIRST LAST TYPE                  a page and its page-type bits
//   element KIND START END RECTS TEXT     word, image, audio, video or
//                                         togglable; TEXT the word's text,
//                                         the resource id or the ordinal
//   char START END RECTS TEXT             a character of the word above
//   link KIND START END TARGET            internal, external, javascript,
//                                         footnote or tooltip
//
// RECTS is x,y,w,h;... in page pixels; a rectangle starts a line when its y
// differs from the page's previous one.
#pragma once

#include <string>
#include <vector>

#include "VLX/Reader/IBrevelDocumentBuilder.h"
#include "VLX/ReaderInternal/BrevelDocument.h"
#include "VLX/ReaderInternal/DocumentInfo.h"
#include "VLX/ReaderInternal/DocumentPage.h"
#include "VLX/ReaderInternal/DocumentViewer.h"
#include "VLX/ReaderInternal/SettingsLimitations.h"

namespace fixturekind {

class FixturePage : public VLX::ReaderInternal::DocumentPage {
 public:
  FixturePage(long long first, long long last, unsigned int type);
  bool render(VLX::Graphics::IBitmap&, VLX::Graphics::EColorByteOrder, double, double,
              double) const override {
    return false;
  }
  bool render(VLX::Graphics::NativeGraphicsContext, int, int, int, int, double, double,
              double) const override {
    return false;
  }
  VLX::Reader::Position getFirstPositionId() const override;
  VLX::Reader::Position getLastPositionId() const override;
  bool checkContentClipped() const override { return false; }
  VLX::Reader::IPageSnapshotInfo* createPageSnapshotInfo() const override;
  unsigned int getPageType() const override { return type_; }
  void setType(unsigned int type) { type_ = type; }

 private:
  long long first_;
  long long last_;
  unsigned int type_;
};

class FixtureInfo : public VLX::ReaderInternal::DocumentInfo {
 public:
  static constexpr int kBookFileType = 3;
  char* createStringFromMetadata(const char*) const override { return nullptr; }
  char* createStringFromMetadata(int) const override { return nullptr; }
  int* createIntFromMetadata(const char*) const override { return nullptr; }
  int* createIntFromMetadata(int) const override { return nullptr; }
  ZTM::Foundation::IBuffer* createBufferFromMetadata(const char*) const override { return nullptr; }
  ZTM::Foundation::IBuffer* createBufferFromMetadata(int) const override { return nullptr; }
  ZTM::Foundation::IArray<ZTM::Foundation::UString>* createStringListFromMetadata(
      const char*) const override {
    return nullptr;
  }
  ZTM::Foundation::IArray<ZTM::Foundation::UString>* createStringListFromMetadata(
      int) const override {
    return nullptr;
  }
  ZTM::Foundation::IArray<int>* createIntListFromMetadata(const char*) const override {
    return nullptr;
  }
  ZTM::Foundation::IArray<int>* createIntListFromMetadata(int) const override { return nullptr; }
  VLX::Reader::Position getMaxPositionId() const override;
  long long getLocationFromPositionId(const VLX::Reader::Position&) const override { return 0; }
  bool hasAudioMedia() const override { return false; }
  bool hasVideoMedia() const override { return false; }
  bool isFixedLayout() const override { return fixedLayout; }
  int getOriginalWidth() const override { return 0; }
  int getOriginalHeight() const override { return 0; }
  int getReadingDirection() const override { return 1; }
  int getBookFileType() const override { return kBookFileType; }

  long long maxPosition = 0;
  long long startPosition = -1;
  bool fixedLayout = false;
};

// The pages of a fixture file, parsed once.
struct FixtureBook {
  // False, with the reason, for a file that is not a fixture book.
  bool read(const std::string& path, std::string& error);
  std::vector<std::vector<std::string>> pages;  // each page's lines
  std::vector<std::vector<std::string>> header;
};

class FixtureDocument : public VLX::ReaderInternal::BrevelDocument {
 public:
  FixtureDocument(FixtureInfo* info, const char* path, FixtureBook book);
  VLX::Reader::IDocumentViewer* createViewer(const VLX::Reader::IRenderingSettings& settings,
                                             VLX::Reader::IJavascriptCallbacks*,
                                             bool) const override;
  VLX::Reader::IDocumentViewer* createViewer(VLX::Reader::IDocumentIndex* index,
                                             VLX::Reader::IJavascriptCallbacks*,
                                             bool) const override;
  VLX::Reader::Position getStartReadingPositionId() const override;
  // A new page built from the book's page (0-based); null past the end.
  FixturePage* createPage(size_t index) const;
  size_t pageCount() const { return book_.pages.size(); }

 private:
  const FixtureInfo* info_;
  FixtureBook book_;
};

// Walks the fixture's pages; a move to a position goes to the page holding
// it. Counts its moves for tests.
class FixtureViewer : public VLX::ReaderInternal::DocumentViewer {
 public:
  FixtureViewer(const FixtureDocument& document, VLX::Reader::IDocumentIndex* index);
  ~FixtureViewer() override;

  const VLX::Reader::IDocumentPage* getCurrentPage() const override { return page_; }
  VLX::Reader::IDocumentPage* getCurrentPage() override { return page_; }
  bool isNextPageReady() const override { return hasNextPage(); }
  VLX::Reader::IDocumentPage* getNextPage() override { return nullptr; }
  bool isPreviousPageReady() const override { return hasPreviousPage(); }
  VLX::Reader::IDocumentPage* getPreviousPage() override { return nullptr; }
  bool applySettings(const VLX::Reader::IRenderingSettings& settings) override;
  const VLX::Reader::IRenderingSettings& getSettings() const override { return settings(); }
  bool hasNextPage() const override { return current_ + 1 < document_.pageCount(); }
  bool nextPage() override;
  bool hasPreviousPage() const override { return current_ > 0; }
  bool previousPage() override;
  bool gotoCoverPage() override { return false; }
  bool gotoStartReadingPage() override;
  bool gotoTocPage() override { return false; }
  bool gotoFirstPage() override { return show(0); }
  bool gotoLocation(long long) override { return false; }
  bool gotoFootnote(long long) override { return false; }
  bool hasCoverPage() const override { return false; }
  bool hasTocPage() const override { return false; }
  bool gotoPageContaining(const VLX::Reader::Position& position,
                          const VLX::Reader::IPageSnapshotInfo*) override {
    return gotoPositionId(position);
  }
  bool gotoPage(const VLX::Reader::IPageSnapshotInfo& snapshot) override {
    return gotoPositionId(snapshot.getStartPositionId());
  }
  const VLX::Reader::ISettingsLimitations& getSettingsLimitations() const override {
    return limitations_;
  }
  VLX::Reader::IJavascriptInterpreter* getJavascriptInterpreter() override { return nullptr; }
  const ZTM::Foundation::IArray<VLX::Reader::ISpeechBreaker>* getSpeechBreakers() override {
    return nullptr;
  }
  bool gotoPositionId(const VLX::Reader::Position& position) override;
  VLX::Reader::Position calculateAlignedPosition(const VLX::Reader::Position& position) override;

  size_t currentIndex() const { return current_; }
  int moves = 0;  // successful gotoPositionId calls

 private:
  bool show(size_t index);
  long long pageHolding(long long position) const;

  const FixtureDocument& document_;
  VLX::ReaderInternal::SettingsLimitations limitations_;
  size_t current_ = 0;
  FixturePage* page_ = nullptr;
};

class FixtureBuilder : public VLX::Reader::IBrevelDocumentBuilder {
 public:
  VLX::Reader::IDocumentInfo* createDocumentInfo(
      const char* path, VLX::Reader::EDocumentErrorType& error) const override;
  VLX::Reader::IBrevelDocument* createBrevelDocument(
      const char* path, VLX::Reader::EDocumentErrorType& error) const override;

 private:
  FixtureInfo* createFixtureInfo(const char* path, VLX::Reader::EDocumentErrorType& error) const;
};

}  // namespace fixturekind
