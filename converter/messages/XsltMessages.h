// The XSLT processor's messages in the converter's language: one
// process-wide table of pointers to UTF-8 texts indexed by the processor's
// message code (0 to kXsltMessageCount - 1). Codes and English texts are
// those of the installed processor.
//
// The table starts empty and is filled, all entries at once, by
// fill_xslt_messages; the converter fills it once, when it sets up the
// processor, after its language is published.
//
// Thread safety: the entries are atomic pointers to constant texts; a fill
// and lookups may overlap, and a reader always sees a complete text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "messages/XmlMessageLanguages.h"

inline constexpr uint32_t kXsltMessageCount = 200;

// Sets every entry to the text of the language of `language_index`.
void fill_xslt_messages(int32_t language_index);

// For a code below kXsltMessageCount stores the entry (null before the first
// fill) and returns true; for a larger code returns false.
bool find_xslt_message(uint32_t code, const char** text);

// The text of a code in one language straight from the constant tables;
// null for a code outside the table.
const char* xslt_text(uint32_t code, XmlTextLanguage language);

// Writes the table's text of `code` into `buffer` as UTF-16 with a zero
// unit behind it and returns true, when its length in UTF-16 units is below
// `capacity`; otherwise (code past the table, entry not filled, text too
// long) returns false and leaves the buffer as it was.
[[nodiscard]] bool load_xslt_message(uint32_t code, char16_t* buffer, std::size_t capacity);
