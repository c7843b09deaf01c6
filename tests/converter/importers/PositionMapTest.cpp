// The position map: binding points, alignment into offset pairs, the POSI
// JSON and the fragment table.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/XmlOutput.h"
#include "Foundation/XmlParser.h"
#include "converter/importers/PositionMap.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"
#include "support/TestScale.h"

namespace {

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

// Sets just the offset and a zero flag; the other members of Position keep what its default
// construction gives them.
Position at(uint32_t offset) {
  Position p;
  p.offset = offset;
  p.flag = 0;
  return p;
}

// Stand in a binding list for the placeholder of removed content and for
// an image.
const char* const kPlaceholder = "<removed>";
const char* const kImage = "<img>";

// A text node holding text, in a parser of its own; for kPlaceholder an
// empty "data-NrvnRemoved" element, for kImage an img of a JPEG picture.
struct Texts {
  // Owns the nodes that text() returns. A node number means something only together with this
  // parser, so both are handed to the map in the same call.
  XmlParser parser;
  uint32_t text(const std::string& s) {
    // The markers are compared by content, so a binding whose text is exactly "<removed>" or
    // "<img>" becomes an element here and cannot stand for ordinary text.
    if (s == kPlaceholder || s == kImage) {
      const uint32_t n = parser.hook_new_node(0, String(s == kImage ? "img" : "data-NrvnRemoved"));
      // Self-closed because no end tag follows from this helper. An open element with
      // data-NrvnRemoved would begin a removed subtree, and the texts recorded after it would be
      // swallowed as part of it.
      parser.get_node(n).self_closed = true;
      if (s == kImage)
        parser.set_attribute(n, String("src"), String("brevel:embed:0001?mime=image/jpg"), false);
      return n;
    }
    String value;
    // The length is passed along, so the text needs no terminating zero, and multi-byte characters
    // count by their bytes, as the offsets in the expected pairs do.
    value.copy(s.data(), static_cast<uint32_t>(s.size()), String::ENC_UTF8);
    value.select_all();
    return parser.hook_new_text(0, value, false);
  }
};

// A String without a buffer gives an empty result before to_charnz is called. Taking nb_bytes as
// the length keeps zero bytes inside the text.
std::string name_of(const String& s) {
  return s.get_buffer() ? std::string(s.to_charnz(), s.nb_bytes()) : std::string();
}

// One run of text and the offset of its first byte in its own version's content. In {20, "cd"} the
// "d" therefore lies at 21.
struct Binding {
  uint32_t offset;
  std::string text;
};

// Restarts the map, records both sides' bindings and finishes.
bool align(const std::vector<Binding>& seven, const std::vector<Binding>& eight, uint32_t len7,
           uint32_t len8, Pairs* pairs = nullptr, const std::vector<uint32_t>& breaks = {}) {
  // The map is one shared instance, so each alignment has to begin with a restart; otherwise the
  // bindings and pairs of an earlier case would still be in it.
  PositionMap& map = PositionMap::instance();
  map.restart(true);
  Texts t;
  for (const Binding& b : seven)
    map.add_version7_node(t.parser, t.text(b.text), at(b.offset), String("f.html"));
  // Page breaks are handed over after all the texts, even when their offsets lie between them. The
  // expected pairs show that a break is placed by its offset and not by the order of these calls.
  for (uint32_t e : breaks) {
    // A qlv:pagebreak element, empty.
    const uint32_t n = t.parser.hook_new_node(0, String("qlv:pagebreak"));
    t.parser.get_node(n).self_closed = true;
    map.add_version7_node(t.parser, n, at(e), String("f.html"));
  }
  for (const Binding& b : eight) map.add_version8_node(t.parser, t.text(b.text), at(b.offset));
  // Both lengths have to be set before finish, which appends them as the closing pair: 100 and 200
  // end every expected list in the case tables as {100, 200}.
  map.set_version7_length(len7);
  map.set_version8_length(len8);
  const bool ok = map.finish();
  // The pairs are copied after a failed alignment too, since the tests also check what was matched
  // up to the mismatch.
  if (pairs) {
    pairs->clear();
    const auto& a = map.get_version7_offsets();
    const auto& b = map.get_version8_offsets();
    // Entries with the same index belong together. The loop counts by the version-7 list and
    // indexes the version-8 list with it, so it relies on both having the same length.
    for (uint32_t i = 0; i < a.get_count(); ++i) pairs->emplace_back(a[i].offset, b[i].offset);
  }
  return ok;
}

// Two binding lists, whether they align and the pairs they give (texts
// of lengths 100 and 200).
struct AlignCase {
  // Names the case in the failure message, as the tables run many cases through one pair of
  // checks.
  const char* what;
  std::vector<Binding> seven;
  std::vector<Binding> eight;
  bool ok;
  // Expected pairs as (version-7 offset, version-8 offset). For a failed alignment these are the
  // pairs found before the mismatch, followed by the closing pair of lengths.
  Pairs pairs;
};

void expectAlignments(const std::vector<AlignCase>& cases) {
  for (const AlignCase& c : cases) {
    Pairs pairs;
    // EXPECT rather than ASSERT, so a failing case does not keep the later ones from running. The
    // call also fills pairs, which the next check needs.
    EXPECT_EQ(align(c.seven, c.eight, 100, 200, &pairs), c.ok) << c.what;
    EXPECT_EQ(pairs, c.pairs) << c.what;
  }
}

TEST(PositionMapAlign, EdgeCases) {
  // Lists open with {0, 0} and close with the lengths. The first match adds a pair, so a first
  // binding at 0 gives {0, 0} twice; later matches add one where the distance between the two
  // offsets changes. In "bindings cut differently", "a" gives {5, 7}, "b" gives {6, 9} as the
  // shift grows from 2 to 3, and "c" gives {20, 10}, while "d" at 21 and 11 adds nothing. Literals
  // are split after a hex escape because a following "c" or "d" would be read as another hex
  // digit.
  expectAlignments({
      {"equal texts at equal offsets",
       {{10, "abc"}},
       {{10, "abc"}},
       true,
       {{0, 0}, {10, 10}, {100, 200}}},
      // The "&" and its "&amp;" begin at the same offset; "b" needs a pair.
      {"&amp; against &",
       {{0, "a&b"}},
       {{0, "a&amp;b"}},
       true,
       {{0, 0}, {0, 0}, {2, 6}, {100, 200}}},
      {"eleven characters without ; are an ordinary &",
       {{0, "&abcdefghijkl"}},
       {{0, "&abcdefghijkl"}},
       true,
       {{0, 0}, {0, 0}, {100, 200}}},
      {"&nbsp; against nothing",
       {{0, "ab"}},
       {{0, "a&nbsp;b"}},
       true,
       {{0, 0}, {0, 0}, {1, 7}, {100, 200}}},
      {"a wildcard matches anything",
       {{0, "abc"}},
       {{0,
         "a\xC2\x80"
         "c"}},
       true,
       {{0, 0}, {0, 0}, {2, 3}, {100, 200}}},
      {"version-8 text left over", {{0, "ab"}}, {{0, "abc"}}, false, {{0, 0}, {0, 0}, {100, 200}}},
      {"a different character", {{0, "abc"}}, {{0, "abd"}}, false, {{0, 0}, {0, 0}, {100, 200}}},
      {"bindings cut differently",
       {{5, "ab"}, {20, "cd"}},
       {{7, "a"}, {9, "bcd"}},
       true,
       {{0, 0}, {5, 7}, {6, 9}, {20, 10}, {100, 200}}},
      {"nothing on either side", {}, {}, true, {{0, 0}, {100, 200}}},
      // Runs of text both sides spell alike, and what ends them.
      {"blank runs of other lengths inside equal text",
       {{0, "ab  cd ef gh"}},
       {{0, "ab cd  ef gh"}},
       true,
       {{0, 0}, {0, 0}, {4, 3}, {7, 7}, {100, 200}}},
      {"an entity after equal text",
       {{0, "abc&d xy"}},
       {{0, "abc&amp;d xy"}},
       true,
       {{0, 0}, {0, 0}, {4, 8}, {100, 200}}},
      {"a character of two bytes against its entity after equal text",
       {{0,
         "abc\xC3\xA9"
         "de"}},
       {{0, "abc&eacute;de"}},
       true,
       {{0, 0}, {0, 0}, {5, 11}, {100, 200}}},
      {"equal text up to a different character",
       {{0, "abcdefx"}},
       {{0, "abcdefy"}},
       false,
       {{0, 0}, {0, 0}, {100, 200}}},
      {"equal text ending in blanks at a binding's end",
       {{0, "ab  "}, {10, "cd ef"}},
       {{0, "ab"}, {3, " cd ef"}},
       true,
       {{0, 0}, {0, 0}, {10, 4}, {100, 200}}},
      {"equal text after a character of two bytes on both sides",
       {{0,
         "\xC3\xA9"
         "abc d"}},
       {{0,
         "\xC3\xA9"
         "abc  d"}},
       true,
       {{0, 0}, {0, 0}, {6, 7}, {100, 200}}},
  });
}

// A placeholder of removed content or an image is compared with the other
// side's placeholder of the same kind; one that the other side does not
// hold at that place (an element hidden by the style sheets that the
// other version drops whole, a missing picture in SVG that version 7
// leaves out) is passed over, and the text around it still has to agree.
TEST(PositionMapAlign, PlaceholdersOnOneSideOnly) {
  // A placeholder matched on both sides is treated like text: {5, 3} and then {40, 30}, as the
  // shift changes from 2 to 10. One that is passed over leaves no pair of its own, and the text
  // behind it gets the pair, as in {40, 3}. With images on both sides, "cd" at 9 and 7 keeps the
  // shift of {5, 3} and adds nothing. An image and a placeholder do not match each other, so both
  // are passed over.
  expectAlignments({
      {"on both sides",
       {{0, "ab"}, {5, kPlaceholder}, {40, "cd"}},
       {{0, "ab"}, {3, kPlaceholder}, {30, "cd"}},
       true,
       {{0, 0}, {0, 0}, {5, 3}, {40, 30}, {100, 200}}},
      {"between texts, version 7 only",
       {{0, "ab"}, {5, kPlaceholder}, {40, "cd"}},
       {{0, "ab"}, {3, "cd"}},
       true,
       {{0, 0}, {0, 0}, {40, 3}, {100, 200}}},
      {"between texts, version 8 only",
       {{0, "ab"}, {3, "cd"}},
       {{0, "ab"}, {5, kPlaceholder}, {40, "cd"}},
       true,
       {{0, 0}, {0, 0}, {3, 40}, {100, 200}}},
      {"first, before text that begins like its name",
       {{0, kPlaceholder}, {40, "do it"}},
       {{2, "do it"}},
       true,
       {{0, 0}, {40, 2}, {100, 200}}},
      {"last, after the other side's end",
       {{0, "ab"}, {5, kPlaceholder}, {40, kPlaceholder}},
       {{0, "ab"}},
       true,
       {{0, 0}, {0, 0}, {100, 200}}},
      {"two against one",
       {{0, "a"}, {1, kPlaceholder}, {20, kPlaceholder}, {40, "b"}},
       {{0, "a"}, {1, kPlaceholder}, {20, "b"}},
       true,
       {{0, 0}, {0, 0}, {40, 20}, {100, 200}}},
      {"the only binding of a side", {{0, kPlaceholder}}, {}, true, {{0, 0}, {100, 200}}},
      {"text after it still differs",
       {{0, "ab"}, {5, kPlaceholder}, {40, "cd"}},
       {{0, "ab"}, {3, "ce"}},
       false,
       {{0, 0}, {0, 0}, {40, 3}, {100, 200}}},
      {"text left over on the other side",
       {{0, kPlaceholder}},
       {{0, "ab"}},
       false,
       {{0, 0}, {100, 200}}},
      {"images on both sides",
       {{0, "ab"}, {5, kImage}, {9, "cd"}},
       {{0, "ab"}, {3, kImage}, {7, "cd"}},
       true,
       {{0, 0}, {0, 0}, {5, 3}, {100, 200}}},
      {"an image, version 8 only, before text that begins like its name",
       {{0, "ab"}, {3, "in"}},
       {{0, "ab"}, {3, kImage}, {9, "in"}},
       true,
       {{0, 0}, {0, 0}, {3, 9}, {100, 200}}},
      {"an image, version 7 only, at the end",
       {{0, "ab"}, {3, kImage}},
       {{0, "ab"}},
       true,
       {{0, 0}, {0, 0}, {100, 200}}},
      {"an image against a placeholder",
       {{0, "a"}, {1, kImage}, {9, "b"}},
       {{0, "a"}, {1, kPlaceholder}, {40, "b"}},
       true,
       {{0, 0}, {0, 0}, {9, 40}, {100, 200}}},
  });
}

TEST(PositionMapAlign, PageBreakPairsNeverWrapBelowZero) {
  Pairs pairs;
  // A page break at 3 between the matched "b" (2) and "c" (5): the pair
  // (3, next version-8 offset - 1) comes before (5, 9).
  ASSERT_TRUE(align({{0, "ab"}, {5, "c"}}, {{0, "ab"}, {9, "c"}}, 6, 10, &pairs, {3}));
  // The break at 3 lies before the pair (5, 9) and gets 9 - 1 = 8 as its version-8 offset. The
  // last pair holds the lengths 6 and 10.
  EXPECT_EQ(pairs, (Pairs{{0, 0}, {0, 0}, {3, 8}, {5, 9}, {6, 10}}));
  // With b = 0 there is no b - 1: no page-break pair.
  PositionMap& map = PositionMap::instance();
  // The pairs are added by hand from here on, without finish, so that the version-8 offset behind
  // the break can be held at 0.
  map.restart(true);
  Texts t;
  const uint32_t n = t.parser.hook_new_node(0, String("qlv:pagebreak"));
  t.parser.get_node(n).self_closed = true;
  map.add_version7_node(t.parser, n, at(1), String("f.html"));
  map.add_offset_pair(0, 0);
  // The break at 1 lies between the version-7 offsets 0 and 5, the place where a page-break pair
  // would go. In unsigned arithmetic 0 - 1 would be 4294967295, an offset far behind the end of
  // the text.
  map.add_offset_pair(5, 0);
  // Two entries mean that nothing was put between the added pairs. ASSERT stops the test before
  // index 1 is read from a shorter list.
  ASSERT_EQ(map.get_version8_offsets().get_count(), 2u);
  EXPECT_EQ(map.get_version8_offsets()[1].offset, 0u);
}

TEST(PositionMapAlign, MismatchNamesTheSourceFileAndLine) {
  PositionMap& map = PositionMap::instance();
  map.restart(true);
  Texts t;
  map.add_version7_node(t.parser, t.text("first"), at(0), String("one.html"));
  // The second text starts at 100 in another file, so an offset alone has to be enough to find the
  // file name again.
  map.add_version7_node(t.parser, t.text("second"), at(100), String("two.html"));
  map.add_version8_node(t.parser, t.text("first"), at(0));
  // The "X" stands against the "o" of "second", three characters into the binding, which is
  // version-7 offset 100 + 3 = 103.
  map.add_version8_node(t.parser, t.text("secXnd"), at(50));
  EXPECT_FALSE(map.finish());
  EXPECT_EQ(map.get_error(), 21018);
  // An offset belongs to the file of the last binding that starts at or before it: 103 falls to
  // the binding at 100 and 5 to the one at 0.
  EXPECT_EQ(name_of(map.file_for_offset(103)), "two.html");
  EXPECT_EQ(name_of(map.file_for_offset(5)), "one.html");
  // The lengths are appended after a failed alignment too.
  EXPECT_EQ(map.get_version7_offsets().get_count(), map.get_version8_offsets().get_count());
}

// The writers' events, one node each: start tags, texts and end tags.
struct Events {
  XmlParser p;
  uint32_t start(const char* name, bool empty = false, const char* attribute = nullptr,
                 const char* value = "") {
    // The nodes are not linked to one another here. Which element contains which follows solely
    // from the order in which start and end tags reach the map.
    const uint32_t n = p.hook_new_node(0, String(name));
    p.get_node(n).self_closed = empty;
    if (attribute) p.set_attribute(n, String(attribute), String(value), false);
    return n;
  }
  uint32_t end(const char* name) {
    // The last argument marks the node as an end tag. It is a node of its own, separate from the
    // one that start() made for the same element.
    return p.hook_new_node(0, String(name), XmlParser::kNoNode, XmlParser::kNoNode, true);
  }
  uint32_t text(const char* t) { return p.hook_new_text(0, String(t), false); }
};

TEST(PositionMapNodes, SvgAndRemovedSubtrees) {
  PositionMap& map = PositionMap::instance();
  map.restart(true);
  Events v7;
  // The elements of a braced list are evaluated from left to right, so the nodes are created in
  // document order.
  const uint32_t seven[] = {v7.start("svg", true), v7.text("a"),      v7.start("svg"),
                            v7.start("text"),      v7.text("inside"), v7.end("text"),
                            v7.end("svg"),         v7.text(" \n "),   v7.text("b"),
                            v7.start("img", true)};
  // The node number doubles as the offset. The values do not matter here, as the test looks at the
  // recorded texts and not at the pairs.
  for (uint32_t n : seven) map.add_version7_node(v7.p, n, at(n), String("f.html"));
  std::vector<std::string> texts;
  for (uint32_t i = 0; i < map.get_version7_bindings().get_count(); ++i)
    texts.push_back(map.get_version7_bindings()[i].text);
  // The self-closed svg must not open a subtree, or "a" would be lost as "inside" is. The text of
  // blanks leaves no binding, and the img is recorded under its tag name.
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "b", "img"}));

  Events v8;
  // The removed div holds two nested divs, so its end can be found only by counting depth:
  // stopping at the first end tag would let "y" through as text. The self-closed span has no
  // content to skip, and "c" after it has to be recorded.
  const uint32_t eight[] = {
      v8.text("a"),
      v8.start("div", false, "data-NrvnRemoved", "1"),
      v8.start("div"),
      v8.start("div"),
      v8.text("x"),
      v8.end("div"),
      v8.end("div"),
      v8.text("y"),
      v8.end("div"),
      v8.text("b"),
      v8.start("img", true, "src", "brevel:embed:0001?mime=image/svg+xml"),
      v8.start("img", true, "src", "brevel:embed:0002?mime=image/png"),
      v8.start("img", true),
      v8.start("span", true, "data-NrvnRemoved", ""),
      v8.text("c"),
  };
  for (uint32_t n : eight) map.add_version8_node(v8.p, n, at(n));
  texts.clear();
  for (uint32_t i = 0; i < map.get_version8_bindings().get_count(); ++i)
    texts.push_back(map.get_version8_bindings()[i].text);
  // The whole removed subtree shrinks to one placeholder, and so does the empty span. The three
  // img tags, with an SVG source, a PNG source and no source, leave a single "img".
  EXPECT_EQ(texts, (std::vector<std::string>{"a", "data-NrvnRemoved", "b", "img",
                                             "data-NrvnRemoved", "c"}));
}

TEST(PositionMapJson, CompactTextReadByPython) {
  Pairs pairs;
  ASSERT_TRUE(align({{5, "ab"}, {20, "cd"}}, {{7, "a"}, {9, "bcd"}}, 30, 40, &pairs));
  String json;
  PositionMap& map = PositionMap::instance();
  // The version id is larger than a signed 32-bit number can hold (2147483647), so a signed
  // conversion on the way to the text would show up as a negative id.
  ASSERT_TRUE(PositionMap::write_json(json, map.get_version7_offsets(), map.get_version8_offsets(),
                                      4000000000u));
  const std::string text(json.to_charnz(), json.nb_bytes());
  // The closing pair is left out of "data" and appears as maxPosition, here [30,40], while the
  // opening [0,0] stays in. The text is compared byte by byte, including the line feed at its end.
  EXPECT_EQ(
      text,
      "{\"data\":[[0,0],[5,7],[6,9],[20,10]],\"metadata\":{\"bindings\":[{\"contentVersionId\":"
      "\"4000000000\",\"type\":\"tavo7-byteoffset\"},{\"contentVersionId\":\"4000000000\","
      "\"type\":\"tavo8-byteoffset\"}],\"maxPosition\":[30,40]},\"version\":\"1\"}\n");
  // The JSON goes in through standard input, which spares it any shell quoting. The Python program
  // sits in single quotes and therefore uses double quotes for its own strings.
  const auto run = testsupport::run_with_input(
      std::string("'") + PYTHON3_EXECUTABLE +
          "' -c 'import json,sys; d=json.load(sys.stdin); print(d[\"data\"][1], "
          "d[\"metadata\"][\"maxPosition\"], d[\"version\"])'",
      text);
  EXPECT_EQ(run.out, "[5, 7] [30, 40] 1\n");
  // Disabled: finish does nothing and there is no JSON.
  map.restart(false);
  EXPECT_TRUE(map.finish());
  EXPECT_FALSE(
      PositionMap::write_json(json, map.get_version7_offsets(), map.get_version8_offsets(), 1));
}

TEST(PositionMapFragments, TableInNumberOrderFirstRecordWins) {
  PositionMap& map = PositionMap::instance();
  map.restart(true);
  // As the first record of a number wins, an offset of 5 kept from this call would show up in
  // table[0] below instead of 10.
  map.add_fragment_position(0, 5);  // tracking off: nothing
  map.set_track_fragments(true);
  // Recorded before fragment 0, so the table has to come out in number order whatever the order of
  // the calls.
  map.add_fragment_position(2, 300);
  map.add_fragment_position(0, 10);
  map.add_fragment_position(2, 999);
  const CombStorage<Position>& table = map.build_fragment_table();
  // The table reaches up to the highest recorded number: 2 gives three entries, with a gap at 1.
  ASSERT_EQ(table.get_count(), 3u);
  EXPECT_EQ(table[0].offset, 10u);
  EXPECT_EQ(table[1], Position());  // never recorded: a new Position
  EXPECT_EQ(table[2].offset, 300u);
  EXPECT_EQ(table[2].fragment, -1);
}

TEST(PositionMapThreads, BothParseThreadsRecordAtOnce) {
  PositionMap& map = PositionMap::instance();
  // Restart and tracking are set before the threads exist, since they change state that both sides
  // use.
  map.restart(true);
  map.set_track_fragments(true);
  const int n = static_cast<int>(test_scale::repetitions(2000));
  // Each thread writes only its own version's members, with a parser of
  // its own, as the two parse threads do.
  std::thread seven([&] {
    // The parser lives inside the thread function, so the threads share no nodes.
    Texts t;
    for (int i = 0; i < n; ++i)
      map.add_version7_node(t.parser, t.text("w" + std::to_string(i)), at(100 * i),
                            String("a.html"));
    map.set_version7_length(100 * n);
  });
  std::thread eight([&] {
    Texts t;
    for (int i = 0; i < n; ++i) {
      map.add_version8_node(t.parser, t.text("w" + std::to_string(i)), at(50 * i));
      // Ten texts in a row report the same fragment number, so nine of ten calls meet a number
      // that is already recorded.
      map.add_fragment_position(static_cast<uint32_t>(i / 10), 50 * i);
    }
    map.set_version8_length(50 * n);
  });
  // Both threads must have ended before finish, which reads what the two of them recorded. The
  // lambdas also hold references to locals of this test.
  seven.join();
  eight.join();
  EXPECT_TRUE(map.finish());
  EXPECT_EQ(map.get_version7_bindings().get_count(), static_cast<uint32_t>(n));
  // The highest number is (n - 1) / 10, and the table has one entry more. With n = 2000 that is
  // 199 and 200 entries.
  EXPECT_EQ(map.build_fragment_table().get_count(), static_cast<uint32_t>((n - 1) / 10 + 1));
}

TEST(PositionMapJson, PendingTextIsWrittenOnce) {
  String target;
  Error owner;
  Writable sink(&owner, target, String::ENC_UTF8, 0);
  String text("{\"version\":\"1\"}\n", String::ENC_UTF8);
  // A successful write empties the text, and the empty text is what makes the second call return
  // false, so the same JSON cannot reach the sink twice.
  EXPECT_TRUE(f_write_pending_text(text, sink));
  EXPECT_TRUE(text.is_empty());
  EXPECT_EQ(name_of(target), "{\"version\":\"1\"}\n");
  EXPECT_FALSE(f_write_pending_text(text, sink));  // nothing left to write
}

// ---- Alignment property ---------------------------------------------------------------------

struct Side {
  std::vector<Binding> bindings;
  // The k-th entries of both sides belong to the same character, which is what the property test
  // compares.
  std::vector<uint32_t> offsets;  // per significant character: where it begins
  uint32_t length = 0;
};

// Cuts a sequence of character representations into bindings at random,
// with markup gaps between them.
Side cut(const std::vector<std::string>& pieces, const std::vector<bool>& significant,
         std::mt19937& rng) {
  Side side;
  // Starts up to 5 bytes in, as if markup stood before the first text.
  uint32_t offset = std::uniform_int_distribution<uint32_t>(0, 5)(rng);
  Binding current{offset, ""};
  for (size_t i = 0; i < pieces.size(); ++i) {
    // Cuts with a chance of one in four, but not while the binding is still empty, so no empty
    // binding arises. Cuts fall between pieces, so an entity or a multi-byte character is never
    // split. A gap of 0 gives two bindings that touch.
    if (!current.text.empty() && rng() % 4 == 0) {
      side.bindings.push_back(current);
      offset += std::uniform_int_distribution<uint32_t>(0, 9)(rng);
      current = Binding{offset, ""};
    }
    // Taken after a possible cut, so the offset already includes the gap. Pieces "a" and "&amp;"
    // from offset 3 without a cut give 3 and 4, and the next piece begins at 9.
    if (significant[i]) side.offsets.push_back(offset);
    current.text += pieces[i];
    offset += static_cast<uint32_t>(pieces[i].size());
  }
  if (!current.text.empty()) side.bindings.push_back(current);
  side.length = offset;
  return side;
}

// Maps a version-7 offset by the last pair at or before it, keeping the distance from that pair.
// It needs a non-empty list ordered by version-7 offset.
uint32_t map_through(const Pairs& pairs, uint32_t x) {
  size_t i = 0;
  // The closing pair is never chosen as the base, and of several pairs with the same offset the
  // last one wins.
  for (size_t k = 0; k + 1 < pairs.size(); ++k)
    if (pairs[k].first <= x) i = k;
  uint32_t y = pairs[i].second + (x - pairs[i].first);
  // The result stays below the next pair. With (6, 9) and (20, 10), offset 19 would give 9 + 13 =
  // 22 and is held at 9. The test for a value above 0 keeps the subtraction from wrapping.
  if (i + 1 < pairs.size() && pairs[i + 1].second > 0 && y > pairs[i + 1].second - 1)
    y = pairs[i + 1].second - 1;
  return y;
}

TEST(PositionMapAlign, RandomTextsMapEveryCharacterToItsTwin) {
  // A fixed seed gives the same texts on every run, so the round number in a failure message is
  // enough to meet the same case again.
  std::mt19937 rng(20261217);
  const char* plain[] = {"a", "b", "Z", "7", "\xC3\xA9", "\xE4\xB8\xAD", "&", "<"};
  const int rounds = static_cast<int>(test_scale::repetitions(300));
  for (int round = 0; round < rounds; ++round) {
    std::vector<std::string> p7, p8;
    std::vector<bool> s7, s8;
    const int n = 1 + static_cast<int>(rng() % 60);
    for (int k = 0; k < n; ++k) {
      const std::string ch = plain[rng() % 8];
      // Version 7: the character itself, sometimes a space before it.
      if (rng() % 5 == 0) {
        // A space counts as insignificant, since version 8 has no counterpart for it. It may shift
        // the offsets but must not break the match.
        p7.push_back(" ");
        s7.push_back(false);
      }
      p7.push_back(ch == "&" ? "&amp;" : ch == "<" ? "&lt;" : ch);
      s7.push_back(true);
      // Version 8: ignorables, then an entity spelling, a wildcard or the
      // character.
      const unsigned r = rng() % 10;
      if (r == 0) {
        p8.push_back("&nbsp;");
        s8.push_back(false);
      } else if (r == 1) {
        p8.push_back("\xC2\xAD");  // soft hyphen
        s8.push_back(false);
      }
      std::string rep = ch;
      // Drawn for every character, though "&" ignores it. "<" gets one of two entity spellings and
      // is never replaced by the wildcard.
      const unsigned how = rng() % 6;
      if (ch == "&")
        rep = "&amp;";
      else if (ch == "<")
        rep = how < 3 ? "&lt;" : "&#60;";
      else if (ch == "\xC3\xA9" && how == 0)
        rep = "&#233;";
      else if (ch == "\xC3\xA9" && how == 1)
        rep = "&eacute;";
      else if (how == 2)
        rep = "\xC2\x85";  // a wildcard (U+0085)
      // Each round adds exactly one significant piece to either side, so the two offset lists must
      // come out equally long.
      p8.push_back(rep);
      s8.push_back(true);
    }
    // Both calls draw from the same generator one after the other, so the two sides are cut at
    // different places.
    const Side v7 = cut(p7, s7, rng);
    const Side v8 = cut(p8, s8, rng);
    Pairs pairs;
    ASSERT_TRUE(align(v7.bindings, v8.bindings, v7.length, v8.length, &pairs)) << round;
    ASSERT_EQ(v7.offsets.size(), v8.offsets.size());
    // Lists all bindings and pairs, so that a failed round can be traced from the message alone.
    std::string dump;
    for (const Binding& b : v7.bindings)
      dump += "[7 " + std::to_string(b.offset) + " " + b.text + "]";
    for (const Binding& b : v8.bindings)
      dump += "[8 " + std::to_string(b.offset) + " " + b.text + "]";
    for (const auto& pr : pairs)
      dump += "(" + std::to_string(pr.first) + "," + std::to_string(pr.second) + ")";
    for (size_t k = 0; k < v7.offsets.size(); ++k)
      ASSERT_EQ(map_through(pairs, v7.offsets[k]), v8.offsets[k])
          << "round " << round << " char " << k << " " << dump;
  }
}

}  // namespace
