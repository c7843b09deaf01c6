/*
 * Draws one page of a book and lists its elements, in one of three forms: a cover image, a single
 * viewer's page, or two viewers' pages side by side. Except for the cover, drawing and element
 * refreshing both start with renderPageAs, which places the second viewer one page after the
 * primary and decides whether the two pair up; the matching layout is then sent to the viewers
 * before they are used. The second viewer, the last pairing decision, the current layout and the
 * rendering flag are shared state that const methods change too. A cover has to be loaded by
 * reloadCover before refreshCoverPageElements switches the page to it.
 */
#include "VLX/ReaderInternal/DocumentPageWebCore.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "VLX/Graphics/Bitmap.h"
#include "VLX/GraphicsInternal/ImageBuffer.h"
#include "VLX/GraphicsInternal/PageRenderingHelper.h"
#include "VLX/Reader/PageSnapshotInfo.h"
#include "VLX/ReaderInternal/DocumentViewerWebCore.h"
#include "VLX/ReaderInternal/FragmentLoader.h"
#include "VLX/ReaderInternal/MediaPageElements.h"
#include "VLX/ReaderInternal/PageElementsConversionWebCore.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "ZTM/Foundation/Buffer.h"
#include "ZTM/FoundationInternal/StringUtilsInternal.h"

namespace VLX {
namespace ReaderInternal {

using GraphicsInternal::PageRenderingHelper;
using Reader::IDocumentPage;
using Reader::Position;

namespace {

// The cover as the page composer takes a centred image: rows bottom-up,
// blue, green, red, each row padded to a multiple of 4 bytes.
std::vector<unsigned char> coverRows(const platform::Image& image) {
  const uint32_t w = image.GetWidth(), h = image.GetHeight();
  // Rounds the row length up to a multiple of 4: a width of 5 needs 15 bytes and gets 16. The
  // vector starts zeroed, so the padding bytes are 0.
  const size_t stride = (size_t{w} * 3 + 3) & ~size_t{3};
  std::vector<unsigned char> rows(stride * h, 0);
  for (uint32_t y = 0; y < h; ++y) {
    // Image row 0 goes to the last row of the buffer, which gives the bottom-up order.
    unsigned char* row = &rows[stride * (h - 1 - y)];
    for (uint32_t x = 0; x < w; ++x) {
      const platform::ImageColor c = image.GetPixelColor(x, y);
      row[x * 3] = c.b;
      row[x * 3 + 1] = c.g;
      row[x * 3 + 2] = c.r;
    }
  }
  return rows;
}

// Gives the overlap of two rectangles. Those that only touch along an edge count as not
// overlapping, and out is left unchanged when the result is false.
bool cutToContent(const ZTM::Foundation::Rectangle& a, const ZTM::Foundation::Rectangle& b,
                  ZTM::Foundation::Rectangle& out) {
  const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const int right = std::min(a.x + a.width, b.x + b.width);
  const int bottom = std::min(a.y + a.height, b.y + b.height);
  if (right <= left || bottom <= top) return false;
  out = ZTM::Foundation::Rectangle(left, top, right - left, bottom - top);
  return true;
}

}  // namespace

DocumentPageWebCore::DocumentPageWebCore(IPageViewerWebCore* viewer,
                                         Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content,
                                         Tavo8SDK::ManagedPtr<Tavo8SDK::IMetadataProvider> metadata,
                                         const Reader::IRenderingSettings* settings,
                                         const Reader::ISettingsLimitations* limitations,
                                         const BrevelDocument* document,
                                         const TargetedResourceSelector* selector,
                                         IPageViewerFactoryWebCore* factory)
    : DocumentPage(settings, limitations),
      viewer(viewer),
      settings(settings),
      contentProvider(content),
      metadataProvider(metadata),
      coverImageId("-1"),
      document(document),
      selector(selector),
      factory(factory) {
  const char* language = document ? info().getBaseLanguage() : nullptr;
  // Only "ja" exactly, or a language that starts with "zh" such as "zh-Hant", gets a word
  // iterator. In other books, and when the provider returns an error, wordIterator stays unset and
  // the element conversion receives a null pointer for it.
  const bool cjk =
      language && (std::strcmp(language, "ja") == 0 || std::strncmp(language, "zh", 2) == 0);
  if (cjk && contentProvider != nullptr) {
    Tavo8SDK::ManagedPtr<Tavo8SDK::IWordIterator> iterator;
    if (contentProvider->getWordIterator(iterator, 0, true) == 0) wordIterator = iterator;
  }
}

DocumentPageWebCore::~DocumentPageWebCore() {
  // The destructor body runs before the members are destroyed, so the second viewer goes while the
  // content provider it may load from is still held here. The primary viewer is a plain pointer
  // and is not deleted.
  secondViewer.reset();
}

// Does nothing when a second viewer exists, so repeated calls are cheap. One is created only for a
// two-column, fixed-layout page whose type belongs to facing pages or a spread, and only with a
// factory and settings on the primary viewer. Without a selector the new viewer is kept but gets
// no fragment loader here.
void DocumentPageWebCore::createSecondVistrelIfNeeded(unsigned int pageType) const {
  if (secondViewer || columns() != 2 || !factory || !viewer->getSettings()) return;
  if (!info().isFixedLayout() ||
      !(pageType & IDocumentPage::kPageTypeFixedLayoutFacingPagesOrDoublePageSpread))
    return;
  secondViewer = factory->createViewer(*viewer->getSettings(), true, info().getBaseLanguage());
  if (!secondViewer || !selector) return;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> content = contentProvider;
  secondViewer->setFragmentLoader(
      new FragmentLoader(secondViewer->createDOMUpdater(), content, *selector));
}

// Returns the pairing decision and the primary page's own type. The second viewer is sent to the
// primary's page top and moved on by one page, so it follows the primary wherever that has gone
// since the last call. A decision of 0 means a single page, even if a second viewer still exists
// afterwards.
std::pair<unsigned int, unsigned int> DocumentPageWebCore::renderPageAs() const {
  const unsigned int pageType =
      PageRenderingHelper::getPageType(coverPage, info(), viewer->getFragmentLoader());
  createSecondVistrelIfNeeded(pageType);
  // Cleared before the early returns, so that a decision made for an earlier page does not survive
  // them.
  lastRenderAs = 0;
  if (!secondViewer || columns() != 2 || !viewer->getSettings()) return {0, pageType};
  secondViewer->applySettings(*viewer->getSettings(), false);
  secondViewer->gotoPosition(static_cast<unsigned int>(viewer->getPageTopByteLocation()));
  // On the last page there is nothing to pair with, so the second viewer is dropped and the page
  // is shown alone.
  if (!secondViewer->hasNextPage()) {
    secondViewer.reset();
    return {0, pageType};
  }
  bool notFirst = false;
  secondViewer->nextPage(notFirst);
  const unsigned int second =
      PageRenderingHelper::getPageType(coverPage, info(), secondViewer->getFragmentLoader());
  lastRenderAs = renderAsType(pageType, second);
  return {lastRenderAs, pageType};
}

// Tests the viewer and the column count as well as the decision, because the second viewer may
// have been released since renderAs was worked out.
bool DocumentPageWebCore::isTwoPageView(unsigned int renderAs) const {
  return secondViewer && columns() == 2 &&
         (renderAs & IDocumentPage::kPageTypeFixedLayoutFacingPagesOrDoublePageSpread);
}

// A nonzero reading direction puts the primary, earlier page on the left; zero puts it on the
// right. Call leftViewer and rightViewer only once isTwoPageView holds, as one of them returns
// null without a second viewer.
IPageViewerWebCore* DocumentPageWebCore::leftViewer() const {
  return info().getReadingDirection() ? viewer : secondViewer.get();
}

IPageViewerWebCore* DocumentPageWebCore::rightViewer() const {
  return info().getReadingDirection() ? secondViewer.get() : viewer;
}

void DocumentPageWebCore::activatePerViewerSettings() const {
  if (!info().isFixedLayout()) return;
  const SingleLayout wanted =
      computeSingleLayout(settings->getWidth(), settings->getHeight(),
                          settings->getHorizontalMargin(), settings->getVerticalMargin(),
                          getOriginalWidthOrDefault(info()), getOriginalHeightOrDefault(info()));
  // Skips the update when the viewer already has this layout. The mode is compared too: after a
  // two-page view the primary still has the pair's page size, so the single layout has to be sent
  // again even if its numbers are the same as before.
  if (layoutMode == 1 && wanted == singleLayout) return;
  singleLayout = wanted;
  layoutMode = 1;
  viewer->updateSettingsForFixedLayout(wanted.contentWidth, wanted.contentHeight, wanted.scale);
}

void DocumentPageWebCore::activatePerPageSettings(unsigned int pageType) const {
  if (!info().isFixedLayout()) return;
  // The space between columns is set aside only for facing pages. A spread gets 0, as its two
  // halves form one picture.
  const int gap = (pageType & IDocumentPage::kPageTypeFixedLayoutFacingPages)
                      ? settings->getSpaceBetweenColumns()
                      : 0;
  const PairLayout wanted =
      computePairLayout(settings->getWidth(), settings->getHeight(), gap,
                        getOriginalWidthOrDefault(info()), getOriginalHeightOrDefault(info()));
  if (layoutMode == 2 && wanted == pairLayout) return;
  pairLayout = wanted;
  layoutMode = 2;
  // Both viewers get the same page size and scale, which keeps the two halves level with each
  // other.
  if (secondViewer)
    secondViewer->updateSettingsForFixedLayout(wanted.pageWidth, wanted.pageHeight, wanted.scale);
  viewer->updateSettingsForFixedLayout(wanted.pageWidth, wanted.pageHeight, wanted.scale);
}

// Hands the cover's rows to compose, which supplies the drawing target. The rows live only until
// this method returns, so compose must not keep the pointer. The result is false when no cover has
// been loaded.
bool DocumentPageWebCore::renderCover(
    const std::function<bool(const unsigned char*, size_t, int, int)>& compose) const {
  if (!coverImage.IsValid()) return false;
  const std::vector<unsigned char> rows = coverRows(coverImage);
  rendering = true;
  const bool done = compose(rows.data(), rows.size(), static_cast<int>(coverImage.GetWidth()),
                            static_cast<int>(coverImage.GetHeight()));
  rendering = false;
  return done;
}

bool DocumentPageWebCore::render(Graphics::IBitmap& bitmap, Graphics::EColorByteOrder order, double,
                                 double, double) const {
  // Refuses a nested call while a viewer or the cover is being drawn. The flag is raised only
  // around the drawing itself, after the layout has been set.
  if (rendering) return false;
  const int W = settings->getWidth(), H = settings->getHeight();
  if (coverPage)
    return renderCover([&](const unsigned char* rows, size_t length, int w, int h) {
      // The 3 is the cover's bytes per pixel, matching coverRows; the single-page path below
      // passes 4.
      return PageRenderingHelper::renderPage(rows, length, Graphics::eColorByteOrderBGRX, w, h,
                                             bitmap, order, *settings, 3, true);
    });
  const auto [renderAs, pageType] = renderPageAs();
  if (isTwoPageView(renderAs)) {
    activatePerPageSettings(pageType);
    rendering = true;
    // Starts as the requested order and is passed to both viewers, which can change it. The bitmap
    // is told the resulting order only when both halves succeed.
    Graphics::EColorByteOrder written = order;
    bool done = leftViewer()->render(bitmap.getPixels(), pairLayout.left, pairLayout.top, W, H,
                                     true, written);
    if (done)
      done = rightViewer()->render(bitmap.getPixels(), W - pairLayout.pageWidth - pairLayout.left,
                                   pairLayout.top, W, H, false, written);
    rendering = false;
    if (done) bitmap.setColorByteOrder(written);
    return done;
  }
  activatePerViewerSettings();
  const int cw = W - 2 * settings->getHorizontalMargin();
  const int ch = H - 2 * settings->getVerticalMargin();
  // Margins that use up the page leave nothing to draw: at W 600, a horizontal margin of 300 gives
  // cw 0 and the call fails before a bitmap is made.
  if (cw <= 0 || ch <= 0) return false;
  Graphics::Bitmap content(cw, ch);
  if (!content.getPixels()) return false;
  Graphics::EColorByteOrder written = order;
  rendering = true;
  // The viewer draws the content without margins into a bitmap of its own, at (0, 0). The page
  // helper then places it on the target and converts from the written order to the requested one.
  bool done = viewer->render(content.getPixels(), 0, 0, cw, ch, false, written);
  rendering = false;
  if (done)
    done = PageRenderingHelper::renderPage(content.getPixels(), size_t{4} * cw * ch, written, cw,
                                           ch, bitmap, order, *settings, 4, false);
  // A single page no longer needs the second viewer. A later renderPageAs creates it again if the
  // page type calls for one.
  secondViewer.reset();
  return done;
}

// Draws the window x, y, width, height of the page straight into a native context. The cover and
// two-page paths match the bitmap version, but a single page needs no intermediate bitmap: the
// margins are painted first and the viewer then fills only the part of the window that lies inside
// them.
bool DocumentPageWebCore::render(Graphics::NativeGraphicsContext context, int x, int y, int width,
                                 int height, double, double, double) const {
  if (rendering) return false;
  const int W = settings->getWidth(), H = settings->getHeight();
  if (coverPage)
    return renderCover([&](const unsigned char* rows, size_t length, int w, int h) {
      return PageRenderingHelper::renderPage(rows, length, Graphics::eColorByteOrderBGRX, w, h,
                                             context, x, y, width, height, *settings, 3, true);
    });
  const auto [renderAs, pageType] = renderPageAs();
  if (isTwoPageView(renderAs)) {
    activatePerPageSettings(pageType);
    rendering = true;
    bool done = leftViewer()->render(context, pairLayout.left, pairLayout.top, x, y, W, H, true);
    if (done)
      done = rightViewer()->render(context, W - pairLayout.pageWidth - pairLayout.left,
                                   pairLayout.top, x, y, W, H, false);
    rendering = false;
    return done;
  }
  activatePerViewerSettings();
  const int hm = settings->getHorizontalMargin(), vm = settings->getVerticalMargin();
  PageRenderingHelper::drawMargins(context, *settings,
                                   ZTM::Foundation::Rectangle(x, y, width, height), vm, vm, hm, hm,
                                   IDocumentPage::kPageTypeUnknown);
  ZTM::Foundation::Rectangle cut;
  // With margins 20 and 30 on a 600 x 800 page, a window of the full width starting at y 100 with
  // height 200 is cut to (20, 100, 560, 200), and the viewer is asked for its content from (0,
  // 70). A window wholly within the margins leaves done false, although the margins have been
  // drawn.
  bool done = cutToContent(ZTM::Foundation::Rectangle(x, y, width, height),
                           ZTM::Foundation::Rectangle(hm, vm, W - 2 * hm, H - 2 * vm), cut);
  if (done) {
    rendering = true;
    done =
        viewer->render(context, cut.x, cut.y, cut.x - hm, cut.y - vm, cut.width, cut.height, false);
    rendering = false;
  }
  secondViewer.reset();
  return done;
}

// Adds one viewer's elements to this page, shifted by dx and dy. It does not clear the list,
// because a two-page view calls it once for each half; the caller clears first.
void DocumentPageWebCore::refreshPageElements(IPageViewerWebCore& from, int dx, int dy,
                                              bool twoPages) {
  const WebCoreRenderingSettings* own = from.getSettings();
  ViewerPageFrame frame;
  frame.dx = dx;
  frame.dy = dy;
  frame.horizontal = from.isHorizontal();
  frame.top = from.getLogicalPageTop();
  frame.bottom = from.getLogicalPageBottom();
  // In horizontal writing the viewer lends its elements already moved up
  // by its page top: the band starts at the page's own top, or every page
  // after the first would lose its elements and shift the rest twice.
  if (frame.horizontal) {
    // A page from 1200 to 2000 becomes the band 0 to 800. The bottom has to be changed before top
    // is set to 0. Vertical writing keeps the viewer's own values.
    frame.bottom -= frame.top;
    frame.top = 0;
  }
  frame.width = own ? own->width : 0;
  frame.height = own ? own->height : 0;
  // Only a single page lies inside the margins: the pages of a two-page
  // view are drawn at their offsets, the left one possibly at (0, 0).
  if (!twoPages) {
    frame.horizontalMargin = settings->getHorizontalMargin();
    frame.verticalMargin = settings->getVerticalMargin();
  }
  std::vector<WebCorePageElement> elements;
  from.getElements(elements);
  PageConversionSources sources;
  sources.content = contentProvider.get();
  sources.words = wordIterator.get();
  sources.viewer = &from;
  convertPageElements(elements, frame, sources, *this);
}

void DocumentPageWebCore::refreshPageElements() {
  clear();
  // Has to come before renderPageAs, which passes the flag on when it asks for the page types.
  coverPage = false;
  const auto [renderAs, pageType] = renderPageAs();
  // A second viewer whose page does not pair with the primary's is not
  // shown: its elements would be hit on a page that is not drawn.
  if (isTwoPageView(renderAs)) {
    activatePerPageSettings(pageType);
    // Left before right fixes the order of the element list, which the position methods have to
    // allow for.
    refreshPageElements(*leftViewer(), pairLayout.left, pairLayout.top, true);
    refreshPageElements(*rightViewer(),
                        settings->getWidth() - pairLayout.pageWidth - pairLayout.left,
                        pairLayout.top, true);
    return;
  }
  activatePerViewerSettings();
  refreshPageElements(*viewer, 0, 0, false);
}

// Loads the cover and fits it into the page less its margins. The old cover is dropped first, so a
// failure leaves an invalid image and the id "-1", and renderCover then returns false.
bool DocumentPageWebCore::reloadCover() {
  coverImage = platform::Image();
  coverImageId = "-1";
  if (metadataProvider == nullptr) return false;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IResource> resource;
  if (metadataProvider->getBigCoverArt(resource) != 0 || resource == nullptr) return false;
  auto* bytes = new ZTM::Foundation::Buffer(resource->getContent(), resource->getContentLength());
  std::unique_ptr<GraphicsInternal::ImageBuffer> sniffed(
      GraphicsInternal::ImageBuffer::createImageBuffer(bytes, document));
  if (!sniffed) return false;
  int decoder = 0;
  switch (sniffed->getType()) {
    case 1:
      decoder = platform::kImageBmp;
      break;
    case 2:
      decoder = platform::kImageGif;
      break;
    case 3:
      decoder = platform::kImageJpeg;
      break;
    case 5:
      decoder = platform::kImagePng;
      break;
    // Other types keep decoder 0 and are left for Decode to accept or reject.
    default:
      break;
  }
  const int boxWidth = settings->getWidth() - 2 * settings->getHorizontalMargin();
  const int boxHeight = settings->getHeight() - 2 * settings->getVerticalMargin();
  int width = 0, height = 0;
  // Uses the size found by sniffing, so an image that cannot fit is turned away before it is
  // decoded. A 1 x 5000 image in a 600 x 800 box comes out with width 800 / 5000, cut to 0, and is
  // rejected.
  if (!fitCover(boxWidth, boxHeight, sniffed->getWidth(), sniffed->getHeight(), width, height) ||
      width < 1 || height < 1)
    return false;
  // Decoded into a local image, so that coverImage is set only after decoding, conversion and
  // resizing have all succeeded.
  platform::Image image;
  if (!image.Decode(resource->getContent(), resource->getContentLength(), decoder) ||
      !image.IncreaseBpp(24) || !image.Resample(width, height, 2))
    return false;
  coverImage = std::move(image);
  const char* id = resource->getResourceId();
  // A cover without an id gets "", which keeps it distinct from the "-1" of no cover.
  coverImageId = id ? id : "";
  return true;
}

// Makes the cover the page's only element. Call it after a successful reloadCover, since the size
// comes from coverImage. Both positions are 0, and setting coverPage sends later drawing down the
// cover path.
void DocumentPageWebCore::refreshCoverPageElements() {
  clear();
  coverPage = true;
  const ZTM::Foundation::Rectangle place =
      placeCover(settings->getWidth(), settings->getHeight(),
                 static_cast<int>(coverImage.GetWidth()), static_cast<int>(coverImage.GetHeight()));
  addElement(new ImagePageElement(
      coverImageId.getData() ? coverImageId.getData() : "", PageElementBoundary("", place, false),
      PositionUtils::createPosition(0), PositionUtils::createPosition(0)));
}

Position DocumentPageWebCore::getFirstPositionId() const {
  const auto& elements = getElements();
  if (coverPage)
    return elements.getCount() ? elements.getItem(0).getId() : Reader::kInvalidPositionId;
  // The left page's elements come first; in a right-to-left book that is
  // the later page of the two, so a two-page view starts at its earliest.
  const long long first =
      showsTwoPageView() ? earliestContentPosition(elements) : firstContentPosition(elements);
  return PositionUtils::createPosition(first >= 0 ? first : viewer->getPageTopByteLocation());
}

bool DocumentPageWebCore::showsTwoPageView() const {
  // Called for its effect, not its result: it makes sure the pairing has been worked out at least
  // once, so that lastRenderAs can be read.
  getPageType();
  return isTwoPageView(lastRenderAs);
}

Position DocumentPageWebCore::getLastPositionId() const {
  // Only a page shown beside the primary's ends the view; a second viewer
  // left on an unpaired page would make the next turn skip the page.
  if (showsTwoPageView())
    return PositionUtils::createPosition(secondViewer->getPageBottomByteLocation());
  const auto& elements = getElements();
  if (elements.getCount()) return elements.getItem(elements.getCount() - 1).getEndId();
  return PositionUtils::createPosition(viewer->getPageBottomByteLocation());
}

unsigned int DocumentPageWebCore::getPageType() const {
  if (cachedPageType_ != kPageTypeNotWorkedOut) return cachedPageType_;
  // Not just a lookup the first time: it can create, move or drop the second viewer and it sets
  // lastRenderAs.
  const auto [renderAs, pageType] = renderPageAs();
  // The base keeps the cache; working it out does not change the page.
  const_cast<DocumentPageWebCore*>(this)->cachedPageType_ = pageTypeOf(renderAs, pageType);
  return cachedPageType_;
}

Position DocumentPageWebCore::getTopPositionId() const {
  return PositionUtils::createPosition(coverPage ? 0 : viewer->getPageTopByteLocation());
}

// Returns a new object that the caller takes over. A cover, or a page without tables, gets a null
// buffer and just the start position.
Reader::IPageSnapshotInfo* DocumentPageWebCore::createPageSnapshotInfo() const {
  const Position start =
      PositionUtils::createPosition(coverPage ? 0 : viewer->getPageTopByteLocation());
  const std::vector<uint8_t> bytes =
      coverPage ? std::vector<uint8_t>() : buildPageSnapshot(getElements());
  if (bytes.empty()) return new Reader::PageSnapshotInfo(start, nullptr);
  const ZTM::Foundation::Buffer buffer(bytes.data(), static_cast<unsigned long>(bytes.size()));
  return new Reader::PageSnapshotInfo(start, &buffer);
}

ZTM::Foundation::UString DocumentPageWebCore::getFileName() const {
  return document ? ZTM::FoundationInternal::extractFileName(document->getPath())
                  : ZTM::Foundation::UString();
}

ZTM::Foundation::UString DocumentPageWebCore::getFilePath() const {
  return document ? document->getPath() : ZTM::Foundation::UString();
}

long long DocumentPageWebCore::getFirstLocation() const {
  // Converts the first position of the view, so in a two-page view the location is that of the
  // earlier page. Without a document the result is 0.
  return document ? info().getLocationFromPositionId(getFirstPositionId()) : 0;
}

long long DocumentPageWebCore::getLastLocation() const {
  return document ? info().getLocationFromPositionId(getLastPositionId()) : 0;
}

}  // namespace ReaderInternal
}  // namespace VLX
