// The previewer's one open book: the document, its viewer and active-area
// manager, the word iterator and the small state behind taps, link areas,
// highlight and table-move rectangles and togglable stepping. It renders the
// current page off screen and writes it as a BMP file.
//
// Positions cross this interface as 32-bit signed integers: the low 32
// bits of a position going out, the integer sign-extended coming in.
//
// States: no book (document, viewer, manager, iterator all null) or a book
// open (document and iterator set; the viewer and its manager are made on
// demand). Without a book the queries give their defaults (-1, 0, false or
// null) and the setters only change the stored settings, which the next
// viewer receives. One thread: the caller serialises its calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "VLX/Graphics/IImageBuffer.h"
#include "VLX/Reader/IBrevelDocument.h"
#include "VLX/Reader/IDocumentViewer.h"
#include "VLX/Reader/ITogglablePageElement.h"
#include "VLX/Reader/IWordIterator.h"
#include "VLX/Reader/RenderingSettings.h"
#include "VLX/ReaderExtensions/ActiveAreaManager.h"
#include "ZTM/Foundation/ArgCallback.h"

namespace previewer {

// One rectangle of a link: kind 0 internal, 1 external; position the
// internal target (low 32 bits) or -1; url a copy for an external link.
struct PreviewActiveArea {
  int kind = 0;
  int x = 0, y = 0, width = 0, height = 0;
  int position = -1;
  std::unique_ptr<char[]> url;
};

// Captures the target of a link executed through the listing's manager.
class AACallBack {
 public:
  void copyPostion(VLX::Reader::Position position);
  void copyUrl(const char* url);
  void reset();
  long long position = -1;
  std::unique_ptr<char[]> url;
};

struct PreviewRect {
  int x = 0, y = 0, width = 0, height = 0;
};

class ReaderWindow {
 public:
  static constexpr int kMargin = 37;
  static constexpr int kVerticalMargin = 17;
  static constexpr int kLineSpacing = 5;
  static constexpr int kTableShiftActiveAreaSize = 15;
  static constexpr int kTableShiftSize = 20;
  // The program that opens external links unless the environment variable
  // PREVIEWER_URL_OPENER names another.
  static constexpr const char* kDefaultUrlOpener = "xdg-open";

  // Loads the fallback font file and, when its face is then valid, makes
  // it the settings' fallback face. Either argument may be null.
  ReaderWindow(const char* fallbackFontPath, const char* fallbackFontFace);
  ReaderWindow(const ReaderWindow&) = delete;
  ReaderWindow& operator=(const ReaderWindow&) = delete;
  virtual ~ReaderWindow();

  // Book life cycle. A null path changes nothing; otherwise the open book
  // is closed first, and false leaves no book open.
  bool openBook(const char* path);
  void cleanup();
  void initDocumentViewer();

  // Navigation; each switches every togglable element off first, the
  // gotos also end togglable mode.
  void nextPage();
  void previousPage();
  void gotoFirstPage();
  void gotoCover();
  void gotoTOC();
  void gotoStartReadingLocation();
  void gotoLocation(int location);
  void gotoPosition(int position);
  bool isNextPagePossible();
  bool isPreviousPagePossible();

  // Page and book queries. The texts are new copies the caller frees with
  // delete[]; null when the value is null or no book is open.
  int getCurStartPosition();
  int getCurEndPosition();
  int getCurrentPageType();
  int getReaderFormat() const;
  int getMaxLocation() const;
  int getLocationFromPosition(int position) const;
  bool hasTOCPage() const;
  bool hasBigCover() const;
  bool isFixedLayout();
  char* getBookTitle() const;
  char* getBaseLanguage() const;
  char* getPrimaryWritingMode() const;
  char* getXHMetadataAsString(int type) const;

  // Settings: each is applied as a whole to the viewer when there is one.
  void setMargin(int horizontal, int vertical);
  void setLineSpacing(int additional);
  void setFontSize(int size);
  void setSize(int width, int height);
  void setColumnSpacing(int space);
  void setColumnCount(int count);
  void setHDContentPreferred(bool preferred);
  void setLinkColor(int r, int g, int b);
  void setTextColor(int r, int g, int b);
  void setBgColor(int r, int g, int b);
  void setComicBook(bool comic) { comicBook_ = comic; }
  const VLX::Reader::RenderingSettings& getSettings() const { return settings_; }

  // Fonts; failures give false and leave the settings unchanged.
  bool isValidFont(const char* face) const;
  bool setDefaultFont(const char* face);
  bool setDefaultSansSerifFont(const char* face);
  bool loadCustomFont(const char* path, const char* face);
  // Reads `length` bytes at `bytes`; the registry keeps its own copy.
  bool loadCustomFontFromByteArray(const void* bytes, long long length, const char* face);

  // Word iterator.
  bool isWordIteratorNull() const;
  void wordIteratorFirst();
  void wordIteratorNext();
  void wordIteratorPrevious();
  void wordIteratorGotoPosition(int position);
  char* getWordIteratorItem() const;
  int getWordIteratorItemPosition() const;

  // Images: the search moves the viewer to the page where it finds one.
  int getNextImagePosition(int position);
  int getPreviousImagePosition(int position);
  // The image of the last tap that hit one: -1 and null without one.
  long long getImageDataLength() const;
  const unsigned char* getImageData() const;

  // Renders the current page and, with a path, writes it as a BMP file.
  // Always 1; with no viewer, or a page size whose bitmap cannot be made,
  // nothing is written.
  int drawPage(const char* path);

  // Togglable elements of the current page.
  bool isTogglableOnPageTurn();
  bool isNextTogglablePossible();
  bool isPreviousTogglablePossible();
  void refreshTogglableNavigationBounds();
  void toggleOffAllToggleElement();
  void toggleOnToggleElement(int ordinal);
  bool isAnyElementToggled();
  VLX::Reader::ITogglablePageElement* getTogglablePageElementFromPosition(long long position);
  void clearTogglable();

  // Taps, link areas and rectangles.
  int mouseUp(int x, int y, bool toggleFlag);
  int executeToggleAction(int x, int y,
                          const ZTM::Foundation::IArray<VLX::ReaderExtensions::IActiveArea>& areas);
  void getActiveAreas(std::vector<PreviewActiveArea>& list);
  int getHighLightRectanglesCount(int start, int end);
  void getHighLightRectangle(int index, int& x, int& y, int& width, int& height);
  int getTableMoveRectCount();
  void getTableMoveRect(int index, int& x, int& y, int& width, int& height);
  void tableMove(int direction);

  // Starts the URL opener on an http, https or mailto address (any other
  // is refused) without a shell, the URL its one argument, and waits.
  void openUrl(const char* url);
  void setUrlOpener(const char* program) { urlOpener_ = program ? program : ""; }

  // For tests: the viewer, or null.
  VLX::Reader::IDocumentViewer* getViewer() const { return viewer_.get(); }

 private:
  VLX::Reader::IDocumentPage* currentPage() const;
  void applySettings();
  void resetBookMargins(bool fixedLayout);
  void prepareMove(bool endMode);
  int findImageOnPage(int position, bool forward) const;
  bool stepTogglable(bool forward);
  template <typename F>
  void forEachTogglable(F&& f);
  static void takeRect(std::vector<PreviewRect>& rects, int index, int& x, int& y, int& width,
                       int& height);
  int tapOnArea(const ZTM::Foundation::IArray<VLX::ReaderExtensions::IActiveArea>& areas, int x,
                int y, bool toggleFlag);
  int tapOnElement(int x, int y, bool toggleFlag);

  // The manager of the link-area listing, with its capture and callbacks:
  // one per viewer, a page-changed listener of it, deleted after it.
  AACallBack capture_;
  ZTM::Foundation::ArgCallback<AACallBack, VLX::Reader::Position> capturePosition_;
  ZTM::Foundation::ArgCallback<AACallBack, const char*> captureUrl_;
  std::unique_ptr<VLX::ReaderExtensions::ActiveAreaManager> listingManager_;

  std::unique_ptr<VLX::Reader::IBrevelDocument> document_;
  std::unique_ptr<VLX::Reader::IDocumentViewer> viewer_;
  VLX::Reader::RenderingSettings settings_;
  std::unique_ptr<VLX::ReaderExtensions::ActiveAreaManager> areaManager_;
  std::unique_ptr<ZTM::Foundation::IArray<VLX::ReaderExtensions::IActiveArea>> lastHitAreas_;
  std::unique_ptr<VLX::Reader::IWordIterator> wordIterator_;
  std::vector<PreviewRect> tableMoveRects_;
  std::vector<PreviewRect> highlightRects_;
  bool forward_ = false;
  bool togglableMode_ = false;
  bool comicBook_ = false;
  int minOrdinal_ = -1;
  int maxOrdinal_ = -1;
  int currentOrdinal_ = 0;
  std::unique_ptr<VLX::Graphics::IImageBuffer> hitImage_;
  ZTM::Foundation::ArgCallback<ReaderWindow, const char*> urlCallback_;
  std::string urlOpener_;
};

}  // namespace previewer
