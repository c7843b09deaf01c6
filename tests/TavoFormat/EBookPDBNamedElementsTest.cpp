// Named elements of a container book: the guide and the title read from the
// header markup and record 0, the elements that the book's default indexes
// name (anchors, index tables, ranges, typed ranges) and the opening of the
// book's indexes with their record and column bases.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/Language.h"
#include "IndexedBookSupport.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/Index.h"

namespace {

using indexedbook::BookBuilder;
using indexedbook::entry;
using indexedbook::index_layout;
using indexedbook::tag;
using Element = EBookBase::SNamedElement;

// The pointer borrows the string's own buffer, so it is good only while that string lives and
// stays unchanged. by_name passes the size beside it, so the lookup has no need of a terminator.
const unsigned char* u(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// release() gives up the test's own hold on the database when it is passed to the book. The check
// is an EXPECT because ASSERT cannot be used in a function that returns a value; a failed open is
// therefore recorded and the caller still gets a non-null book. The builder is left usable and may
// be extended and opened again, as the anchor test does.
std::unique_ptr<EBookPDB> open(BookBuilder& builder) {
  auto book = std::make_unique<EBookPDB>();
  EXPECT_EQ(book->open(builder.database().release(), true, 65001), OPEN_OK);
  return book;
}

// An extra of -1 asks for the element alone. For the index types any other value is a record
// number whose linked value is wanted in element.end, and the lookup fails if the element has no
// link for it.
bool by_name(EBookPDB& book, const std::string& name, EBookBase::ENamedElementType type,
             Element& element, int32_t extra = -1) {
  return book.get_named_element(u(name), static_cast<uint32_t>(name.size()), type, element, extra);
}

// Title and language differ from what the tests put in record 0 or in the database name, so each
// result shows which source it came from. The two references are unlike on purpose of coverage:
// the first has a title and a position, the second has just an href.
const std::string kMarkup =
    "<html><head><dc:title>Markup Title</dc:title><dc:language>fr</dc:language>"
    "<guide><reference type=\"toc\" title=\"Contents\" filepos=0000000200 />"
    "<reference type=\"notes\" href=\"notes.html\"/></guide></head>"
    "<body><p>Some text of the book.</p></body></html>";

// ---- Guide and title --------------------------------------------------------------

TEST(EBookPDBNamedElements, GuideAndTitleOfAVersion6Book) {
  BookBuilder builder(kMarkup);
  std::unique_ptr<EBookPDB> book = open(builder);
  EXPECT_TRUE(book->can_enumerate_named_elements(EBookBase::NE_GUIDE));
  EXPECT_TRUE(book->can_enumerate_named_elements(EBookBase::NE_TITLE));
  EXPECT_FALSE(book->can_enumerate_named_elements(EBookBase::NE_ANCHOR));
  // Neither kind can be listed in this book, but the answers differ: -1 for indexes and 0 for
  // anchors. A caller has to treat a negative count as well as zero as nothing to enumerate.
  EXPECT_EQ(book->named_elements_count(EBookBase::NE_INDEX), -1);
  EXPECT_EQ(book->named_elements_count(EBookBase::NE_ANCHOR), 0);

  ASSERT_EQ(book->named_elements_count(EBookBase::NE_GUIDE), 2);
  Element element;
  ASSERT_TRUE(book->get_named_element(0, EBookBase::NE_GUIDE, element));
  EXPECT_EQ(element.name.cpp_str(), "toc");
  EXPECT_EQ(element.target.cpp_str(), "Contents");
  // The zero-padded filepos is decimal: 0000000200 gives 200, where an octal reading would give
  // 128.
  EXPECT_EQ(element.position, 200);
  // With two references the valid numbers are 0 and 1, so 2 is the first one past the end.
  EXPECT_FALSE(book->get_named_element(2, EBookBase::NE_GUIDE, element));
  // By name, the guide is enumerated.
  ASSERT_TRUE(by_name(*book, "notes", EBookBase::NE_GUIDE, element));
  EXPECT_EQ(element.link.cpp_str(), "notes.html");
  EXPECT_FALSE(by_name(*book, "absent", EBookBase::NE_GUIDE, element));

  // The title of record 0 wins over the markup's.
  EXPECT_EQ(book->named_elements_count(EBookBase::NE_TITLE), 1);
  // The title is a single element with the fixed name "Title"; the text of the title is in target,
  // as the text of a guide reference is.
  ASSERT_TRUE(book->get_named_element(0, EBookBase::NE_TITLE, element));
  EXPECT_EQ(element.type, EBookBase::NE_TITLE);
  EXPECT_EQ(element.name.cpp_str(), "Title");
  EXPECT_EQ(element.target.cpp_str(), "Full Title");
  EXPECT_EQ(element.position, 0);
  EXPECT_FALSE(book->get_named_element(1, EBookBase::NE_TITLE, element));
  EXPECT_FALSE(book->get_named_element(0, EBookBase::NE_INDEX, element));
  // get_book_title has to agree with the enumerated element, so both ways of asking give record
  // 0's title and not "Markup Title".
  StrDescriptor title;
  ASSERT_TRUE(book->get_book_title(title));
  EXPECT_EQ(title.cpp_str(), "Full Title");
  // Record 0 gives no language: the markup's is taken.
  EXPECT_EQ(book->get_language(), f_find_lid("fr", 2));
}

TEST(EBookPDBNamedElements, RecordZeroLanguageIsKept) {
  BookBuilder builder(kMarkup);
  // The language goes into the header at offset 92, before the book is built. It must win over the
  // "fr" of the markup, which is just the fallback for a header without a language. The 2 is the
  // length of the code string.
  builder.set_field(92, f_find_lid("de", 2));
  std::unique_ptr<EBookPDB> book = open(builder);
  EXPECT_EQ(book->get_language(), f_find_lid("de", 2));
}

// Walks down the fallback chain of a book whose record 0 supplies no title: dc:title from the
// markup if there is one, else the name of the database. The second case has an empty head, so
// "Old Name" is all that is left.
TEST(EBookPDBNamedElements, OldBooksTakeTheMarkupTitleElseTheDatabaseName) {
  struct Case {
    const char* what;
    std::string text;
    const char* title;
  } cases[] = {
      {"markup title", kMarkup, "Markup Title"},
      {"database name", "<html><head></head><body>x</body></html>", "Old Name"},
  };
  for (const Case& c : cases) {
    BookBuilder builder(c.text);
    // A version 2 header of 24 bytes without EXTH data leaves the markup and the database name as
    // title sources. These fields must be set before database() is called for the open below.
    builder.header().version = 2;
    builder.header().header_length = 24;
    builder.header().with_exth = false;
    auto book = std::make_unique<EBookPDB>();
    // Opened by hand since the open() helper passes no database name. ASSERT stops the test here,
    // because the lookups below need an open book.
    ASSERT_EQ(book->open(builder.database("Old Name").release(), true, 65001), OPEN_OK) << c.what;
    EXPECT_EQ(book->named_elements_count(EBookBase::NE_TITLE), 1) << c.what;
    Element element;
    ASSERT_TRUE(book->get_named_element(0, EBookBase::NE_TITLE, element)) << c.what;
    EXPECT_EQ(element.target.cpp_str(), c.title) << c.what;
  }
}

// ---- Elements named by the default indexes ---------------------------------------------

TEST(EBookPDBNamedElements, AnchorsFromDefaultIndex3) {
  BookBuilder builder(kMarkup);
  Element element;
  {
    // Looked up in a scope of its own, before the index is added: the same builder is opened once
    // without and once with the anchor index, so the difference in results comes from the index
    // alone.
    std::unique_ptr<EBookPDB> book = open(builder);
    EXPECT_FALSE(by_name(*book, "chap1", EBookBase::NE_ANCHOR, element)) << "no anchor index";
  }
  builder.add_index(
      index_layout({tag(1, 1, 0x01)},
                   {entry("chap1", {{1, {120}}}), entry("intro", {{1, {5}}}), entry("nopos", {})}),
      EBookPDB::DEFAULT_INDEX_ANCHORS);
  std::unique_ptr<EBookPDB> book = open(builder);
  // One leading '#' is dropped, so "chap1" and "#chap1" both give 120. "#" alone leaves an empty
  // name, which matches nothing; "nopos" is in the index but has no tag 1 to take a position from;
  // "chap" shows that the start of a longer name is no match.
  struct Case {
    const char* name;
    bool found;
    int32_t position;
  } cases[] = {{"chap1", true, 120}, {"#chap1", true, 120}, {"intro", true, 5},
               {"#", false, 0},      {"nopos", false, 0},   {"chap", false, 0}};
  for (const Case& c : cases) {
    element = Element();
    // Set to a wrong type beforehand, so the NE_ANCHOR check below passes only if the lookup
    // writes the type itself.
    element.type = EBookBase::NE_GUIDE;
    EXPECT_EQ(by_name(*book, c.name, EBookBase::NE_ANCHOR, element), c.found) << c.name;
    if (!c.found) continue;
    EXPECT_EQ(element.type, EBookBase::NE_ANCHOR) << c.name;
    EXPECT_EQ(element.position, c.position) << c.name;
  }
}

// A book with a record base, a naming index (7) and the tables it names: a
// table, its key table and a main index (0).
struct NamingBook {
  // The naming index stores record numbers less this base, and the book has to add it back: a
  // stored 3 stands for record 5. The base must not be 0, or a reader that forgot to add it would
  // still pass.
  static constexpr uint16_t kBase = 2;
  BookBuilder builder{kMarkup};
  // Absolute record numbers as add_index returns them, which the tests compare with. main stays 0
  // when the fixture is built without a main index.
  uint16_t main = 0, table = 0, key_table = 0, naming = 0;

  // The three tables have to be added before the naming index, because its entries contain their
  // record numbers. Only the main and the naming index get a default slot; the other two can be
  // reached by name or by number.
  explicit NamingBook(bool with_main = true) {
    const auto simple = index_layout({tag(1, 1, 0x01)}, {entry("k", {{1, {1}}})});
    if (with_main) main = builder.add_index(simple, EBookPDB::DEFAULT_INDEX_MAIN);
    table = builder.add_index(simple);
    key_table = builder.add_index(simple);
    // Tag 1 names the table, tag 2 the key table, and tag 6 holds pairs of a linked record and its
    // value, so "books" links key_table to 17 and main to 18. "nowhere" points at 500, which with
    // the base is record 502 and not in the book. The base itself can be set last, since rel()
    // uses the constant.
    naming = builder.add_index(
        index_layout({tag(1, 1, 0x01), tag(2, 1, 0x02), tag(6, 2, 0x0C)},
                     {entry("books", {{1, {rel(table)}},
                                      {2, {rel(key_table)}},
                                      {6, {rel(key_table), 17, rel(main), 18}}}),
                      entry("keysonly", {{2, {rel(key_table)}}, {6, {rel(table), 9}}}),
                      entry("tableonly", {{1, {rel(table)}}}), entry("nowhere", {{1, {500}}})}),
        EBookPDB::DEFAULT_INDEX_NAMING);
    builder.set_record_base(kBase);
  }
  // The subtraction is unsigned once returned, so a record below the base wraps: without a main
  // index, rel(0) is 0xFFFFFFFE. The "books" entry then carries a link to no real record, which
  // does not disturb lookups of its table.
  static uint32_t rel(uint16_t record) { return record - kBase; }
};

// NE_INDEX reads the table of an entry and NE_INDEX_BY_KEY its key table, with no fallback between
// them: "keysonly" is not found as NE_INDEX. With an extra record the pairs are searched too, and
// a record that is not among them fails the whole lookup even though the table exists, as for
// "books" with the naming index.
TEST(EBookPDBNamedElements, IndexElementsFromTheNamingIndex) {
  NamingBook fixture;
  std::unique_ptr<EBookPDB> book = open(fixture.builder);
  struct Case {
    const char* name;
    EBookBase::ENamedElementType type;
    int32_t extra;
    bool found;
    // position is the absolute record with the base added back. end carries the linked value, such
    // as 17 for "books" with key_table, or -1 when no link was asked for.
    int32_t position, end;
  } cases[] = {
      {"books", EBookBase::NE_INDEX, -1, true, fixture.table, -1},
      {"books", EBookBase::NE_INDEX_BY_KEY, -1, true, fixture.key_table, -1},
      {"books", EBookBase::NE_INDEX, fixture.key_table, true, fixture.table, 17},
      {"books", EBookBase::NE_INDEX, fixture.main, true, fixture.table, 18},
      {"books", EBookBase::NE_INDEX, fixture.naming, false, 0, 0},
      {"keysonly", EBookBase::NE_INDEX, -1, false, 0, 0},
      {"keysonly", EBookBase::NE_INDEX_BY_KEY, fixture.table, true, fixture.key_table, 9},
      {"tableonly", EBookBase::NE_INDEX, fixture.key_table, false, 0, 0},
      {"absent", EBookBase::NE_INDEX, -1, false, 0, 0},
      // The empty name stands for the main index.
      {"", EBookBase::NE_INDEX, -1, true, fixture.main, -1},
      {"", EBookBase::NE_INDEX, 3, false, 0, 0},
  };
  for (const Case& c : cases) {
    Element element;
    const std::string what =
        std::string(c.name) + "/" + std::to_string(c.type) + "/" + std::to_string(c.extra);
    EXPECT_EQ(by_name(*book, c.name, c.type, element, c.extra), c.found) << what;
    if (!c.found) continue;
    EXPECT_EQ(element.type, c.type) << what;
    EXPECT_EQ(element.position, c.position) << what;
    EXPECT_EQ(element.end, c.end) << what;
  }
}

// The empty name depends on the default slot of the main index, not on the naming index. Finding
// "books" in the same book shows that just the main index is absent.
TEST(EBookPDBNamedElements, EmptyNameWithoutMainIndexIsNotFound) {
  NamingBook fixture(false);
  std::unique_ptr<EBookPDB> book = open(fixture.builder);
  Element element;
  EXPECT_FALSE(by_name(*book, "", EBookBase::NE_INDEX, element));
  EXPECT_TRUE(by_name(*book, "books", EBookBase::NE_INDEX, element));
}

// Range names are stored with a leading '{' that the caller leaves out: "form" finds "{form",
// whose start 100 and length 50 give the end 150. The plain "form" entry is a decoy with position
// 1, and asking for "{form" fails because the brace is added again. Without tag 4 the flow is 0,
// without tag 8 there is no range. For "{huge", 0x7FFFFFF0 + 0x10 is 0x80000000, one more than
// int32_t holds, so it is refused.
TEST(EBookPDBNamedElements, RangesFromDefaultIndex5) {
  BookBuilder builder(kMarkup);
  builder.add_index(
      index_layout({tag(8, 2, 0x01), tag(4, 1, 0x02)},
                   {entry("{form", {{8, {100, 50}}, {4, {2}}}), entry("{noflow", {{8, {7, 3}}}),
                    entry("{flowonly", {{4, {1}}}), entry("{huge", {{8, {0x7FFFFFF0u, 0x10}}}),
                    entry("form", {{8, {1, 1}}})}),
      EBookPDB::DEFAULT_INDEX_FORMS);
  std::unique_ptr<EBookPDB> book = open(builder);
  struct Case {
    const char* name;
    bool found;
    int32_t position, end, flow;
  } cases[] = {{"form", true, 100, 150, 2},
               {"noflow", true, 7, 10, 0},
               {"flowonly", false, 0, 0, 0},
               {"huge", false, 0, 0, 0},
               {"{form", false, 0, 0, 0}};
  for (const Case& c : cases) {
    Element element;
    EXPECT_EQ(by_name(*book, c.name, EBookBase::NE_RANGE, element), c.found) << c.name;
    if (!c.found) continue;
    EXPECT_EQ(element.type, EBookBase::NE_RANGE) << c.name;
    EXPECT_EQ(element.position, c.position) << c.name;
    EXPECT_EQ(element.end, c.end) << c.name;
    EXPECT_EQ(element.flow, c.flow) << c.name;
  }
}

// Tag 69 is the kind and has to be present: "nokind" fails although it has a range. Tag 101 holds
// start and length, so "cover" with {3, 2} ends at 5. Tag 5 gives the flow and tag 70 the extra
// value, both 0 when absent. "font" has no range either, but its kind 202 is not text, so it is
// found with 0 to 0 instead of the span of the flow.
TEST(EBookPDBNamedElements, TypedRangesFromDefaultIndex8) {
  BookBuilder builder(kMarkup);
  builder.add_index(
      index_layout(
          {tag(69, 1, 0x01), tag(5, 1, 0x02), tag(70, 1, 0x04), tag(101, 2, 0x08)},
          {entry("cover", {{69, {51}}, {101, {3, 2}}}), entry("styles", {{69, {1}}, {70, {4}}}),
           entry("elsewhere", {{69, {1}}, {5, {3}}}), entry("font", {{69, {202}}}),
           entry("nokind", {{101, {1, 1}}})}),
      EBookPDB::DEFAULT_INDEX_EMBEDDED_TEXT);
  std::unique_ptr<EBookPDB> book = open(builder);
  // The book has a single flow, so its whole markup is the span expected for "styles".
  const auto text_length = static_cast<int32_t>(kMarkup.size());
  struct Case {
    const char* name;
    bool found;
    int32_t kind, flow, extra, position, end;
  } cases[] = {
      {"cover", true, 51, 0, 0, 3, 5},
      // A text kind without range spans its flow.
      {"styles", true, 1, 0, 4, 0, text_length},
      {"elsewhere", false, 0, 0, 0, 0, 0},  // flow 3 does not exist
      {"font", true, 202, 0, 0, 0, 0},
      {"nokind", false, 0, 0, 0, 0, 0},
      {"absent", false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Element element;
    EXPECT_EQ(by_name(*book, c.name, EBookBase::NE_TYPED_RANGE, element), c.found) << c.name;
    if (!c.found) continue;
    EXPECT_EQ(element.type, EBookBase::NE_TYPED_RANGE) << c.name;
    EXPECT_EQ(element.kind, c.kind) << c.name;
    EXPECT_EQ(element.flow, c.flow) << c.name;
    EXPECT_EQ(element.extra, c.extra) << c.name;
    EXPECT_EQ(element.position, c.position) << c.name;
    EXPECT_EQ(element.end, c.end) << c.name;
  }
}

// ---- Opening the book's indexes -----------------------------------------------------------

TEST(EBookPDBNamedElements, DefaultAndNumberedIndexesGetTheBases) {
  NamingBook fixture;
  const uint16_t text_record = 1;
  // Points a default slot at a record that exists but holds text, so that loading it must fail on
  // the record's content and not on a missing number.
  fixture.builder.set_default_index(EBookPDB::DEFAULT_INDEX_TOC, text_record);
  std::unique_ptr<EBookPDB> book = open(fixture.builder);
  // Default ids come back as absolute record numbers, with 0xFFFF for none. The record base sits
  // in a slot of the same table, so it can be read like an id although it names no index.
  EXPECT_EQ(book->get_default_index_id(EBookPDB::DEFAULT_INDEX_NAMING), fixture.naming);
  EXPECT_EQ(book->get_default_index_id(EBookPDB::DEFAULT_INDEX_RECORD_BASE), NamingBook::kBase);
  EXPECT_EQ(book->get_default_index_id(11), 0xFFFF);
  EXPECT_EQ(book->get_default_index_id(-1), 0xFFFF);

  Index index;
  uint16_t record = 0;
  // Loading hands out the record number as well as the index. The index gets the base for records
  // and for columns, which it needs to resolve the relative numbers in its entries.
  ASSERT_TRUE(book->load_default_index(EBookPDB::DEFAULT_INDEX_NAMING, record, index));
  EXPECT_EQ(record, fixture.naming);
  EXPECT_EQ(index.get_object_id(), fixture.naming);
  EXPECT_EQ(index.get_record_base(), NamingBook::kBase);
  EXPECT_EQ(index.get_column_base(), NamingBook::kBase);

  struct Case {
    const char* what;
    int32_t type;
  } missing[] = {{"no such default index", EBookPDB::DEFAULT_INDEX_LOOKUP_KEYS},
                 {"default index on a text record", EBookPDB::DEFAULT_INDEX_TOC},
                 {"type out of range", 12}};
  for (const Case& c : missing) {
    Index other;
    // Reset to 0 so that 0xFFFF proves the failed call wrote it. For the text record this also
    // means that the slot's own number, 1, is not left behind.
    record = 0;
    EXPECT_FALSE(book->load_default_index(c.type, record, other)) << c.what;
    EXPECT_EQ(record, 0xFFFF) << c.what;
    EXPECT_FALSE(other.is_open()) << c.what;
  }

  Index numbered;
  // load_num_index takes the absolute number, fixture.table and not rel(table); the base is passed
  // on to the index and not added to the argument.
  ASSERT_TRUE(book->load_num_index(fixture.table, numbered));
  EXPECT_EQ(numbered.get_object_id(), fixture.table);
  EXPECT_EQ(numbered.get_record_base(), NamingBook::kBase);
  EXPECT_FALSE(book->load_num_index(text_record, numbered));
  EXPECT_FALSE(book->load_num_index(0xFFFE, numbered));
}

// Table type 1 asks for the table and 2 for the key table, each failing if the entry lacks it.
// Type 0 takes the table if there is one, else the key table, so "books" opens the first and
// "keysonly" the second. Type 3 is refused.
TEST(EBookPDBNamedElements, NamedIndexesByTableType) {
  NamingBook fixture;
  std::unique_ptr<EBookPDB> book = open(fixture.builder);
  struct Case {
    const char* name;
    int32_t table_type;
    bool opened;
    uint16_t record;
    // Links belong to the key table: "books" has two of them as type 2 and none as type 0 or 1.
    // Their keys are absolute records, which needs the column base to have been added to the
    // stored numbers.
    std::vector<std::pair<uint32_t, uint32_t>> links;
  } cases[] = {
      {"books", 0, true, fixture.table, {}},
      {"books", 1, true, fixture.table, {}},
      {"books", 2, true, fixture.key_table, {{fixture.key_table, 17}, {fixture.main, 18}}},
      {"keysonly", 0, true, fixture.key_table, {{fixture.table, 9}}},
      {"keysonly", 1, false, 0, {}},
      {"tableonly", 2, false, 0, {}},
      {"nowhere", 0, false, 0, {}},
      {"absent", 0, false, 0, {}},
      {"books", 3, false, 0, {}},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.name) + "/" + std::to_string(c.table_type);
    Index index;
    const bool opened = book->load_named_index(
        StrDescriptor(c.name, static_cast<uint32_t>(strlen(c.name))), c.table_type, index);
    EXPECT_EQ(opened, c.opened) << what;
    if (!opened) continue;
    EXPECT_EQ(index.get_object_id(), c.record) << what;
    EXPECT_EQ(index.get_record_base(), NamingBook::kBase) << what;
    // The number of links is compared as well as each link, so a table opened without its keys
    // must report 0 and stray links would be noticed.
    EXPECT_EQ(index.get_key_linking_nb(), c.links.size()) << what;
    for (const auto& [key, target] : c.links) EXPECT_EQ(index.get_key_link(key), target) << what;
  }
}

// Guide and title are left out of the loop because they come from the markup and record 0. Each
// type listed here needs one of the default indexes and has to fail quietly without it.
TEST(EBookPDBNamedElements, LookupsWithoutIndexesFail) {
  BookBuilder builder(kMarkup);
  std::unique_ptr<EBookPDB> book = open(builder);
  Element element;
  for (EBookBase::ENamedElementType type :
       {EBookBase::NE_ANCHOR, EBookBase::NE_INDEX, EBookBase::NE_INDEX_BY_KEY, EBookBase::NE_RANGE,
        EBookBase::NE_TYPED_RANGE}) {
    EXPECT_FALSE(by_name(*book, "x", type, element)) << type;
  }
  Index index;
  EXPECT_FALSE(book->load_named_index(StrDescriptor("x", 1), 0, index));
}

}  // namespace
