// Dictionary markup in the stream: short ranges and their repair, subentry
// offsets, scriptable entries, external subentries, the tags that never
// reach the stream and the blanks after an entry.
#include <gtest/gtest.h>

#include <cstdio>

#include "DictionaryTestSupport.h"
#include "converter/generator/ExtSubentrySolver.h"

namespace {

using dicttest::DictionaryBuild;
using dicttest::Messages;
using V = std::vector<uint32_t>;

// ---- The repair on its own -------------------------------------------------------------

struct Range {
  // Start is included and end is not: in "word: short text" the range {6, 16} is the ten bytes of
  // "short text".
  int32_t start, end;
  bool operator==(const Range& o) const { return start == o.start && end == o.end; }
};

// Runs trim_short_ranges on a file made by hand: base bytes of padding, then text. Ranges go in
// and come out relative to text, but the parser sees them shifted by base, as positions in the
// file. With base 40, {6, 16} is passed on as {46, 56}.
std::vector<Range> repaired(DictionaryBuild& build, const std::string& text, int32_t base,
                            std::vector<Range> ranges) {
  const std::string path = build.folder + "/trim.bin";
  RawFile file;
  EXPECT_TRUE(file.Open(path.c_str(), OPEN_NEW_FILE, 0));
  const std::string padding(static_cast<size_t>(base), 'P');
  file.Write(padding.data(), static_cast<uint32_t>(padding.size()));
  file.Write(text.data(), static_cast<uint32_t>(text.size()));
  const int32_t write_position = file.Seek(0, RAWFILE_SEEK_CUR);
  DeferredWriteList list;
  for (const Range& r : ranges) {
    DeferredWrite w;
    w.start = r.start + base;
    w.end = r.end + base;
    list.push_back(w);
  }
  build.parser->trim_short_ranges(list, base, static_cast<int32_t>(text.size()), &file);
  // The repair works on the open stream. Whatever it reads there, the write position must end up
  // where it was, or the next write would land inside text already written.
  EXPECT_EQ(file.Seek(0, RAWFILE_SEEK_CUR), write_position);
  file.Close();
  std::vector<Range> out;
  for (const DeferredWrite& w : list) out.push_back({w.start - base, w.end - base});
  return out;
}

TEST(DictionaryShortRepair, MovesAndMergesRangesOverMarkupAndBlanks) {
  // Offsets count the bytes of markup too. In the fourth case a is byte 3, the line break tag
  // fills 4 to 8, the blank is 9 and b is 10: nothing visible lies between the shorts, so they
  // become {3, 11}. In the last case the attribute values x and z stop nothing, and the range
  // grows over all 32 bytes.
  struct Case {
    const char* name;
    std::string text;
    std::vector<Range> in, out;
  } cases[] = {
      {"visible text before keeps the start", "word: short text", {{6, 16}}, {{6, 16}}},
      {"markup only before starts at the entry", "<b> <i>short</i></b> tail", {{7, 12}}, {{0, 12}}},
      {"markup only after runs to the end", "head <b>short</b> <br/>", {{8, 13}}, {{8, 23}}},
      {"a line break between joins two shorts", "w: a<br/> b tail", {{3, 4}, {10, 11}}, {{3, 11}}},
      {"a visible word keeps them apart", "w: a and b tail", {{3, 4}, {9, 10}}, {{3, 4}, {9, 10}}},
      {"blanks and 0xA0 do not count", "w: a \t\r\n\xA0 b tail", {{3, 4}, {10, 11}}, {{3, 11}}},
      {"empty shorts are dropped", "w: a b", {{3, 3}, {5, 6}}, {{5, 6}}},
      {"never written shorts are dropped", "w: a b", {{-1, -1}}, {}},
      {"a tag's text is not visible",
       "<a href=\"x\">a</a><img alt=\"z\"/>b",
       {{12, 13}, {31, 32}},
       {{0, 32}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DictionaryBuild build;
    // The cases are const, so the marker is set in a copy. repaired() adds 40 to every range, so
    // -41 reaches the parser as -1.
    std::vector<Range> in = c.in;
    // A never written short is -1 in the stream, not relative to the base.
    for (Range& r : in)
      if (r.start < 0) r = {-1 - 40, -1 - 40};
    EXPECT_EQ(repaired(build, c.text, 40, in), c.out);
  }
}

// ---- Shorts through the stream ---------------------------------------------------------------

TEST(DictionaryShorts, AShortCoveringTheEntryGets520ElseEachRangeGets518) {
  // tag is the code the entry must carry, 0 when no range may be left. The first two cases differ
  // just in the words ahead of the short, 6 bytes against 16, and that alone turns 520 into 518.
  struct Case {
    const char* inner;
    uint32_t tag;
    std::vector<std::pair<std::string, uint32_t>> ranges;  // first text, length
  } cases[] = {
      {"word: <idx:short>short text</idx:short>", 520, {{"short text", 10}}},
      {"headword entry: <idx:short>short text</idx:short>", 518, {{"short text", 10}}},
      {"w: <idx:short>a</idx:short><br/> <idx:short>b</idx:short> tail", 518, {{"a<br/>", 8}}},
      {"w: <idx:short>one</idx:short> and <idx:short>two</idx:short> tail",
       518,
       {{"one", 3}, {"two", 3}}},
      {"<br/><idx:short>s</idx:short> and a long visible tail", 518, {{"<br/>s", 6}}},
      {"w: <idx:short></idx:short> tail", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner);
    DictionaryBuild build;
    const auto r = build.body(std::string("<idx:entry name=\"d\"><idx:orth value=\"w\"/>") +
                              c.inner + "</idx:entry>");
    const auto list = build.entries_of("d");
    ASSERT_EQ(list.size(), 1u);
    // The tag's values are a flat list: offset, length, offset, length. In the third case a, the
    // line break tag, the blank and b form one range of 1 + 5 + 1 + 1 = 8 bytes.
    V expected;
    for (const auto& [text, length] : c.ranges) {
      expected.push_back(dicttest::offset_of(r, text));
      expected.push_back(length);
    }
    // A case with tag 0 is compared under 518, where the expected list is empty, and the next
    // check rules out 520. So an empty short must leave neither code behind.
    EXPECT_EQ(list[0].values(c.tag == 520 ? 520 : 518), expected) << r.stream;
    EXPECT_FALSE(list[0].has(c.tag == 520 ? 518 : 520));
    EXPECT_EQ(r.stream.find("idx:"), std::string::npos);
  }
}

TEST(DictionaryShorts, ShortsWithANestedEntryAreReported) {
  DictionaryBuild build;
  // Takes over the error handler until the end of the scope, so it has to exist before body()
  // runs.
  Messages messages;
  build.body(
      "<idx:entry name=\"d\"><idx:orth>a</idx:orth><idx:short>s</idx:short>"
      "<idx:entry name=\"d\"><idx:orth>b</idx:orth></idx:entry></idx:entry>");
  // The comparison is with the whole list: one report for the outer entry's short, and no second
  // error in this range for the nested entry.
  EXPECT_EQ(messages.with_prefix("E2"), std::vector<std::string>{"E22001"});
}

// ---- Subentries and scriptable entries ---------------------------------------------------

TEST(DictionarySubentries, ColumnTagCarriesTheOffsetFromTheEntry) {
  DictionaryBuild build;
  const auto r =
      build.body("<idx:entry name=\"d\"><idx:orth value=\"a\"/>" + std::string(120, 'x') +
                 "<idx:subentry name=\"s\">sub</idx:subentry></idx:entry>");
  uint32_t tag = 0;
  int32_t property = -1;
  // The code of a subentry column belongs to the pair of property and index, so it is asked from
  // the collection after the build. The call fills tag, which the checks below rely on.
  ASSERT_EQ(build.indexes().get_column_tag(reinterpret_cast<const uint8_t*>("s"), 1,
                                           build.index_number("d"), 1, tag, property),
            0);
  const auto list = build.entries_of("d");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].one(tag), V{120});
  // The same distance measured in the stream: tag 257 holds the entry's own position, and the
  // subentry's text begins 120 bytes after it.
  EXPECT_EQ(dicttest::offset_of(r, "sub") - list[0].one(257)[0], 120u);
}

TEST(DictionarySubentries, ScriptableEntryGetsItsLengthAndAPositionInfo) {
  DictionaryBuild build;
  const auto r = build.body(
      "<idx:entry name=\"d\" scriptable=\"yes\"><idx:orth value=\"a\"/>" + std::string(300, 'y') +
      "</idx:entry><idx:entry name=\"d\"><idx:orth value=\"b\"/>zz</idx:entry>");
  const auto list = build.entries_of("d");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].one(258), V{300});
  EXPECT_FALSE(list[1].has(258));
  // The position info repeats start and length outside the index. owner is the number of the named
  // index and entry the entry's number in it, 0 for the first one. The second entry is not
  // scriptable and must add none.
  auto& infos = build.indexes().get_position_infos();
  ASSERT_EQ(infos.get_count(), 1u);
  EXPECT_EQ(static_cast<uint32_t>(infos[0].start), dicttest::offset_of(r, "yyy"));
  EXPECT_EQ(infos[0].length, 300);
  EXPECT_EQ(infos[0].owner, build.index_number("d"));
  EXPECT_EQ(infos[0].entry, 0);
}

// ---- External subentries --------------------------------------------------------------

TEST(DictionaryExtSubentries, NamesTargetsAndLengths) {
  DictionaryBuild build;
  Messages messages;
  // The entry e1 is the target of the references that follow. The first lacks a name and gives
  // E22002; the second has a blank extends, which counts as no target and gives E22003. Neither
  // may reach the solver.
  const auto r = build.body(
      "<idx:entry name=\"d\" id=\"e1\"><idx:orth>a</idx:orth></idx:entry>"
      "<idx:ext-subentry extends=\"e1\">no name</idx:ext-subentry>"
      "<idx:ext-subentry name=\"n\" extends=\" \">no target</idx:ext-subentry>"
      "<idx:ext-subentry name=\"s\" extends=\"e1\" scriptable=\"yes\">scripted</idx:ext-subentry>"
      "<idx:ext-subentry name=\"p\" extends=\"e1\">plain</idx:ext-subentry>");
  EXPECT_EQ(messages.with_prefix("E2"), (std::vector<std::string>{"E22002", "E22003"}));
  EXPECT_EQ(r.stream.find("idx:"), std::string::npos);
  EXPECT_NE(r.stream.find("no name"), std::string::npos);
  const ExtSubentrySolver& solver = build.indexes().get_ext_subentry_solver();
  // Both valid references extend e1, so they share one node and stand there in document order.
  ASSERT_EQ(solver.get_node_count(), 1u);
  const auto& refs = solver.get_solver_node(0).references;
  ASSERT_EQ(refs.get_count(), 2u);
  EXPECT_EQ(static_cast<uint32_t>(refs[0].start), dicttest::offset_of(r, "scripted"));
  EXPECT_EQ(refs[0].length, 8);
  EXPECT_EQ(refs[0].scriptable, 1);
  EXPECT_EQ(static_cast<uint32_t>(refs[1].start), dicttest::offset_of(r, "plain"));
  // Just the scriptable reference gets a length, the 8 bytes of "scripted"; the plain one keeps
  // -1.
  EXPECT_EQ(refs[1].length, -1);
  // The parser's own list must be drained once the document is done, with its records handed to
  // the solver.
  EXPECT_TRUE(build.parser->ext_subentries.empty());
}

// ---- Tags never written; blanks after an entry ------------------------------------------------

TEST(DictionaryMarkup, DictionaryTagsStayOutOfTheStreamTheirTextStays) {
  DictionaryBuild build;
  const auto r = build.body(
      "<idx:entry name=\"d\"><idx:orth>a</idx:orth><idx:gramgrp>g</idx:gramgrp>"
      "<idx:link>l</idx:link><idx:uint>1</idx:uint><idx:int>2</idx:int>"
      "<idx:string name=\"s\" value=\"v\"/><tei-ms:short>t</tei-ms:short>"
      "<idx:exclude-keys value=\"x\"/></idx:entry><idx:compound-keys value=\"c\"/><p>z</p>");
  EXPECT_EQ(r.stream.find("idx:"), std::string::npos) << r.stream;
  EXPECT_EQ(r.stream.find("tei-ms:"), std::string::npos) << r.stream;
  // One piece from each element with text: a, g, l, 1, 2 and t, with nothing between them. The v
  // of the string element is an attribute value and must not show up between 2 and t.
  EXPECT_NE(r.stream.find("agl12t"), std::string::npos) << r.stream;
  EXPECT_NE(r.stream.find("<p>z</p>"), std::string::npos) << r.stream;
}

TEST(DictionaryMarkup, TextAfterAnEntryLosesItsLeadingBlanks) {
  DictionaryBuild build;
  const auto r = build.body(
      "<idx:entry name=\"d\"><idx:orth>a</idx:orth>x</idx:entry>   y "
      "<idx:entry name=\"d\" id=\"i\"><idx:orth>b</idx:orth></idx:entry>"
      "<idx:ext-subentry name=\"n\" extends=\"i\">e</idx:ext-subentry>  z");
  // The three blanks before y are dropped, while the one behind it stays because it does not lead
  // the text. The check below wants the same after an external subentry, where two blanks go.
  EXPECT_NE(r.stream.find("axy b"), std::string::npos) << r.stream;
  EXPECT_NE(r.stream.find("ez"), std::string::npos) << r.stream;
}

}  // namespace

namespace {

// Subentry records of an outermost entry whose close never came name nodes
// of an earlier step; the next outermost entry must not take them for its
// own nodes.
TEST(DictionarySubentries, StaleRecordsDoNotMatchALaterEntry) {
  DictionaryBuild build;
  // This is 346, above the highest link code that entries() adds (0x100 | 68, or 324), so a hit
  // below cannot be mistaken for a link.
  constexpr int32_t kStaleTag = 0x100 | 90;
  // Claims the node numbers 0 to 63, so that a low number given to the new entry's nodes meets a
  // stale record. Entry 0 of index 0 is also the place of the entry built below.
  for (int32_t node = 0; node < 64; ++node) {
    DeferredWrite stale;
    stale.node = node;
    stale.entry = 0;
    stale.index = 0;
    stale.start = 0;
    stale.tag = kStaleTag;
    build.parser->subentry_starts.push_back(stale);
  }
  build.body(
      "<idx:entry name=\"d\"><idx:orth>a</idx:orth><idx:subentry name=\"s\">t</idx:subentry>"
      "</idx:entry>");
  const auto list = build.entries_of("d");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].has(kStaleTag));
  EXPECT_EQ(list[0].tags.size(), 2u);  // 257 and the subentry's own column
}

}  // namespace
