// Label formats and column values: the template syntax, entries shown
// through their templates (columns, separators, cross-links into key
// tables, switched columns, the 255-byte limit), key pseudo-columns with
// homograph marks, and the column value reader.
#include <gtest/gtest.h>

#include <string>

#include "DictionaryFixture.h"
#include "Foundation/Memory.h"
#include "TavoFormat/DictionarySearch.h"
#include "TavoFormat/EBookPDBDocument.h"
#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/FormatLabel.h"
#include "TavoFormat/IndexFormat.h"
#include "TavoFormat/KeyIndexHolder.h"
#include "TavoFormat/RecordSetFieldBase.h"

namespace {

using namespace dictionarytest;

StrDescriptor sd(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

TEST(FormatLabel, Syntax) {
  struct Case {
    const char* text;
    int result;
  } cases[] = {
      {"orth (pos)", FormatLabel::kCompileOk},
      {"orth ', ' pos|, |", FormatLabel::kCompileOk},
      {"''''", FormatLabel::kCompileOk},  // two quotes, twice
      {"'it''s'", FormatLabel::kCompileOk},
      {"orth '", FormatLabel::kCompileError},      // a quote as the last character
      {"orth 'open", FormatLabel::kCompileError},  // unterminated quote
      {"pos|, ", FormatLabel::kCompileError},      // separator without its closing bar
      {"pos |, |", FormatLabel::kCompileWarning},  // a space before the bar
      {"123 + ()", FormatLabel::kCompileOk},       // digits and signs are literal
      {"", FormatLabel::kCompileOk},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatLabel::check_syntax(sd(c.text)), c.result) << c.text;
  EXPECT_EQ(FormatLabel::m_format_strcmp(reinterpret_cast<const uint8_t*>("ab"), 2,
                                         reinterpret_cast<const uint8_t*>("abc"), 3),
            2);
  EXPECT_EQ(FormatLabel::m_format_strcmp(reinterpret_cast<const uint8_t*>("b"), 1,
                                         reinterpret_cast<const uint8_t*>("abc"), 3),
            1);
}

struct Document {
  WesternBook fixture;
  EBookPDBDocument* document = nullptr;
  EmbeddedIndex* main = nullptr;
  EmbeddedIndex* naming = nullptr;

  Document() {
    EXPECT_EQ(EBookPDBDocument::open_document(fixture.builder.database().release(), document, 1252),
              OPEN_OK);
    main = get("special_table=default");
    naming = get("special_table=naming");
  }
  ~Document() {
    if (naming) naming->release();
    if (main) main->release();
    if (document) document->release();
  }
  EmbeddedIndex* get(const std::string& name) {
    EmbeddedObject* object = document->get_object(sd(name), nullptr);
    EmbeddedIndex* index = EBookDocument::s_get_as_index(object);
    if (object) object->release();
    return index;
  }
  IndexState at(const std::string& key, uint32_t skip = 0) {
    return main->follow_xlink(fixture.number(key) + skip);
  }
};

TEST(IndexFormat, EntriesThroughTheirTemplates) {
  Document d;
  ASSERT_NE(d.main, nullptr);
  ASSERT_NE(d.naming, nullptr);
  IndexFormat format(d.main, d.naming);
  struct Case {
    const char* key;
    uint32_t skip;
    const char* shown;
  } cases[] = {
      {"walk", 0, "walk: verb, noun"},              // a separator shows every value
      {"great", 0, "great=big; large"},             // a cross-link column into key table syn
      {"broken", 0, "error:incorrect identifier"},  // no column named colour
      {"bank", 0, "bank\xc2\xb9"},                  // no template: the key and its mark (UTF-8)
      {"bank", 1, "bank\xc2\xb2"},
      {"xxindented", 0, "indented (8)"},  // indent 2 removed; mark 8 written out
      {"cat", 0, "cat"},
  };
  for (const Case& c : cases) {
    StrDescriptor out;
    format.get_formatted_entry_text(out, d.at(c.key, c.skip), StrDescriptor());
    EXPECT_EQ(out.cpp_str(), c.shown) << c.key;
  }
  StrDescriptor out;
  format.get_formatted_entry_text(out, d.at("run"), StrDescriptor());
  EXPECT_EQ(out.cpp_str(), "run (verb)");  // without a separator: the first value
  format.get_entry_text(out, d.at("xxindented"));
  EXPECT_EQ(out.cpp_str(), "indented");
  format.get_entry_text(out, d.at("bank"));
  EXPECT_EQ(out.cpp_str(), "bank");
}

TEST(IndexFormat, LabelsThroughTheDictionarySearch) {
  WesternBook fixture;
  EBookPDB book;
  ASSERT_EQ(book.open(fixture.builder.database().release(), true, 1252), OPEN_OK);
  Index main, naming;
  uint16_t record = 0;
  ASSERT_TRUE(book.load_default_index(EBookPDB::DEFAULT_INDEX_MAIN, record, main));
  ASSERT_TRUE(book.load_default_index(EBookPDB::DEFAULT_INDEX_NAMING, record, naming));
  DictionarySearch search(&main, &naming, nullptr, nullptr, 9, &book);
  IndexFormat format(&main, &naming, &search);
  StrDescriptor out;
  format.get_formatted_entry_text(out, main.follow_xlink(fixture.number("great")), StrDescriptor());
  EXPECT_EQ(out.cpp_str(), "great=big; large");
  format.get_formatted_entry_text(out, main.follow_xlink(fixture.number("walk")), StrDescriptor());
  EXPECT_EQ(out.cpp_str(), "walk: verb, noun");
}

TEST(IndexFormat, AKeyThatCannotBeMadeWholeShowsNothing) {
  Document d;
  ASSERT_NE(d.main, nullptr);
  ASSERT_NE(d.naming, nullptr);
  // Entries without a template show their key and homograph mark. Failing
  // the n-th allocation, for each n until the text is made: the text is
  // whole, empty, or the compile error, never the key with part of its mark.
  const struct {
    const char* key;
    const char* shown;
  } cases[] = {
      {"xxindented", "indented (8)"},
      {"bank", "bank\xc2\xb9"},
  };
  for (const auto& c : cases) {
    const IndexState entry = d.at(c.key);
    for (long n = 0; n < 10000; ++n) {
      IndexFormat format(d.main, d.naming);
      StrDescriptor out;
      const long injected = f_injected_failures();
      {
        AllocationFailureScope scope(n);
        format.get_formatted_entry_text(out, entry, StrDescriptor());
      }
      const bool hit = f_injected_failures() != injected;
      const std::string shown = out.cpp_str();
      EXPECT_TRUE(shown == c.shown || shown.empty() || shown == "error:incorrect identifier")
          << c.key << ", allocation " << n << ": " << shown;
      if (!hit) {
        EXPECT_EQ(shown, c.shown) << c.key;
        break;
      }
    }
  }
}

// A label over the main table whose columns are given by name.
class TestLabel : public FormatLabelForIndex {
 public:
  using FormatLabelForIndex::FormatLabelForIndex;
};

TEST(IndexFormat, SwitchedColumnsAndTheOutputLimit) {
  Document d;
  ASSERT_NE(d.main, nullptr);
  TestLabel label(nullptr, d.naming, nullptr);
  const std::string text = "orth'/'num'/'pos";
  const std::string name = "pos";
  StrDescriptor context;
  ASSERT_TRUE(d.main->get_index_name(context).ok());
  ASSERT_EQ(label.compile(reinterpret_cast<const uint8_t*>(text.data()),
                          static_cast<uint32_t>(text.size()), d.main->get_object_id(), context,
                          reinterpret_cast<const uint8_t*>(name.data()), 3, true),
            FormatLabel::kCompileOk);
  RecordSetFieldBase field(d.main);
  field.set_entry(d.at("run"));
  uint8_t out[256];
  uint32_t used = 0;
  label.apply_format(out, used, 256, field);
  // The third column is shown first and the first third.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), used), "verb/7/run");
  // A piece that would pass the limit is cut short or left out.
  used = 0;
  EXPECT_EQ(label.apply_format(out, used, 6, field), 5u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), used), "ve/7/");
  // An unknown switch column fails the compile.
  EXPECT_EQ(label.compile(reinterpret_cast<const uint8_t*>(text.data()),
                          static_cast<uint32_t>(text.size()), d.main->get_object_id(), context,
                          reinterpret_cast<const uint8_t*>("nope"), 4, true),
            FormatLabel::kCompileError);
}

TEST(RecordSetFieldBase, ColumnValues) {
  Document d;
  ASSERT_NE(d.main, nullptr);
  RecordSetFieldBase field(d.main);
  const uint32_t numbers = RecordSetFieldBase::compose_column_slave_index(12, 3, 2, 0);
  const IndexState run = d.at("run");
  StrDescriptor text;
  uint32_t number = 0, number2 = 0;
  bool end = false;
  for (uint32_t v = 0; v < 3; ++v) {
    ASSERT_TRUE(field
                    .get_column_value(run, numbers, static_cast<Index*>(nullptr), v, text, number,
                                      number2, end)
                    .ok());
    EXPECT_FALSE(end);
    EXPECT_EQ(number, 7 + v);
  }
  EXPECT_TRUE(field
                  .get_column_value(run, numbers, static_cast<Index*>(nullptr), 3, text, number,
                                    number2, end)
                  .ok());
  EXPECT_TRUE(end);
  // Back to value 1: the walk restarts.
  EXPECT_TRUE(field
                  .get_column_value(run, numbers, static_cast<Index*>(nullptr), 1, text, number,
                                    number2, end)
                  .ok());
  EXPECT_EQ(number, 8u);
  // A pool-string column, and one of type 4 read as pairs.
  const uint32_t pos = RecordSetFieldBase::compose_column_slave_index(10, 0, 2, 0);
  EXPECT_TRUE(
      field.get_column_value(run, pos, static_cast<Index*>(nullptr), 1, text, number, number2, end)
          .ok());
  EXPECT_EQ(text.cpp_str(), "noun");
  // A type-1 column on an entry without tag 1 fails.
  const uint32_t position = RecordSetFieldBase::compose_column_slave_index(12, 1, 2, 0);
  EXPECT_TRUE(field
                  .get_column_value(run, position, static_cast<Index*>(nullptr), 0, text, number,
                                    number2, end)
                  .failed());
  // An entry without the column ends at once; no entry fails.
  EXPECT_TRUE(field
                  .get_column_value(d.at("cat"), numbers, static_cast<Index*>(nullptr), 0, text,
                                    number, number2, end)
                  .ok());
  EXPECT_TRUE(end);
  EXPECT_TRUE(field
                  .get_column_value(IndexState{}, numbers, static_cast<Index*>(nullptr), 0, text,
                                    number, number2, end)
                  .failed());
  // The entry's base form is read: mice shows mouse's values.
  field.set_entry(d.at("mice"));
  EXPECT_EQ(field.get_entry(), d.at("mice"));
  EXPECT_TRUE(field.get_column_value(numbers, nullptr, text, number, number2, end).ok());
  EXPECT_EQ(field.get_entry(), d.at("mouse"));
}

TEST(KeyIndexHolder, KeyTablesAreLoadedOnce) {
  Document d;
  ASSERT_NE(d.naming, nullptr);
  KeyIndexHolder holder;
  EXPECT_EQ(holder.add_named_key(d.naming, sd("syn")), 0);
  EXPECT_EQ(holder.add_named_key(d.naming, sd("syn")), 0);
  EXPECT_EQ(holder.get_count(), 1u);
  ASSERT_NE(holder.get_key(0), nullptr);
  EXPECT_EQ(holder.get_key(0)->get_object_id(), d.fixture.syn);
  EXPECT_EQ(holder.get_key(1), nullptr);
  EXPECT_EQ(holder.add_named_key(d.naming, sd("absent")), -1);
  SColumnId column;
  EXPECT_TRUE(holder.get_xlink_column_id(d.naming, sd("syn"), column, sd("main")));
  EXPECT_EQ(column.column, 13);
  EXPECT_EQ(column.key_slot, 0);
  EXPECT_EQ(column.kind, COLUMN_KIND_XLINK);
  EXPECT_FALSE(holder.get_xlink_column_id(d.naming, sd("syn"), column, sd("pos")));
}

}  // namespace
