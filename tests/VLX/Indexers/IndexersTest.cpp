// The generic indexer over the fixture kind, and the reflowable version-8
// indexer over a fake viewer seam: page starts, step sizes, the cover rule,
// progress events and the refusal of a foreign index.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VLX/Reader/RenderingSettings.h"
#include "VLX/ReaderInternal/DocumentIndexer.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderTavo8/DocumentIndexerWebCore.h"
#include "support/TestPaths.h"
#include "support/fixturekind/FixtureDocument.h"

namespace {

using namespace VLX::ReaderInternal;
using VLX::Reader::IDocumentIndex;
using VLX::Reader::RenderingSettings;

// Pages are numbered from 1, so entry i of the result is the start of page i + 1, and entry 24 is
// page 25. A page whose position cannot be had is left out, which would shift the entries after
// it.
std::vector<long long> starts(const IDocumentIndex& index) {
  std::vector<long long> out;
  for (int page = 1; page <= index.getPageCount(); ++page) {
    VLX::Reader::Position p;
    if (index.getPositionFromPage(page, p)) out.push_back(p.getData().getInt64());
  }
  return out;
}

long long last(const IDocumentIndex& index) {
  return index.getLastLoadedPosition().getData().getInt64();
}

// The builder's error value is dropped. A book that cannot be opened shows as a null pointer, so
// each test asserts the result before using it.
std::unique_ptr<VLX::Reader::IBrevelDocument> fixture(const char* name) {
  fixturekind::FixtureBuilder builder;
  VLX::Reader::EDocumentErrorType error;
  const std::string path = std::string(TEST_DATA_DIR) + "/fixturekind/" + name;
  return std::unique_ptr<VLX::Reader::IBrevelDocument>(
      builder.createBrevelDocument(path.c_str(), error));
}

struct Events : VLX::Reader::IDocumentIndexerListener {
  // The cast is unchecked, so this listener fits only indexers that send nothing but progress
  // events. The method is const, hence the mutable list it appends to.
  void onIndexerEvent(const VLX::Reader::IIndexerEvent& event) const override {
    const auto& progress = static_cast<const VLX::Reader::IndexerProgressEvent&>(event);
    seen.push_back({progress.position.getData().getInt64(),
                    progress.maxPosition.getData().getInt64(), progress.pageCount});
  }
  struct Seen {
    long long position, max;
    int count;
    bool operator==(const Seen&) const = default;
  };
  mutable std::vector<Seen> seen;
};

TEST(DocumentIndexer, WholeBookAtOnce) {
  auto book = fixture("twenty-five-pages.fix");
  ASSERT_TRUE(book);
  DocumentIndexer indexer(*book);
  RenderingSettings settings;
  Events events;
  std::unique_ptr<IDocumentIndex> index(indexer.createIndex(settings, &events));
  ASSERT_TRUE(index);
  EXPECT_EQ(index->getPageCount(), 25);
  // Pages are 100 positions long: page 25 starts at 24 * 100 = 2400 and the book ends at 2499.
  EXPECT_EQ(starts(*index)[24], 2400);
  EXPECT_TRUE(index->isCompleteIndex());
  EXPECT_TRUE(index->isIndexedFromBeginning());
  EXPECT_EQ(last(*index), 2499);
  ASSERT_EQ(events.seen.size(), 25u);
  // One event comes per page. The fourth carries that page's start (300), the book's last position
  // (2499) and the pages counted so far (4).
  EXPECT_EQ(events.seen[3], (Events::Seen{300, 2499, 4}));
}

TEST(DocumentIndexer, ProgressiveStepsOfTenTenFive) {
  auto book = fixture("twenty-five-pages.fix");
  ASSERT_TRUE(book);
  DocumentIndexer indexer(*book);
  RenderingSettings settings;
  std::unique_ptr<IDocumentIndex> index(indexer.createProgressiveIndex(settings));
  ASSERT_TRUE(index);
  EXPECT_EQ(index->getPageCount(), 0);
  EXPECT_FALSE(index->isCompleteIndex());
  // A copy is not the object this indexer handed out, so the update is refused and adds no pages
  // to it.
  std::unique_ptr<IDocumentIndex> foreign(index->copy());
  EXPECT_FALSE(indexer.updateProgressiveIndex(*foreign));
  EXPECT_EQ(foreign->getPageCount(), 0);
  // An unfinished index reports a last position one page beyond its count: ten pages end at 999,
  // yet 1099, the end of page 11, is expected. The two meet only at the final step, at 2499.
  const struct {
    int pages;
    bool complete;
    long long last;
  } steps[] = {{10, false, 1099}, {20, false, 2099}, {25, true, 2499}};
  for (const auto& step : steps) {
    ASSERT_TRUE(indexer.updateProgressiveIndex(*index));
    EXPECT_EQ(index->getPageCount(), step.pages);
    EXPECT_EQ(index->isCompleteIndex(), step.complete);
    EXPECT_EQ(last(*index), step.last);
  }
  EXPECT_EQ(starts(*index)[10], 1000);
  // A complete index is no longer the indexer's.
  EXPECT_FALSE(indexer.updateProgressiveIndex(*index));
}

// A viewer seam whose skeletons have given page starts.
class FakePaginator : public IWebCorePaginator {
 public:
  // Each inner list must hold at least one page start, since front() and back() are called on it
  // without a check.
  explicit FakePaginator(std::vector<std::vector<long long>> skeletons)
      : skeletons_(std::move(skeletons)) {}
  // Looks without moving on: next_ advances only when paginateSkeleton() succeeds. The value -1
  // means that no skeleton is left.
  long long getNextPosition() override {
    return next_ < skeletons_.size() ? skeletons_[next_].front() : -1;
  }
  // Accepts only the start that getNextPosition() would give; otherwise it returns false and
  // leaves both outputs alone. Page starts are appended, so entries already in the vector stay.
  bool paginateSkeleton(long long start, std::vector<long long>& pages,
                        long long& lastPosition) override {
    if (next_ >= skeletons_.size() || skeletons_[next_].front() != start) return false;
    pages.insert(pages.end(), skeletons_[next_].begin(), skeletons_[next_].end());
    // A skeleton ends 49 positions after its last page start: {100, 150} at 199, {300} at 349 and
    // {500, 550, 600} at 649.
    lastPosition = skeletons_[next_].back() + 49;
    ++next_;
    return true;
  }

 private:
  std::vector<std::vector<long long>> skeletons_;
  size_t next_ = 0;
};

class FakeSeam : public IWebCoreIndexingSeam {
 public:
  FakeSeam(std::vector<std::vector<long long>> skeletons, bool cover, bool works)
      : skeletons_(std::move(skeletons)), cover_(cover), works_(works) {}
  // Each call gives a new paginator over its own copy of the skeletons, so the whole and the
  // progressive index made from one indexer both begin at 100.
  std::unique_ptr<IWebCorePaginator> createPaginator(
      const VLX::Reader::IRenderingSettings&) override {
    if (!works_) return nullptr;
    return std::make_unique<FakePaginator>(skeletons_);
  }
  bool hasBigCoverArt() override { return cover_; }

 private:
  std::vector<std::vector<long long>> skeletons_;
  bool cover_;
  bool works_;
};

const std::vector<std::vector<long long>> kSkeletons = {{100, 150}, {300}, {500, 550, 600}};

TEST(DocumentIndexerWebCore, CoverRuleAndOneSkeletonPerUpdate) {
  auto book = fixture("six-pages.fix");
  ASSERT_TRUE(book);
  for (bool cover : {false, true}) {
    DocumentIndexerWebCore indexer(*book, std::make_unique<FakeSeam>(kSkeletons, cover, true));
    RenderingSettings settings;
    std::vector<long long> expected = {100, 150, 300, 500, 550, 600};
    if (cover) expected.insert(expected.begin(), 0);

    Events events;
    std::unique_ptr<IDocumentIndex> whole(indexer.createIndex(settings, &events));
    ASSERT_TRUE(whole);
    EXPECT_EQ(starts(*whole), expected);
    EXPECT_EQ(last(*whole), 649);
    EXPECT_TRUE(whole->isCompleteIndex());
    ASSERT_EQ(events.seen.size(), 3u);
    // Events come per skeleton here, not per page, and carry its end: 300 + 49 = 349. The count is
    // 2 + 1 pages, plus the cover page, which sends no event of its own. The maximum of 599 does
    // not come from the paginator, whose last position is 649.
    EXPECT_EQ(events.seen[1], (Events::Seen{349, 599, cover ? 4 : 3}));

    std::unique_ptr<IDocumentIndex> index(indexer.createProgressiveIndex(settings));
    ASSERT_TRUE(index);
    // The cover page is in the index before the first update.
    EXPECT_EQ(index->getPageCount(), cover ? 1 : 0);
    const int counts[] = {2, 3, 6};
    for (int count : counts) {
      ASSERT_TRUE(indexer.updateProgressiveIndex(*index));
      EXPECT_EQ(index->getPageCount(), count + (cover ? 1 : 0));
      EXPECT_FALSE(index->isCompleteIndex());
    }
    // All six skeleton pages are in after three updates, but the index is still open. It takes a
    // fourth update, which succeeds without adding a page, to mark it complete; a fifth is
    // refused.
    ASSERT_TRUE(indexer.updateProgressiveIndex(*index));
    EXPECT_TRUE(index->isCompleteIndex());
    EXPECT_EQ(starts(*index), expected);
    EXPECT_EQ(last(*index), 649);
    EXPECT_FALSE(indexer.updateProgressiveIndex(*index));
  }
}

TEST(DocumentIndexerWebCore, FailuresGiveNull) {
  auto book = fixture("six-pages.fix");
  ASSERT_TRUE(book);
  DocumentIndexerWebCore broken(*book, std::make_unique<FakeSeam>(kSkeletons, true, false));
  RenderingSettings settings;
  // Without a paginator there is no index at all, not even one holding just the cover page that
  // this seam announces.
  EXPECT_EQ(broken.createIndex(settings, nullptr), nullptr);
  EXPECT_EQ(broken.createProgressiveIndex(settings), nullptr);
  // A book whose first skeleton cannot be paginated: empty and complete.
  DocumentIndexerWebCore empty(
      *book, std::make_unique<FakeSeam>(std::vector<std::vector<long long>>{}, false, true));
  // With no skeletons getNextPosition() answers -1 at once. Unlike a missing paginator, this still
  // yields an index.
  std::unique_ptr<IDocumentIndex> index(empty.createIndex(settings, nullptr));
  ASSERT_TRUE(index);
  EXPECT_EQ(index->getPageCount(), 0);
  EXPECT_TRUE(index->isCompleteIndex());
}

}  // namespace
