// Embedded indexes: the embedded-object face of a book index, its names,
// its language, its companion tables found through the document, and the
// naming-table questions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Foundation/Language.h"
#include "IndexedBookSupport.h"
#include "TavoFormat/EBookPDBDocument.h"
#include "TavoFormat/EmbeddedIndex.h"

namespace {

using indexedbook::BookBuilder;
using indexedbook::entry;
using indexedbook::index_layout;
using indexedbook::IndexLayout;
using indexedbook::tag;

// A literal passed here becomes a temporary string that lives until the end of the full
// expression, so the descriptor is for use within that one call.
StrDescriptor sd(const std::string& text) {
  return StrDescriptor(text.data(), static_cast<uint32_t>(text.size()));
}

// Three different languages, so that an answer shows whether it came from the book, the dictionary
// input or the index's own header.
const uint16_t kBookLanguage = f_find_lid("fr", 2);
const uint16_t kDictionaryInput = f_find_lid("de", 2);
const uint16_t kTocLanguage = f_find_lid("it", 2);

// A book whose indexes cover what an embedded index asks of its document:
// a main index (0, language 0xFFFF), an inflection table (6), a table of
// contents (4), a naming index (7) naming a table with a like-optimisation
// companion stored right after it, and a key table.
struct IndexBook {
  // The first record number that the naming table counts from; the numbers stored in it are
  // relative to this one.
  static constexpr uint16_t kBase = 1;
  BookBuilder builder{"<html><body>text</body></html>"};
  // Record numbers as add_index returned them. inflex and naming stay 0 in a book built without
  // them.
  uint16_t main = 0, inflex = 0, toc = 0, table = 0, like = 0, key_table = 0, naming = 0;
  // Set by open(). The struct has no destructor that releases it, so each test does so at its end,
  // after releasing its indexes.
  EBookPDBDocument* document = nullptr;

  // The smallest index used here: one tag and two entries. It sets no like-optimisation word, so
  // such an index has no companion.
  static IndexLayout simple(uint32_t language) {
    IndexLayout layout =
        index_layout({tag(1, 1, 0x01)}, {entry("a", {{1, {1}}}), entry("b", {{1, {2}}})});
    layout.language = language;
    return layout;
  }
  // Turns a record number into the form stored in the naming table, e.g. record 5 into 4. Record 0
  // would wrap to 0xFFFFFFFF, so use it for indexes that were added.
  static uint32_t rel(uint16_t record) { return record - kBase; }

  // The order of the calls fixes the record numbers. The naming index comes last because its
  // entries hold the numbers of the other tables. With complete false, the inflection table and
  // the naming index are left out.
  explicit IndexBook(bool complete = true) {
    main = builder.add_index(simple(0xFFFF), EBookPDB::DEFAULT_INDEX_MAIN);
    if (complete) inflex = builder.add_index(simple(0), EBookPDB::DEFAULT_INDEX_INFLECTIONS);
    toc = builder.add_index(simple(kTocLanguage), EBookPDB::DEFAULT_INDEX_TOC);
    // Two data records and one pool record: the companion follows at
    // header + 2 + 1 + 1.
    IndexLayout with_like = simple(0xFFFF);
    // One entry per record spreads "a" and "b" over two data records. Another value would move the
    // companion away from the place where it is looked for.
    with_like.entries_per_record = 1;
    with_like.like_optim = 1;
    // The literal is split so that the "a" is not read as a digit of \x83, and the length is given
    // as 4 bytes.
    with_like.pool_records = {
        std::string("\x83"
                    "abc",
                    4)};
    table = builder.add_index(with_like);
    // Nothing may be added between the table and this one: the companion is found by its position
    // after the table, not by a name.
    like = builder.add_index(simple(0));
    key_table = builder.add_index(simple(0));
    if (complete) {
      // Tag 1 names a table and tag 2 a key table. Tags 6 and 7 hold pairs of a table and a link
      // tag, for plain and for key links. Tag 11 holds triples of column type, table and column
      // tag: {0, table, 40, 5, toc, 41} makes "title" a string column of one table and an image
      // column of the other.
      naming = builder.add_index(
          index_layout(
              {tag(1, 1, 0x01), tag(2, 1, 0x02), tag(6, 2, 0x0C), tag(7, 2, 0x30),
               indextest::separator(), tag(11, 3, 0x03)},
              {entry("books", {{1, {rel(table)}},
                               {2, {rel(key_table)}},
                               {6, {rel(toc), 21, rel(main), 22}},
                               {7, {rel(key_table), 33}}}),
               entry("keysonly", {{2, {rel(key_table)}}}), entry("tableonly", {{1, {rel(table)}}}),
               entry("title", {{11, {0, rel(table), 40, 5, rel(toc), 41}}})}),
          EBookPDB::DEFAULT_INDEX_NAMING);
    }
    builder.set_record_base(kBase);
    builder.set_field(92, kBookLanguage);
    builder.set_field(96, kDictionaryInput);
  }

  // Separate from the constructor so that a test can still change header fields in the builder. A
  // failed ASSERT leaves just this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
  // to end the test as well.
  void open() {
    ASSERT_EQ(EBookPDBDocument::open_document(builder.database().release(), document, 65001),
              OPEN_OK);
  }

  // The document's object of that name as an index (the caller's one
  // reference), or null.
  EmbeddedIndex* get(const std::string& name) {
    EmbeddedObject* object = document->get_object(sd(name), nullptr);
    EmbeddedIndex* index = EBookDocument::s_get_as_index(object);
    // Released after the conversion, which gives the index a reference of its own. Released
    // earlier, the object could be gone before it is converted.
    if (object != nullptr) object->release();
    return index;
  }
};

TEST(EmbeddedIndexTest, AnIndexIsAnObjectWithoutBytes) {
  IndexBook book;
  ASSERT_NO_FATAL_FAILURE(book.open());
  EmbeddedIndex* toc = book.get("special_table=toc");
  ASSERT_NE(toc, nullptr);
  EXPECT_EQ(toc->get_reference_count(), 1);
  EXPECT_EQ(toc->get_document(), book.document);
  EXPECT_EQ(toc->get_identification().cpp_str(), "special_table=toc");
  EmbeddedObject* object = toc;
  EXPECT_EQ(object->get_object_type(), EOT_EMBEDDED_INDEX);
  // The same object answers differently by static type: as an EmbeddedObject it has no number,
  // while as an EmbeddedIndex or Index it gives its record.
  EXPECT_EQ(object->get_object_id(), 0xFFFFFFFFu);
  EXPECT_EQ(toc->get_object_id(), book.toc);
  EXPECT_EQ(static_cast<Index*>(toc)->get_object_id(), book.toc);
  // Both values are preset to something else, so the checks below show that lock writes them. It
  // succeeds although there are no bytes.
  const unsigned char* data = reinterpret_cast<const unsigned char*>("x");
  uint32_t size = 7;
  EXPECT_TRUE(object->lock(data, size));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
  object->unlock();
  EXPECT_EQ(object->get_size(), 0u);
  char buffer[4];
  EXPECT_FALSE(object->read(0, buffer, 0));
  // Even its own record number does not designate an index as an embedded object, so the
  // document's search by number finds nothing; indexes are reached by name.
  EXPECT_EQ(object->compare_ident(book.toc), 1);
  EXPECT_EQ(book.document->find_embedded_object(book.toc), nullptr);

  // Found again by its name and by its record.
  EXPECT_EQ(book.get("special_table=toc"), toc);
  EXPECT_EQ(book.get("tableid=" + std::to_string(book.toc)), toc);
  EXPECT_EQ(toc->get_reference_count(), 3);
  toc->release();
  toc->release();
  EXPECT_EQ(book.document->get_object_count(), 1u);
  // The last reference takes the index out of the document's list, so the count drops to 0.
  toc->release();
  EXPECT_EQ(book.document->get_object_count(), 0u);
  book.document->release();
}

TEST(EmbeddedIndexTest, NamesThatDesignateAnIndex) {
  IndexBook book;
  ASSERT_NO_FATAL_FAILURE(book.open());
  // Created and loaded by hand, not through get(), so the test can set the identification itself.
  // The release near the end gives back the reference that came with new.
  auto* index = new EmbeddedIndex();
  ASSERT_TRUE(book.document->get_pdb_book()->load_num_index(book.table, *index));
  const std::string id = std::to_string(book.table);
  // Without identification only "tableid=" names match.
  EXPECT_EQ(index->compare_ident(sd("table=books")), 1);
  EXPECT_EQ(index->compare_ident(sd("tableid=" + id)), 0);
  ASSERT_TRUE(index->set_identification(sd("table=books")));
  struct Case {
    std::string name;
    // 0 means a match. For "tableid=" the sign gives the order: a number below the index's own
    // gives -1 and one above gives 1. A number with anything after it, or none at all, gives 1, as
    // do names of other kinds.
    int expected;
  } cases[] = {
      {"table=books", 0},
      {"tableid=" + id, 0},
      {"tableid=" + std::to_string(book.table - 1), -1},
      {"tableid=" + std::to_string(book.table + 1), 1},
      {"tableid=" + id + "x", 1},
      {"tableid=x", 1},
      {"tableid=", 1},
      {"eo=books", 1},
      {"$" + id, 1},
      {"books", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(index->compare_ident(sd(c.name)), c.expected) << c.name;
  // Only the mismatch is checked here, not its sign. A prefix, a longer name and the same name
  // under another kind must all differ.
  for (const char* other : {"table=book", "table=booksx", "special_table=books", "key_table=books"})
    EXPECT_NE(index->compare_ident(sd(other)), 0) << other;

  // The identification is a copy of its own, of any length; an empty name
  // leaves none.
  std::string name = "key_table=" + std::string(300, 'k');
  ASSERT_TRUE(index->set_identification(sd(name)));
  const std::string expected = name;
  // Overwrites the string with the same length, so an index that still pointed at these bytes
  // would now show question marks.
  name.assign(name.size(), '?');
  EXPECT_EQ(index->get_identification().cpp_str(), expected);
  EXPECT_EQ(index->compare_ident(sd(expected)), 0);
  // The name has 310 characters. Its first 265 must not be taken for the whole.
  EXPECT_NE(index->compare_ident(sd(expected.substr(0, 265))), 0);
  ASSERT_TRUE(index->set_identification(StrDescriptor()));
  EXPECT_TRUE(index->get_identification().is_empty());
  EXPECT_EQ(index->compare_ident(sd(expected)), 1);
  index->release();
  book.document->release();
}

TEST(EmbeddedIndexTest, LanguageFallsBackToTheBook) {
  IndexBook book;
  ASSERT_NO_FATAL_FAILURE(book.open());
  struct Case {
    const char* name;
    uint16_t language;
    bool main;
  } cases[] = {
      {"special_table=toc", kTocLanguage, false},         // the header's language
      {"special_table=default", kDictionaryInput, true},  // 0xFFFF: the dictionary's input
      {"tableid=", kBookLanguage, false},                 // 0xFFFF: the book's language
      {"special_table=inflex", 0, false},                 // a header language of 0 is kept
  };
  for (const Case& c : cases) {
    std::string name = c.name;
    // The record number is known at run time only, so the table entry holds just the prefix.
    if (name == "tableid=") name += std::to_string(book.table);
    EmbeddedIndex* index = book.get(name);
    ASSERT_NE(index, nullptr) << name;
    EXPECT_EQ(index->get_language(), c.language) << name;
    EXPECT_EQ(index->is_default_lookup_index(), c.main) << name;
    index->release();
  }
  // Outside a document there is no book to ask.
  auto* alone = new EmbeddedIndex();
  // This is the main index's record, loaded without the document. Its header language 0xFFFF then
  // gives 0, and it does not count as the lookup index.
  ASSERT_TRUE(book.document->get_pdb_book()->load_num_index(book.main, *alone));
  EXPECT_EQ(alone->get_language(), 0);
  EXPECT_FALSE(alone->is_default_lookup_index());
  alone->release();
  book.document->release();
}

TEST(EmbeddedIndexTest, DictionaryInputOf0xFFFFGivesTheBookLanguage) {
  IndexBook book;
  // Set before open(). The header's 0xFFFF leads to the dictionary input, which is 0xFFFF as well,
  // so the answer comes from the book's language.
  book.builder.set_field(96, 0xFFFF);
  ASSERT_NO_FATAL_FAILURE(book.open());
  EmbeddedIndex* main = book.get("special_table=default");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->get_language(), kBookLanguage);
  main->release();
  book.document->release();
}

TEST(EmbeddedIndexTest, CompanionTablesComeFromTheDocument) {
  IndexBook book;
  ASSERT_NO_FATAL_FAILURE(book.open());
  // Checks the layout the rest relies on: header, two data records and one pool record, then the
  // companion.
  ASSERT_EQ(book.like, book.table + 4);
  EmbeddedIndex* table = book.get("table=books");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->get_object_id(), book.table);

  // The naming table and the companion each come with a reference for the caller, to be released
  // like an index from get().
  EmbeddedIndex* naming = table->load_naming_table();
  ASSERT_NE(naming, nullptr);
  EXPECT_EQ(naming->get_object_id(), book.naming);
  EXPECT_EQ(naming->get_identification().cpp_str(), "special_table=naming");
  EmbeddedIndex* like = table->load_likeoptim_index();
  ASSERT_NE(like, nullptr);
  EXPECT_EQ(like->get_object_id(), book.like);
  EXPECT_EQ(like->get_identification().cpp_str(), "tableid=" + std::to_string(book.like));
  EXPECT_EQ(like->load_likeoptim_index(), nullptr);  // no like-optimisation word
  EXPECT_FALSE(table->load_inflections_index());     // not the lookup index
  EXPECT_EQ(book.document->get_object_count(), 3u);
  like->release();
  naming->release();
  table->release();
  book.document->release();
}

TEST(EmbeddedIndexTest, TheLookupIndexLoadsItsInflectionsUntilClosed) {
  IndexBook book;
  ASSERT_NO_FATAL_FAILURE(book.open());
  EmbeddedIndex* main = book.get("special_table=default");
  ASSERT_NE(main, nullptr);
  // This pointer is borrowed: the lookup index holds the reference, and the test does not release
  // it.
  EmbeddedIndex* inflections = main->get_inflections_index();
  ASSERT_NE(inflections, nullptr);
  EXPECT_EQ(inflections->get_object_id(), book.inflex);
  EXPECT_EQ(inflections->get_identification().cpp_str(), "special_table=inflex");
  // Loading again succeeds and keeps the same object, so the count stays at 2.
  EXPECT_TRUE(main->load_inflections_index());
  EXPECT_EQ(main->get_inflections_index(), inflections);
  EXPECT_EQ(book.document->get_object_count(), 2u);
  // Closing drops the inflection index but not the lookup index itself, which stays in the
  // document's list until its own release.
  main->close();
  EXPECT_FALSE(main->is_open());
  EXPECT_EQ(main->get_inflections_index(), nullptr);
  EXPECT_EQ(book.document->get_object_count(), 1u);
  main->release();
  book.document->release();
}

TEST(EmbeddedIndexTest, WithoutCompanionTablesNothingIsLoaded) {
  IndexBook book(false);
  ASSERT_NO_FATAL_FAILURE(book.open());
  EmbeddedIndex* main = book.get("special_table=default");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->get_inflections_index(), nullptr);
  EXPECT_FALSE(main->load_inflections_index());
  EXPECT_EQ(main->load_naming_table(), nullptr);
  // The table is in the book, but the name "books" is resolved through the naming index, which
  // this book lacks.
  EXPECT_EQ(book.get("table=books"), nullptr);
  // The failed lookups leave nothing behind; the one object is the lookup index.
  EXPECT_EQ(book.document->get_object_count(), 1u);
  main->release();
  book.document->release();
}

// ---- Naming-table questions ---------------------------------------------------------

TEST(EmbeddedIndexTest, NamedIndexIds) {
  IndexBook book;
  ASSERT_NO_FATAL_FAILURE(book.open());
  EmbeddedIndex* naming = book.get("special_table=naming");
  ASSERT_NE(naming, nullptr);
  const uint32_t none = EmbeddedIndex::kNoIndex;
  // INDEX_TABLE falls back to the key table when the entry names no table, as "keysonly" shows.
  // INDEX_TABLE_ONLY has no such fallback, and INDEX_KEY_TABLE does not fall back to the table.
  struct Case {
    const char* name;
    EIndexTableType type;
    uint32_t id;
  } cases[] = {
      {"books", INDEX_TABLE, IndexBook::rel(book.table)},
      {"books", INDEX_TABLE_ONLY, IndexBook::rel(book.table)},
      {"books", INDEX_KEY_TABLE, IndexBook::rel(book.key_table)},
      {"keysonly", INDEX_TABLE, IndexBook::rel(book.key_table)},
      {"keysonly", INDEX_TABLE_ONLY, none},
      {"tableonly", INDEX_KEY_TABLE, none},
      {"absent", INDEX_TABLE, none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EmbeddedIndex::s_get_named_index_id(sd(c.name), naming, c.type), c.id)
        << c.name << "/" << c.type;
  }
  EXPECT_EQ(EmbeddedIndex::s_get_named_index_id(sd("books"), nullptr, INDEX_TABLE), none);
  naming->release();
  book.document->release();
}

TEST(EmbeddedIndexTest, ColumnsAndLinks) {
  IndexBook book;
  ASSERT_NO_FATAL_FAILURE(book.open());
  EmbeddedIndex* naming = book.get("special_table=naming");
  ASSERT_NE(naming, nullptr);
  // s_find_column takes record numbers as they are in the book, while the naming table stores them
  // relative to this base. s_get_link_tag below takes the relative form, hence rel() in its cases.
  ASSERT_EQ(naming->get_column_base(), IndexBook::kBase);
  // A column listed for two tables answers each table's tag.
  struct Column {
    const char* name;
    uint32_t table;
    uint8_t tag;
    EDatabaseColumnType type;
  } columns[] = {
      {"title", book.table, 40, COLUMN_STRINGS},
      {"title", book.toc, 41, COLUMN_IMAGES},
      {"title", book.main, EmbeddedIndex::kNoTag, COLUMN_STRINGS},
      {"absent", book.table, EmbeddedIndex::kNoTag, COLUMN_STRINGS},
  };
  for (const Column& c : columns) {
    EDatabaseColumnType type = COLUMN_STRINGS;
    EXPECT_EQ(EmbeddedIndex::s_find_column(sd(c.name), naming, type, c.table), c.tag)
        << c.name << "/" << c.table;
    // The type means something only when a column was found. The image column is the case that
    // shows it is written, since the preset is COLUMN_STRINGS.
    if (c.tag != EmbeddedIndex::kNoTag) {
      EXPECT_EQ(type, c.type) << c.name << "/" << c.table;
    }
  }
  // key chooses the list that is searched. The table of contents is among the plain links of
  // "books" with tag 21 but not among its key links, so asking with key true finds nothing.
  struct Link {
    const char* table;
    uint32_t other;
    bool key;
    uint8_t tag;
  } links[] = {
      {"books", IndexBook::rel(book.key_table), true, 33},
      {"books", IndexBook::rel(book.toc), false, 21},
      {"books", IndexBook::rel(book.main), false, 22},
      {"books", IndexBook::rel(book.toc), true, EmbeddedIndex::kNoTag},
      {"keysonly", IndexBook::rel(book.key_table), true, EmbeddedIndex::kNoTag},
      {"absent", IndexBook::rel(book.toc), false, EmbeddedIndex::kNoTag},
      {"", IndexBook::rel(book.toc), false, EmbeddedIndex::kNoTag},
  };
  for (const Link& l : links) {
    EXPECT_EQ(EmbeddedIndex::s_get_link_tag(sd(l.table), naming, l.other, l.key), l.tag)
        << l.table << "/" << l.other << "/" << l.key;
  }
  EDatabaseColumnType type = COLUMN_STRINGS;
  EXPECT_EQ(EmbeddedIndex::s_find_column(sd("title"), nullptr, type, book.table),
            EmbeddedIndex::kNoTag);
  EXPECT_EQ(EmbeddedIndex::s_get_link_tag(sd("books"), nullptr, 0, true), EmbeddedIndex::kNoTag);
  naming->close();  // a naming table without header finds nothing
  EXPECT_EQ(EmbeddedIndex::s_get_link_tag(sd("books"), naming, IndexBook::rel(book.toc), false),
            EmbeddedIndex::kNoTag);
  // Closing did not give up the reference, so the release is still due.
  naming->release();
  book.document->release();
}

}  // namespace
