// Dictionary entries: the index an entry goes to, its headwords, gramgrp
// runs, inflected forms, inflection groups, strings, subentry columns and
// ids, and what reaches the stream.
#include <gtest/gtest.h>

#include "DictionaryTestSupport.h"
#include "Foundation/Memory.h"
#include "converter/generator/ExtSubentrySolver.h"

namespace {

using dicttest::DictionaryBuild;
using dicttest::Messages;
using V = std::vector<uint32_t>;
using S = std::vector<std::string>;

TEST(DictionaryEntries, OneOrthMakesOneEntryAtTheEntryPosition) {
  DictionaryBuild build;
  const auto r = build.body(
      "<p>x</p><idx:entry name=\"dict\"><idx:orth>cat</idx:orth> a small animal</idx:entry>");
  EXPECT_EQ(r.stream.find("idx:"), std::string::npos) << r.stream;
  EXPECT_NE(r.stream.find("cat a small animal"), std::string::npos) << r.stream;
  const auto list = build.entries_of("dict");
  ASSERT_EQ(dicttest::labels(list), S{"cat"});
  // Tag 257 holds the entry's offset in the written stream. The idx tags leave no bytes there, so
  // the offset is that of the headword text, after the paragraph.
  EXPECT_EQ(list[0].one(257), V{dicttest::offset_of(r, "cat")});
  // Tag 278 links a further headword to its main entry, so a main entry must not carry it.
  EXPECT_FALSE(list[0].has(278));
}

// Within one entry the first orth is the main one and later ones refer to it. The same headword in
// another entry element is a separate main entry and is not merged with the first.
TEST(DictionaryEntries, LaterOrthsPointAtTheMainEntryAndDuplicatesStay) {
  DictionaryBuild build;
  build.body(
      "<idx:entry name=\"d\"><idx:orth>cat</idx:orth><idx:orth>kitten</idx:orth></idx:entry>"
      "<idx:entry name=\"d\"><idx:orth>cat</idx:orth></idx:entry>");
  const auto list = build.entries_of("d");
  ASSERT_EQ(dicttest::labels(list), (S{"cat", "kitten", "cat"}));
  // The value is the entry's number in the index: kitten points at number 0, the first cat.
  EXPECT_EQ(list[1].one(278), V{0});
  EXPECT_TRUE(list[2].has(257));
  EXPECT_FALSE(list[2].has(278));
}

// An empty value attribute and an empty orth attribute act differently. An empty value ends the
// search, so the headword is ignored although there is text; an empty orth lets the text be used.
// Surrounding blanks are trimmed. The tei-ms prefix is accepted as well as idx, while an orth with
// another prefix is not a headword.
TEST(DictionaryEntries, HeadwordTextComesFromValueThenOrthAttributeThenText) {
  struct Case {
    const char* orth;
    const char* label;  // null: ignored (warning 14007)
  } cases[] = {
      {"<idx:orth value=\"a\" orth=\"b\">c</idx:orth>", "a"},
      {"<idx:orth orth=\" b \">c</idx:orth>", "b"},
      {"<idx:orth> c </idx:orth>", "c"},
      {"<idx:orth orth=\"\"> c </idx:orth>", "c"},
      {"<tei-ms:orth value=\"t\"/>", "t"},
      {"<idx:orth value=\"\">c</idx:orth>", nullptr},
      {"<idx:orth></idx:orth>", nullptr},
      {"<other:orth>c</other:orth>", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orth);
    // A new build for each case keeps entries and messages of one case from counting in the next.
    DictionaryBuild build;
    Messages messages;
    build.body(std::string("<idx:entry name=\"d\">") + c.orth + "</idx:entry>");
    const auto list = build.entries_of("d");
    if (c.label == nullptr) {
      EXPECT_TRUE(list.empty());
      EXPECT_TRUE(messages.has("W14007"));
    } else {
      EXPECT_EQ(dicttest::labels(list), S{c.label});
      EXPECT_FALSE(messages.has("W14007"));
    }
  }
}

// The type attribute is used only when there is no name. With neither, the entry still gets an
// index, the one with the empty name.
TEST(DictionaryEntries, IndexNameComesFromNameThenTypeElseTheEmptyName) {
  DictionaryBuild build;
  build.body(
      "<idx:entry name=\"n\" type=\"t\"><idx:orth>a</idx:orth></idx:entry>"
      "<idx:entry type=\"t\"><idx:orth>b</idx:orth></idx:entry>"
      "<tei-ms:entry><tei-ms:orth>c</tei-ms:orth></tei-ms:entry>");
  EXPECT_EQ(dicttest::labels(build.entries_of("n")), S{"a"});
  EXPECT_EQ(dicttest::labels(build.entries_of("t")), S{"b"});
  EXPECT_EQ(dicttest::labels(build.entries_of("")), S{"c"});
}

TEST(DictionaryEntries, GramgrpTagsTheRunOfOrthsBeforeIt) {
  DictionaryBuild build;
  build.body(
      "<idx:entry name=\"d\"><idx:gramgrp value=\"g0\"/><idx:orth>a</idx:orth>"
      "<idx:orth>b</idx:orth><idx:gramgrp value=\"g1\"/><idx:gramgrp>g2</idx:gramgrp>"
      "<idx:orth>c</idx:orth><idx:gramgrp value=\"g1\"/></idx:entry>");
  InflectionsBuilder& inflections = build.indexes().get_inflections();
  // Entries store the number of a label and not its text, so the expected values are looked up
  // here. Both gramgrp elements with g1 share one number.
  const uint32_t g0 =
      static_cast<uint32_t>(inflections.find_label(reinterpret_cast<const uint8_t*>("g0"), 2));
  const uint32_t g1 =
      static_cast<uint32_t>(inflections.find_label(reinterpret_cast<const uint8_t*>("g1"), 2));
  const uint32_t g2 =
      static_cast<uint32_t>(inflections.find_label(reinterpret_cast<const uint8_t*>("g2"), 2));
  const auto list = build.entries_of("d");
  ASSERT_EQ(dicttest::labels(list), (S{"a", "b", "c"}));
  // Traced through the markup: g0 comes before any orth and lands on the first one, a. Then g1 and
  // g2 follow the run a, b with no orth between them, so both tag both headwords. The orth c
  // starts a new run, which the last g1 tags alone.
  EXPECT_EQ(list[0].all(296), (std::vector<V>{{g0}, {g1}, {g2}}));
  EXPECT_EQ(list[1].all(296), (std::vector<V>{{g1}, {g2}}));
  EXPECT_EQ(list[2].all(296), (std::vector<V>{{g1}}));
}

// The infl list is split at commas, and a blank piece makes no entry: "runs, ,ran" gives two
// forms. Forms become index entries of their own, placed after the headwords they belong to.
TEST(DictionaryEntries, InflAttributeFormsPointAtTheirHeadword) {
  DictionaryBuild build;
  build.body(
      "<idx:entry name=\"d\"><idx:orth infl=\"runs, ,ran\">run</idx:orth></idx:entry>"
      "<idx:entry name=\"d\"><idx:orth>go</idx:orth><idx:orth>walk</idx:orth>"
      "<idx:gramgrp value=\"verb\" infl=\"walked\"/></idx:entry>");
  const auto list = build.entries_of("d");
  ASSERT_EQ(dicttest::labels(list), (S{"run", "runs", "ran", "go", "walk", "walked"}));
  // Tag 281 holds the entry number of the headword, here 0 for run.
  EXPECT_EQ(list[1].one(281), V{0});
  EXPECT_EQ(list[2].one(281), V{0});
  // A gramgrp's forms are tied to the first headword of its run.
  EXPECT_EQ(list[5].one(281), V{3});
}

// A form without a value, or with an empty one, gives warning 14005 and is skipped. A group left
// with no form gives 14006 and is not stored, but one usable form is enough to keep it. The case
// with one empty and one good form therefore has one group and one warning.
TEST(DictionaryEntries, InflectionGroupsUnderAnOrth) {
  struct Case {
    const char* infl;
    uint32_t groups;
    S warnings;
  } cases[] = {
      {"<idx:infl><idx:iform value=\"cats\"/></idx:infl>", 1, {}},
      {"<idx:infl inflgrp=\"n\"><idx:iform name=\"pl\" value=\"cats\"/>"
       "<idx:iform value=\"cat's\"/></idx:infl>",
       1,
       {}},
      {"<idx:infl><idx:iform/></idx:infl>", 0, {"W14005", "W14006"}},
      {"<idx:infl><idx:iform value=\"\"/><idx:iform value=\"cats\"/></idx:infl>", 1, {"W14005"}},
      {"<idx:infl></idx:infl>", 0, {"W14006"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.infl);
    DictionaryBuild build;
    Messages messages;
    build.body(std::string("<idx:entry name=\"d\"><idx:orth value=\"cat\">cat") + c.infl +
               "</idx:orth></idx:entry>");
    EXPECT_EQ(build.indexes().get_inflections().get_group_count(), c.groups);
    EXPECT_EQ(messages.with_prefix("W1400"), c.warnings);
    // Forms inside an infl element go to the inflection groups and add no index entries, unlike
    // the forms of an infl attribute.
    EXPECT_EQ(dicttest::labels(build.entries_of("d")), S{"cat"});
  }
}

TEST(DictionaryEntries, HeadwordIndentStyleAndFormat) {
  DictionaryBuild build;
  Messages messages;
  build.body(
      "<idx:entry name=\"d\"><idx:orth indent=\"258\" style=\"bold, Italic,numbered,x\" "
      "format=\"orth&#32;'x'\">a</idx:orth><idx:orth format=\"foo |, |\">b</idx:orth>"
      "<idx:orth format=\"orth |;|\" style=\"underlined,inactive\">c</idx:orth></idx:entry>");
  const auto list = build.entries_of("d");
  ASSERT_EQ(list.size(), 3u);
  // The indent comes back as its remainder after 256: 258 - 256 = 2.
  EXPECT_EQ(list[0].attribute, 2);
  // Style names are split at commas, trimmed and matched without regard to case, so " Italic"
  // still sets its bit, 2.
  EXPECT_EQ(list[0].flags, 1u | 2u | 0x1E0u);
  // Tag 261 is present where the entry's format compiled. A format that fails costs the entry this
  // tag but not its place in the index.
  EXPECT_TRUE(list[0].has(261));
  EXPECT_FALSE(list[1].has(261));  // an unknown column does not compile
  EXPECT_TRUE(list[2].has(261));
  EXPECT_EQ(list[2].flags, 8u | 16u);
  EXPECT_TRUE(messages.has("E22012"));
  EXPECT_TRUE(messages.has("W14025"));
}

// An href moves the entry's position to the file it names. If that file has no known position, the
// entry falls back to its own place in the stream, as bee does.
TEST(DictionaryEntries, HrefPositionsTheEntryAtTheStartOfThatFile) {
  DictionaryBuild build;
  const std::string other = build.put("other.html", "<html><body>o</body></html>");
  Tag start;
  start.file = String(other.c_str(), String::ENC_UTF8);
  // The anchor has a file and an offset but no name, so it stands for the start of the file. The
  // href asks for x, which is not registered, and still resolves to 5000. The anchor must be added
  // before the body is parsed.
  start.position.offset = 5000;
  build.links.add_anchor(start);
  const auto r = build.body(
      "<idx:entry name=\"d\" href=\"other.html#x\"><idx:orth>a</idx:orth></idx:entry>"
      "<idx:entry name=\"d\" href=\"missing.html\"><idx:orth>bee</idx:orth></idx:entry>");
  const auto list = build.entries_of("d");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].one(257), V{5000});
  EXPECT_EQ(list[1].one(257), V{dicttest::offset_of(r, "bee")});
}

TEST(DictionaryEntries, StringsBecomeColumnsOfTheMainEntry) {
  DictionaryBuild build;
  Messages messages;
  build.body(
      "<idx:entry name=\"d\"><idx:orth>a</idx:orth><idx:string name=\"pos\" value=\"noun\"/>"
      "<idx:string name=\"note\" value=\"n\"/></idx:entry>"
      "<idx:entry name=\"d\"><idx:orth>b</idx:orth><idx:string name=\"pos\"/>"
      "<idx:string name=\"x\" value=\"y\"/></idx:entry>"
      "<idx:entry name=\"d\"><idx:orth>c</idx:orth><idx:string name=\"url\" value=\"u\"/>"
      "</idx:entry>");
  const auto list = build.entries_of("d");
  ASSERT_EQ(list.size(), 3u);
  // Two columns on the first entry; the walk stops at the string without a
  // value; a reserved name is refused.
  EXPECT_EQ(list[0].tags.size(), 3u);
  // One tag means position tag 257 alone: the string x after the faulty one was not read.
  EXPECT_EQ(list[1].tags.size(), 1u);
  EXPECT_EQ(list[2].tags.size(), 1u);
  // The missing value gives E22004 and the reserved name url gives E22005, in document order.
  EXPECT_EQ(messages.with_prefix("E2"), (S{"E22004", "E22005"}));
}

// A subentry without a name gives E22002, and the later subentry is not read, but the string after
// it still becomes a column. In the second entry k already names a key index, so using it for a
// subentry gives E22005.
TEST(DictionaryEntries, SubentryErrorsStopTheSubentryWalkOnly) {
  DictionaryBuild build;
  Messages messages;
  build.body(
      "<idx:entry name=\"d\"><idx:orth>a</idx:orth><idx:subentry>s</idx:subentry>"
      "<idx:subentry name=\"later\">t</idx:subentry>"
      "<idx:string name=\"pos\" value=\"noun\"/></idx:entry>"
      "<idx:entry name=\"d\"><idx:orth>b</idx:orth><idx:key name=\"k\">bee</idx:key>"
      "<idx:subentry name=\"k\">t</idx:subentry></idx:entry>");
  const auto list = build.entries_of("d");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].tags.size(), 2u);  // 257 and the string column
  EXPECT_EQ(list[1].tags.size(), 1u);
  EXPECT_EQ(messages.with_prefix("E2"), (S{"E22002", "E22005"}));
}

// The first entry with an id keeps it. The second e1 is reported as E21013 and adds no node, so
// the node still refers to entry 0.
TEST(DictionaryEntries, EntryIdsAreDefinedOnceForExtSubentries) {
  DictionaryBuild build;
  Messages messages;
  build.body(
      "<idx:entry name=\"d\" id=\"e1\"><idx:orth>a</idx:orth></idx:entry>"
      "<idx:entry name=\"d\" id=\"e1\"><idx:orth>b</idx:orth></idx:entry>");
  ExtSubentrySolver& solver = build.indexes().get_ext_subentry_solver();
  ASSERT_EQ(solver.get_node_count(), 1u);
  EXPECT_EQ(solver.get_solver_node(0).entry, 0);
  EXPECT_EQ(messages.with_prefix("E21"), S{"E21013"});
}

TEST(DictionaryEntries, NestedEntriesAreHandledAtTheirOwnStart) {
  DictionaryBuild build;
  Messages messages;
  const auto r = build.body(
      "<idx:entry name=\"d\"><idx:orth>outer</idx:orth> o "
      "<idx:entry name=\"d\"><idx:orth>inner</idx:orth> i</idx:entry></idx:entry>");
  const auto list = build.entries_of("d");
  // Two labels show that the outer entry's own scan passes over the nested headword. Duplicates
  // are kept, so otherwise inner would be listed twice.
  ASSERT_EQ(dicttest::labels(list), (S{"outer", "inner"}));
  EXPECT_EQ(list[1].one(257), V{dicttest::offset_of(r, "inner")});
  EXPECT_FALSE(list[0].has(278));
  EXPECT_TRUE(messages.with_prefix("E2").empty());
}

// This build has no index collection. The entry element itself is written out, while the orth, key
// and link tags are dropped and their contents kept, so cat, k and l join up as "catkl".
TEST(DictionaryEntries, WithoutAnIndexCollectionEntriesAreWrittenAndHeadwordTagsDropped) {
  v7test::Build build;
  const auto r = build.run(
      "<html><body><idx:entry name=\"d\"><idx:orth>cat</idx:orth><idx:key>k</idx:key>"
      "<idx:link>l</idx:link></idx:entry></body></html>");
  EXPECT_NE(r.stream.find("<idx:entry"), std::string::npos) << r.stream;
  EXPECT_NE(r.stream.find("</idx:entry>"), std::string::npos) << r.stream;
  EXPECT_EQ(r.stream.find("idx:orth"), std::string::npos) << r.stream;
  EXPECT_EQ(r.stream.find("idx:key"), std::string::npos) << r.stream;
  EXPECT_EQ(r.stream.find("idx:link"), std::string::npos) << r.stream;
  EXPECT_NE(r.stream.find("catkl"), std::string::npos) << r.stream;
}

// Every allocation of a dictionary parse failing in turn: the parse that
// lost one ends with the out-of-memory error in the parser's error state,
// and the next document the same parser reads has its entry whole (a
// dictionary name that could not be made is not kept for later files).
TEST(DictionaryEntries, AllocationFailuresLeaveTheErrorOnTheParser) {
  // The document combines a scriptable entry, a headword and an inflection group, so that the
  // failing allocations fall in many parts of the parse. The word becomes the label, which lets
  // the checks at the end tell good documents from those parsed under failure.
  const auto document = [](const std::string& word) {
    return "<html xmlns:idx=\"urn:x-dict:idx\"><body><idx:entry name=\"d\" scriptable=\"yes\">"
           "<idx:orth value=\"" +
           word + "\">" + word + "<idx:infl><idx:iform name=\"plural\" value=\"" + word +
           "s\"/></idx:infl></idx:orth> an animal</idx:entry></body></html>";
  };
  // One generator for every parse (its index "d" gains the entries); a new
  // parser for each allocation that fails.
  DictionaryBuild build;
  // Parses the document; false when it did not parse.
  const auto parse = [&](const std::string& markup, long fail_after) {
    const std::string path = build.put("doc.html", markup);
    RawFile stream;
    if (!stream.Open((build.folder + "/stream.out").c_str(), OPEN_NEW_FILE, 0)) return false;
    build.parser->reset();
    build.parser->set_source_file(String(path.c_str(), String::ENC_UTF8), 0);
    ParsedString text(String(markup.c_str(), String::ENC_UTF8));
    text.select_all();
    // The scope opens after the file, stream and text are ready, so their allocations are not made
    // to fail, and it ends on return. The callers pass -1 for a parse without failures.
    AllocationFailureScope failure(fail_after);
    return build.parser->parse_to_stream(stream, text, String::ENC_UTF8, true, true, false);
  };
  // This first clean parse gives the number of tags a whole entry has, the measure for the later
  // ones.
  ASSERT_TRUE(parse(document("dog"), -1));
  ASSERT_EQ(build.parser->get_error(), 0);
  const size_t whole_tags = build.entries_of("d").at(0).tags.size();
  size_t failing = 0;
  bool completed = false;
  // Each round lets the failure come one step later, until a round ends without one. The limit of
  // 2000 keeps the loop finite; reaching it fails the test at the check after the loop.
  for (long n = 0; n < 2000 && !completed; ++n) {
    SCOPED_TRACE(n);
    build.parser = std::make_unique<HtmlParser>(build.generator.get(), nullptr, &build.links);
    const long before = f_injected_failures();
    const bool parsed = parse(document("cat"), n);
    // The counter of injected failures is compared, and not the parse result, so a loss that the
    // parser hid would still count as a failing round.
    completed = f_injected_failures() == before;
    // The error state must be set exactly when an allocation failed: no silent loss, and no false
    // error in the clean round.
    EXPECT_EQ(build.parser->get_error() != 0, !completed);
    if (completed) {
      EXPECT_TRUE(parsed);
    } else {
      // The same parser reads another document, without failures.
      ++failing;
      // A whole entry from the same parser shows that the failed parse left nothing behind that
      // harms the next document.
      ASSERT_TRUE(parse(document("dog"), -1));
      EXPECT_EQ(build.parser->get_error(), 0);
    }
  }
  ASSERT_TRUE(completed);
  // Every document read without failures has its entry whole: one dog
  // for each failing parse and the first, and the cat of the last parse.
  const auto list = build.entries_of("d");
  size_t dogs = 0;
  for (const dicttest::Entry& entry : list) {
    // Failed cat parses may have left entries in the shared index, so these are passed over and
    // not judged.
    if (entry.label != "dog") continue;
    ++dogs;
    EXPECT_EQ(entry.tags.size(), whole_tags);
  }
  // If rounds 0, 1 and 2 failed and round 3 was clean, there would be 3 dogs from the rounds and 1
  // from the first parse.
  EXPECT_EQ(dogs, failing + 1);
  ASSERT_FALSE(list.empty());
  // The clean round reads no dog afterwards, so its cat must be the last entry.
  EXPECT_EQ(list.back().label, "cat");
  EXPECT_EQ(list.back().tags.size(), whole_tags);
}

}  // namespace
