// The HTML cleaner's message tables: structure, the language choice, the
// fixed texts, and the cleaner's own formatting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/HtmlCleanerMessages.h"
#include "messages/TidyReportTranslator.h"

namespace {

// Every table holds these codes in this order (13 twice).
constexpr uint32_t kOrder[kCleanerMessageCount] = {
    80, 76, 77, 78, 79, 82, 1,  2,  4,  3,  5,  49, 50, 48, 53, 68, 57, 71, 70, 54, 66, 51,
    73, 72, 55, 74, 52, 58, 59, 75, 60, 61, 62, 63, 64, 65, 87, 69, 56, 86, 9,  40, 20, 85,
    23, 83, 24, 84, 6,  7,  8,  10, 11, 12, 13, 38, 14, 15, 19, 21, 25, 26, 36, 41, 47, 46,
    39, 34, 17, 28, 44, 27, 29, 30, 32, 33, 45, 35, 31, 37, 42, 16, 18, 22, 13, 88};

// Tests that cover every translation loop over this list, so a new table has to be added here to
// be checked.
constexpr CleanerTable kAllTables[] = {
    CleanerTable::kEnglish, CleanerTable::kGerman,  CleanerTable::kFrench,  CleanerTable::kItalian,
    CleanerTable::kSpanish, CleanerTable::kChinese, CleanerTable::kJapanese};

// Counts the "%s" in a text by resuming each search two characters after the last hit: in "%s and
// %s" the hits are at 0 and 7, which gives 2.
int count_placeholders(const std::string& text) {
  int n = 0;
  for (std::size_t i = 0; (i = text.find("%s", i)) != std::string::npos; i += 2) ++n;
  return n;
}

// Restores the process-wide language after each test.
class CleanerLanguage : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a language set by one test cannot change the default
  // lookups of the next. Index 0 selects English.
  void TearDown() override { tidy_set_message_language(0); }
};

}  // namespace

TEST(HtmlCleanerMessages, EveryTableHoldsTheSameCodesInOrderAndIsClosed) {
  for (CleanerTable table : kAllTables) {
    const std::span<const CleanerMessage> rows = cleaner_message_table(table);
    // Must stop the test on failure, because the loop uses the row number to index kOrder, which
    // has exactly kCleanerMessageCount entries.
    ASSERT_EQ(rows.size(), kCleanerMessageCount);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].code, kOrder[i]) << static_cast<int>(table) << " row " << i;
      // Checked before the next line, since building a std::string from null is undefined.
      ASSERT_NE(rows[i].format, nullptr);
      EXPECT_GT(std::string(rows[i].format).size(), 0u);
    }
    // The closing entry right behind the last row.
    EXPECT_EQ(rows.data()[kCleanerMessageCount].code, 0u);
    // Reached through data() because this entry lies outside the span's size; the read is valid
    // only while each table really stores a closing entry.
    EXPECT_EQ(rows.data()[kCleanerMessageCount].format, nullptr);
  }
}

TEST(HtmlCleanerMessages, TranslationsTakeTheEnglishArguments) {
  const std::span<const CleanerMessage> english = cleaner_message_table(CleanerTable::kEnglish);
  for (CleanerTable table : kAllTables) {
    const std::span<const CleanerMessage> rows = cleaner_message_table(table);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // French code 10 shows only the first of the two English arguments. This works because
      // filling ignores arguments left over; every other translation must match the English count.
      const bool french_10 = table == CleanerTable::kFrench && rows[i].code == 10;
      EXPECT_EQ(count_placeholders(rows[i].format),
                french_10 ? 1 : count_placeholders(english[i].format))
          << static_cast<int>(table) << " code " << rows[i].code;
      // No placeholder other than %s.
      const std::string text = rows[i].format;
      // Each step skips the "%s" just checked. This also rules out "%%" in the tables, and a '%'
      // at the very end fails because text[p + 1] is then the terminating zero.
      for (std::size_t p = text.find('%'); p != std::string::npos; p = text.find('%', p + 2))
        EXPECT_EQ(text[p + 1], 's') << text;
    }
    // Only the English table repeats an English text for a whole language.
    if (table != CleanerTable::kEnglish) {
      // Row 10 holds code 5 in every table, so the same row number can be compared across
      // languages.
      EXPECT_STRNE(rows[10].format, english[10].format) << static_cast<int>(table);
    }
  }
}

TEST(HtmlCleanerMessages, LanguageIndexChoosesTheTable) {
  const struct {
    int32_t language;
    CleanerTable table;
  } cases[] = {
      {0, CleanerTable::kEnglish},  {1, CleanerTable::kGerman},     {2, CleanerTable::kFrench},
      {3, CleanerTable::kItalian},  {4, CleanerTable::kSpanish},    {5, CleanerTable::kChinese},
      {6, CleanerTable::kChinese},  {7, CleanerTable::kJapanese},   {8, CleanerTable::kJapanese},
      {9, CleanerTable::kEnglish},  {10, CleanerTable::kEnglish},   {11, CleanerTable::kEnglish},
      {-1, CleanerTable::kEnglish}, {1000, CleanerTable::kEnglish},
  };
  // Indexes 5 and 6 share the Chinese table and 7 and 8 the Japanese one. Indexes 9 and 10, which
  // have no table of their own, fall back to English, as do negative and too large values.
  for (const auto& c : cases)
    EXPECT_EQ(cleaner_table_for_language(c.language), c.table) << c.language;
}

TEST(HtmlCleanerMessages, FixedTexts) {
  const struct {
    uint32_t code;
    CleanerTable table;
    const char* text;
  } rows[] = {
      {76, CleanerTable::kGerman, "%s ungültiger Zeichencode %s"},
      {76, CleanerTable::kFrench, "%s code de caractère non valide %s"},
      {76, CleanerTable::kItalian, "%s codice carattere non valido %s"},
      {76, CleanerTable::kSpanish, "%s código de carácter no válido %s"},
      {76, CleanerTable::kChinese, "%s 无效的字符编码 %s"},
      {76, CleanerTable::kJapanese, "%s 文字コードが無効です %s"},
      {80, CleanerTable::kGerman,
       "angegebene Eingangskodierung (%s) stimmt nicht mit tatsächlicher Eingangskodierung "
       "überein (%s)"},
      {80, CleanerTable::kJapanese,
       "指定された入力エンコーディング（%s）が実際の入力エンコーディング（%s）と一致しません"},
      {55, CleanerTable::kJapanese,
       "タグの繰り返し属性値を下げます: タグ名 = %s、属性値 = %s、属性名 = %s"},
      {10, CleanerTable::kFrench, "rejet inattendu %s"},
      {10, CleanerTable::kItalian, "sostituzione inatteso %s con </%s>"},
      // Code 13 stands twice; a lookup gives the first.
      {13, CleanerTable::kSpanish, "</%s> inesperado"},
      {80, CleanerTable::kEnglish,
       "specified input encoding (%s) does not match actual input encoding (%s)"},
      {88, CleanerTable::kEnglish, "<%s> previously mentioned"},
  };
  // The table is passed explicitly, so these results do not depend on the current language.
  for (const auto& row : rows)
    EXPECT_STREQ(find_cleaner_format(row.code, row.table), row.text) << row.code;
  // The second row for code 13 can only be reached by its position, 84, the last but one of 86
  // rows. Its wording differs from the first, which shows which of the two a lookup returned.
  const std::span<const CleanerMessage> spanish = cleaner_message_table(CleanerTable::kSpanish);
  EXPECT_STREQ(spanish[84].format, "inesperado </%s>");
}

TEST(HtmlCleanerMessages, CodesOutsideTheTablesHaveNoFormat) {
  // Code 0 marks the closing entry and must not be found as a message; 43, 67 and 81 are gaps in
  // the numbering, and 89 and 1000 lie past the highest code, 88.
  for (uint32_t code : {0u, 43u, 67u, 81u, 89u, 1000u})
    EXPECT_EQ(find_cleaner_format(code, CleanerTable::kGerman), nullptr) << code;
}

TEST(HtmlCleanerMessages, ActionWords) {
  const struct {
    CleanerTable table;
    const char* discarded;
    const char* replaced;
  } rows[] = {
      {CleanerTable::kEnglish, "discarding:", "replacing:"},
      {CleanerTable::kGerman, "verwerfen:", "Ersetzung:"},
      {CleanerTable::kFrench, "jeter :", "remplaçant :"},
      {CleanerTable::kItalian, "scartando:", "sostituzione:"},
      {CleanerTable::kSpanish, "los descartes:", "sustituyendo:"},
      {CleanerTable::kChinese, "丢弃:", "替换:"},
      {CleanerTable::kJapanese, "破棄:", "置換:"},
  };
  // The flag chooses the word: true for discarding, false for replacing. The colon belongs to the
  // word, and in French so does the blank before it.
  for (const auto& row : rows) {
    EXPECT_STREQ(cleaner_action_word(true, row.table), row.discarded);
    EXPECT_STREQ(cleaner_action_word(false, row.table), row.replaced);
  }
}

TEST_F(CleanerLanguage, CurrentLanguageChoosesTextsAndWords) {
  const struct {
    int32_t language;
    const char* format_76;
    const char* discarded;
  } cases[] = {
      {3, "%s codice carattere non valido %s", "scartando:"},
      {4, "%s código de carácter no válido %s", "los descartes:"},
      {6, "%s 无效的字符编码 %s", "丢弃:"},
      {8, "%s 文字コードが無効です %s", "破棄:"},
      {9, "%s invalid character code %s", "discarding:"},
      {10, "%s invalid character code %s", "discarding:"},
      {-3, "%s invalid character code %s", "discarding:"},
      {12, "%s invalid character code %s", "discarding:"},
  };
  for (const auto& c : cases) {
    tidy_set_message_language(c.language);
    // The index is kept as given, even when it has no table: after setting -3 the getter returns
    // -3, while the lookups below use English.
    EXPECT_EQ(tidy_message_language(), c.language);
    // Without a table argument both functions follow the language set just above.
    EXPECT_STREQ(find_cleaner_format(76), c.format_76) << c.language;
    EXPECT_STREQ(cleaner_action_word(true), c.discarded) << c.language;
  }
}

TEST(HtmlCleanerMessages, FillPutsArgumentsInOrder) {
  // The first argument is the full tag and the second the bare name. French uses only "<b>", while
  // Italian also puts "b" between its own "</" and ">".
  const std::vector<std::string> two = {"<b>", "b"};
  EXPECT_EQ(fill_cleaner_format(find_cleaner_format(10, CleanerTable::kFrench), two),
            "rejet inattendu <b>");
  EXPECT_EQ(fill_cleaner_format(find_cleaner_format(10, CleanerTable::kItalian), two),
            "sostituzione inatteso <b> con </b>");
  // "%%" comes out as one percent sign and uses up no argument, so "x" still goes to the "%s".
  EXPECT_EQ(fill_cleaner_format("100%% %s", std::vector<std::string>{"x"}), "100% x");
  // Missing arguments give nothing; extra ones are ignored.
  EXPECT_EQ(fill_cleaner_format("%s and %s", std::vector<std::string>{"a"}), "a and ");
  EXPECT_EQ(fill_cleaner_format("%s", std::vector<std::string>{"a", "b"}), "a");
  // Arguments are never read as formats.
  EXPECT_EQ(fill_cleaner_format("%s", std::vector<std::string>{"%s%n%%"}), "%s%n%%");
}

TEST(HtmlCleanerMessages, FillCutsLongTextsAtACharacterBoundary) {
  std::string long_arg;
  for (int i = 0; i < 1000; ++i) long_arg += "ü";  // two bytes each
  const std::string text = fill_cleaner_format("x%s", std::vector<std::string>{long_arg});
  ASSERT_LE(text.size(), kCleanerMessageLimit);
  // One byte for "x" plus 2000 for the argument is 2001, below the limit, so nothing is cut.
  EXPECT_EQ(text.size(), 1 + 2 * 1000u);  // fits whole
  const std::string longer =
      fill_cleaner_format("xx%s%s", std::vector<std::string>{long_arg, long_arg});
  // Uncut, the text would have 2 + 4000 bytes. Characters end only at even lengths here, so the
  // cut falls back one byte to 2046, which is "xx" and 1022 whole characters.
  EXPECT_EQ(longer.size(), kCleanerMessageLimit - 1);  // 2047 would split a character
  EXPECT_EQ(longer.substr(longer.size() - 2), "ü");
}
