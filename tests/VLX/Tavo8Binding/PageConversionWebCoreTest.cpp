// A version-8 page's element refresh as a pure function: tables of viewer
// elements in, the page's elements, links and decorative rectangles out
// (described one per line as bookview v8page prints them).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LoaderBook.h"
#include "VLX/Pages/TestPage.h"
#include "VLX/Reader/ILink.h"
#include "VLX/ReaderInternal/NorvanLink.h"
#include "VLX/ReaderInternal/PageElementsConversionWebCore.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/TablePageElementWebCore.h"
#include "VLX/ReaderInternal/TogglablePageElementWebCore.h"
#include "VLX/ReaderInternal/WordPageElement.h"

namespace page_conversion_webcore_test {
namespace {

using VLX::Reader::ILink;
using VLX::Reader::IPageElement;
using VLX::ReaderInternal::ViewerPageFrame;

// The framework's page with nothing of its own.
struct Page : testpages::TestPage {
  Page() : TestPage(-1, -1) {}
};

// Unwraps a position to its 64-bit number, so expectations can compare it with plain integers and
// the printers can use %lld.
long long id(const VLX::Reader::Position& p) {
  return p.getData().getInt64();
}

// Links: "pos:N" resolves to position N, "pos:bad" does not; "embed:" are
// resources; everything else is external.
struct Links : loaderbook::Book {
  // Only the prefix is looked at here, so "pos:bad" still counts as a position link and fails
  // later, when its position is asked for.
  LinkType getLinkType(const char* link) override {
    if (!std::strncmp(link, "pos:", 4)) return LINK_TYPE_POSITION;
    if (!std::strncmp(link, "embed:", 6)) return LINK_TYPE_RESOURCE;
    return LINK_TYPE_UNKNOWN;
  }
  // The link must begin with "pos:", because the first four characters are skipped unchecked:
  // "pos:77" gives 77. On failure the caller's position is left untouched.
  int getPositionForLink(uint32_t& position, const char* link) override {
    if (!std::strcmp(link + 4, "bad")) return kFailure;
    position = static_cast<uint32_t>(std::atoi(link + 4));
    return 0;
  }
};

// Fields stand in the order the braces of the tables fill them. Text comes before href, so an
// element with a link but no text has to pass nullptr for its text.
struct ElementCase {
  int type, start, end, x, y, w, h;
  const char* text = nullptr;
  const char* href = nullptr;
};

// Builds one viewer element per row, in row order. The vector gets its full size first and each
// entry is filled in place, so no entry is moved after it has received its strings.
std::vector<WebCorePageElement> elements(const std::vector<ElementCase>& cases) {
  std::vector<WebCorePageElement> out(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const ElementCase& s = cases[i];
    WebCorePageElement& e = out[i];
    e.type = s.type;
    e.startPosition = s.start;
    e.endPosition = s.end;
    e.x = s.x;
    e.y = s.y;
    e.width = s.w;
    e.height = s.h;
    // By default the visible part is the whole width. A test that needs a partly visible table
    // overwrites these two fields afterwards.
    e.visibleX = s.x;
    e.visibleWidth = s.w;
    // The setters get a fresh heap copy, never the row's own pointer, which may belong to a
    // literal or to a std::string in the test.
    if (s.text) e.setUtf8Text(strdup(s.text));
    if (s.href) e.setHref(strdup(s.href));
    // Type 1 comes out of the conversion as an image. All such rows share one source, which spares
    // the table a column that no expectation looks at.
    if (s.type == 1) e.setSrcValue(strdup("brevel:embed:0001"));
  }
  return out;
}

// The order of the output is fixed: all elements, then all links, then all decorative rectangles,
// each group in list order. The expected strings and the search for "link " in the link test
// depend on it.
std::string describe(const VLX::ReaderInternal::DocumentPage& page) {
  std::string out;
  char line[256];
  const auto& list = page.getElements();
  for (unsigned long i = 0; i < list.getCount(); ++i) {
    // The list hands out the general element interface, while boundaries are read through
    // PageElement. The result is used without a check, so whatever is on the page must derive from
    // that class.
    const auto* element = dynamic_cast<const VLX::ReaderInternal::PageElement*>(&list.getItem(i));
    // One line is printed per boundary, not per element. A word broken across two lines therefore
    // appears twice with the same type and positions, and an element without boundaries would not
    // appear at all.
    for (unsigned long b = 0; b < element->getBoundaries().getCount(); ++b) {
      const auto& boundary = element->getBoundaries().getItem(b);
      const ZTM::Foundation::Rectangle& r = boundary.rectangle;
      // The number before the text is 1 when the boundary starts a line. Missing text prints as
      // nothing, so lines for tables and regions end in a space, which the expected strings must
      // keep. Output beyond 255 characters would be cut together with its newline, so texts have
      // to stay short.
      std::snprintf(line, sizeof line, "element %u %lld %lld %d %d %d %d %d %s\n",
                    static_cast<unsigned>(element->getType()), id(element->getId()),
                    id(element->getEndId()), r.x, r.y, r.width, r.height,
                    boundary.startsLine ? 1 : 0,
                    boundary.text.getData() ? boundary.text.getData() : "");
      out += line;
    }
  }
  for (unsigned long i = 0; i < page.getLinks().getCount(); ++i) {
    const ILink& link = page.getLinks().getItem(i);
    std::string target;
    // The type asked of getUnsafeItem must match the interface in the cast, since static_cast
    // checks nothing. A link of any other type keeps an empty target and prints with a trailing
    // space.
    if (link.getType() == ILink::eLinkInternal)
      target = std::to_string(id(
          static_cast<const VLX::Reader::IInternalLink*>(link.getUnsafeItem(ILink::eLinkInternal))
              ->getTarget()));
    else if (link.getType() == ILink::eLinkExternal)
      target =
          static_cast<const VLX::Reader::IExternalLink*>(link.getUnsafeItem(ILink::eLinkExternal))
              ->getUrl();
    else if (link.getType() == ILink::eLinkNorvan) {
      const auto* store =
          static_cast<const VLX::Reader::INorvanLink*>(link.getUnsafeItem(ILink::eLinkNorvan));
      // Joins the target type and the item, as in "1:B00ABCDEFG" for a detail page and
      // "0:B00ABCDEFG" for a buy link, so two links to one item stay distinguishable.
      target = std::to_string(store->getTargetType()) + ":" + store->getCTID().getData();
    }
    std::snprintf(line, sizeof line, "link %u %lld %lld %s\n",
                  static_cast<unsigned>(link.getType()), id(link.getAnchorStart()),
                  id(link.getAnchorEnd()), target.c_str());
    out += line;
  }
  const auto& decor = page.getDecorativeRectangles();
  for (unsigned long i = 0; i < decor.getCount(); ++i) {
    const auto& r = decor.getItem(i);
    std::snprintf(line, sizeof line, "decor %d %d %d %d\n", r.x, r.y, r.width, r.height);
    out += line;
  }
  return out;
}

// The band runs from y 100 to 500, and its top becomes the page's y 0: an element at y 120 is
// expected at 20. Margins and offsets keep their defaults.
ViewerPageFrame horizontalFrame() {
  ViewerPageFrame f;
  f.top = 100;
  f.bottom = 500;
  f.width = 400;
  f.height = 400;
  return f;
}

// Runs one conversion on a new page and returns its description, so no state passes between calls.
// The content provider and word iterator are only borrowed and must live until the call returns;
// either may be null.
std::string convert(const std::vector<ElementCase>& cases, const ViewerPageFrame& frame,
                    Tavo8SDK::IContentProvider* content = nullptr,
                    Tavo8SDK::IWordIterator* words = nullptr) {
  Page page;
  VLX::ReaderInternal::PageConversionSources sources;
  sources.content = content;
  sources.words = words;
  VLX::ReaderInternal::convertPageElements(elements(cases), frame, sources, page);
  return describe(page);
}

// The limits are probed closely: "up" ends at 90 + 10 = 100, exactly the band's top, and "down"
// starts at 501, one past its bottom. The word at 495 would end at 505 and is dropped, whereas the
// table at 480 keeps its full height of 60 although it ends at 540.
TEST(PageConversionWebCore, KeepsWhatLiesOnThePage) {
  const struct {
    const char* why;
    // The first number is the viewer's type, which differs from the one printed: 0 becomes 1, 1
    // becomes 2 and 5 becomes 32, while 4 stays 4. Type 7 turns into a decorative rectangle and
    // type 3 leaves no trace.
    std::vector<ElementCase> cases;
    // Two pieces with the same start position form one word, so both lines of the broken word show
    // 7 to 12, although its second piece ends at 10. In the line test "cd" at y 102 overlaps "ab"
    // at y 100 to 112 and so starts no line, but "ef" at y 120 does.
    const char* want;
  } cases[] = {
      {"no area, no element, link or rectangle",
       {{0, 1, 2, 10, 120, 0, 10, "a", "http://x"}, {7, 3, 4, 10, 130, 5, 0}},
       ""},
      {"above the band or below it",
       {{0, 1, 2, 10, 90, 20, 10, "up"}, {0, 3, 4, 10, 501, 20, 10, "down"}},
       ""},
      {"a line cut by the page's bottom goes, a table or region cut alike stays",
       {{0, 1, 2, 10, 495, 20, 10, "cut"}, {4, 5, 9, 0, 480, 300, 60}, {5, 10, 12, 0, 490, 50, 30}},
       "element 4 5 9 0 380 300 60 0 \n"
       "element 32 10 12 0 390 50 30 0 \n"},
      {"one word broken across lines: two boundaries, the larger end",
       {{0, 7, 12, 350, 100, 50, 10, "hyph"}, {0, 7, 10, 0, 112, 30, 10, "enation"}},
       "element 1 7 12 350 0 50 10 1 hyph\n"
       "element 1 7 12 0 12 30 10 1 enation\n"},
      {"words on one line share it; the next line starts anew",
       {{0, 1, 3, 0, 100, 30, 12, "ab"},
        {0, 4, 6, 40, 102, 30, 10, "cd"},
        {0, 7, 9, 0, 120, 30, 12, "ef"}},
       "element 1 1 3 0 0 30 12 1 ab\n"
       "element 1 4 6 40 2 30 10 0 cd\n"
       "element 1 7 9 0 20 30 12 1 ef\n"},
      {"images, decorative rectangles",
       {{1, 20, 20, 0, 150, 100, 80}, {7, 21, 21, 0, 240, 400, 2}, {3, 22, 22, 0, 250, 4, 4}},
       "element 2 20 20 0 50 100 80 1 \n"
       "decor 0 140 400 2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(convert(c.cases, horizontalFrame()), c.want);
  }
}

TEST(PageConversionWebCore, MarginsAndOffsetsMoveTheRectangles) {
  const std::vector<ElementCase> cases = {{0, 1, 2, 10, 100, 20, 10, "w"},
                                          {4, 3, 8, 0, 150, 500, 40}};
  // With margins 20 and 30 the word at (10, 100) goes to 10 + 20 = 30 and 100 - 100 + 30 = 30, and
  // the table at (0, 150) to 20 and 80. The table keeps its width of 500 even though the frame is
  // 400 wide.
  ViewerPageFrame frame = horizontalFrame();
  frame.horizontalMargin = 20;
  frame.verticalMargin = 30;
  // At (0, 0) the margins count.
  EXPECT_EQ(convert(cases, frame),
            "element 1 1 2 30 30 20 10 1 w\n"
            "element 4 3 8 20 80 500 40 0 \n");
  // A frame drawn at an offset moves rectangles and band alike, without
  // margins; the table's visible part moves with it.
  frame.dx = 300;
  // The margins are still set here, so the word's x of 10 + 300 = 310, rather than 330, shows that
  // they are ignored. Its y is 100 - 100 + 40 = 40.
  frame.dy = 40;
  EXPECT_EQ(convert(cases, frame),
            "element 1 1 2 310 40 20 10 1 w\n"
            "element 4 3 8 300 90 500 40 0 \n");
}

TEST(PageConversionWebCore, VerticalWritingRunsTheXAxisFromTheRight) {
  ViewerPageFrame frame;
  // Top and bottom now measure along the x axis, in the direction in which the columns follow one
  // another.
  frame.horizontal = false;
  frame.top = 0;
  frame.bottom = 300;
  frame.width = 300;
  frame.height = 500;
  // The x axis is mirrored within the width of 300: "left" goes to 300 - 0 - 20 = 280 and "right"
  // to 300 - 280 - 20 = 0. "past" begins at 320, beyond the bottom of 300, and is dropped.
  const std::vector<ElementCase> cases = {{0, 1, 2, 0, 0, 20, 40, "left"},
                                          {0, 3, 4, 280, 0, 20, 40, "right"},
                                          {0, 5, 6, 320, 0, 20, 40, "past"}};
  EXPECT_EQ(convert(cases, frame),
            "element 1 1 2 280 0 20 40 1 left\n"
            "element 1 3 4 0 0 20 40 1 right\n");
  // At an offset the band is (dx + top, dy, bottom - top, Hv).
  frame.dx = 100;
  // The band now covers x 150 to 350 and starts at y 10. "off" begins at 40, short of the top of
  // 50, and "on" at 60, past it; "on" is drawn from x 170 to 190, inside the band.
  frame.dy = 10;
  frame.top = 50;
  frame.bottom = 250;
  EXPECT_EQ(convert({{0, 1, 2, 40, 0, 20, 40, "off"}, {0, 3, 4, 60, 0, 20, 40, "on"}}, frame),
            "element 1 3 4 170 10 20 40 1 on\n");
}

TEST(PageConversionWebCore, ConsecutiveElementsExtendOneLink) {
  // The managed pointer keeps the provider alive for the whole test, while each conversion borrows
  // the raw pointer.
  Tavo8SDK::ManagedPtr<Tavo8SDK::IContentProvider> links(new Links);
  // The item in this URL carries three extra characters, yet the link is expected to report only
  // the first ten, B00ABCDEFG. Both URL strings must outlive the table below, whose rows hold
  // their c_str().
  const std::string detail =
      std::string(VLX::ReaderInternal::NorvanLink::kUrlDetail.getData()) + "?ctid=B00ABCDEFGxyz";
  const std::string buy =
      std::string(VLX::ReaderInternal::NorvanLink::kUrlBuy.getData()) + "?ctid=B00ABCDEFG";
  const struct {
    const char* why;
    // A run's link reaches from its first element's start to its last element's end, so 1-2, 3-4
    // and 5-6 give 1 to 6. Internal links are compared by resolved position, which lets a word and
    // an image to position 77 share one link from 1 to 3.
    std::vector<ElementCase> cases;
    const char* want;
  } cases[] = {
      {"three elements to one URL",
       {{0, 1, 2, 0, 100, 9, 9, "a", "http://e"},
        {0, 3, 4, 10, 100, 9, 9, "b", "http://e"},
        {0, 5, 6, 20, 100, 9, 9, "c", "http://e"}},
       "link 2 1 6 http://e\n"},
      {"an element without a link splits the run",
       {{0, 1, 2, 0, 100, 9, 9, "a", "http://e"},
        {0, 3, 4, 10, 100, 9, 9, "b"},
        {0, 5, 6, 20, 100, 9, 9, "c", "http://e"}},
       "link 2 1 2 http://e\nlink 2 5 6 http://e\n"},
      {"internal links by target; an unresolved one is dropped",
       {{0, 1, 2, 0, 100, 9, 9, "a", "pos:77"},
        {1, 3, 3, 10, 100, 9, 9, nullptr, "pos:77"},
        {0, 5, 6, 20, 100, 9, 9, "c", "pos:78"},
        {0, 7, 8, 30, 100, 9, 9, "d", "pos:bad"},
        {0, 9, 9, 40, 100, 9, 9, "e", "embed:x"}},
       "link 1 1 3 77\nlink 1 5 6 78\n"},
      {"a store detail page, then a buy link for the same item",
       {{0, 1, 2, 0, 100, 9, 9, "a", detail.c_str()},
        {0, 3, 4, 10, 100, 9, 9, "b", detail.c_str()},
        {0, 5, 6, 20, 100, 9, 9, "c", buy.c_str()}},
       "link 64 1 4 1:B00ABCDEFG\nlink 64 5 6 0:B00ABCDEFG\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const std::string all = convert(c.cases, horizontalFrame(), links.get());
    // Elements are printed first, so everything from the first "link " onwards is the link part.
    // When there is none the start becomes the string's size, which yields an empty string instead
    // of an exception from substr.
    EXPECT_EQ(all.substr(all.find("link ") == std::string::npos ? all.size() : all.find("link ")),
              c.want);
    // Every element still becomes a page element, resolved or not.
    size_t count = 0;
    // Counting lines equals counting elements here, because every row has its own start position
    // and so a single boundary.
    for (size_t at = all.find("element "); at != std::string::npos;
         at = all.find("element ", at + 1))
      ++count;
    EXPECT_EQ(count, c.cases.size());
  }
  // Without a content provider there are no links.
  EXPECT_EQ(convert({{0, 1, 2, 0, 100, 9, 9, "a", "http://e"}}, horizontalFrame()),
            "element 1 1 2 0 0 9 9 1 a\n");
}

TEST(PageConversionWebCore, WordIteratorGroupsCharactersIntoWords) {
  // Words [10, 12] and [13, 13]: characters at 10, 11, 12 form one word.
  struct Words : Tavo8SDK::IWordIterator {
    std::vector<std::pair<uint32_t, uint32_t>> words{{10, 12}, {13, 13}};
    // Index of the word that next() hands out. hasNext() and gotoPosition() work on the same
    // cursor.
    size_t at = 0;
    bool hasNext() override { return at < words.size(); }
    // Past the last word this returns a non-zero code and leaves the output pointer as it was.
    int next(Tavo8SDK::ManagedPtr<Tavo8SDK::IWord>& out) override {
      if (at >= words.size()) return 5;
      struct W : Tavo8SDK::IWord {
        uint32_t s, e;
        // The word's own text is empty on purpose of the expectation below: the page's word must
        // get its text from the characters joined into it.
        const char* get() const override { return ""; }
        uint32_t getPosition() const override { return s; }
        uint32_t getEndPosition() const override { return e; }
        bool hasLeadingSpace() const override { return false; }
      };
      auto* w = new W;
      w->s = words[at].first;
      w->e = words[at].second;
      ++at;
      out = w;
      return 0;
    }
    // The bulk form refuses every call, so words can come only from the single form above.
    int next(std::vector<Tavo8SDK::ManagedPtr<Tavo8SDK::IWord>>&, int) override { return 5; }
    // Each search restarts at the first word, so going backwards works too. Words ending before
    // the position are skipped: 11 finds [10, 12] and 13 finds [13, 13]. A position past the last
    // word still returns 0, but then hasNext() is false.
    int gotoPosition(uint32_t p) override {
      at = 0;
      while (at < words.size() && words[at].second < p) ++at;
      return 0;
    }
    int getWordIteratorType() override { return 1; }
  };
  Tavo8SDK::ManagedPtr<Tavo8SDK::IWordIterator> words(new Words);
  VLX::ReaderInternal::PageConversionSources sources;
  sources.words = words.get();
  Page page;
  // Each element is one character of three UTF-8 bytes with a position of its own, so only the
  // iterator's ranges can tell that the first three belong together.
  VLX::ReaderInternal::convertPageElements(elements({{0, 10, 10, 0, 100, 10, 10, "\xe6\x97\xa5"},
                                                     {0, 11, 11, 10, 100, 10, 10, "\xe6\x9c\xac"},
                                                     {0, 12, 12, 20, 100, 10, 10, "\xe8\xaa\x9e"},
                                                     {0, 13, 13, 30, 100, 10, 10, "\xe3\x80\x82"}}),
                                           horizontalFrame(), sources, page);
  ASSERT_EQ(page.getElements().getCount(), 2u);
  const auto* word =
      dynamic_cast<const VLX::ReaderInternal::WordPageElement*>(&page.getElements().getItem(0));
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(id(word->getId()), 10);
  EXPECT_EQ(id(word->getEndId()), 12);
  EXPECT_STREQ(word->getText(), "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e");
  ASSERT_NE(word->getCharacterElems(), nullptr);
  EXPECT_EQ(word->getCharacterElems()->getCount(), 3u);
  const auto* stop =
      dynamic_cast<const VLX::ReaderInternal::WordPageElement*>(&page.getElements().getItem(1));
  ASSERT_NE(stop, nullptr);
  // A word of one character also has a character list, holding just that character.
  EXPECT_EQ(stop->getCharacterElems()->getCount(), 1u);
}

TEST(PageConversionWebCore, TablesAndRegionsCarryTheirRecords) {
  std::vector<WebCorePageElement> list =
      elements({{4, 30, 60, 0, 120, 900, 50}, {5, 61, 70, 0, 200, 80, 20}});
  TableInfo table;
  table.shift = 40;
  table.maxShift = 500;
  table.minShift = 0;
  // The record is a local of this test, so the element merely points to it and it must live
  // through the conversion.
  list[0].tableInfo = &table;
  // The boundary takes the visible part, x 10 and width 380, whereas the displayable width below
  // remains the full 900.
  list[0].visibleX = 10;
  list[0].visibleWidth = 380;
  // The region's record and both its ids are separate heap allocations. The ids are C strings,
  // hence the explicit zero in the fourth place.
  list[1].activeRegion = new ActiveRegionInfo;
  list[1].activeRegion->sourceId = new char[4]{'s', 'r', 'c', 0};
  list[1].activeRegion->targetId = new char[4]{'t', 'g', 't', 0};
  list[1].activeRegion->ordinal = 2;
  list[1].activeRegion->isOn = true;
  struct Viewer : VLX::ReaderInternal::IPageViewerWebCore {
    bool isHorizontal() const override { return true; }
    void shiftTable(int32_t, int) override {}
    void toggleActiveRegion(const char*, const char*, bool) override {}
  } viewer;
  VLX::ReaderInternal::PageConversionSources sources;
  // The viewer is declared before the page and therefore destroyed after it, so the elements never
  // outlive the viewer they point to.
  sources.viewer = &viewer;
  Page page;
  VLX::ReaderInternal::convertPageElements(list, horizontalFrame(), sources, page);
  EXPECT_EQ(describe(page),
            "element 4 30 60 10 20 380 50 0 \n"
            "element 32 61 70 0 100 80 20 0 \n");
  const auto* t = static_cast<const VLX::Reader::ITablePageElement*>(
      page.getElements().getItem(0).getUnsafeItem(IPageElement::eElementTable));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getHorizontalShift(), 40);
  EXPECT_EQ(t->getHorizontalShiftMax(), 500);
  EXPECT_EQ(t->getDisplayableWidth(), 900);  // the element's whole width
  EXPECT_EQ(t->getDisplayableHeight(), 50);
  const auto* r = static_cast<const VLX::Reader::ITogglablePageElement*>(
      page.getElements().getItem(1).getUnsafeItem(IPageElement::eElementTogglable));
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(r->isOn());
  EXPECT_EQ(r->getOrdinal(), 2);
}

}  // namespace
}  // namespace page_conversion_webcore_test
