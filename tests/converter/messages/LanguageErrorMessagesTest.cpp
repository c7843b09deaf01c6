/*
 * Tests what catalogues of every language have in common: bounded lookups, installing rows, locale
 * codes and creation by language index. TestCatalogue feeds small hand-made tables through load()
 * into install(), so that rows out of range, out of order or listed twice can be tried. It holds
 * nothing until load() is called, while create_catalogue returns a catalogue that is already
 * loaded. The installed rows are read in place, so the arrays behind them must outlive the
 * catalogue.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

#include "Foundation/Memory.h"
#include "messages/EnglishErrorMessages.h"

namespace {

// A catalogue whose load installs a caller-given set of texts.
class TestCatalogue : public LanguageErrorMessages {
 public:
  explicit TestCatalogue(const CatalogueTexts& texts) : texts_(texts) {}
  // Installs only when called; the constructor just keeps the texts, so a test can look at the
  // catalogue before loading too.
  void load() override { install(texts_); }

 private:
  CatalogueTexts texts_;
};

TEST(LanguageErrorMessagesTest, NewCatalogueIsEmpty) {
  // load() is deliberately not called here, so every lookup must give null by itself.
  auto catalogue = std::make_unique<TestCatalogue>(CatalogueTexts{});
  for (int32_t i = 0; i < LanguageErrorMessages::kErrorSlots; ++i) {
    // ASSERT stops at the first wrong slot; an EXPECT could report a failure for each of many
    // thousands of codes.
    ASSERT_EQ(catalogue->error_record(i), nullptr) << i;
  }
  for (int32_t i = 0; i < LanguageErrorMessages::kWarningSlots; ++i) {
    ASSERT_EQ(catalogue->warning_record(i), nullptr) << i;
  }
  for (int32_t i = 0; i < LanguageErrorMessages::kInfoSlots; ++i) {
    ASSERT_EQ(catalogue->info_record(i), nullptr) << i;
  }
  for (int32_t i = 0; i < LanguageErrorMessages::kFragmentSlots; ++i) {
    EXPECT_EQ(catalogue->fragment(i), nullptr) << i;
  }
  EXPECT_EQ(catalogue->error_prefix(0), nullptr);
  EXPECT_EQ(catalogue->banner_line(0), nullptr);
  EXPECT_EQ(catalogue->usage_line(0), nullptr);
  EXPECT_EQ(catalogue->release_notes_line(0), nullptr);
}

// Codes with no record, negative codes and codes past a table give null,
// never a read outside the table.
TEST(LanguageErrorMessagesTest, LookupsOutsideTheTablesGiveNull) {
  auto catalogue = create_catalogue(kLanguageEnglish);
  ASSERT_NE(catalogue, nullptr);
  // The extreme values would show up a bounds check that overflows or narrows the code before
  // comparing it.
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  for (int32_t code : {kMin, -1, 36006, 36007, 40000, kMax}) {
    EXPECT_EQ(catalogue->error_record(code), nullptr) << code;
  }
  for (int32_t code : {kMin, -1, 0, 1000, 32005, 32006, kMax}) {
    EXPECT_EQ(catalogue->warning_record(code), nullptr) << code;
  }
  for (int32_t code : {kMin, -1, 0, 1001, 17004, 17005, kMax}) {
    EXPECT_EQ(catalogue->info_record(code), nullptr) << code;
  }
  struct Table {
    const char* (LanguageErrorMessages::*lookup)(int32_t) const;
    // Also the number of filled slots, since the texts fill each table from slot 0 without a gap
    // at the end.
    int32_t first_empty;
    int32_t slots;
  };
  const Table tables[] = {
      {&LanguageErrorMessages::error_prefix, 30, LanguageErrorMessages::kErrorPrefixSlots},
      {&LanguageErrorMessages::warning_prefix, 30, LanguageErrorMessages::kWarningPrefixSlots},
      {&LanguageErrorMessages::info_prefix, 17, LanguageErrorMessages::kInfoPrefixSlots},
      {&LanguageErrorMessages::fragment, 41, LanguageErrorMessages::kFragmentSlots},
      {&LanguageErrorMessages::release_notes_line, 2, LanguageErrorMessages::kReleaseNotesSlots},
      {&LanguageErrorMessages::banner_line, 7, LanguageErrorMessages::kBannerSlots},
      {&LanguageErrorMessages::usage_line, 19, LanguageErrorMessages::kUsageSlots},
  };
  for (const Table& t : tables) {
    EXPECT_NE((*catalogue.*t.lookup)(0), nullptr);
    EXPECT_NE((*catalogue.*t.lookup)(t.first_empty - 1), nullptr);
    // Tries both sides of each limit. For usage lines, slot 18 is filled and 19 is empty. As slots
    // - 1 must be null as well, each table keeps at least one spare slot.
    for (int32_t i : {kMin, -1, t.first_empty, t.slots - 1, t.slots, kMax}) {
      EXPECT_EQ((*catalogue.*t.lookup)(i), nullptr) << i;
    }
  }
}

// One row that fits, one with a negative code, and one whose code equals the slot count and so is
// the first past the table.
const MessageEntry kRows[] = {
    {5, {" five", 1}},
    {-3, {" negative", 1}},
    {LanguageErrorMessages::kErrorSlots, {" past the end", 1}},
};
// One element longer than the table. Only two are texts and the rest are null, so it is the
// array's length that counts as too many.
const char* const kTooMany[LanguageErrorMessages::kInfoPrefixSlots + 1] = {"a", "b"};

// Rows that do not fit the tables are never stored (debug builds stop).
TEST(LanguageErrorMessagesDeathTest, InstallSkipsRowsOutsideTheTables) {
  CatalogueTexts texts{};
  texts.errors = kRows;
  auto catalogue = std::make_unique<TestCatalogue>(texts);
  // In a debug build the load runs in a child process that must die with this message, so the
  // catalogue here stays unloaded. With NDEBUG the statement simply runs in this process, which is
  // why the results below are checked only then.
  EXPECT_DEBUG_DEATH(catalogue->load(), "outside its table");
#ifdef NDEBUG
  // The valid row is stored although the rows after it are rejected.
  EXPECT_STREQ(catalogue->error_record(5)->text, " five");
  EXPECT_EQ(catalogue->error_record(-3), nullptr);
  EXPECT_EQ(catalogue->error_record(LanguageErrorMessages::kErrorSlots), nullptr);
#endif
  CatalogueTexts long_prefixes{};
  long_prefixes.info_prefixes = kTooMany;
  auto other = std::make_unique<TestCatalogue>(long_prefixes);
  EXPECT_DEBUG_DEATH(other->load(), "more texts than slots");
#ifdef NDEBUG
  // The texts that fit are still installed when the array is too long.
  EXPECT_STREQ(other->info_prefix(1), "b");
  EXPECT_EQ(other->info_prefix(LanguageErrorMessages::kInfoPrefixSlots), nullptr);
#endif
}

// Lookups read the rows as stored: rows in code order are searched by
// halves (first, last, between and past rows), rows out of order from the
// back, so that of two rows with one code the later one holds, as when
// each row was written into its slot in turn.
TEST(LanguageErrorMessagesTest, RecordsAreFoundInTheRowsAsStored) {
  // Static, so the rows outlive the catalogue, which refers to them instead of copying. The gaps
  // between codes give the search something to miss.
  static const MessageEntry kAscending[] = {
      {1, {" one", 1}}, {3, {" three", 2}}, {5, {" five", 3}}, {32005, {" last", 4}}};
  // Code 40 stands twice with 7 between, so the codes do not ascend. Searching from the back meets
  // " forty again" before " forty".
  static const MessageEntry kShuffled[] = {
      {40, {" forty", 1}}, {7, {" seven", 1}}, {40, {" forty again", 2}}, {12, {" twelve", 1}}};
  CatalogueTexts texts{};
  texts.warnings = kAscending;
  texts.infos = kShuffled;
  auto catalogue = std::make_unique<TestCatalogue>(texts);
  catalogue->load();
  struct Case {
    const MessageRecord* (LanguageErrorMessages::*lookup)(int32_t) const;
    int32_t code;
    const char* text;  // null: no record
  };
  // For the ascending rows, 0 lies before the first, 2 and 6 fall between two rows and 32006 is
  // past the last. The error case at the end asks a table that was given no rows.
  const Case cases[] = {
      {&LanguageErrorMessages::warning_record, 0, nullptr},
      {&LanguageErrorMessages::warning_record, 1, " one"},
      {&LanguageErrorMessages::warning_record, 2, nullptr},
      {&LanguageErrorMessages::warning_record, 3, " three"},
      {&LanguageErrorMessages::warning_record, 5, " five"},
      {&LanguageErrorMessages::warning_record, 6, nullptr},
      {&LanguageErrorMessages::warning_record, 32005, " last"},
      {&LanguageErrorMessages::warning_record, 32006, nullptr},
      {&LanguageErrorMessages::info_record, 40, " forty again"},
      {&LanguageErrorMessages::info_record, 7, " seven"},
      {&LanguageErrorMessages::info_record, 12, " twelve"},
      {&LanguageErrorMessages::info_record, 8, nullptr},
      {&LanguageErrorMessages::info_record, 41, nullptr},
      {&LanguageErrorMessages::error_record, 1, nullptr},
  };
  for (const Case& c : cases) {
    const MessageRecord* record = (*catalogue.*c.lookup)(c.code);
    if (c.text == nullptr) {
      EXPECT_EQ(record, nullptr) << c.code;
    } else {
      ASSERT_NE(record, nullptr) << c.code;
      EXPECT_STREQ(record->text, c.text) << c.code;
    }
  }
  EXPECT_EQ(catalogue->warning_record(3)->category, 2);
  // The rows are read where they are: a catalogue holds no slot per code.
  EXPECT_EQ(catalogue->info_record(40), &kShuffled[2].record);
  // A pointer per code would take far more than this for tens of thousands of codes, so the limit
  // fails if such an array comes back into the class.
  EXPECT_LT(sizeof(LanguageErrorMessages), 4096u);
}

TEST(LanguageErrorMessagesTest, LocaleCodes) {
  // One entry per language index, in index order. The loop runs to kLanguageCount, so a new
  // language needs its code added here or the read goes past the array.
  const char* expected[] = {"en", "de", "fr", "it", "es", "zh", "cn", "ja", "jp", "pt", "ru"};
  for (LanguageIndex i = 0; i < kLanguageCount; ++i) {
    EXPECT_STREQ(locale_code(i), expected[i]);
  }
  EXPECT_EQ(locale_code(-1), nullptr);
  EXPECT_EQ(locale_code(kLanguageCount), nullptr);
}

// Every language index has a loaded catalogue with the English slots;
// indices outside 0-10 have none.
TEST(LanguageErrorMessagesTest, FactoryByLanguageIndex) {
  for (LanguageIndex i = 0; i < kLanguageCount; ++i) {
    auto catalogue = create_catalogue(i);
    ASSERT_NE(catalogue, nullptr) << i;
    // One record, one fragment and one usage line stand for the rest. Code 23005 must keep
    // category 11 in every language, as the category selects the prefix.
    const MessageRecord* r = catalogue->error_record(23005);
    ASSERT_NE(r, nullptr) << i;
    EXPECT_EQ(r->category, 11) << i;
    EXPECT_NE(catalogue->fragment(kFragLineEnd), nullptr) << i;
    EXPECT_NE(catalogue->usage_line(0), nullptr) << i;
  }
  EXPECT_EQ(create_catalogue(-1), nullptr);
  EXPECT_EQ(create_catalogue(kLanguageCount), nullptr);
  EXPECT_EQ(create_catalogue(std::numeric_limits<int32_t>::max()), nullptr);
}

}  // namespace

// A catalogue that cannot be allocated is no catalogue, for every language.
TEST(LanguageErrorMessagesTest, RefusedAllocationGivesNoCatalogue) {
  for (int32_t language = 0; language < kLanguageCount; ++language) {
    // Declared outside the inner block so that the result can be checked once allocation works
    // again.
    std::unique_ptr<LanguageErrorMessages> catalogue;
    {
      // Allocation fails only until this block closes. create_catalogue must answer with null and
      // not throw, and the second call below shows that the refusal leaves nothing behind that
      // hinders a later one.
      AllocationFailureScope fail(0);
      catalogue = create_catalogue(static_cast<LanguageIndex>(language));
    }
    EXPECT_EQ(catalogue, nullptr) << language;
    EXPECT_NE(create_catalogue(static_cast<LanguageIndex>(language)), nullptr) << language;
  }
}
