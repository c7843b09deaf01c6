// The version-8 viewer over the viewer library's own viewers, on a corpus
// book of the sdk_books fixture, on a small screen: walking forward with
// prepared neighbours and back again passes the same page tops, the pool
// stays bounded, and the pages' words are the content SDK's words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Tavo8SDK/books/SdkBooks.h"
#include "VLX/Graphics/Bitmap.h"
#include "VLX/Reader/IDocumentPage.h"
#include "VLX/Reader/IPageSnapshotInfo.h"
#include "VLX/Reader/ITablePageElement.h"
#include "VLX/Reader/RenderingSettings.h"
#include "VLX/ReaderInternal/BrevelDocumentBuilderWebCore.h"
#include "VLX/ReaderInternal/BrevelDocumentWebCore.h"
#include "VLX/ReaderInternal/DocumentPageWebCore.h"
#include "VLX/ReaderInternal/DocumentViewerWebCore.h"
#include "VLX/ReaderInternal/PageViewerVistrel.h"
#include "VLX/ReaderInternal/PositionData.h"

namespace {

using VLX::ReaderInternal::DocumentViewerWebCore;

// A corpus or fixture book opened through the version-8 document builder,
// with a viewer of the given page size (null members when either fails).
struct OpenedBook {
  std::unique_ptr<VLX::Reader::IBrevelDocument> document;
  std::unique_ptr<VLX::Reader::IDocumentViewer> viewer;
};

OpenedBook openBook(const std::string& path, int width, int height) {
  VLX::ReaderInternal::PageViewerFactoryVistrel::install();
  OpenedBook opened;
  VLX::Reader::EDocumentErrorType error = VLX::Reader::kDocumentErrorNone;
  opened.document.reset(VLX::ReaderInternal::BrevelDocumentBuilderWebCore().createBrevelDocument(
      path.c_str(), error));
  if (!opened.document) return opened;
  VLX::Reader::RenderingSettings settings;
  settings.setWidth(width);
  settings.setHeight(height);
  opened.viewer.reset(opened.document->createViewer(settings, nullptr, true));
  return opened;
}

struct Walk {
  std::vector<int> tops;         // the viewer's page top per page, forward
  std::vector<int> backTops;     // the same walking back, in book order
  std::vector<long long> words;  // word element starts, forward, in page order
  std::vector<long long> wordEnds;
  int largestPool = 0;
};

void appendWords(const VLX::Reader::IDocumentPage& page, Walk& walk) {
  const auto& elements = page.getElements();
  for (unsigned long i = 0; i < elements.getCount(); ++i)
    if (elements.getItem(i).getType() == VLX::Reader::IPageElement::eElementWord) {
      walk.words.push_back(elements.getItem(i).getId().getData().getInt64());
      walk.wordEnds.push_back(elements.getItem(i).getEndId().getData().getInt64());
    }
}

Walk walkBook(const VLX::Reader::IBrevelDocument& document, int width, int height) {
  Walk walk;
  VLX::Reader::RenderingSettings settings;
  settings.setWidth(width);
  settings.setHeight(height);
  std::unique_ptr<VLX::Reader::IDocumentViewer> made(
      document.createViewer(settings, nullptr, true));
  auto* viewer = dynamic_cast<DocumentViewerWebCore*>(made.get());
  if (!viewer) return walk;
  do {
    walk.tops.push_back(viewer->getCurrentPageViewer()->getPageTopByteLocation());
    appendWords(*viewer->getCurrentPage(), walk);
    viewer->getNextPage();
    viewer->getPreviousPage();
    walk.largestPool = std::max(walk.largestPool, viewer->getPoolSize());
  } while (walk.tops.size() < 500 && viewer->nextPage());
  do {
    walk.backTops.push_back(viewer->getCurrentPageViewer()->getPageTopByteLocation());
    walk.largestPool = std::max(walk.largestPool, viewer->getPoolSize());
  } while (walk.backTops.size() < 500 && viewer->previousPage() &&
           !viewer->getCurrentWebCorePage()->isCoverPage());
  std::reverse(walk.backTops.begin(), walk.backTops.end());
  return walk;
}

class ViewerVistrel : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    VLX::ReaderInternal::PageViewerFactoryVistrel::install();
    const std::string book = sdkbooks::books_dir() + "/trees.qxj3";
    VLX::Reader::EDocumentErrorType error = VLX::Reader::kDocumentErrorNone;
    document = VLX::ReaderInternal::BrevelDocumentBuilderWebCore().createBrevelDocument(
        book.c_str(), error);
    if (!document) return;
    walks = new std::vector<Walk>{walkBook(*document, 400, 500)};
  }
  static void TearDownTestSuite() {
    delete walks;
    walks = nullptr;
    delete document;
    document = nullptr;
  }
  static VLX::Reader::IBrevelDocument* document;
  static std::vector<Walk>* walks;
};

VLX::Reader::IBrevelDocument* ViewerVistrel::document = nullptr;
std::vector<Walk>* ViewerVistrel::walks = nullptr;

TEST_F(ViewerVistrel, WalkingBackPassesTheSamePagesWithThePoolBounded) {
  ASSERT_TRUE(walks);
  for (const Walk& walk : *walks) {
    ASSERT_GT(walk.tops.size(), 2u);
    EXPECT_TRUE(std::is_sorted(walk.tops.begin(), walk.tops.end()));
    EXPECT_EQ(walk.backTops, walk.tops);
    EXPECT_EQ(walk.largestPool, DocumentViewerWebCore::kMaxPoolSize);
  }
}

// Every word the content SDK lists starts a word element, in order, each
// once; the viewer may split a word at its punctuation, never across two.
TEST_F(ViewerVistrel, PagesHoldEverySdkWordOnceInOrder) {
  ASSERT_TRUE(walks);
  std::vector<std::pair<long long, long long>> sdk;
  std::istringstream lines(sdkbooks::bookdump("sdkwords " + sdkbooks::books_dir() + "/trees.qxj3"));
  std::string kind, rest;
  long long start = 0, end = 0;
  while (lines >> kind) {
    if (kind == "word" && lines >> start >> end) sdk.emplace_back(start, end);
    std::getline(lines, rest);
  }
  ASSERT_FALSE(sdk.empty());
  for (const Walk& walk : *walks) {
    EXPECT_TRUE(std::is_sorted(walk.words.begin(), walk.words.end()));
    EXPECT_EQ(std::adjacent_find(walk.words.begin(), walk.words.end()), walk.words.end());
    size_t at = 0;
    for (const auto& [s, e] : sdk) {
      while (at < walk.words.size() && walk.words[at] < s) ++at;
      ASSERT_LT(at, walk.words.size()) << "word at " << s << " lost";
      ASSERT_EQ(walk.words[at], s) << "word at " << s;
      ASSERT_LE(walk.wordEnds[at], e) << "word at " << s;
    }
  }
}

}  // namespace

namespace {

// A fixed-layout book on one column: every turn shows the next skeleton,
// forward to the last and back to the first.
TEST(ViewerVistrelFixedLayout, EachTurnShowsTheNextSkeleton) {
  OpenedBook opened = openBook(sdkbooks::books_dir() + "/svg-in-spine.qxj3", 600, 800);
  ASSERT_TRUE(opened.document);
  auto* viewer = dynamic_cast<DocumentViewerWebCore*>(opened.viewer.get());
  ASSERT_TRUE(viewer);
  auto shown = [&] {
    return viewer->getCurrentPageViewer()->getFragmentLoader()->getFirstLoadedPosition();
  };
  std::vector<long long> forward{shown()};
  while (forward.size() < 50 && viewer->nextPage()) forward.push_back(shown());
  std::vector<long long> back{shown()};
  while (back.size() < 50 && viewer->previousPage() &&
         !viewer->getCurrentWebCorePage()->isCoverPage())
    back.push_back(shown());
  std::reverse(back.begin(), back.end());
  EXPECT_EQ(forward.size(), 6u);  // the book's six skeletons
  EXPECT_TRUE(std::adjacent_find(forward.begin(), forward.end(), std::greater_equal<long long>()) ==
              forward.end());
  EXPECT_EQ(back, forward);
}

// The pictures whose only content is a photograph the picture names (pages
// 2, 5 and 6) show it: most of the page is not white.
TEST(ViewerVistrelFixedLayout, PicturePagesShowThePhotographsTheyName) {
  OpenedBook opened = openBook(sdkbooks::books_dir() + "/svg-in-spine.qxj3", 600, 800);
  ASSERT_TRUE(opened.document);
  VLX::Reader::IDocumentViewer* viewer = opened.viewer.get();
  ASSERT_TRUE(viewer);
  for (int page = 1; page <= 6; ++page) {
    if (page == 2 || page == 5 || page == 6) {
      SCOPED_TRACE("page " + std::to_string(page));
      VLX::Graphics::Bitmap bitmap(600, 800);
      ASSERT_TRUE(bitmap.getPixels());
      std::memset(bitmap.getPixels(), 0xFF, 600 * 800 * 4);
      viewer->getCurrentPage()->render(bitmap, VLX::Graphics::eColorByteOrderRGBA, 0.0, 0.0, 1.0);
      const unsigned char* p = bitmap.getPixels();
      long notWhite = 0;
      for (long i = 0; i < 600 * 800; ++i)
        notWhite += p[4 * i] < 0xF0 || p[4 * i + 1] < 0xF0 || p[4 * i + 2] < 0xF0;
      EXPECT_GT(notWhite, 600 * 800 / 2);
    }
    if (page < 6) {
      ASSERT_TRUE(viewer->nextPage());
    }
  }
}

}  // namespace

namespace {

using VLX::Reader::ITablePageElement;

// The tables of the current page that can slide, by position.
std::vector<std::pair<long long, ITablePageElement*>> slidingTables(
    VLX::Reader::IDocumentViewer& viewer) {
  std::vector<std::pair<long long, ITablePageElement*>> out;
  auto& elements = viewer.getCurrentPage()->getElements();
  for (unsigned long i = 0; i < elements.getCount(); ++i) {
    // The page's elements are its own; a table slides through its element.
    auto* table = const_cast<ITablePageElement*>(static_cast<const ITablePageElement*>(
        elements.getItem(i).getUnsafeItem(VLX::Reader::IPageElement::eElementTable)));
    if (table && table->getHorizontalShiftMax() > table->getHorizontalShiftMin())
      out.emplace_back(elements.getItem(i).getId().getData().getInt64(), table);
  }
  return out;
}

// A page whose wide tables were slid, left and restored from its snapshot,
// shows every table slid as before.
TEST(ViewerVistrelTables, SnapshotRestoresTheSlides) {
  OpenedBook opened =
      openBook(sdkbooks::books_dir() + "/opf-fixtures/wide-table/wide-table.tavo", 240, 800);
  ASSERT_TRUE(opened.document);
  VLX::Reader::IDocumentViewer* viewer = opened.viewer.get();
  ASSERT_TRUE(viewer);
  int turns = 0;
  while (slidingTables(*viewer).empty() && turns++ < 100 && viewer->nextPage()) {
  }
  auto tables = slidingTables(*viewer);
  ASSERT_FALSE(tables.empty()) << "no sliding table at 240 px";
  tables.front().second->shiftTable(30, ITablePageElement::eShiftRight);
  std::vector<std::pair<long long, int>> shifts;
  for (const auto& [position, table] : slidingTables(*viewer))
    shifts.emplace_back(position, table->getHorizontalShift());
  ASSERT_NE(shifts.front().second, 0) << "the slide did not take";
  std::unique_ptr<VLX::Reader::IPageSnapshotInfo> snapshot(
      viewer->getCurrentPage()->createPageSnapshotInfo());
  ASSERT_TRUE(snapshot && snapshot->getBuffer());
  ASSERT_TRUE(viewer->gotoFirstPage());
  ASSERT_TRUE(viewer->gotoPage(*snapshot));
  std::vector<std::pair<long long, int>> restored;
  for (const auto& [position, table] : slidingTables(*viewer))
    restored.emplace_back(position, table->getHorizontalShift());
  EXPECT_EQ(restored, shifts);
}

}  // namespace
