// The DOM updater and its ranges over a reader view: argument checks,
// skeletons, ordered fragment insertion, removal and copies.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Vistrel/ReaderFrame.h"
#include "Vistrel/ReaderView.h"
#include "Vistrel/WebCoreDOMUpdater.h"
#include "platform/webengine/Document.h"
#include "platform/webengine/Element.h"
#include "platform/webengine/Frame.h"

namespace dom_updater_test {
namespace {

using Range = std::unique_ptr<VLX::ReaderInternal::IDOMRange>;
using VLX::ReaderInternal::IDOMUpdater;

// Runs a DOM updater against a real reader view and judges it by the markup that results. A
// skeleton inserted at "/" must come first, since it makes the document in which later fragments
// find their targets by XPath. Each successful insertion returns a range that can remove its nodes
// again and that also holds the fragment's place in the position order. Tests therefore keep
// ranges in named variables for as long as that order matters. A second skeleton starts over with
// a new document and an empty order.
constexpr const char* kSkeleton =
    "<html><head></head><body><div id=\"t\"><p id=\"first\">f</p></div>"
    "<div id=\"u\"></div></body></html>";
// The skeleton puts a paragraph inside this target, so the tests can see whether fragments land
// before or after existing content.
constexpr const char* kTarget = "//*[@id='t']";

// The view is declared before the updater, so the updater is destroyed first. Tests declare their
// ranges after the fixture, so those normally go before both.
struct Fixture {
  ReaderView view;
  std::unique_ptr<WebCoreDOMUpdater> updater;
  Fixture() {
    WebCoreRenderingSettings settings;
    settings.width = 300;
    settings.height = 400;
    view.init(settings, false, "en");
    updater.reset(view.createDOMUpdater());
  }
  Range insert(const std::string& html, const char* xpath,
               IDOMUpdater::EInsertionType type = IDOMUpdater::InsertAsChild,
               int64_t position = 0) {
    // Takes ownership of the returned range, or holds null when the insertion was refused. A
    // result that is not stored is destroyed at once, which gives up its position.
    return Range(updater->insertHTMLContent(html.data(), html.size(), xpath, type, position));
  }
  Range skeleton() { return insert(kSkeleton, "/"); }
  std::string inner(const char* id) {
    // Looks the document up on every call, because a second skeleton replaces it. "(none)" tells a
    // missing element from an empty one, which gives "".
    WebCore::Element* element = view.document()->getElementById(WebCore::fromUTF8(id));
    return element ? WebCore::toUTF8(element->innerHTML()) : "(none)";
  }
  std::string body() { return WebCore::toUTF8(view.document()->body()->innerHTML()); }
};

TEST(DOMUpdater, ArgumentChecksAndCallingOrder) {
  Fixture f;
  const std::string p = "<p>x</p>";
  EXPECT_EQ(f.insert(p, kTarget), nullptr) << "a fragment before any skeleton";
  // The raw calls from here on pass what the helper cannot: a null text, a zero length, a null
  // expression and an insertion type outside the enumeration.
  EXPECT_EQ(f.updater->insertHTMLContent(nullptr, 4, "/", IDOMUpdater::InsertAsChild, 0), nullptr);
  EXPECT_EQ(f.updater->insertHTMLContent("<p>", 0, "/", IDOMUpdater::InsertAsChild, 0), nullptr);
  EXPECT_EQ(f.updater->insertHTMLContent("<p>", 3, nullptr, IDOMUpdater::InsertAsChild, 0),
            nullptr);
  EXPECT_EQ(
      f.updater->insertHTMLContent("<p>", 3, "/", static_cast<IDOMUpdater::EInsertionType>(2), 0),
      nullptr);
  // A skeleton is held to the argument rules too: no negative position, and only insertion as a
  // child of "/".
  EXPECT_EQ(f.insert(kSkeleton, "/", IDOMUpdater::InsertAsChild, -1), nullptr);
  EXPECT_EQ(f.insert(kSkeleton, "/", IDOMUpdater::InsertAsSibling), nullptr);
  // None of these used up the first skeleton: the frame is still the first.
  WebCore::Frame* first = f.view.getReaderFrame()->frame();
  Range skeleton = f.skeleton();
  ASSERT_NE(skeleton, nullptr);
  EXPECT_EQ(f.view.getReaderFrame()->frame(), first) << "the first skeleton keeps the frame";
  EXPECT_EQ(f.insert(p, kTarget, IDOMUpdater::InsertAsChild, -5), nullptr);
  EXPECT_EQ(f.insert(p, "//*[@id='missing']"), nullptr);
  EXPECT_EQ(f.insert(p, "not an expression"), nullptr);
  EXPECT_EQ(f.insert("", kTarget), nullptr);
  EXPECT_EQ(f.insert(p, "//html", IDOMUpdater::InsertAsSibling), nullptr)
      << "the document element's parent is the document, which takes no paragraph";
  // The markup never closes its html element and is still accepted as a skeleton.
  EXPECT_EQ(f.insert("<html><body>no body</body>", "/").get() != nullptr, true);
}

// One step of an ordering case. The position also becomes the fragment's text, so the expected
// markup shows the order directly.
struct Insertion {
  const char* xpath;
  IDOMUpdater::EInsertionType type;
  int64_t position;
};

struct OrderCase {
  const char* name;
  std::vector<Insertion> insertions;
  const char* id;  // whose content is compared
  const char* expected;
};

// Children of a target are sorted among themselves and stand ahead of its original content. In the
// first case 200 goes before the paragraph, 100 before 200, and 300 after 200 but still before the
// paragraph. Siblings are sorted in the same way, starting right after the target.
TEST(DOMUpdater, FragmentsStandInPositionOrder) {
  const char* t = kTarget;
  const char* first = "//*[@id='first']";
  const auto child = IDOMUpdater::InsertAsChild;
  const auto sibling = IDOMUpdater::InsertAsSibling;
  const OrderCase cases[] = {
      {"200, 100, 300 inside one target",
       {{t, child, 200}, {t, child, 100}, {t, child, 300}},
       "t",
       "<b>100</b><b>200</b><b>300</b><p id=\"first\">f</p>"},
      {"after a target, in order",
       {{first, sibling, 50}, {first, sibling, 20}, {first, sibling, 70}},
       "t",
       "<p id=\"first\">f</p><b>20</b><b>50</b><b>70</b>"},
      {"inside and after one target do not order against each other",
       {{first, sibling, 10}, {t, child, 90}, {t, child, 5}},
       "t",
       "<b>5</b><b>90</b><p id=\"first\">f</p><b>10</b>"},
      {"inside an empty target",
       {{"//*[@id='u']", child, 7}, {"//*[@id='u']", child, 9}},
       "u",
       "<b>7</b><b>9</b>"},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    Range skeleton = f.skeleton();
    ASSERT_NE(skeleton, nullptr);
    // Keeps every range alive until the comparison; a range destroyed early would take its
    // position out of the order, and later fragments would be placed as if it were not there.
    std::vector<Range> ranges;
    for (const Insertion& i : c.insertions) {
      ranges.push_back(
          f.insert("<b>" + std::to_string(i.position) + "</b>", i.xpath, i.type, i.position));
      EXPECT_NE(ranges.back(), nullptr);
    }
    EXPECT_EQ(f.inner(c.id), c.expected);
  }
}

TEST(DOMUpdater, SiblingOfLastChildIsAppended) {
  Fixture f;
  Range skeleton = f.skeleton();
  // The target is the last child of the body, so there is no following node to insert before and
  // the fragment goes to the end.
  Range a = f.insert("<i>a</i><i>b</i>", "//*[@id='u']", IDOMUpdater::InsertAsSibling, 3);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(f.body(),
            "<div id=\"t\"><p id=\"first\">f</p></div><div id=\"u\"></div><i>a</i><i>b</i>");
  // The range covers both top-level nodes: removing it takes both.
  EXPECT_TRUE(a->removeHTMLContent());
  EXPECT_EQ(f.body(), "<div id=\"t\"><p id=\"first\">f</p></div><div id=\"u\"></div>");
  // The nodes are already detached, so a repeated removal reports false and changes nothing.
  EXPECT_FALSE(a->removeHTMLContent()) << "the second removal finds no parent";
}

TEST(DOMUpdater, EqualPositionGoesFirstAndShareTheEntry) {
  Fixture f;
  Range skeleton = f.skeleton();
  Range earlier = f.insert("<b>e</b>", kTarget, IDOMUpdater::InsertAsChild, 100);
  Range same = f.insert("<b>s</b>", kTarget, IDOMUpdater::InsertAsChild, 100);
  // With equal positions the later insertion stands in front of the earlier one.
  EXPECT_EQ(f.inner("t"), "<b>s</b><b>e</b><p id=\"first\">f</p>");
  // Destroying the second takes the shared position out: the next fragment
  // then goes before the target's first child again.
  same.reset();
  Range next = f.insert("<b>n</b>", kTarget, IDOMUpdater::InsertAsChild, 150);
  // Destroying a range leaves its nodes in place: "s" is still there. Only the ordering is lost,
  // which is why 150 lands ahead of both fragments inserted at 100.
  EXPECT_EQ(f.inner("t"), "<b>n</b><b>s</b><b>e</b><p id=\"first\">f</p>");
}

TEST(DOMUpdater, RemovalCopiesAndSkeletonRange) {
  Fixture f;
  Range skeleton = f.skeleton();
  Range a = f.insert("<b>a</b>", kTarget, IDOMUpdater::InsertAsChild, 10);
  // A copy covers the same nodes, not duplicates of them, so removal through either one counts for
  // both.
  Range copy(a->copy());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->removeHTMLContent());
  EXPECT_EQ(f.inner("t"), "<p id=\"first\">f</p>");
  EXPECT_FALSE(a->removeHTMLContent());
  // A removed range's position is free again.
  Range b = f.insert("<b>b</b>", kTarget, IDOMUpdater::InsertAsChild, 20);
  // Had the entry for 10 stayed behind, 20 would have been placed after a node that is no longer
  // in the target.
  EXPECT_EQ(f.inner("t"), "<b>b</b><p id=\"first\">f</p>");

  EXPECT_TRUE(skeleton->removeHTMLContent());
  EXPECT_EQ(f.view.document()->documentElement(), nullptr) << "the skeleton covers the document";
}

TEST(DOMUpdater, SecondSkeletonResetsTheFrame) {
  Fixture f;
  Range first = f.skeleton();
  Range a = f.insert("<b>a</b>", kTarget, IDOMUpdater::InsertAsChild, 10);
  // Kept only to compare addresses; it is not dereferenced after the second skeleton.
  WebCore::Document* before = f.view.document();
  Range second = f.insert("<html><body><div id=\"t\">new</div></body></html>", "/");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(f.view.document(), before);
  EXPECT_EQ(f.inner("t"), "new");
  // Ranges of the replaced document still hold their nodes.
  EXPECT_TRUE(a->removeHTMLContent());
  Range b = f.insert("<b>b</b>", kTarget, IDOMUpdater::InsertAsChild, 5);
  // The order starts empty for the new document, and the fragment goes before the target's first
  // child, here a text node.
  EXPECT_EQ(f.inner("t"), "<b>b</b>new");
}

TEST(DOMUpdater, FragmentNodesCarryTheirBookByteLocations) {
  Fixture f;
  Range skeleton = f.skeleton();
  Range a = f.insert("<b>a</b>", kTarget, IDOMUpdater::InsertAsChild, 5000);
  WebCore::Element* t = f.view.document()->getElementById(u"t");
  ASSERT_NE(t->firstChild(), nullptr);
  // The inserted node starts at offset 0 of its fragment, so its location equals the position
  // given, 5000.
  EXPECT_EQ(t->firstChild()->location().x, 5000);
}

TEST(DOMUpdater, RangesOutlivingTheirUpdaterLeaveItsIndexAlone) {
  Fixture f;
  Range skeleton = f.skeleton();
  Range a = f.insert("<b>a</b>", kTarget, IDOMUpdater::InsertAsChild, 10);
  Range copy(a->copy());
  // Both ranges now outlive the updater, and from here on neither removal nor destruction may
  // reach back into it.
  f.updater.reset();
  // Under the address sanitizer a write into the freed index would fail here.
  EXPECT_TRUE(a->removeHTMLContent());
  EXPECT_EQ(f.inner("t"), "<p id=\"first\">f</p>");
  // The two ranges are destroyed one after the other, so the destructor runs both while a copy
  // remains and for the last one.
  a.reset();
  copy.reset();
}

}  // namespace
}  // namespace dom_updater_test
