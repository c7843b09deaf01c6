// Anchors, external anchors, page breaks and guide references reported to a
// build while its sources are parsed.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/Memory.h"
#include "TavoGenTestSupport.h"

namespace {

using gentest::BuildFixture;
using gentest::entry_tags;
using gentest::MessageLog;
using gentest::u8;
using gentest::utf8;

// The end is exclusive: 100 to 250 comes out of tag 613 as start 100, length 150. The cases with
// an end of -1 get no tag 613.
SAnchorRecord record(int32_t kind, int32_t value, int32_t start, int32_t end, int32_t extra = 0) {
  SAnchorRecord r;
  r.kind = kind;
  r.value = value;
  r.start = start;
  r.end = end;
  r.extra = extra;
  return r;
}

// Tag 69 (325) always; tag 101 (613) with start and length for media kinds
// and for file ranges; tag 5 (261) with a server page's stream; tag 70
// (326) with a media anchor's extra value.
// Failing allocation N while an anchor is entered: the anchor comes out
// whole (its tags and its position range), or the build holds the memory
// error; never a partial anchor, nor a duplicate warning for a label that
// could not be stored.
TEST(TavoGenAnchors, AnAnchorIsWholeOrTheFailureRecorded) {
  struct Case {
    const char* reference;
    SAnchorRecord record;
    const char* tags;
    // The total in the build, not an increase, because every pass of the loop below starts from a
    // fresh build.
    uint32_t position_infos;
  };
  const Case cases[] = {
      {"ch1.html", record(0, 0, 100, 250), "325:0 613:100,150", 1},
      {"ch2.html#movie", record(258, 1, 9, 10, 4), "325:258 613:9,1 326:4", 0},
  };
  for (const Case& c : cases) {
    // Fails allocation 0, then 1 and so on, with a new build each time so that one failure cannot
    // carry over into the next pass. The loop ends at the first n that add_anchor no longer
    // reaches.
    for (long n = 0;; ++n) {
      MessageLog log;
      BuildFixture f(1);
      IndexCollection& indexes = *f.build.get_index_collection();
      // Built ahead of the failure scope, so that the allocations counted by n are those of
      // add_anchor and not those of the test's own string.
      const String reference = u8(c.reference);
      // The count is compared with its earlier value instead of with zero, since previous passes
      // have already injected failures.
      const long before = f_injected_failures();
      {
        AllocationFailureScope fail(n);
        f.build.add_anchor(reference, c.record);
      }
      const bool injected = f_injected_failures() != before;
      // Tags and position count are checked together: an entry with its tags but without its
      // position range counts as partial.
      const bool whole = entry_tags(indexes.get_anchors_index(), c.reference) == c.tags &&
                         indexes.get_position_infos().get_count() == c.position_infos;
      EXPECT_TRUE(whole || f.build.get_error() == Error::kErrContainerMemory)
          << c.reference << ", allocation " << n;
      EXPECT_TRUE(log.with("warning").empty()) << c.reference << ", allocation " << n;
      // Stands after the checks, so the last pass, in which nothing failed, is checked as well.
      if (!injected) break;
    }
  }
}

TEST(TavoGenAnchors, TagsByKind) {
  struct Case {
    const char* reference;
    SAnchorRecord record;
    const char* tags;
    // Whether a position range is stored beside the tags. In the cases this needs a file kind (0
    // or 1) and a length above zero: 100 to 100 still writes "613:100,0" but stores no range, and
    // the media kinds store none either.
    bool position_info;
  };
  const Case cases[] = {
      {"page.asp", record(2, 5, 0, -1), "325:2 261:5", false},
      {"empty.html", record(0, 0, 100, 100), "325:0 613:100,0", false},
      {"ch1.html", record(0, 0, 100, 250), "325:0 613:100,150", true},
      {"raw.txt", record(1, 0, 0, 40), "325:1 613:0,40", true},
      {"ch2.html#clip", record(258, 3, 7, 8), "325:258 613:7,1", false},
      {"ch2.html#movie", record(258, 1, 9, 10, 4), "325:258 613:9,1 326:4", false},
      {"nothing.html", record(0, 0, 0, -1), "325:0", false},
  };
  BuildFixture f(1);
  for (const Case& c : cases) {
    // All cases go into one build, so the count is taken before each anchor and the check looks at
    // the growth, not at the total.
    const uint32_t infos = f.build.get_index_collection()->get_position_infos().get_count();
    f.build.add_anchor(u8(c.reference), c.record);
    IndexCollection& indexes = *f.build.get_index_collection();
    EXPECT_EQ(entry_tags(indexes.get_anchors_index(), c.reference), c.tags) << c.reference;
    CombStorage<SIndexPosInfo>& positions = indexes.get_position_infos();
    // Must stop the test on a mismatch: the code below takes the last element, and with a count of
    // zero that index would wrap around.
    ASSERT_EQ(positions.get_count(), infos + (c.position_info ? 1u : 0u)) << c.reference;
    if (c.position_info) {
      const SIndexPosInfo& info = positions[positions.get_count() - 1];
      EXPECT_EQ(info.start, c.record.start);
      EXPECT_EQ(info.length, c.record.end - c.record.start);
      EXPECT_EQ(info.owner, -2);
    }
  }
}

// Without a package path both references shorten to "intro.html#top". The first entry wins: its
// tags stay at start 1, length 1, where the second would have given 5,1. The warning carries the
// full path of the refused anchor, because the shortened name could not tell the two files apart.
TEST(TavoGenAnchors, NamesWithoutBaseKeepOnlyTheLastComponentSoFoldersCollide) {
  MessageLog log;
  BuildFixture f(1);
  f.build.add_anchor(u8("/book/a/intro.html#top"), record(258, 0, 1, 2));
  f.build.add_anchor(u8("/book/b/intro.html#top"), record(258, 0, 5, 6));
  EXPECT_EQ(entry_tags(f.build.get_index_collection()->get_anchors_index(), "intro.html#top"),
            "325:258 613:1,1");
  ASSERT_EQ(log.with("warning 14212").size(), 1u);
  EXPECT_EQ(log.with("warning 14212")[0], "warning 14212 /book/b/intro.html top");
  // No line: the file is where the warning prints a file, the id where it
  // prints the element.
  EXPECT_EQ(log.slots.back(), "warning 14212 - /book/b/intro.html top -");
}

TEST(TavoGenAnchors, NamesWithBaseAreRelativeToIt) {
  MessageLog log;
  BuildFixture f(1);
  // Has to be set before the anchors are added. Names are then relative to the folder of this
  // file, so "/book/a/intro.html" is entered as "a/intro.html" and the two files no longer
  // collide.
  f.build.package_path = u8("/book/content.opf");
  f.build.add_anchor(u8("/book/a/intro.html"), record(0, 0, 0, 10));
  f.build.add_anchor(u8("/book/b/intro.html"), record(0, 0, 10, 20));
  MemBuildIndex& anchors = f.build.get_index_collection()->get_anchors_index();
  EXPECT_EQ(entry_tags(anchors, "a/intro.html"), "325:0 613:0,10");
  EXPECT_EQ(entry_tags(anchors, "b/intro.html"), "325:0 613:10,10");
  EXPECT_TRUE(log.with("warning").empty());
}

TEST(TavoGenAnchors, ExternalAnchorKeepsItsFirstPosition) {
  MessageLog log;
  BuildFixture f(0);
  f.build.begin_source_file(String(), true);
  Tag anchor;
  anchor.file = u8("ch1.html");
  anchor.name = u8("chapter-one");
  anchor.position.offset = 120;
  f.build.add_external_anchor(anchor);
  // The name is left as it was, so this is the same label from another file. The entry keeps
  // offset 120, and the warning names ch2.html, the file of the later anchor.
  anchor.file = u8("ch2.html");
  anchor.position.offset = 900;
  f.build.add_external_anchor(anchor);
  EXPECT_EQ(entry_tags(f.build.get_index_collection()->get_external_anchor_index(), "chapter-one"),
            "257:120");
  ASSERT_EQ(log.with("warning 14220").size(), 1u);
  EXPECT_EQ(log.with("warning 14220")[0], "warning 14220 ch2.html chapter-one");
  // The stream record holding it becomes a frameset entry.
  ASSERT_FALSE(f.build.get_stream_records().empty());
  EXPECT_TRUE(f.build.get_stream_records().back().keep);
}

// The second break lies in front of the first, which shows that positions stay in the order of the
// calls and are not sorted. Position i and flag i belong together, so sorting one list alone would
// give the breaks each other's flags.
TEST(TavoGenAnchors, PageBreaksKeepTheirFlagsInOrder) {
  BuildFixture f(0);
  EXPECT_TRUE(f.build.add_page_break(40, 0).ok());
  EXPECT_TRUE(f.build.add_page_break(10, 1).ok());
  CombStorage<uint32_t>& positions = f.build.get_page_break_positions();
  CombStorage<bool>& flags = f.build.get_page_break_flags();
  ASSERT_EQ(positions.get_count(), 2u);
  ASSERT_EQ(flags.get_count(), 2u);
  EXPECT_EQ(positions[0], 40u);
  EXPECT_FALSE(flags[0]);
  EXPECT_EQ(positions[1], 10u);
  EXPECT_TRUE(flags[1]);
}

TEST(TavoGenGuide, EmptyTitleOrTypeIsIgnored) {
  struct Case {
    const char* title;
    const char* type;
    const char* warning;
  };
  for (const int32_t version : {0, 1}) {
    // With both values empty the title is checked first, and the type gets no warning of its own.
    for (const Case c : {Case{"", "toc", "warning 14021"}, Case{"", "", "warning 14021"},
                         Case{"Contents", "", "warning 14022"}}) {
      MessageLog log;
      BuildFixture f(version);
      f.build.add_guide_item(u8(c.title), u8(c.type), u8("toc.html"), String(), 65001);
      // Compares the complete list, so a second warning for the same item would fail here too.
      EXPECT_EQ(log.with("warning"), std::vector<std::string>{c.warning});
      // Version 0 writes guide items as text and version 1 keeps them as items. Checking both
      // places for both versions shows that nothing was left in either.
      EXPECT_TRUE(f.build.get_guide_items().empty());
      EXPECT_TRUE(f.build.guide_text.is_empty());
    }
  }
}

// The target decides the attribute: the first item has a reference and gets href, the second has
// only a script and gets onclick, with no empty href beside it. The elements follow each other
// without a separator.
TEST(TavoGenGuide, Version7WritesReferenceElementsWithEscapedValues) {
  BuildFixture f(0);
  f.build.add_guide_item(u8("Contents"), u8("toc"), u8("toc.html#start"), String(), 65001);
  f.build.add_guide_item(u8("Tom & \"Jerry\" <1>"), u8("text"), String(), u8("go()"), 65001);
  EXPECT_EQ(utf8(f.build.guide_text),
            "<reference title=\"Contents\" type=\"toc\" href=\"toc.html#start\" />"
            "<reference title=\"Tom &amp; &quot;Jerry&quot; &lt;1&gt;\" type=\"text\" "
            "onclick=\"go()\" />");
  EXPECT_TRUE(f.build.get_guide_items().empty());
}

TEST(TavoGenGuide, Version8KeepsItemsWithTargetAndFragment) {
  BuildFixture f(1);
  f.build.add_guide_item(u8("Cover"), u8("cover"), u8("images/cover.jpg"), String(), 65001);
  // The reference is split at "#", and the entity in the fragment is decoded: "a&amp;b" is kept as
  // "a&b". The cover has no fragment, so its name stays empty.
  f.build.add_guide_item(u8("Start"), u8("text"), u8("text/ch1.html#a&amp;b"), String(), 65001);
  const auto& items = f.build.get_guide_items();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(utf8(items[0].link.file), "images/cover.jpg");
  EXPECT_EQ(utf8(items[0].link.name), "");
  EXPECT_EQ(utf8(items[1].link.file), "text/ch1.html");
  EXPECT_EQ(utf8(items[1].link.name), "a&b");
  EXPECT_EQ(utf8(items[1].title), "Start");
  EXPECT_EQ(utf8(items[1].type), "text");
  EXPECT_TRUE(f.build.guide_text.is_empty());
}

}  // namespace
