// The fragment loader over the content SDK, fed into a reader view with a
// corpus book written by tomeforge: what each operation reports against
// what it did to the view's document, its positions at the book's and the
// skeletons' bounds, its resources, and books it cannot read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Tavo8SDK/books/SdkBooks.h"
#include "Vistrel/ReaderView.h"
#include "Vistrel/SdkFragmentLoader.h"
#include "ZTM/Foundation/IBuffer.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/FontCache.h"
#include "support/ScratchFolder.h"

namespace sdk_loader_test {
namespace {

// Fontconfig reads its configuration once: pin it before any font is made,
// and let go of every font at the end (the leak check runs after).
class PinnedFonts : public ::testing::Environment {
 public:
  void SetUp() override {
    static const std::string conf = std::string(TEST_DATA_DIR) + "/webengine/fonts.conf";
    // The final argument 1 makes setenv replace a FONTCONFIG_FILE already present in the
    // environment, so a machine's own font setup doesn't change what the tests lay out. setenv
    // copies the text it is given.
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  }
  void TearDown() override { WebCore::FontCache::release(); }
};
// Registration happens while the program's globals are initialised, ahead of the test run, and the
// variable exists only to give that call a place. googletest takes ownership of the environment
// and deletes it, so nothing here may.
const auto* const kPinnedFonts = ::testing::AddGlobalTestEnvironment(new PinnedFonts);

using Tavo8SDK::ManagedPtr;
using vistrel_test::SdkFragmentLoader;
using VLX::ReaderInternal::EDomChange;

// Both ends are inclusive: a fragment at position 100 with content length 50 has start 100 and
// last 149. Tests compare start with the positions to load and last with the loader's last loaded
// position.
struct Piece {
  int64_t start, last;
  uint32_t skeleton;
};

// Every fragment of the book in order, as the SDK chains them.
std::vector<Piece> fragmentsOf(ManagedPtr<Tavo8SDK::IContentProvider>& content) {
  // The SDK calls used here return 0 on success. A book with no fragment at position 0 gives an
  // empty list, which bookWithLongSkeleton passes over without a special case.
  std::vector<Piece> out;
  ManagedPtr<Tavo8SDK::IFragment> at;
  if (content->getFragment(at, 0) != 0) return out;
  for (;;) {
    // The fragment is recorded before its successor is asked for, so the book's last one is in the
    // list when getNextFragment ends the loop.
    out.push_back(
        {at->getPosition(), at->getPosition() + at->getContentLength() - 1, at->getSkeletonId()});
    ManagedPtr<Tavo8SDK::IFragment> next;
    if (at->getNextFragment(next) != 0) break;
    at = next;
  }
  return out;
}

// The first corpus book with a skeleton of at least four fragments that
// another skeleton follows; first is the index of that skeleton's first.
std::string bookWithLongSkeleton(std::vector<Piece>& pieces, size_t& first) {
  for (const std::string& path : sdkbooks::books(".tavo")) {
    ManagedPtr<Tavo8SDK::IContentProvider> content;
    std::string error;
    // A book that doesn't open is skipped, so one unreadable file in the corpus doesn't end the
    // search.
    if (!SdkFragmentLoader::openBook(path.c_str(), content, error)) continue;
    pieces = fragmentsOf(content);
    // run counts the fragments of the current skeleton up to i. With skeleton ids 7 8 8 8 8 9, run
    // is back at 1 after i = 0 and reaches 4 by i = 4, where 9 differs from 8, so first = 4 + 1 -
    // 4 = 1. The test i + 1 < size keeps an empty list out of the loop, and the book's final
    // skeleton can't be chosen because no change of id follows it.
    for (size_t i = 0, run = 1; i + 1 < pieces.size(); ++i) {
      if (pieces[i + 1].skeleton != pieces[i].skeleton) {
        if (run >= 4) {
          first = i + 1 - run;
          return path;
        }
        run = 1;
      } else {
        ++run;
      }
    }
  }
  // pieces may still hold the fragments of the last book opened, so callers have to look at the
  // path before they use pieces or first.
  return "";
}

// A view with no document yet gives an empty string, which lets the first load of a test be
// compared like any later step.
std::string markupOf(WebCore::Document* document) {
  WebCore::Element* root = document ? document->documentElement() : nullptr;
  return root ? WebCore::toUTF8(root->outerHTML()) : std::string();
}

// Puts a view and a loader on the same book. loader stays null when the book can't be opened, so
// each test asserts on it before going on. The pointer is for calling the loader directly: it is
// handed to the view and not deleted here.
struct BookView {
  ReaderView view;
  SdkFragmentLoader* loader = nullptr;
  std::vector<Piece> pieces;
  size_t first = 0;  // the long skeleton's first fragment
  explicit BookView(const std::string& path) {
    ManagedPtr<Tavo8SDK::IContentProvider> content;
    std::string error;
    WebCoreRenderingSettings settings;
    view.init(settings, false, "en");
    if (!SdkFragmentLoader::openBook(path.c_str(), content, error)) return;
    // The updater comes from this very view, so whatever the loader inserts or removes can be read
    // back through view.document().
    loader = new SdkFragmentLoader(view.createDOMUpdater(), content);
    view.setFragmentLoader(loader);
  }
};

TEST(SdkFragmentLoader, ReportsWhatEachStepDidToTheDocument) {
  std::vector<Piece> pieces;
  size_t a = 0;
  const std::string path = bookWithLongSkeleton(pieces, a);
  ASSERT_FALSE(path.empty()) << "no corpus book with a skeleton of four fragments";
  BookView b(path);
  ASSERT_NE(b.loader, nullptr);
  SdkFragmentLoader& loader = *b.loader;
  // What the document must show after a step: untouched, changed in place,
  // or a new document.
  enum Seen { kSame, kChanged, kReplaced };
  // One row of the sequence below: the call to make, the result and change it must report, what
  // the document must show, and the run of loaded fragments it must leave, both ends included.
  struct Step {
    const char* what;
    std::function<bool(EDomChange&)> run;
    bool ok;
    EDomChange change;
    Seen seen;
    size_t firstLoaded, lastLoaded;  // indexes into pieces
  };
  auto load = [&](size_t i) {
    // i is captured by value because it is a parameter of load, gone by the time the step runs.
    // The loader and pieces outlive the table and are captured by reference.
    return [&, i](EDomChange& c) { return loader.loadFragment(pieces[i].start, c); };
  };
  // The skeleton after the long one starts where the long one ends.
  size_t after = a;
  while (after < pieces.size() && pieces[after].skeleton == pieces[a].skeleton) ++after;
  // The checks after the loop read pieces[after + 1], so the following skeleton can't begin at the
  // book's last fragment.
  ASSERT_LT(after + 1, pieces.size());
  // The rows form one sequence, each starting from the run the row before it left, so a row can't
  // be moved or dropped alone. Counted from a, the run goes 0, 0, 0-1, 1, 1, 0-1, 0-2, 0-1, 3,
  // 2-3, and then to the next skeleton's first fragment. Reaching a + 3 is why the skeleton needs
  // four fragments.
  const std::vector<Step> steps = {
      {"first load", load(a), true, VLX::ReaderInternal::kDomSkeletonReplaced, kReplaced, a, a},
      {"a loaded position", load(a), true, VLX::ReaderInternal::kDomNoChange, kSame, a, a},
      {"the next fragment", load(a + 1), true, VLX::ReaderInternal::kDomFragmentsChanged, kChanged,
       a, a + 1},
      {"trim the front to the second",
       [&](EDomChange& c) { return loader.removeFragmentsFront(pieces[a + 1].start, c); }, true,
       VLX::ReaderInternal::kDomFragmentsChanged, kChanged, a + 1, a + 1},
      {"trimming the only fragment keeps it",
       [&](EDomChange& c) { return loader.removeFragmentsFront(pieces[a + 3].start, c); }, true,
       VLX::ReaderInternal::kDomNoChange, kSame, a + 1, a + 1},
      {"one more in front", [&](EDomChange& c) { return loader.addFragmentFront(c); }, true,
       VLX::ReaderInternal::kDomFragmentsChanged, kChanged, a, a + 1},
      {"and one more at the back", [&](EDomChange& c) { return loader.addFragmentBack(c); }, true,
       VLX::ReaderInternal::kDomFragmentsChanged, kChanged, a, a + 2},
      {"trim the back from the third",
       [&](EDomChange& c) { return loader.removeFragmentsBack(pieces[a + 2].start, c); }, true,
       VLX::ReaderInternal::kDomFragmentsChanged, kChanged, a, a + 1},
      {"a gap starts the run over", load(a + 3), true, VLX::ReaderInternal::kDomFragmentsChanged,
       kChanged, a + 3, a + 3},
      {"the previous fragment joins in front", load(a + 2), true,
       VLX::ReaderInternal::kDomFragmentsChanged, kChanged, a + 2, a + 3},
      {"another skeleton", load(after), true, VLX::ReaderInternal::kDomSkeletonReplaced, kReplaced,
       after, after},
      {"the skeleton's first has nothing in front of it in the skeleton",
       [&](EDomChange& c) { return loader.addFragmentFront(c); }, false,
       VLX::ReaderInternal::kDomNoChange, kSame, after, after},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    WebCore::Document* before = b.view.document();
    // Kept for its address alone. A replaced document may take its body with it, so this pointer
    // must not be followed once the step has run.
    WebCore::Element* body = before ? before->body() : nullptr;
    const std::string markup = markupOf(before);
    // Starts as a change so that a step expected to report none has to write the value. An
    // operation that left its out parameter alone would fail those rows.
    EDomChange change = VLX::ReaderInternal::kDomFragmentsChanged;
    EXPECT_EQ(step.run(change), step.ok);
    EXPECT_EQ(change, step.change);
    WebCore::Document* now = b.view.document();
    ASSERT_NE(now, nullptr);
    // Compares two truths: the markup must be equal for kSame and must differ for both other
    // outcomes. The next check on the body tells a change in place from a new document.
    EXPECT_EQ(markupOf(now) == markup, step.seen == kSame);
    EXPECT_EQ(now->body() != body, step.seen == kReplaced)
        << "only a new skeleton makes a new body";
    EXPECT_EQ(loader.getFirstLoadedPosition(), pieces[step.firstLoaded].start);
    EXPECT_EQ(loader.getLastLoadedPosition(), pieces[step.lastLoaded].last);
    EXPECT_EQ(loader.loadedCount(), step.lastLoaded - step.firstLoaded + 1);
  }
  EXPECT_TRUE(loader.firstLoadedFragmentIsFirstOfSkeleton());
  // The two neighbours are reported differently: the previous position is the last one of the
  // fragment in front, the next position is the first one of the fragment behind.
  EXPECT_EQ(loader.getPreviousPosition(), pieces[after - 1].last);
  EXPECT_EQ(loader.getNextPosition(), pieces[after + 1].start);
}

TEST(SdkFragmentLoader, WholeSkeletonsStopAtTheirBoundsAndTheBookEnds) {
  std::vector<Piece> pieces;
  size_t a = 0;
  const std::string path = bookWithLongSkeleton(pieces, a);
  ASSERT_FALSE(path.empty());
  BookView b(path);
  ASSERT_NE(b.loader, nullptr);
  SdkFragmentLoader& loader = *b.loader;
  EDomChange change;
  // Starting at the third fragment leaves two in front and at least one behind, so loading the
  // whole skeleton has to extend the run in both directions.
  ASSERT_TRUE(loader.loadFragment(pieces[a + 2].start, change));
  EXPECT_FALSE(loader.firstLoadedFragmentIsFirstOfSkeleton());
  ASSERT_TRUE(loader.loadAllFragmentsForSkeleton(VLX::ReaderInternal::kLoadBothWays));
  // end stops one past the skeleton's last fragment. It is a valid index as well, since the chosen
  // skeleton is always followed by another.
  size_t end = a;
  while (end < pieces.size() && pieces[end].skeleton == pieces[a].skeleton) ++end;
  EXPECT_EQ(loader.getFirstLoadedPosition(), pieces[a].start);
  EXPECT_EQ(loader.getLastLoadedPosition(), pieces[end - 1].last);
  EXPECT_TRUE(loader.firstLoadedFragmentIsFirstOfSkeleton());
  EXPECT_FALSE(loader.addFragmentBack(change)) << "the next skeleton is a load's job";
  EXPECT_EQ(change, VLX::ReaderInternal::kDomNoChange);
  // Looks across the whole book, unlike addFragmentBack, which has just refused to leave the
  // skeleton.
  EXPECT_TRUE(loader.hasNextFragment());
  EXPECT_EQ(loader.getNextPosition(), pieces[end].start);

  // The book's last fragment has no next position.
  ASSERT_TRUE(loader.loadFragment(pieces.back().start, change));
  EXPECT_FALSE(loader.hasNextFragment());
  EXPECT_EQ(loader.getNextPosition(), -1);
  ASSERT_TRUE(loader.loadFragment(pieces.front().start, change));
  EXPECT_FALSE(loader.hasPreviousFragment());
  EXPECT_EQ(loader.getPreviousPosition(), -1);
  // Reloading inserts the same markup again into a new document.
  const std::string markup = markupOf(b.view.document());
  ASSERT_TRUE(loader.reloadResources());
  EXPECT_EQ(markupOf(b.view.document()), markup);
}

TEST(SdkFragmentLoader, RefusesPositionsOutsideTheBookAndAnswersNeutrallyWhenEmpty) {
  std::vector<Piece> pieces;
  size_t a = 0;
  const std::string path = bookWithLongSkeleton(pieces, a);
  ASSERT_FALSE(path.empty());
  BookView b(path);
  ASSERT_NE(b.loader, nullptr);
  SdkFragmentLoader& loader = *b.loader;
  // These answers belong to a loader that has loaded nothing, so they have to come before any
  // successful load. The loaded positions are -1 here, while the previous and next positions are
  // 0.
  EXPECT_EQ(loader.getFirstLoadedPosition(), -1);
  EXPECT_EQ(loader.getLastLoadedPosition(), -1);
  EXPECT_EQ(loader.getPreviousPosition(), 0);
  EXPECT_EQ(loader.getNextPosition(), 0);
  EXPECT_FALSE(loader.firstLoadedFragmentIsFirstOfSkeleton());
  EXPECT_FALSE(loader.reloadResources());
  EXPECT_FALSE(loader.loadAllFragmentsForSkeleton(VLX::ReaderInternal::kLoadBothWays));
  EXPECT_EQ(loader.getMetadataFromParentSkeletonOfFirstLeaf().skeletonId, -1);
  // One position before the book, one too wide for 32 bits and one past the end. Cut to 32 bits, 1
  // << 32 would become 0, which is a valid position in this book, so a loader that narrowed it
  // would wrongly succeed.
  for (int64_t position : {int64_t{-1}, int64_t{1} << 32, pieces.back().last + 100000}) {
    SCOPED_TRACE(position);
    EDomChange change = VLX::ReaderInternal::kDomFragmentsChanged;
    EXPECT_FALSE(loader.loadFragment(position, change));
    EXPECT_EQ(change, VLX::ReaderInternal::kDomNoChange);
    // A refused load leaves the loader empty, so each position is tried from the same state.
    EXPECT_EQ(loader.getFirstLoadedPosition(), -1);
  }
}

TEST(SdkFragmentLoader, SynchronisesWithAnotherLoadersRun) {
  std::vector<Piece> pieces;
  size_t a = 0;
  const std::string path = bookWithLongSkeleton(pieces, a);
  ASSERT_FALSE(path.empty());
  // Each view opens the book for itself and has a document of its own, so equality between the
  // loaders can't come from shared state.
  BookView one(path), two(path);
  ASSERT_NE(one.loader, nullptr);
  ASSERT_NE(two.loader, nullptr);
  EDomChange change;
  ASSERT_TRUE(one.loader->loadFragment(pieces[a + 1].start, change));
  // The first loader now holds a + 1 and a + 2 while the second holds nothing. Synchronising must
  // therefore bring in the skeleton too, hence the replaced report.
  ASSERT_TRUE(one.loader->addFragmentBack(change));
  EXPECT_FALSE(*two.loader == *one.loader);
  ASSERT_TRUE(two.loader->synchronizeLoader(*one.loader, change));
  EXPECT_EQ(change, VLX::ReaderInternal::kDomSkeletonReplaced);
  EXPECT_TRUE(*two.loader == *one.loader);
  ASSERT_TRUE(two.loader->synchronizeLoader(*one.loader, change));
  EXPECT_EQ(change, VLX::ReaderInternal::kDomNoChange) << "the same run changes nothing";
  // Grows the run to a through a + 2 inside a skeleton both loaders already have, so the second
  // one reports changed fragments and no new skeleton.
  ASSERT_TRUE(one.loader->addFragmentFront(change));
  ASSERT_TRUE(two.loader->synchronizeLoader(*one.loader, change));
  EXPECT_EQ(change, VLX::ReaderInternal::kDomFragmentsChanged);
  EXPECT_TRUE(*two.loader == *one.loader);
  EXPECT_EQ(markupOf(two.view.document()), markupOf(one.view.document()));
}

TEST(SdkFragmentLoader, ResourcesComeFromTheBook) {
  std::vector<Piece> pieces;
  size_t a = 0;
  const std::string path = bookWithLongSkeleton(pieces, a);
  ASSERT_FALSE(path.empty());
  BookView b(path);
  ASSERT_NE(b.loader, nullptr);
  const VLX::Reader::IResourceProvider* provider = b.loader->getResourceProvider();
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(provider->createResource(nullptr), nullptr);
  EXPECT_EQ(provider->createResource("brevel:/no/such/resource.css"), nullptr);
  // A style sheet the first skeleton links.
  EDomChange change;
  ASSERT_TRUE(b.loader->loadFragment(pieces[a].start, change));
  const std::string markup = markupOf(b.view.document());
  const size_t at = markup.find("brevel:");
  if (at == std::string::npos) GTEST_SKIP() << "the skeleton names no book resource";
  // The name runs up to the closing quote: in markup where brevel:/x.css starts at 10 and the
  // quote is at 23, 13 characters are taken. If no quote followed, the length would be huge and
  // substr would stop at the end of the markup.
  const std::string name = markup.substr(at, markup.find_first_of("\"'", at) - at);
  // The caller owns the buffer that createResource returns, so it goes straight into a unique_ptr.
  std::unique_ptr<ZTM::Foundation::IBuffer> bytes(provider->createResource(name.c_str()));
  ASSERT_NE(bytes, nullptr) << name;
  EXPECT_GT(bytes->getLength(), 0u);
}

TEST(SdkFragmentLoader, BooksThatCannotBeReadFailWithAReason) {
  const std::vector<std::string> books = sdkbooks::books(".tavo");
  ASSERT_FALSE(books.empty());
  const testsupport::ScratchFolder folder("sdk-loader-cut");
  ASSERT_FALSE(folder.path().empty());
  const std::string cut = folder.file("cut.tavo");
  {
    std::ifstream in(books.front(), std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keeps only the first 200 bytes of a real book. The stream is a temporary, so the file is
    // flushed and closed at the end of this statement, before openBook reads it.
    std::ofstream(cut, std::ios::binary).write(bytes.data(), 200);
  }
  for (const std::string& path : {std::string("/no/such/book.tavo"), cut}) {
    SCOPED_TRACE(path);
    ManagedPtr<Tavo8SDK::IContentProvider> content;
    std::string error;
    EXPECT_FALSE(SdkFragmentLoader::openBook(path.c_str(), content, error));
    // The reason must name the path, for a file that doesn't exist as well as for one that is cut
    // short.
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace sdk_loader_test

// Fontconfig's and Pango's process-wide configuration and caches live until
// exit.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer looks this function up by name, so it needs C linkage. Each line of the text is
  // one pattern, and a leak is ignored when a frame of its allocation stack matches.
  return "leak:libfontconfig.so\nleak:libpango-1.0.so\nleak:libpangoft2-1.0.so\n";
}
