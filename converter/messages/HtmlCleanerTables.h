// The HTML cleaner's message tables and action words, one per table
// language in CleanerTable order. Used only by HtmlCleanerMessages.cpp.
#pragma once

#include "messages/HtmlCleanerMessages.h"

namespace cleaner_tables {

struct ActionWords {
  const char* discarded;
  const char* replaced;
};

// Each table: kCleanerMessageCount entries, then {0, nullptr}.
extern const CleanerMessage* const kTables[kCleanerTableCount];
extern const ActionWords kActionWords[kCleanerTableCount];

}  // namespace cleaner_tables
