// The document hook: cuts the long column the engine lays a fragment out in
// into pages of the screen's height (width in vertical-rl text), anchored
// at byte locations of the book's source, and decides at paint time what
// belongs to the current page.
//
// Coordinates are logical: in horizontal text the absolute y; in vertical-rl
// text the page width minus the absolute x. Byte locations are those of the
// engine's nodes (Node::location, Node::getByteMap).
//
// Page vectors: pageTops_, pageStartByteLocations_, pageFlags_ and
// pageOffsets_ always have the same length. After a pagination they end with
// one terminal entry (the logical end of the content, the last content byte,
// offset 0), so a document of n pages has vectors of n + 1 entries and the
// last page number is pageVectorSize() - 1. currentPage_ is 1-based.
//
// Failure: a pagination whose position map would pass kMaxPositionMapRows
// rows, or cannot be allocated, leaves the page vectors as they were and
// returns false. Geometry answers 0 or false for nodes without renderers.
//
// Threads: the engine's thread only, inside layout, paint or host calls.
#pragma once

#include <vector>

#include "hooks/RendererIndex.h"
#include "platform/webengine/HookInterfaces.h"
#include "platform/webengine/IntPoint.h"

namespace WebCore {

class FrameView;
class InlineTextBox;
class Node;
class RenderBox;
class RenderObject;
class RenderText;
struct ByteMapEntry;

// Rows one position map may hold (one int per logical pixel row of the
// column). A column taller than this is not paginated.
inline constexpr int kMaxPositionMapRows = 1 << 23;

// Slot values of the position map besides byte locations.
inline constexpr int kMapFree = 0;
inline constexpr int kMapForcedBreak = -1;
inline constexpr int kMapLeadingEmpty = 2;

struct NodeVerticalRange {
  NodeVerticalRange() = default;
  NodeVerticalRange(int t, int b, int location) : top(t), bottom(b), byteLocation(location) {}
  int top = 0;
  int bottom = 0;
  int byteLocation = 0;
};

struct MarginDweller {
  MarginDweller(int p, int h) : position(p), height(h) {}
  int position;
  int height;
  bool operator<(const MarginDweller& o) const {
    return position != o.position ? position < o.position : height < o.height;
  }
};

// What one walk of the document collected for the position map.
struct PaginationRanges {
  std::vector<NodeVerticalRange> lines;
  std::vector<NodeVerticalRange> elements;
  std::vector<int> forcedBreaks;
  int largestBottom = 0;
  void raise(int bottom) {
    if (bottom > largestBottom) largestBottom = bottom;
  }
};

class DocumentHelperImpl : public DocumentHelper {
 public:
  DocumentHelperImpl();
  ~DocumentHelperImpl() override;
  DocumentHelperImpl(const DocumentHelperImpl&) = delete;
  DocumentHelperImpl& operator=(const DocumentHelperImpl&) = delete;

  // Engine slots.
  void PreProcess() override;
  bool isBookkeepingAttribute(std::u16string_view name) const override;
  void Process() override;
  void* self() override { return this; }
  void RenderImagePrePaint(RenderObject* image, int&, int&, bool& paint) override;
  void RenderLineBoxListPrePaint(InlineFlowBox* box, int logicalHeight, int logicalTop,
                                 bool& hasPages, bool& paint) override;
  void RenderBoxModelObjectPrePaint(RenderObject* renderer, int& x, int& y, int& width, int& height,
                                    bool& top, bool& bottom, bool& left, bool& right, bool& paint,
                                    bool keepEdges) override;

  // Host operations. The viewer's column hook overrides the first two.
  virtual bool paginationWithCalculate(int byteLocation, bool keepLocation);
  virtual bool changePageNumber(int delta);
  // Copies pageVectorSize() tops and start byte locations into the caller's
  // arrays (each may be null) and the current page number.
  void getPaginationInfo(int* tops, int* currentPage, int* startByteLocations) const;
  int pageVectorSize() const { return static_cast<int>(pageTops_.size()); }
  int getCurrentPageByteLocation() const;
  void getLastPageInfo(int* byteLocation, int* top) const;
  // pageTops_[i] + pageOffsets_[i]; 0 for an index outside the vectors.
  int getTopOfRenderedPage(int index) const;
  bool isElementOnPage(int y, int height) const;
  // The host ends the current page above the next page's top (a page laid
  // out again that reaches into the page the client was given): painting
  // stops at that logical row. 0 paints to the next page's top; a page
  // change resets it.
  void setShortPageEnd(int row) { shortPageEnd_ = row; }
  int shortPageEnd() const { return shortPageEnd_; }
  // (node index in the document, byte offset inside it); owned by the caller.
  IntPoint* getNodeLocation(int byteLocation, int startCount);
  int getByteLocation(IntPoint* nodeLocation);
  int getByteLocation(Node* node, int offset);
  void setMarginDwellerSize(float size) { marginDwellerSize_ = size; }
  void setPhysicalTopMargin(int margin) { physicalTopMargin_ = margin; }
  void setHeaderHeight(int height) { headerHeight_ = height; }
  int headerHeight() const { return headerHeight_; }
  void setIsFirstFrag(bool first) { isFirstFrag_ = first; }
  void setShouldHandleOrthogonalWritingModes(bool on) { shouldHandleOrthogonalWritingModes_ = on; }
  void deferPagination() { paginationDeferred_ = true; }
  // Whether paginations wait for flushPendingPagination.
  bool isPaginationDeferred() const { return paginationDeferred_; }
  void flushPendingPagination();
  void updatePosition(Node* node, int& x, int& y);

  // Page vectors and state, for the host's tools and tests.
  const std::vector<int>& pageTops() const { return pageTops_; }
  const std::vector<int>& pageStartByteLocations() const { return pageStartByteLocations_; }
  const std::vector<int>& pageFlags() const { return pageFlags_; }
  const std::vector<int>& pageOffsets() const { return pageOffsets_; }
  const std::vector<int>& forcedPageBreaks() const { return forcedPageBreaks_; }
  const std::vector<MarginDweller>& marginDwellers() const { return marginDwellers_; }
  int currentPage() const { return currentPage_; }
  int marginDwellerHeight() const { return marginDwellerHeight_; }
  bool isVertical() const { return vertical_; }
  int pageWidth() const { return pageWidth_; }
  // What the last pagination collected, before the map was made: its
  // ranges and dwellers as the walk found them, and where it started.
  const PaginationRanges& collectedRanges() const { return collected_; }
  const std::vector<MarginDweller>& collectedDwellers() const { return collectedDwellers_; }
  int collectedStartRow() const { return collectedStartRow_; }
  int collectedStartByte() const { return collectedStartByte_; }

  // Pagination steps.
  // Walks the laid-out document and collects its ranges and dwellers;
  // startBlockTop becomes the top of the outermost bordered block whose
  // first text is at startByte (-1 when there is none).
  void collectRanges(PaginationRanges& ranges, int startByte, int& startBlockTop);
  // Cuts the collected ranges into pages from startRow (anchored at
  // startByte); false (vectors untouched) when the map cannot be made.
  bool paginateRanges(PaginationRanges& ranges, int startByte, int startRow, int pageHeight,
                      int pageHeightWithHeader);
  int getPageNumberForStartByteLocation(int byteLocation) const;
  static int getPageNumberByBinarySearch(const std::vector<int>& values, int value);
  void gotoPage(int page);
  // For tests that drive paginateRanges alone.
  void setPaginationState(bool vertical, int pageWidth, int marginDwellerHeight,
                          std::vector<MarginDweller> dwellers);

  // Geometry.
  bool updateLogicalPosition(Node* node, int& top, int& bottom);
  bool logicalSpanOf(const RenderObject* renderer, int& top, int& bottom) const;
  // A box of the page as layout put it, where the content's transforms
  // show it on a horizontal page (ContentTransform.h): pagination, the
  // walker and painting then agree. Moved past the document's ends, it
  // stays where layout put it.
  IntRect shownBox(const RenderObject& renderer, const IntRect& box) const;
  static bool withinDocument(const RenderObject& renderer, const IntRect& box);
  // The page's cut of a box's rectangle (page pixels) and of its edges.
  void prePaintBox(int& x, int& y, int& width, int& height, bool& top, bool& bottom, bool& left,
                   bool& right, bool& paint, bool keepEdges);
  void getInlineTextPosition(const InlineTextBox* box, int& top, int& bottom) const;
  int checkForEmphasisStyle(const InlineTextBox* box, int& top, int& bottom) const;
  int getAbsoluteYForNode(Node* node, int byteOffset, int& imageByteLocation);
  int getAbsoluteYForNode(Node* node, int byteOffset);
  bool checkImageParentOverflow(const RenderObject* image, int& bottom);
  bool isInTable(Node* node);
  static bool isInCaption(const Node* node);
  bool isValidTextNode(const Node* node);
  static bool isValidImageNode(const Node* node);
  static bool isValidFigureNode(const Node* node);
  static bool isValidRubyNode(const Node* node);
  static Node* getContainingFigure(const Node* node);
  bool isRenderableNode(Node* node, int& byteLocation);
  static Node* getNextNodeToTraverse(const Node* node, bool skipChildren);
  static RenderObject* lookForContainingRubyRun(RenderObject* renderer);
  static RenderObject* nextRubyRun(RenderObject* ruby, RenderObject* previousRun);
  static bool isWithinRubyText(const RenderObject* renderer);
  void getRubyPosition(RenderObject* run, int& top, int& bottom, int& baseTop);
  bool checkForRubyText(RenderObject* renderer, int& top, int& height);
  Node* checkForRubyNode(Node* node);

  // Byte-offset conversions.
  int convertToByteOffsetInsideText(Node* node, int characterOffset, bool toLastByte = false);
  int convertToCharacterOffsetInsideText(Node* node, int byteOffset);
  static int findByteOffsetFromByteMap(int characterOffset, int nodeStart,
                                       const std::vector<ByteMapEntry>& map, bool toLastByte);
  static int findChacterOffsetFromByteMap(int byteOffset, int nodeStart,
                                          const std::vector<ByteMapEntry>& map);

  // Document scripts.
  void executeJavascript(const char* script);
  void clearBothForPageBreaks();
  void refreshDocumentIfRuby();
  void removeWhiteSpaceFromDocument();
  void appendWhiteSpaceToDocument();
  // Whether the end-of-document filler exists, ends the body and has the
  // size an append would give it now (so removing and appending it would
  // change nothing).
  bool fillerFitsThePage();
  void checkOrthogonalWritingModes();
  void preScanImagesInDocument();

  // The renderer of a node in the current render tree (null without one).
  RenderObject* rendererOf(const Node* node);
  // The frame view laying the document out (null without a frame).
  FrameView* frameView() const;

 protected:
  bool shouldDeferPagination();
  bool generatePaginationInfoByByteLocation(int startByte);
  void findPaginationPoint(int startRow, int endRow, int startByte, int endByte,
                           int firstPageHeight, int pageHeight);
  int advanceToNextPage(bool forward, int row, int h, bool& brokeAtForcedBreak);
  bool pageBreakExists(int& position, bool forward, int from, int h);
  int accountForMarginDweller(bool forward, int& row, int h, int& cursor, int limit);
  int getMarginAdjustedPageHeight(bool forward, int row, int h, int cursor);
  void updatePaginationVectors(bool forward, int top, int byteLocation, int shift, int flags);
  int searchPageStart(int from, int current, int h) const;
  // The byte location a page starting at the row's slot begins with: the
  // slot's own, or for the leading empty rows of the first fragment the
  // location of the content below them.
  int pageStartByte(int row) const;
  void removeEmptyPages();
  void findNewStartLocationWithElementRange(const std::vector<NodeVerticalRange>& ranges,
                                            int& startRow, int& startByte) const;
  void layOut();
  void markLayoutDirty();
  int logicalPageHeight(bool withHeader) const;
  // True on the last page, which runs on past its last line.
  bool onLastPage() const { return currentPage_ >= pageVectorSize() - 1; }
  // The logical row where painting of the current page ends; false when
  // it runs on (the last page, not ended short).
  bool paintedPageEnd(int& end) const;
  // Cuts a box's rectangle (document pixels) at the short page end; false
  // when nothing of it is left.
  bool clipToShortPageEnd(int& x, int& y, int& width, int& height, bool& bottom, bool& left,
                          bool keepEdges) const;
  bool isFirstLetterText(Node* text) const;
  void addTextLines(Node* node, RenderText* text, PaginationRanges& ranges);
  void addBorderedBlock(Node* node, RenderBox* block, PaginationRanges& ranges, int startByte,
                        int& startBlockTop);
  int textBoxByteOffset(Node* node, const InlineTextBox* box, bool last = false);
  void getInlineFlowBoxGeometry(InlineFlowBox* box, int& height, int& top, bool& empty);

  // Fields, in the hook's documented order.
  std::vector<int> pageTops_;
  std::vector<int> pageStartByteLocations_;
  std::vector<int> pageFlags_;
  std::vector<int> pageOffsets_;
  std::vector<int> forcedPageBreaks_;
  std::vector<MarginDweller> marginDwellers_;
  float marginDwellerSize_ = 0;
  int physicalTopMargin_ = 0;
  int marginDwellerHeight_ = 0;
  int headerHeight_ = 0;
  int currentPage_ = 0;
  bool isFirstFrag_ = false;
  bool vertical_ = false;
  int pageWidth_ = 0;
  bool paginationDeferred_ = false;
  bool paginationPending_ = false;
  bool shouldHandleOrthogonalWritingModes_ = false;
  int shortPageEnd_ = 0;

 private:
  // The position map of the pagination in progress (empty between them).
  std::vector<int> map_;
  // The byte location of the first content below the leading empty rows,
  // while they are marked in the map (0 otherwise).
  int leadingContentByte_ = 0;
  // A pagination is running: the layouts it makes are its own.
  bool paginating_ = false;
  // Where the first and last renderable content of a bordered block take
  // the block's edges (line ranges waiting for their extension).
  struct EdgeExtension {
    Node* node;
    int edge;
    bool top;
  };
  std::vector<EdgeExtension> edgeExtensions_;
  RendererIndex renderers_;
  PaginationRanges collected_;
  std::vector<MarginDweller> collectedDwellers_;
  int collectedStartRow_ = 0;
  int collectedStartByte_ = 0;
};

}  // namespace WebCore
