// The fragment window over a live engine document: insertion order under
// parent and sibling anchors, the white-space placeholder, byte locations,
// removal, trimming by weight and moving within one skeleton, checked
// after every step against the engine's parse of the window's assembly.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"
#include "platform/webengine/FrameLoader.h"
#include "platform/webengine/Markup.h"
#include "platform/webengine/Page.h"
#include "server/fragloader/FragAssemble.h"
#include "server/fragloader/FragLoader.h"
#include "support/FragmentFakes.h"

namespace {

using fragfakes::FakeBook;
using fragfakes::FragmentData;
using Tavo8SDK::ManagedPtr;
using namespace WebCore;

// Every policy question is answered on the spot by calling the given function, so a load never
// waits for a decision. Navigations and responses are let through, new windows are ignored.
struct LoaderClient : FrameLoaderClient {
  void committedLoad(DocumentLoader*, const char*, int) override {}
  void finishedLoading(DocumentLoader*) override {}
  void dispatchDecidePolicyForNavigationAction(const FramePolicyFunction& f,
                                               const ResourceRequest&) override {
    f(PolicyUse);
  }
  void dispatchDecidePolicyForNewWindowAction(const FramePolicyFunction& f,
                                              const ResourceRequest&) override {
    f(PolicyIgnore);
  }
  void dispatchDecidePolicyForResponse(const FramePolicyFunction& f, const ResourceResponse&,
                                       const ResourceRequest&) override {
    f(PolicyUse);
  }
  RefPtr<DocumentLoader> createDocumentLoader(const ResourceRequest& r,
                                              const SubstituteData& d) override {
    return RefPtr<DocumentLoader>(new DocumentLoader(r, d));
  }
  ResourceError cancelledError(const ResourceRequest&) override { return ResourceError(); }
};

// A page whose main frame holds one parsed document.
class Page1 {
 public:
  // The page must exist before its frame, and the loader must be initialised before its writer is
  // used. The markup is written between begin() and end(), and the tests read the document as soon
  // as the constructor returns.
  explicit Page1(const std::string& markup) {
    page_ = std::make_unique<Page>(PageClients());
    frame_ = Frame::create(page_.get(), nullptr, &client_).get();
    frame_->loader()->init();
    DocumentWriter* writer = frame_->loader()->writer();
    writer->begin(KURL("http://127.0.0.1:1/resource/"));
    writer->addData(markup.data(), markup.size());
    writer->end();
  }
  // The frame is detached while the page and the client still exist; only then is the page
  // released.
  ~Page1() {
    frame_->loader()->detachFromParent();
    page_.reset();
  }
  Document* document() const { return frame_->document(); }
  // Serialising starts at the html element, so a doctype would not appear in the result. The head
  // that the parser adds does appear, which is why expected strings contain "<head></head>".
  std::string html() const { return toUTF8(serializeNode(*document()->documentElement())); }

 private:
  // Declared before page_ and therefore destroyed after it, so the pointer handed to the frame
  // stays valid during teardown.
  LoaderClient client_;
  std::unique_ptr<Page> page_;
  Frame* frame_ = nullptr;
};

class RecordingHost : public FragLoaderHost {
 public:
  std::vector<std::string> labels;
  // With zoom and line height at 1 and no margins, this size gives the 100 characters per screen
  // on which the window tests base their numbers.
  int width = 240, height = 240;
  // Keeps the label and drops the script, so tests can check which scripts were requested and in
  // what order, but nothing is run.
  void injectScript(const char* label, const char*) override { labels.push_back(label); }
  float zoomLevel() const override { return 1.0f; }
  int screenWidth() const override { return width; }
  int screenHeight() const override { return height; }
  int marginLeft() const override { return 0; }
  int marginRight() const override { return 0; }
  float lineHeightLevel() const override { return 1.0f; }
  float lineHeightRatio() const override { return 1.0f; }
};

class FragWindow : public ::testing::Test {
 protected:
  void SetUp() override { fragLoader_setHost(&host_); }
  // The loader holds a plain pointer to host_, which dies with the fixture, so it must be cleared
  // after each test.
  void TearDown() override { fragLoader_setHost(nullptr); }

  ManagedPtr<FakeBook> makeBook(const std::string& skeleton, std::vector<FragmentData> fragments) {
    ManagedPtr<FakeBook> b(new FakeBook);
    b->skeletons[0] = skeleton;
    b->fragments = std::move(fragments);
    b->place();
    return b;
  }
  // The engine's parse of the window's assembly, serialised.
  std::string assembled(const ManagedPtr<FakeBook>& b, const FRAG_LISTS& lists) {
    HTML_INFO info;
    EXPECT_TRUE(
        fragLoader_buildAssembly(fragLoader_windowFragments(&lists), b, false, false, info));
    // Parsing the assembled text brings it to the same form as the live tree, for example "<hr/>"
    // becomes "<hr>". The two strings can then be compared directly, although one comes from text
    // insertion and the other from changes to the tree.
    Page1 page(info.assembled);
    return page.html();
  }
  RecordingHost host_;
};

TEST_F(FragWindow, InsertionOrderUnderParentAndSiblingAnchors) {
  ManagedPtr<FakeBook> b =
      makeBook("<html><body aid=\"0\"><div aid=\"1\"></div><hr/></body></html>",
               {{0, "//*[@aid='0']", 0, "<p>one</p>"},
                {0, "//*[@aid='0']", 0, "<p>two</p>"},
                {0, "//*[@aid='1']", 1, "<p>three</p>"},
                {0, "//*[@aid='1']", 1, "<p>four</p>"}});
  Page1 fresh(b->skeletons[0]);
  FRAG_LISTS window;
  // The last argument is false, which appends the fragment at the window's end; true puts it at
  // the top.
  for (size_t i : {0u, 1u, 2u})
    ASSERT_TRUE(
        fragLoader_insertFrag(nullptr, fresh.document(), b->fragment(i), &window, 0, false));
  ASSERT_TRUE(fragLoader_insertFrag(nullptr, fresh.document(), b->fragment(3), &window, 0, false));
  // Parent fragments come before the div the body already had, and sibling fragments directly
  // behind that div and before the hr. Within each group the order of insertion is kept.
  EXPECT_EQ(fresh.html(),
            "<html><head></head><body aid=\"0\"><p>one</p><p>two</p><div aid=\"1\"></div>"
            "<p>three</p><p>four</p><hr></body></html>");
  EXPECT_EQ(fresh.html(), assembled(b, window));
  // Taking off the front and putting it back at the top restores the tree.
  ASSERT_TRUE(fragLoader_removeFrag(nullptr, fresh.document(), &window, false, 0));
  ASSERT_TRUE(fragLoader_removeFrag(nullptr, fresh.document(), &window, false, 0));
  EXPECT_EQ(fresh.html(), assembled(b, window));
  // The flag picks the side to remove from, so this call takes the opposite side from the two
  // before it.
  ASSERT_TRUE(fragLoader_removeFrag(nullptr, fresh.document(), &window, true, 0));
  ASSERT_EQ(window.window.size(), 1u);
  // The last fragment can't be removed this way; the call is refused. Emptying a window takes
  // fragLoader_removeAllFrag.
  EXPECT_FALSE(fragLoader_removeFrag(nullptr, fresh.document(), &window, true, 0));
  ASSERT_TRUE(fragLoader_insertFrag(nullptr, fresh.document(), b->fragment(0), &window, 0, true));
  EXPECT_EQ(fresh.html(), assembled(b, window));
}

TEST_F(FragWindow, TopInsertionLandsBeforeEarlierOnes) {
  ManagedPtr<FakeBook> b =
      makeBook("<html><body aid=\"0\"><hr/></body></html>", {{0, "//*[@aid='0']", 0, "<p>a</p>"},
                                                             {0, "//*[@aid='0']", 0, "<p>b</p>"},
                                                             {0, "//*[@aid='0']", 0, "<p>c</p>"}});
  Page1 page(b->skeletons[0]);
  FRAG_LISTS lists;
  // Fragments 1 and 2 go in first, so that 0 has to be placed ahead of nodes the loader itself
  // inserted under the same anchor.
  ASSERT_TRUE(fragLoader_insertFrag(nullptr, page.document(), b->fragment(1), &lists, 0, false));
  ASSERT_TRUE(fragLoader_insertFrag(nullptr, page.document(), b->fragment(2), &lists, 0, false));
  ASSERT_TRUE(fragLoader_insertFrag(nullptr, page.document(), b->fragment(0), &lists, 0, true));
  EXPECT_EQ(page.html(),
            "<html><head></head><body aid=\"0\"><p>a</p><p>b</p><p>c</p><hr></body></html>");
  EXPECT_EQ(lists.window.front()->fragment->id(), 0u);
  EXPECT_EQ(lists.window.back()->fragment->id(), 2u);
}

TEST_F(FragWindow, PlaceholderFillerAndByteLocations) {
  // The fifth field sets the fragment's byte position explicitly, so the locations below can be
  // worked out by hand.
  ManagedPtr<FakeBook> b = makeBook("<html><body aid=\"0\"></body></html>",
                                    {{0, "//*[@aid='0']", 0, "\xE3\x81\x82text", 100},
                                     {0, "//*[@aid='0']", 0, "  \n ", 200},
                                     {0, "//*[@aid='0']", 0, "\t", 300}});
  Page1 page(b->skeletons[0]);
  FRAG_LISTS lists;
  ASSERT_TRUE(fragLoader_insertFrag(nullptr, page.document(), b->fragment(0), &lists, 0, false));
  // The first character takes three bytes, 100 to 102, and the node's location is the last of
  // them.
  EXPECT_EQ(lists.window.back()->firstNode->location().x, 102);
  EXPECT_EQ(lists.window.back()->startByte, 100);
  // endByte is the fragment's last byte, not the one after it: 3 + 4 = 7 bytes from 100 end at
  // 106.
  EXPECT_EQ(lists.window.back()->endByte, 106);
  ASSERT_TRUE(fragLoader_insertFrag(nullptr, page.document(), b->fragment(1), &lists, 0, false));
  ASSERT_TRUE(fragLoader_insertFrag(nullptr, page.document(), b->fragment(2), &lists, 0, false));
  // White space alone is replaced by a hidden span, so such a fragment still has an element in the
  // tree that stands for it.
  EXPECT_EQ(page.html(),
            "<html><head></head><body aid=\"0\">\xE3\x81\x82text"
            "<span rel=\"tavo8-all-white-space-range-placeholder\" "
            "style=\"visibility:hidden !important\"></span>"
            "<span rel=\"tavo8-all-white-space-range-placeholder\" "
            "style=\"visibility:hidden !important\"></span></body></html>");
  // The filler is dropped for every fragment but a white-space one at the
  // end of the book.
  EXPECT_EQ(host_.labels,
            std::vector<std::string>({"Remove Element By ID", "Remove Element By ID"}));
}

TEST_F(FragWindow, FailuresLeaveTheWindowAndTreeAlone) {
  // Three reasons for refusal: an anchor the page doesn't have, an XPath of an unsupported form
  // and an insertion type that is neither 0 nor 1.
  ManagedPtr<FakeBook> b =
      makeBook("<html><body aid=\"0\"></body></html>", {{0, "//*[@aid='9']", 0, "<p>x</p>"},
                                                        {0, "//p[@class='x']", 0, "<p>y</p>"},
                                                        {0, "//*[@aid='0']", 5, "<p>z</p>"}});
  Page1 page(b->skeletons[0]);
  // Taken before the first attempt, so that a node left behind by a refused insertion would show
  // up in the comparison.
  const std::string before = page.html();
  FRAG_LISTS lists;
  for (size_t i = 0; i < 3; ++i)
    EXPECT_FALSE(fragLoader_insertFrag(nullptr, page.document(), b->fragment(i), &lists, 0, false))
        << i;
  EXPECT_FALSE(fragLoader_insertFrag(nullptr, nullptr, b->fragment(0), &lists, 0, false));
  EXPECT_FALSE(fragLoader_insertFrag(nullptr, page.document(), {}, &lists, 0, false));
  EXPECT_TRUE(lists.window.empty());
  EXPECT_EQ(page.html(), before);
  // With no fragment in the window there is no skeleton to name, so the id is -1, as it is for a
  // null list.
  EXPECT_EQ(fragLoader_getFragListSkeletonId(&lists), -1);
  EXPECT_EQ(fragLoader_getFragListSkeletonId(nullptr), -1);
  EXPECT_FALSE(
      fragLoader_keepMovingWindowBasedOnYOffset(nullptr, page.document(), &lists, 0, true));
}

TEST_F(FragWindow, DomReadinessFindsTheAnchorAttribute) {
  const std::string longValue(30, 'Q');
  // The second anchor's value has 30 characters, so the lookup is also tried with more than a
  // single digit.
  ManagedPtr<FakeBook> b =
      makeBook("<html><body aid=\"0\"><div aid=\"" + longValue + "\"></div></body></html>",
               {{0, "//*[@aid='0']", 0, "x"},
                {0, "//*[@aid='" + longValue + "']", 0, "y"},
                {0, "//*[@aid='7']", 0, "z"},
                {0, "//*[@a='']", 0, "w"}});
  Page1 page(b->skeletons[0]);
  EXPECT_TRUE(fragLoader_checkDOMReady(page.document(), b->fragment(0)));
  EXPECT_TRUE(fragLoader_checkDOMReady(page.document(), b->fragment(1)));
  EXPECT_FALSE(fragLoader_checkDOMReady(page.document(), b->fragment(2)));
  EXPECT_FALSE(fragLoader_checkDOMReady(page.document(), b->fragment(3)));
  EXPECT_FALSE(fragLoader_checkDOMReady(nullptr, b->fragment(0)));
}

// Twelve paragraphs of 120 characters in skeleton 0, two in skeleton 1; a
// 240 x 240 screen holds 100 characters.
ManagedPtr<FakeBook> longBook() {
  ManagedPtr<FakeBook> b(new FakeBook);
  b->skeletons[0] = "<html><body aid=\"0\"></body></html>";
  b->skeletons[1] = "<html><body aid=\"S\"></body></html>";
  for (int i = 0; i < 12; ++i)
    b->fragments.push_back({0, "//*[@aid='0']", 0, "<p>" + std::string(120, 'a' + i) + "</p>"});
  // These two get ids 12 and 13. They mark the border the window must not cross, since their
  // anchor exists in skeleton 1 and not in the page under test.
  for (int i = 0; i < 2; ++i) b->fragments.push_back({1, "//*[@aid='S']", 0, "<p>next</p>"});
  b->place();
  return b;
}

TEST_F(FragWindow, MovesWithinOneSkeletonAndKeepsTwoScreensBehind) {
  ManagedPtr<FakeBook> b = longBook();
  ASSERT_EQ(fragLoader_screenCharacters(), 100);
  Page1 page(b->skeletons[0]);
  FRAG_LISTS lists;
  // Starting at fragment 5 leaves room to move both ways.
  ASSERT_TRUE(fragLoader_insertFrag(nullptr, page.document(), b->fragment(5), &lists, 0, false));
  const int limit = 2 * fragLoader_screenCharacters();
  // Forward to the skeleton's end: the offset follows the window's end.
  int steps = 0;
  // The offset is read again from the window on each pass, because every move changes the last
  // fragment. The loop ends when the call reports that it can't move further, and the step limit
  // turns an endless loop into a failure.
  while (fragLoader_keepMovingWindowBasedOnYOffset(nullptr, page.document(), &lists,
                                                   lists.window.back()->endByte, true)) {
    ASSERT_LT(++steps, 20);
    ASSERT_FALSE(lists.window.empty());
    EXPECT_EQ(fragLoader_getFragListSkeletonId(&lists), 0);
    EXPECT_EQ(page.html(), assembled(b, lists)) << "step " << steps;
    // About two screens behind the current fragment, the current one and
    // the one just added.
    EXPECT_LE(
        getPureTextLength(&lists, lists.window.front()->startByte, lists.window.back()->endByte),
        limit + 2 * 120);
  }
  EXPECT_EQ(lists.window.back()->fragment->id(), 11u);
  long offset = 0;
  ManagedPtr<Tavo8SDK::IFragment> next;
  // The window stops at 11, the last fragment of its skeleton. This call reports the change of
  // skeleton and hands out the next fragment with its position, so a caller knows where to
  // continue.
  EXPECT_TRUE(fragLoader_isNewSkelForNextFrag(&lists, &offset, &next));
  EXPECT_EQ(next->getSkeletonId(), 1u);
  EXPECT_EQ(offset, static_cast<long>(next->getPosition()));
  // Back to the skeleton's start.
  steps = 0;
  // The same loop the other way: the offset follows the front, and the final false asks for a move
  // backward.
  while (fragLoader_keepMovingWindowBasedOnYOffset(nullptr, page.document(), &lists,
                                                   lists.window.front()->startByte, false)) {
    ASSERT_LT(++steps, 20);
    ASSERT_FALSE(lists.window.empty());
    EXPECT_EQ(page.html(), assembled(b, lists)) << "back step " << steps;
  }
  EXPECT_EQ(lists.window.front()->fragment->id(), 0u);
  // Fragment 0 has nothing before it, so there is no earlier skeleton to report.
  EXPECT_FALSE(fragLoader_isNewSkelForPrevFrag(&lists, &offset, &next));
  // The call gets no document, yet the nodes leave the page as well: the html below is the bare
  // skeleton again.
  fragLoader_removeAllFrag(&lists);
  EXPECT_TRUE(lists.window.empty());
  EXPECT_EQ(page.html(), "<html><head></head><body aid=\"0\"></body></html>");
}

TEST_F(FragWindow, WeightsOverTheWindow) {
  ManagedPtr<FakeBook> b = longBook();
  Page1 page(b->skeletons[0]);
  FRAG_LISTS lists;
  for (size_t i : {0u, 1u})
    ASSERT_TRUE(fragLoader_insertFrag(nullptr, page.document(), b->fragment(i), &lists, 0, false));
  // These are the offsets of each fragment's last byte, used as range ends below.
  const long end0 = lists.window[0]->endByte, end1 = lists.window[1]->endByte;
  // Whole fragments: 120 characters each; paragraph counts of a single p
  // are 0, so nothing is added for lines.
  EXPECT_EQ(getPureTextLength(&lists, 0, end1), 240);
  EXPECT_EQ(lists.window[0]->pureTextLength, 120);
  EXPECT_EQ(lists.window[0]->paragraphCount, 0);
  // A clip weighs only its own bytes; an empty range weighs 0.
  EXPECT_EQ(getPureTextLength(&lists, 3, 13), 10);
  EXPECT_EQ(getPureTextLength(&lists, end0, end0), 0);
  // A range that ends before it starts also weighs 0, not a negative number.
  EXPECT_EQ(getPureTextLength(&lists, 20, 10), 0);
}

// The book's last fragments hold only white space. Moving forward onto the
// last one grows the window at the top as moving backward does, and keeps
// the end it has just added while the current fragment is near it; moving
// back far enough from the end trims it again.
TEST_F(FragWindow, KeepsTheBooksEmptyEndNearTheCurrentFragment) {
  ManagedPtr<FakeBook> b(new FakeBook);
  b->skeletons[0] = "<html><body aid=\"0\"></body></html>";
  // Each text weighs 300, more than the 200 of two screens, so a single one is enough to pass the
  // trimming limit. The two white-space fragments after them get ids 6 and 7.
  for (int i = 0; i < 6; ++i)
    b->fragments.push_back({0, "//*[@aid='0']", 0, "<p>" + std::string(300, 'a' + i) + "</p>"});
  b->fragments.push_back({0, "//*[@aid='0']", 0, " \n "});
  b->fragments.push_back({0, "//*[@aid='0']", 0, "\n"});
  b->place();
  Page1 page(b->skeletons[0]);
  FRAG_LISTS lists;
  for (size_t i : {3u, 4u, 5u})
    ASSERT_TRUE(fragLoader_insertFrag(nullptr, page.document(), b->fragment(i), &lists, 0, false));
  // Ten bytes in lies past "<p>" and inside the text, which makes fragment 5 the current one in
  // both moves.
  const long inLastText = lists.window.back()->startByte + 10;
  ASSERT_TRUE(fragLoader_keepMovingWindowBasedOnYOffset(nullptr, page.document(), &lists,
                                                        inLastText, true));
  EXPECT_EQ(lists.window.back()->fragment->id(), 6u);
  // The return value is left unchecked; what counts is the window afterwards, which must still
  // hold fragment 7.
  fragLoader_keepMovingWindowBasedOnYOffset(nullptr, page.document(), &lists, inLastText, true);
  EXPECT_EQ(lists.window.back()->fragment->id(), 7u) << "the book's end was trimmed again";
  EXPECT_LT(lists.window.front()->fragment->id(), 5u);
  // Backward from two fragments before the end: 300 characters lie between
  // the current fragment and the end, more than two screens.
  const long before = lists.window.front()->startByte;
  // The loop ends at the book's first fragment or as soon as a move is refused.
  while (
      lists.window.front()->fragment->id() > 0 &&
      fragLoader_keepMovingWindowBasedOnYOffset(nullptr, page.document(), &lists, before, false)) {
  }
  EXPECT_LT(lists.window.back()->fragment->id(), 7u);
}

// A current fragment and the next one together pass two screens: trimming
// keeps the next one, since only what lies beyond the current fragment
// counts; the one after that goes.
TEST_F(FragWindow, TrimsTheFarSideBeyondTheCurrentFragment) {
  ManagedPtr<FakeBook> b(new FakeBook);
  b->skeletons[0] = "<html><body aid=\"0\"></body></html>";
  // One fragment weighs 150 and stays under the limit of 200; two weigh 300 and pass it.
  for (int i = 0; i < 6; ++i)
    b->fragments.push_back({0, "//*[@aid='0']", 0, "<p>" + std::string(150, 'a' + i) + "</p>"});
  b->place();
  Page1 page(b->skeletons[0]);
  FRAG_LISTS lists;
  for (size_t i : {2u, 3u, 4u})
    ASSERT_TRUE(fragLoader_insertFrag(nullptr, page.document(), b->fragment(i), &lists, 0, false));
  // The window is 2, 3, 4 with 2 as the current fragment. The move adds 1 at the top. Beyond the
  // current one, 3 weighs 150 and is kept, while 3 and 4 together weigh 300, so 4 is removed.
  ASSERT_TRUE(fragLoader_keepMovingWindowBasedOnYOffset(nullptr, page.document(), &lists,
                                                        lists.window.front()->startByte, false));
  ASSERT_EQ(lists.window.front()->fragment->id(), 1u);
  EXPECT_EQ(lists.window.back()->fragment->id(), 3u);
  EXPECT_EQ(page.html(), assembled(b, lists));
  // Forward from the last one: the same on the top side.
  ASSERT_TRUE(fragLoader_keepMovingWindowBasedOnYOffset(nullptr, page.document(), &lists,
                                                        lists.window.back()->endByte, true));
  // endByte - 1 still lies in the last fragment, which is now 4. The move adds 5 and keeps 3
  // before the current one; 2 would bring that side to 300 and is gone.
  ASSERT_TRUE(fragLoader_keepMovingWindowBasedOnYOffset(nullptr, page.document(), &lists,
                                                        lists.window.back()->endByte - 1, true));
  EXPECT_EQ(lists.window.back()->fragment->id(), 5u);
  EXPECT_EQ(lists.window.front()->fragment->id(), 3u);
  // After trimming on both sides the tree must still match the text assembly, so no node of a
  // removed fragment may remain.
  EXPECT_EQ(page.html(), assembled(b, lists));
}

}  // namespace
