// Message texts of the HTML cleaner in seven table languages (English,
// German, French, Italian, Spanish, Chinese, Japanese), chosen by the
// converter's language index, and the action words the character-encoding
// reports put in front of a character code.
//
// A table is 86 entries {code, format} in a fixed order, closed by {0, null}.
// Codes are the cleaner's own message numbers (1-88); code 13 stands twice
// and a lookup returns the first. Formats are static UTF-8 texts with "%s"
// placeholders only; a translated format takes the same arguments in the
// same order as the English one (the French text of code 10 uses only its
// first argument).
//
// Language to table: 0 English, 1 German, 2 French, 3 Italian, 4 Spanish,
// 5 and 6 Chinese, 7 and 8 Japanese; anything else (Portuguese 9, Russian
// 10, negative values, values above 10) English.
//
// Thread safety: the tables are constant. The process-wide message language
// is an atomic integer: any thread may set or read it at any time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct CleanerMessage {
  uint32_t code;
  const char* format;
};

enum class CleanerTable : int32_t {
  kEnglish = 0,
  kGerman,
  kFrench,
  kItalian,
  kSpanish,
  kChinese,
  kJapanese,
};
inline constexpr int32_t kCleanerTableCount = 7;
inline constexpr std::size_t kCleanerMessageCount = 86;

// The table of a language index (mapping above).
CleanerTable cleaner_table_for_language(int32_t language);

// The process-wide message language: 0 until the first call; every value is
// accepted and replaces the previous one.
void tidy_set_message_language(int32_t language);
int32_t tidy_message_language();

// The 86 entries of a table, without the closing entry.
std::span<const CleanerMessage> cleaner_message_table(CleanerTable table);

// The format of the first entry with `code` in the table, or null when the
// table has none (code 0 included).
const char* find_cleaner_format(uint32_t code, CleanerTable table);
// The same in the table of the current message language.
const char* find_cleaner_format(uint32_t code);

// "discarding:" / "replacing:" and their translations (the colon belongs to
// the word).
const char* cleaner_action_word(bool discarded, CleanerTable table);
const char* cleaner_action_word(bool discarded);
