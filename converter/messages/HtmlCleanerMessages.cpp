/*
 * Finds a cleaner text in two steps: a language index is mapped to a table, then the table is
 * searched by code or indexed for its action words. The overloads without a table argument read
 * the process-wide language on each call and forward to those with one, so a new language counts
 * from the next lookup on.
 */
#include "messages/HtmlCleanerMessages.h"

#include <atomic>

#include "messages/HtmlCleanerTables.h"

namespace {

std::atomic<int32_t> g_message_language{0};

// Both table arrays are indexed through this check, so a number cast to CleanerTable from outside
// 0 to 6 falls back to row 0, English.
std::size_t table_index(CleanerTable table) {
  const auto index = static_cast<int32_t>(table);
  return index >= 0 && index < kCleanerTableCount ? static_cast<std::size_t>(index) : 0;
}

}  // namespace

CleanerTable cleaner_table_for_language(int32_t language) {
  switch (language) {
    case 1:
      return CleanerTable::kGerman;
    case 2:
      return CleanerTable::kFrench;
    case 3:
      return CleanerTable::kItalian;
    case 4:
      return CleanerTable::kSpanish;
    case 5:
    case 6:
      return CleanerTable::kChinese;
    case 7:
    case 8:
      return CleanerTable::kJapanese;
    default:
      return CleanerTable::kEnglish;
  }
}

void tidy_set_message_language(int32_t language) {
  // Relaxed order is enough because no other data is published through this integer.
  g_message_language.store(language, std::memory_order_relaxed);
}

int32_t tidy_message_language() {
  return g_message_language.load(std::memory_order_relaxed);
}

std::span<const CleanerMessage> cleaner_message_table(CleanerTable table) {
  return {cleaner_tables::kTables[table_index(table)], kCleanerMessageCount};
}

const char* find_cleaner_format(uint32_t code, CleanerTable table) {
  // Walk up to the closing entry: the first match wins (code 13 stands twice).
  for (const CleanerMessage* entry = cleaner_tables::kTables[table_index(table)];
       entry->format != nullptr; ++entry) {
    // The closing entry's code is never compared, since its null format ends the loop first.
    if (entry->code == code) return entry->format;
  }
  return nullptr;
}

const char* find_cleaner_format(uint32_t code) {
  return find_cleaner_format(code, cleaner_table_for_language(tidy_message_language()));
}

const char* cleaner_action_word(bool discarded, CleanerTable table) {
  const cleaner_tables::ActionWords& words = cleaner_tables::kActionWords[table_index(table)];
  return discarded ? words.discarded : words.replaced;
}

const char* cleaner_action_word(bool discarded) {
  return cleaner_action_word(discarded, cleaner_table_for_language(tidy_message_language()));
}
