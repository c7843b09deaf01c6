// The version-8 fragment loader over an in-memory book with nested
// skeletons (LoaderBook.h), writing into a text copy of the document: the
// loaded range, the change values, the DOM calls and the document text
// after each operation, its failures and their log lines, random
// sequences against a list model, and the content resource provider.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "LoaderBook.h"
#include "VLX/ReaderInternal/FragmentLoader.h"
#include "VLX/ReaderInternal/TargetedResourceSelector.h"
#include "support/CapturedStdout.h"

namespace fragment_loader_test {
namespace {

using loaderbook::Book;
using loaderbook::Run;
using Tavo8SDK::ManagedPtr;
using VLX::ReaderInternal::EDomChange;
using VLX::ReaderInternal::FragmentLoader;
using VLX::ReaderInternal::kDomFragmentsChanged;
using VLX::ReaderInternal::kDomNoChange;
using VLX::ReaderInternal::kDomSkeletonReplaced;

// A loader wired to its own book and text document, so that one test can run several loaders side
// by side without shared state. The loader is declared last and therefore destroyed first, while
// the document, selector and content it was built with still exist.
struct Harness {
  // Plain pointer that tests use to edit the book or switch its failures on; content takes the
  // same object in the constructor, and nothing here deletes it directly.
  Book* book = new Book;
  ManagedPtr<Tavo8SDK::IContentProvider> content;
  VLX::ReaderInternal::TargetedResourceSelector selector;
  textdom::TextDocument doc;
  std::unique_ptr<FragmentLoader> loader;

  Harness() {
    loaderbook::fillNestedBook(*book);
    content = book;
    loader = std::make_unique<FragmentLoader>(new textdom::TextDOMUpdater(doc), content, selector);
  }
  // Positions follow from fragment sizes: fragments 0 to 7 take 9 bytes each from 100 on, so
  // pos(2) is 118 and end(2), one past its last byte, is 127.
  int64_t pos(size_t i) const { return book->positionOf(i); }
  int64_t end(size_t i) const { return book->endOf(i); }
  // Loads fragment i, then adds fragments at the back up to j.
  void hold(size_t i, size_t j) {
    // hold returns void because the ASSERT macros need that; a failed one ends only hold, and the
    // calling test goes on. Fragments i to j must share a top-level skeleton, since
    // addFragmentBack refuses to cross into the next.
    EDomChange change;
    ASSERT_TRUE(loader->loadFragment(pos(i), change));
    for (size_t k = i; k < j; ++k) ASSERT_TRUE(loader->addFragmentBack(change));
    // Drops the calls made by the setup, so a later check of the log sees only the operation under
    // test.
    doc.log.clear();
  }
  std::string expected(size_t first, size_t last) const {
    // The expected text is written afresh from the book and takes nothing from the loader.
    return loaderbook::assembled(*book, Run{true, first, last});
  }
  void expectRun(size_t first, size_t last) {
    EXPECT_EQ(loader->getFirstLoadedPosition(), pos(first));
    // The last loaded position is inclusive while end() is exclusive: for a run 7 to 9 the loader
    // answers 163 and 183, and end(9) is 184.
    EXPECT_EQ(loader->getLastLoadedPosition(), end(last) - 1);
    EXPECT_EQ(doc.text, expected(first, last));
  }
};

// Returns what run prints to stdout. The flush happens inside the capture, because text still in
// the stdio buffer would otherwise miss it.
std::string logged(const std::function<void()>& run) {
  return testsupport::captured_stdout([&] {
    run();
    std::fflush(stdout);
  });
}

TEST(FragmentLoader, EmptyLoaderGivesNeutralAnswers) {
  Harness h;
  FragmentLoader& l = *h.loader;
  // An empty loader answers 0 for the neighbouring positions but -1 for the loaded range. A loader
  // that holds the last fragment of the book answers -1 for the next position instead.
  EXPECT_EQ(l.getPreviousPosition(), 0);
  EXPECT_EQ(l.getNextPosition(), 0);
  EXPECT_EQ(l.getFirstLoadedPosition(), -1);
  EXPECT_EQ(l.getLastLoadedPosition(), -1);
  EXPECT_FALSE(l.hasNextFragment());
  EXPECT_FALSE(l.hasPreviousFragment());
  EXPECT_FALSE(l.firstLoadedFragmentIsFirstOfSkeleton());
  EXPECT_FALSE(l.reloadResources());
  EXPECT_EQ(l.getMetadataFromParentSkeletonOfFirstLeaf().skeletonId, -1);
  // The output value starts at something other than kDomNoChange, so the check below passes only
  // if the refused call writes it. Other tests preset change and result for the same reason.
  EDomChange change = kDomSkeletonReplaced;
  EXPECT_FALSE(l.addFragmentBack(change));
  EXPECT_EQ(change, kDomNoChange);
  change = kDomSkeletonReplaced;
  l.removeFragmentsFront(h.pos(3), change);
  EXPECT_EQ(change, kDomNoChange);
  EXPECT_NE(l.getResourceProvider(), nullptr);
  EXPECT_TRUE(h.doc.log.empty());
}

TEST(FragmentLoader, InvalidPositionsAreRefusedWithoutTouchingTheDocument) {
  // Positions must fit in 32 unsigned bits. The log line shows only the low 32 bits, so 2^32
  // prints as 0 and 2^32 + 105 as 105. The last case matters because 105 lies inside fragment 0: a
  // check made after narrowing would load it.
  const struct {
    int64_t position;
    const char* line;
  } cases[] = {
      {-1, "[E-0]loadFragment invalid position -1\n"},
      {int64_t{1} << 32, "[E-0]loadFragment invalid position 0\n"},
      {(int64_t{1} << 32) + 105, "[E-0]loadFragment invalid position 105\n"},
  };
  for (const auto& c : cases) {
    Harness h;
    EDomChange change = kDomSkeletonReplaced;
    bool result = true;
    EXPECT_EQ(logged([&] { result = h.loader->loadFragment(c.position, change); }), c.line);
    EXPECT_FALSE(result);
    EXPECT_EQ(change, kDomNoChange);
    EXPECT_TRUE(h.doc.log.empty());
  }
}

// The change each load reports, and the DOM calls it makes.
TEST(FragmentLoader, LoadsReportHowTheDocumentChanged) {
  Harness h;
  const std::string b0 = "//*[@aid='b0']";
  // The steps run in order on one loader, so each expectation depends on the run the previous step
  // left. In a logged insert the first number is the position of the fragment being loaded and the
  // last is the markup's length: 35 for a body skeleton, 21 for the div of skeleton 10, 9 for a
  // fragment.
  const struct {
    int64_t position;
    EDomChange change;
    std::string calls;
  } steps[] = {
      {h.pos(0), kDomSkeletonReplaced, "insert 100 0 / 35\ninsert 100 0 " + b0 + " 9\n"},
      {h.pos(0) + 3, kDomNoChange, ""},  // inside the loaded range
      {h.pos(1), kDomFragmentsChanged, "insert 109 0 " + b0 + " 9\n"},
      {h.pos(7), kDomSkeletonReplaced,
       "remove 100\ninsert 163 0 / 35\ninsert 163 0 //*[@aid='b1'] 9\n"},
      {h.pos(2), kDomSkeletonReplaced,
       "remove 163\ninsert 118 0 / 35\ninsert 118 0 " + b0 +
           " 21\ninsert 118 0 //*[@aid='s10'] 9\n"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.position);
    EDomChange change = kDomSkeletonReplaced;
    EXPECT_TRUE(h.loader->loadFragment(s.position, change));
    EXPECT_EQ(change, s.change);
    // Going from skeleton 0 to skeleton 1 logs the single call remove 100, with no separate calls
    // for fragments 0 and 1 inside it. Coming back for fragment 2 then writes skeleton 0, skeleton
    // 10 and the fragment, outermost first.
    EXPECT_EQ(h.doc.log, s.calls);
    h.doc.log.clear();
  }
  h.expectRun(2, 2);
}

TEST(FragmentLoader, WhiteSpaceFragmentGoesInAsThePlaceholder) {
  Harness h;
  h.hold(7, 7);
  EDomChange change;
  EXPECT_TRUE(h.loader->addFragmentBack(change));
  // Fragment 8 is only 3 bytes at position 172, but the 90 bytes of the placeholder go in, so the
  // logged length is that of the markup written and not of the fragment.
  EXPECT_EQ(h.doc.log, "insert " + std::to_string(h.pos(8)) + " 0 //*[@aid='b1'] 90\n");
  EXPECT_NE(h.doc.text.find(VLX::ReaderInternal::kWhiteSpacePlaceholder), std::string::npos);
  h.expectRun(7, 8);
  // Blank means the ASCII white space bytes; other bytes such as 0x1f and 0xa0 are content. One
  // visible byte among blanks is enough to make a fragment non-empty.
  const struct {
    const char* bytes;
    bool empty;
  } contents[] = {
      {"", true}, {" \t\n\v\f\r", true}, {" x ", false}, {"\x1f", false}, {"\xa0", false}};
  for (const auto& c : contents) {
    Book* book = new Book;
    // Fragment keeps only a plain Book pointer, so keep holds the book while the fragment reads
    // from it.
    ManagedPtr<Tavo8SDK::IContentProvider> keep(book);
    book->fragments = {{0, "//*[@aid='a']", 0, c.bytes}};
    loaderbook::Fragment fragment(book, 0);
    EXPECT_EQ(VLX::ReaderInternal::isEmptyFragment(fragment), c.empty) << '"' << c.bytes << '"';
  }
}

TEST(FragmentLoader, AddsStayInsideTheTopLevelSkeleton) {
  Harness h;
  h.hold(9, 9);
  EDomChange change = kDomSkeletonReplaced;
  EXPECT_FALSE(h.loader->addFragmentBack(change));  // fragment 10 is in skeleton 2
  EXPECT_EQ(change, kDomNoChange);
  EXPECT_TRUE(h.doc.log.empty());
  // hasNextFragment looks at the book and not at the skeleton, so it stays true here although the
  // add was just refused.
  EXPECT_TRUE(h.loader->hasNextFragment());
  EXPECT_TRUE(h.loader->loadAllFragmentsForSkeleton(VLX::ReaderInternal::kLoadBothWays));
  h.expectRun(7, 9);
  // Both neighbours lie in other top-level skeletons. The previous position is 162, the last byte
  // of fragment 6 just before the run, and the next is 184, the first byte of fragment 10.
  EXPECT_EQ(h.loader->getPreviousPosition(), h.end(6) - 1);
  EXPECT_EQ(h.loader->getNextPosition(), h.pos(10));
  // The last fragment of the book has no next one.
  Harness last;
  last.hold(11, 11);
  EXPECT_FALSE(last.loader->hasNextFragment());
  EXPECT_EQ(last.loader->getNextPosition(), -1);
  // Nothing follows fragment 11, yet the call answers true: having no more to add counts as
  // success. The call towards the start then brings in fragment 10.
  EXPECT_TRUE(last.loader->loadAllFragmentsForSkeleton(VLX::ReaderInternal::kLoadTowardsEnd));
  last.expectRun(11, 11);
  EXPECT_TRUE(last.loader->loadAllFragmentsForSkeleton(VLX::ReaderInternal::kLoadTowardsStart));
  last.expectRun(10, 11);
}

// Trims at the exact boundaries, in a nested tree, and past every
// fragment (the last or first one stays).
TEST(FragmentLoader, TrimsRemoveWholeFragmentsAndEmptiedSkeletons) {
  // Used only to compute positions for the table; each Harness fills an equal book, so they hold
  // for the loaders built in the loop.
  Harness probe;
  // Each case starts with 0 to 6 loaded. Trimming the front at 109 drops fragment 0, whose last
  // position is 108, while trimming at 108 keeps it. Trimming the back at 127 drops fragment 3,
  // which starts there, while 128 keeps it.
  const struct {
    bool front;
    int64_t position;
    size_t first, last;
    const char* why;
  } cases[] = {
      {false, probe.pos(3), 0, 2, "back: a fragment starting at the position goes"},
      {false, probe.pos(3) + 1, 0, 3, "back: one starting before it stays"},
      {true, probe.end(0), 1, 6, "front: a fragment ending at position - 1 goes"},
      {true, probe.end(0) - 1, 0, 6, "front: one ending at the position stays"},
      {true, probe.end(3), 4, 6, "front: skeleton 10 stays for fragments 4 and 5"},
      {true, probe.end(5), 6, 6, "front: skeletons 11 and 10 go with their fragments"},
      {false, probe.pos(2), 0, 1, "back: skeleton 10 goes whole"},
      {true, probe.end(11) + 50, 6, 6, "front past everything keeps the last fragment"},
      {false, 0, 0, 0, "back before everything keeps the first fragment"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Harness h;
    h.hold(0, 6);
    EDomChange change = kDomNoChange;
    const bool changed = c.front ? h.loader->removeFragmentsFront(c.position, change)
                                 : h.loader->removeFragmentsBack(c.position, change);
    // A trim that leaves 0 to 6 whole must answer false and kDomNoChange, so both expectations
    // follow from the table's range.
    const bool expectChange = c.first != 0 || c.last != 6;
    EXPECT_EQ(changed, expectChange);
    EXPECT_EQ(change, expectChange ? kDomFragmentsChanged : kDomNoChange);
    h.expectRun(c.first, c.last);
    // Trimmed fragments still exist in the book, so a run that no longer starts at 0 has a
    // previous fragment again.
    EXPECT_TRUE(h.loader->hasPreviousFragment() || c.first == 0);
  }
}

// A load that is not contiguous with the loaded run clears around the
// deepest loaded skeleton that holds the new fragment: the document then
// holds only that fragment and its skeletons, without markup of the
// dropped nodes.
TEST(FragmentLoader, NonContiguousLoadsLeaveOnlyTheNewBranch) {
  // In each case the requested fragment is neither inside the run nor next to it: with 1 to 2
  // held, 3 would extend the run, but 5 starts a new one.
  const struct {
    size_t first, last, load;
  } cases[] = {
      {1, 2, 5},  // forward into skeleton 10; fragment 1 in front is dropped
      {5, 6, 2},  // backward into skeleton 10; fragment 6 behind is dropped
      {0, 1, 4},  // forward, skeletons 10 and 11 come new
      {4, 6, 0},  // backward to the root
      {0, 3, 6},  // forward: skeleton 10 is dropped whole
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last) + " then " +
                 std::to_string(c.load));
    Harness h;
    EDomChange change;
    ASSERT_TRUE(h.loader->loadFragment(h.pos(c.first), change));
    for (size_t k = c.first; k < c.last; ++k) ASSERT_TRUE(h.loader->addFragmentBack(change));
    EXPECT_TRUE(h.loader->loadFragment(h.pos(c.load), change));
    // All cases stay within top-level skeleton 0, so the root survives and the change is
    // kDomFragmentsChanged; kDomSkeletonReplaced would mean a new root.
    EXPECT_EQ(change, kDomFragmentsChanged);
    h.expectRun(c.load, c.load);
  }
}

TEST(FragmentLoader, SynchronisingCopiesTheOtherLoadersRange) {
  Harness probe;
  // The cases cover an equal range, an empty target, another top-level skeleton, a separate range
  // ahead and one behind, and a range inside the one held.
  const struct {
    int first, last;  // -1: nothing loaded
    size_t otherFirst, otherLast;
    EDomChange change;
  } cases[] = {
      {2, 4, 2, 4, kDomNoChange},         {-1, -1, 2, 4, kDomSkeletonReplaced},
      {7, 8, 1, 3, kDomSkeletonReplaced}, {0, 1, 4, 6, kDomFragmentsChanged},
      {4, 6, 0, 1, kDomFragmentsChanged}, {0, 6, 3, 3, kDomFragmentsChanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " with " + std::to_string(c.otherFirst));
    // The two loaders read separate but equal books and write separate documents, so synchronising
    // and comparing must go by what is loaded and not by shared objects.
    Harness mine, other;
    other.hold(c.otherFirst, c.otherLast);
    if (c.first >= 0) mine.hold(c.first, c.last);
    EDomChange change = kDomSkeletonReplaced;
    EXPECT_TRUE(mine.loader->synchronizeLoader(*other.loader, change));
    EXPECT_EQ(change, c.change);
    mine.expectRun(c.otherFirst, c.otherLast);
    const VLX::ReaderInternal::IFragmentLoader& mineLoader = *mine.loader;
    EXPECT_TRUE(mineLoader == *other.loader);
    // With equal ranges the document must not be touched at all. Rewriting the same text would
    // still satisfy expectRun, so the log is checked as well.
    if (c.change == kDomNoChange) {
      EXPECT_TRUE(mine.doc.log.empty());
    }
  }
  Harness a, empty;
  a.hold(0, 0);
  EDomChange change;
  bool result = true;
  EXPECT_EQ(logged([&] { result = a.loader->synchronizeLoader(*empty.loader, change); }),
            "[E-0]synchronizeLoader - No loader available\n");
  EXPECT_FALSE(result);
  const VLX::ReaderInternal::IFragmentLoader& aLoader = *a.loader;
  EXPECT_FALSE(aLoader == *empty.loader);
  EXPECT_TRUE(aLoader != *empty.loader);
}

// Each block has its own Harness, so a failure switched on in one does not reach the next. The
// code 7 in the log lines is Book::kFailure.
TEST(FragmentLoader, SdkFailuresAreLoggedAndLeaveTheTreeAsItWas) {
  {
    Harness h;
    h.book->failFragments = true;
    EDomChange change;
    bool result = true;
    EXPECT_EQ(logged([&] { result = h.loader->loadFragment(h.pos(2), change); }),
              "[E-0]getFragment(118) Failed EC = 7\n");
    EXPECT_FALSE(result);
  }
  {
    Harness h;
    // Fragment 2 itself can be read but its own skeleton 10 cannot, so the load stops with nothing
    // held.
    h.book->failingSkeletons = {10};
    EDomChange change;
    bool result = true;
    EXPECT_EQ(logged([&] { result = h.loader->loadFragment(h.pos(2), change); }),
              "[E-0]getSkeleton(10) Failed EC=7\n");
    EXPECT_FALSE(result);
    EXPECT_EQ(h.loader->getFirstLoadedPosition(), -1);
  }
  {
    // The parent of a loaded sub-skeleton cannot be read: no document is
    // made of a branch without its top-level skeleton.
    Harness h;
    h.book->failingSkeletons = {0};
    EDomChange change;
    bool result = true;
    EXPECT_EQ(logged([&] { result = h.loader->loadFragment(h.pos(2), change); }),
              "[E-0]getSkeleton failed EC=7\n[E-0]fillBranch(skeletonId=10) Failed\n");
    EXPECT_FALSE(result);
    EXPECT_EQ(h.loader->getFirstLoadedPosition(), -1);
    EXPECT_TRUE(h.doc.log.empty());
  }
  {
    Harness h;
    h.hold(0, 1);
    // Switched on only after the first load, since skeletons are read on request. Fragment 4 is
    // not next to the run 0 to 1, so a successful load would clear fragments; the empty log shows
    // that nothing is removed before the new branch has been read.
    h.book->failingSkeletons = {11};
    EDomChange change;
    bool result = true;
    EXPECT_EQ(logged([&] { result = h.loader->loadFragment(h.pos(4), change); }),
              "[E-0]getSkeleton failed EC=7\n[E-0]fillBranch(skeletonId=11) Failed\n");
    EXPECT_FALSE(result);
    h.expectRun(0, 1);
    EXPECT_TRUE(h.doc.log.empty());
  }
  {
    Harness h;
    h.hold(0, 1);
    // Fragment 1 says that it has a next fragment but fails to hand it over. The next position
    // then reads as -1, the same answer as at the end of the book.
    h.book->failingNeighbours = {1};
    EDomChange change;
    EXPECT_FALSE(h.loader->addFragmentBack(change));
    EXPECT_EQ(h.loader->getNextPosition(), -1);
    h.expectRun(0, 1);
  }
}

TEST(FragmentLoader, RefusedInsertionsFailTheLoad) {
  // The table holds plain function pointers, to which lambdas without captures convert.
  // skeletons[1] is the shape with id 10, the skeleton of fragment 2, so each edit lies on the
  // path that loading fragment 2 takes.
  const struct {
    const char* why;
    void (*edit)(Book&);
  } cases[] = {
      {"a fragment without a skeleton link", [](Book& b) { b.fragments[2].xpath.clear(); }},
      {"a sub-skeleton without a parent link", [](Book& b) { b.skeletons[1].xpath.clear(); }},
      {"a parent link of type 3", [](Book& b) { b.skeletons[1].linkType = 3; }},
      {"an XPath the document does not have",
       [](Book& b) { b.fragments[2].xpath = "//*[@aid='none']"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    Harness h;
    // Editing after the loader is built still works, because the book makes its fragment and
    // skeleton objects when they are asked for.
    c.edit(*h.book);
    EDomChange change;
    EXPECT_FALSE(h.loader->loadFragment(h.pos(2), change));
  }
}

TEST(FragmentLoader, SkeletonQueriesReadTheFirstLeafsSkeletons) {
  // firstOfSkeleton is about the top-level skeleton, while the id and properties come from the
  // nearest one. Fragment 2 is the first in skeleton 10, yet the answer is false, because fragment
  // 1 before it also belongs to top-level skeleton 0.
  const struct {
    size_t fragment;
    int skeleton;
    const char* property;
    bool firstOfSkeleton;
  } cases[] = {
      {0, 0, "facing-page-left", true},   // the book's first fragment
      {1, 0, "facing-page-left", false},  // the previous one is in the same skeleton
      {2, 10, "rendition:spread-none", false},
      {4, 11, nullptr, false},
      {7, 1, nullptr, true},  // the previous one is in skeleton 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fragment);
    Harness h;
    h.hold(c.fragment, c.fragment);
    const VLX::ReaderInternal::SkeletonPageMetadata record =
        h.loader->getMetadataFromParentSkeletonOfFirstLeaf();
    EXPECT_EQ(record.skeletonId, c.skeleton);
    // A skeleton without properties gives an empty list and not a null pointer. The size is
    // asserted first, so front() is not reached on a list of the wrong size.
    ASSERT_EQ(record.properties->size(), c.property ? 1u : 0u);
    if (c.property) {
      EXPECT_EQ(record.properties->front(), c.property);
    }
    EXPECT_EQ(h.loader->firstLoadedFragmentIsFirstOfSkeleton(), c.firstOfSkeleton);
  }
}

TEST(FragmentLoader, ReloadWritesTheWholeTreeAgain) {
  Harness h;
  h.hold(3, 5);
  const std::string before = h.doc.text;
  EXPECT_TRUE(h.loader->reloadResources());
  // An unchanged text would also result from doing nothing, so the log is checked after it.
  EXPECT_EQ(h.doc.text, before);
  // The root goes out and comes back with its first leaf's position.
  EXPECT_EQ(h.doc.log.substr(0, 29), "remove 127\ninsert 127 0 / 35\n");
}

TEST(FragmentLoader, ResourceProviderReadsThroughTheSelector) {
  Harness h;
  h.book->resources["brevel:embed:0001"] = "PNGBYTES";
  const VLX::Reader::IResourceProvider* provider = h.loader->getResourceProvider();
  // The caller owns the returned buffer, hence the unique_ptr.
  std::unique_ptr<ZTM::Foundation::IBuffer> found(provider->createResource("brevel:embed:0001"));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(found->getData()), found->getLength()),
            "PNGBYTES");
  EXPECT_EQ(provider->createResource("brevel:embed:0002"), nullptr);
  ManagedPtr<Tavo8SDK::IContentProvider> none;
  // Without a content provider the answer is null, even for a name that the loader's provider
  // finds.
  VLX::ReaderInternal::ContentResourceProvider empty(none, h.selector);
  EXPECT_EQ(empty.createResource("brevel:embed:0001"), nullptr);
}

TEST(FragmentLoader, NodeCopiesShareTheirMarkup) {
  Harness h;
  h.hold(1, 3);
  // Build a skeleton node with two fragment children whose ranges point
  // into a text document, then copy it.
  textdom::TextDocument doc;
  textdom::TextDOMUpdater updater(doc);
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider>& content = h.content;
  Tavo8SDK::ManagedPtr<Tavo8SDK::IFragment> first, second;
  ASSERT_EQ(content->getFragment(first, h.pos(0)), 0);
  ASSERT_EQ(content->getFragment(second, h.pos(1)), 0);
  Tavo8SDK::ManagedPtr<Tavo8SDK::ISkeleton> skeleton;
  ASSERT_EQ(content->getSkeleton(skeleton, 0), 0);
  auto root = VLX::ReaderInternal::NodeInfo::forSkeleton(skeleton);
  // The 15 is the byte length of the markup and must be kept in step with it, as must the 4 for
  // the leaves. The leaves are placed under aid x, so the root has to go in first.
  root->domRange.reset(updater.insertHTMLContent(
      "<b aid=\"x\"></b>", 15, "/", VLX::ReaderInternal::IDOMUpdater::InsertAsChild, h.pos(0)));
  for (auto* f : {&first, &second}) {
    auto leaf = VLX::ReaderInternal::NodeInfo::forFragment(*f);
    leaf->domRange.reset(updater.insertHTMLContent("<i/>", 4, "//*[@aid='x']",
                                                   VLX::ReaderInternal::IDOMUpdater::InsertAsChild,
                                                   (*f)->getPosition()));
    // After the move leaf is null, so its range is set before this line. The loop order puts the
    // children in book order.
    root->children.push_back(std::move(leaf));
  }
  // A skeleton node's id is the skeleton id, while a fragment node's id is its position, 100 and
  // 109 here.
  EXPECT_EQ(root->id(), 0);
  EXPECT_EQ(root->firstFragment()->id(), h.pos(0));
  EXPECT_EQ(root->lastFragment()->id(), h.pos(1));
  EXPECT_EQ(root->getParentSkeletonFromFirstLeaf(), root.get());
  EXPECT_EQ(root->findSkeletonInLastBranch(0), root.get());
  EXPECT_EQ(root->findSkeletonInFirstBranch(10), nullptr);
  // The copy has nodes of its own, but both trees point at the same two i elements in the
  // document, as the removals below show.
  std::unique_ptr<VLX::ReaderInternal::NodeInfo> copy = root->copy();
  ASSERT_EQ(copy->children.size(), 2u);
  EXPECT_TRUE(copy->hasSameAttributes(*root));
  EXPECT_FALSE(copy->children[0]->hasSameAttributes(*copy->children[1]));
  // The copy's range takes the same markup out; the original's then finds
  // nothing to take.
  EXPECT_TRUE(copy->children[1]->domRange->removeHTMLContent());
  EXPECT_EQ(doc.text, "<b aid=\"x\"><i/></b>");
  EXPECT_FALSE(root->children[1]->domRange->removeHTMLContent());
  // Taking a range over leaves the other node without one.
  copy->children[0]->copyDOMRangeFrom(*root->children[0]);
  // Unlike copy(), copyDOMRangeFrom hands the range over, so the source can no longer remove its
  // markup.
  EXPECT_EQ(root->children[0]->domRange, nullptr);
  EXPECT_TRUE(copy->children[0]->domRange->removeHTMLContent());
  EXPECT_EQ(doc.text, "<b aid=\"x\"></b>");
}

// Random sequences of operations on one loader, and a second loader
// synchronised to it now and then, against the list model: result, change,
// range and document text after every step.
TEST(FragmentLoader, RandomSequencesFollowTheListModel) {
  // The fixed seed draws the same sequences in each run, so a failure can be repeated.
  std::mt19937 random(97);
  for (int sequence = 0; sequence < 60; ++sequence) {
    Harness h, second;
    loaderbook::Model model(*h.book);
    for (int n = 0; n < 25; ++n) {
      loaderbook::Step step;
      step.kind = static_cast<loaderbook::Step::Kind>(random() % loaderbook::Step::kCount);
      // The book ends at 204, so positions run from 0 to 223: those below 100 lie before the first
      // fragment, those from 204 on past the last.
      const int64_t span = h.end(h.book->fragments.size() - 1) + 20;
      step.position = static_cast<int64_t>(random() % span);
      // About one step in sixteen gets a negative position; the extra -1 turns 0 into -1, so the
      // result is invalid in that case too.
      if (random() % 16 == 0) step.position = -step.position - 1;
      SCOPED_TRACE("sequence " + std::to_string(sequence) + " step " + std::to_string(n) +
                   " kind " + std::to_string(step.kind) + " at " + std::to_string(step.position));
      bool expected = false;
      const int change = model.apply(step, expected);
      // Loading all and reloading take no change argument, so got stays kDomNoChange for them and
      // the model answers 0 to match.
      EDomChange got = kDomNoChange;
      bool result = false;
      // The capture keeps the log lines of refused operations out of the test output; the text
      // itself is not compared here.
      logged([&] {
        switch (step.kind) {
          case loaderbook::Step::kLoad:
            result = h.loader->loadFragment(step.position, got);
            break;
          case loaderbook::Step::kFront:
            result = h.loader->addFragmentFront(got);
            break;
          case loaderbook::Step::kBack:
            result = h.loader->addFragmentBack(got);
            break;
          case loaderbook::Step::kTrimFront:
            result = h.loader->removeFragmentsFront(step.position, got);
            break;
          case loaderbook::Step::kTrimBack:
            result = h.loader->removeFragmentsBack(step.position, got);
            break;
          case loaderbook::Step::kAll:
            result = h.loader->loadAllFragmentsForSkeleton(VLX::ReaderInternal::kLoadBothWays);
            break;
          default:
            result = h.loader->reloadResources();
            break;
        }
      });
      // These are asserts because after one difference the later steps would compare states that
      // have already drifted apart.
      ASSERT_EQ(result, expected);
      ASSERT_EQ(static_cast<int>(got), change);
      ASSERT_EQ(h.loader->getFirstLoadedPosition(), model.first());
      ASSERT_EQ(h.loader->getLastLoadedPosition(), model.last());
      ASSERT_EQ(h.doc.text, loaderbook::assembled(*h.book, model.run));
      // At n = 4, 9 and so on the second loader catches up in one call with all that h did since.
      // An empty h is skipped, because synchronising with a loader that holds nothing fails.
      if (n % 5 == 4 && model.run.loaded) {
        EDomChange synced;
        ASSERT_TRUE(second.loader->synchronizeLoader(*h.loader, synced));
        ASSERT_EQ(second.loader->getFirstLoadedPosition(), model.first());
        ASSERT_EQ(second.loader->getLastLoadedPosition(), model.last());
        ASSERT_EQ(second.doc.text, h.doc.text);
      }
    }
  }
}

}  // namespace
}  // namespace fragment_loader_test
