// The fixed-layout version-8 indexer: over fake fragments (spreads, blank
// pages, step sizes) and over the corpus book svg-in-spine as tomeforge
// converts it, whose page starts in one and two columns are derived from
// its skeletons and their page properties as tests/oracles/v8book.py
// reads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VLX/Reader/RenderingSettings.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderTavo8/DocumentIndexerWebCoreFixedLayout.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"
#include "support/fixturekind/FixtureDocument.h"
#include "tavo8sdk/BookManager.h"

namespace {

using namespace VLX::ReaderInternal;
using Tavo8SDK::ManagedPtr;
using VLX::Reader::IDocumentIndex;
using VLX::Reader::RenderingSettings;

// Pages count from 1. A page without a position is left out, so the result can be shorter than the
// page count.
std::vector<long long> startsOf(const IDocumentIndex& index) {
  std::vector<long long> out;
  for (int page = 1; page <= index.getPageCount(); ++page) {
    VLX::Reader::Position p;
    if (index.getPositionFromPage(page, p)) out.push_back(p.getData().getInt64());
  }
  return out;
}

// A book of skeletons, each of `fragments` fragments of 10 bytes.
struct FakeBook {
  // A default skeleton has no properties and one fragment, so resizing the list is enough to make
  // a plain book.
  struct Skeleton {
    std::vector<std::string> properties;
    int fragments = 1;
  };
  std::vector<Skeleton> skeletons;
  bool cover = false;
  // Moves the whole book along, for the case in which something else occupies position 0.
  long long firstPosition = 0;

  struct Place {
    unsigned skeleton;
    long long position;
  };
  // Lists each fragment with its skeleton. The position runs on across skeletons: with 3 and 2
  // fragments, skeleton 0 has 0, 10 and 20, and skeleton 1 has 30 and 40.
  std::vector<Place> places() const {
    std::vector<Place> out;
    long long position = firstPosition;
    for (unsigned s = 0; s < skeletons.size(); ++s)
      for (int f = 0; f < skeletons[s].fragments; ++f, position += 10) out.push_back({s, position});
    return out;
  }
};

// Refers to the book without owning it and works out its place anew on each request, so the book
// must outlive the fragment and index_ must be below the number of places.
class FakeFragment : public Tavo8SDK::IFragment {
 public:
  FakeFragment(const FakeBook& book, size_t index) : book_(book), index_(index) {}
  uint32_t id() const override { return static_cast<uint32_t>(index_); }
  uint32_t getPosition() const override {
    return static_cast<uint32_t>(book_.places()[index_].position);
  }
  uint32_t getOffset() const override { return 0; }
  uint32_t getSkeletonId() const override { return book_.places()[index_].skeleton; }
  ManagedPtr<Tavo8SDK::ISkeletonLink> getSkeletonLink() override { return {}; }
  const char* getContent() const override { return ""; }
  uint32_t getContentLength() const override { return 10; }
  bool hasPreviousFragment() override { return index_ > 0; }
  bool hasNextFragment() override { return index_ + 1 < book_.places().size(); }
  int getPreviousFragment(ManagedPtr<Tavo8SDK::IFragment>&) override { return 4; }
  int getNextFragment(ManagedPtr<Tavo8SDK::IFragment>& out) override {
    // At the end the return value is 4 and out is left alone; 0 means that out holds the next
    // fragment. This is how a walk over the book finds its end.
    if (!hasNextFragment()) return 4;
    out = new FakeFragment(book_, index_ + 1);
    return 0;
  }

 private:
  const FakeBook& book_;
  size_t index_;
};

class FakeSkeleton : public Tavo8SDK::ISkeleton {
 public:
  FakeSkeleton(unsigned id, std::vector<std::string> properties)
      : id_(id), properties_(std::move(properties)) {}
  uint32_t id() const override { return id_; }
  bool hasParentSkeleton() const override { return false; }
  uint32_t getParentSkeletonId() const override { return 0xFFFFFFFF; }
  ManagedPtr<Tavo8SDK::ISkeletonLink> getParentSkeletonLink() const override { return {}; }
  // Stays 1 even for a skeleton with several fragments; the fragments themselves tell which
  // skeleton they belong to.
  uint32_t getFragmentCount() const override { return 1; }
  uint32_t getSubSkeletonCount() const override { return 0; }
  const char* getContent() const override { return ""; }
  uint32_t getContentLength() const override { return 0; }
  // Properties are handed out through getPropertyList alone. This query and getMetadata give the
  // same answer whatever the skeleton holds.
  bool isPropertySet(const char*) override { return false; }
  int getPropertyList(std::vector<std::string>& list) override {
    list = properties_;
    return 0;
  }
  int getMetadata(std::string&, const char*) override { return 2; }

 private:
  unsigned id_;
  std::vector<std::string> properties_;
};

class FakeContent : public IFixedLayoutContent {
 public:
  explicit FakeContent(const FakeBook& book) : book_(book) {}
  // Serves just the first fragment; later ones are reached through getNextFragment. An empty book
  // answers 2 here, which leaves the indexer without a start.
  int getFragment(ManagedPtr<Tavo8SDK::IFragment>& out, unsigned index) override {
    if (index != 0 || book_.skeletons.empty()) return 2;
    out = new FakeFragment(book_, 0);
    return 0;
  }
  // Ids are indexes into the book's skeletons, and one past the end gives 2.
  int getSkeleton(ManagedPtr<Tavo8SDK::ISkeleton>& out, unsigned id) override {
    if (id >= book_.skeletons.size()) return 2;
    out = new FakeSkeleton(id, book_.skeletons[id].properties);
    return 0;
  }
  bool hasBigCoverArt() override { return book_.cover; }

 private:
  const FakeBook& book_;
};

// The indexer needs a document to refer to, but the page starts expected below come from the
// fragments it is given, not from this file's six pages.
std::unique_ptr<VLX::Reader::IBrevelDocument> fixtureDocument() {
  fixturekind::FixtureBuilder builder;
  VLX::Reader::EDocumentErrorType error;
  const std::string path = std::string(TEST_DATA_DIR) + "/fixturekind/six-pages.fix";
  return std::unique_ptr<VLX::Reader::IBrevelDocument>(
      builder.createBrevelDocument(path.c_str(), error));
}

RenderingSettings columns(int count) {
  RenderingSettings settings;
  settings.setColumnCount(count);
  return settings;
}

TEST(FixedLayoutIndexer, SpreadsAndBlankPagesByColumns) {
  auto document = fixtureDocument();
  ASSERT_TRUE(document);
  // With one fragment each, skeleton n starts at 10 * n. In two columns the left spread page takes
  // the right one with it, so the starts are 0 and 20. A blank page is passed over in one column,
  // giving 0 and 20, but begins a pair in two, giving 0 and 10.
  struct Case {
    const char* what;
    std::vector<FakeBook::Skeleton> skeletons;
    int columns;
    std::vector<long long> starts;
  } cases[] = {
      {"spread pair in two columns",
       {{{"page-spread-left"}}, {{"page-spread-right"}}, {{}}},
       2,
       {0, 20}},
      {"spread pages single in one column",
       {{{"page-spread-left"}}, {{"page-spread-right"}}, {{}}},
       1,
       {0, 10, 20}},
      {"a blank page has no page of its own in one column",
       {{{}}, {{"layout-blank"}}, {{}}},
       1,
       {0, 20}},
      {"a blank page begins a pair in two columns", {{{}}, {{"layout-blank"}}, {{}}}, 2, {0, 10}},
      {"the first known property decides",
       {{{"odd", "facing-page-left", "layout-blank"}}, {{}}},
       2,
       {0}},
      {"several fragments per skeleton", {{{}, 3}, {{}, 2}}, 1, {0, 30}},
      {"the last skeleton is always a page", {{{}}, {{"layout-blank"}}}, 1, {0, 10}},
  };
  for (const Case& c : cases) {
    FakeBook book;
    book.skeletons = c.skeletons;
    // The indexer takes over the content, which still refers to book, so book is declared first
    // and outlives it.
    DocumentIndexerWebCoreFixedLayout indexer(*document, std::make_unique<FakeContent>(book));
    std::unique_ptr<IDocumentIndex> index(indexer.createIndex(columns(c.columns), nullptr));
    ASSERT_TRUE(index) << c.what;
    EXPECT_EQ(startsOf(*index), c.starts) << c.what;
    EXPECT_TRUE(index->isCompleteIndex()) << c.what;
    // The cast is to a reference, so an index of another class would throw std::bad_cast here.
    EXPECT_TRUE(dynamic_cast<DocumentIndex&>(*index).isFixedLayout());
  }
}

TEST(FixedLayoutIndexer, CoverOnlyWhenTheFirstFragmentIsElsewhere) {
  auto document = fixtureDocument();
  // Both rounds have cover art. With a first fragment at 0 the cover adds no page; with one at 40
  // it becomes an extra page at 0 before 40 and 50.
  for (long long first : {0LL, 40LL}) {
    FakeBook book;
    book.skeletons = {{{}}, {{}}};
    book.cover = true;
    book.firstPosition = first;
    DocumentIndexerWebCoreFixedLayout indexer(*document, std::make_unique<FakeContent>(book));
    std::unique_ptr<IDocumentIndex> index(indexer.createIndex(columns(1), nullptr));
    ASSERT_TRUE(index);
    const std::vector<long long> expected =
        first == 0 ? std::vector<long long>{0, 10} : std::vector<long long>{0, 40, 50};
    EXPECT_EQ(startsOf(*index), expected);
  }
}

TEST(FixedLayoutIndexer, FortyFiveSkeletonsInStepsOfTwenty) {
  auto document = fixtureDocument();
  FakeBook book;
  book.skeletons.resize(45);
  DocumentIndexerWebCoreFixedLayout indexer(*document, std::make_unique<FakeContent>(book));
  std::unique_ptr<IDocumentIndex> index(indexer.createProgressiveIndex(columns(1)));
  ASSERT_TRUE(index);
  // Even an exact copy is refused: the indexer continues just the index object it handed out
  // itself.
  std::unique_ptr<IDocumentIndex> foreign(index->copy());
  EXPECT_FALSE(indexer.updateProgressiveIndex(*foreign));
  const struct {
    int pages;
    bool complete;
  } steps[] = {{20, false}, {40, false}, {45, true}};
  // Each update adds up to 20 pages, so 45 skeletons end in a short step of 5, and that step sets
  // the complete flag.
  for (const auto& step : steps) {
    ASSERT_TRUE(indexer.updateProgressiveIndex(*index));
    EXPECT_EQ(index->getPageCount(), step.pages);
    EXPECT_EQ(index->isCompleteIndex(), step.complete);
  }
  // The end of the last fragment, not its start: the 45th begins at 440 and is 10 long.
  EXPECT_EQ(index->getLastLoadedPosition().getData().getInt64(), 450);
  // A complete index cannot be updated any further.
  EXPECT_FALSE(indexer.updateProgressiveIndex(*index));
  // Without a first fragment both ways of creating an index return null instead of an empty index.
  FakeBook empty;
  DocumentIndexerWebCoreFixedLayout none(*document, std::make_unique<FakeContent>(empty));
  EXPECT_EQ(none.createIndex(columns(1), nullptr), nullptr);
  EXPECT_EQ(none.createProgressiveIndex(columns(1)), nullptr);
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  // A tab at the end of a line adds no empty field, so an empty last column makes the list one
  // shorter.
  for (std::string f; std::getline(in, f, '\t');) out.push_back(f);
  return out;
}

// Arguments are passed on unquoted, so a path has to be quoted by the caller.
testsupport::CommandRun oracle(const std::string& arguments) {
  return testsupport::run_command(testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
                                  testsupport::quoted(std::string(ORACLES_DIR) + "/v8book.py") +
                                  " " + arguments);
}

TEST(FixedLayoutIndexer, SvgInSpineAgainstItsSkeletons) {
  // The variable must be set by whatever runs the test; without it the test fails and is not
  // skipped.
  const char* dir = std::getenv("SDK_BOOKS_DIR");
  ASSERT_TRUE(dir) << "SDK_BOOKS_DIR is not set (the sdk_books fixture)";
  const std::string path = std::string(dir) + "/svg-in-spine.qxj3";
  ASSERT_TRUE(std::filesystem::exists(path));

  // The oracle's skeletons: each one's first fragment and its properties.
  const auto skeletons = oracle("skeletons " + testsupport::quoted(path));
  ASSERT_EQ(skeletons.status, 0);
  // Ordered by skeleton number, so begin() below is the lowest-numbered skeleton.
  std::map<long, long long> firstFragment;
  long long lastEnd = 0;
  std::string metaArgs;
  std::istringstream lines(skeletons.out);
  for (std::string line; std::getline(lines, line);) {
    const auto f = fields(line);
    // Asks for one properties entry per skeleton, in the order of the oracle's lines, so that the
    // answers can be matched to skeletons by index.
    if (f[0] == "skel") metaArgs += " " + f[1] + ":properties";
    if (f[0] != "frag") continue;
    const long skeleton = std::stol(f[3]);
    const long long position = std::stoll(f[2]);
    // Later fragments of a skeleton do not replace the first, as a page starts where its skeleton
    // starts.
    if (!firstFragment.count(skeleton)) firstFragment[skeleton] = position;
    // Start plus length of the fragment read last; for a fragment at 440 of length 10 it would be
    // 450.
    lastEnd = position + std::stoll(f[5]);
  }
  const auto meta = oracle("meta " + testsupport::quoted(path) + metaArgs);
  ASSERT_EQ(meta.status, 0);
  std::vector<std::string> properties;
  std::istringstream metaLines(meta.out);
  for (std::string line; std::getline(metaLines, line);) {
    const auto f = fields(line);
    // The value counts only if the status field is 0. A failed or empty answer becomes an empty
    // string, which keeps the list in step with the skeletons.
    properties.push_back(f.size() > 3 && f[2] == "0" ? f[3] : "");
  }
  // The loop below pairs both lists by skeleton number, and the map's operator[] would quietly
  // make up a start of 0 for a missing one.
  ASSERT_EQ(properties.size(), firstFragment.size());
  ASSERT_GT(properties.size(), 2u);
  bool cover = false;
  std::istringstream opened(oracle("open " + testsupport::quoted(path)).out);
  for (std::string line; std::getline(opened, line);) {
    const auto f = fields(line);
    if (f[0] == "cover" && f.size() > 2) cover = f[2] != "4294967295";
  }

  ManagedPtr<Tavo8SDK::IBookManager> manager;
  // Opened once and shared by both rounds. This goes through the SDK's real book reader instead of
  // the fakes used above.
  ASSERT_EQ(Tavo8SDK::BookManagerFactory::getBookManager(manager, path.c_str()), 0);
  auto document = fixtureDocument();
  for (int columnCount : {1, 2}) {
    // Every skeleton a page; in two columns a spread or facing page takes
    // the following skeleton with it.
    std::vector<long long> expected;
    // The same rule as with the fake books: the cover gets a page of its own at 0 only if the
    // first fragment begins elsewhere.
    if (cover && firstFragment.begin()->second != 0) expected.push_back(0);
    for (size_t s = 0; s < properties.size(); ++s) {
      expected.push_back(firstFragment[static_cast<long>(s)]);
      const bool pairs = properties[s].find("page-spread") != std::string::npos ||
                         properties[s].find("facing-page") != std::string::npos;
      // Together with the loop's own step this skips the partner: a pair at 0 goes on at 2. A
      // pairing skeleton at the very end just ends the loop.
      if (columnCount == 2 && pairs) ++s;
    }
    DocumentIndexerWebCoreFixedLayout indexer(*document, manager);
    std::unique_ptr<IDocumentIndex> index(indexer.createIndex(columns(columnCount), nullptr));
    ASSERT_TRUE(index);
    EXPECT_EQ(startsOf(*index), expected) << columnCount << " columns";
    // The final position must be the same for one and two columns, since pairing changes the page
    // starts but not where the book ends.
    EXPECT_EQ(index->getLastLoadedPosition().getData().getInt64(), lastEnd);
  }
}

}  // namespace
