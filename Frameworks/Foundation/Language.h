// Language identifiers: 16-bit Windows language ids (LCIDs, as the book
// container's headers carry them) and language tags such as "en-us" (as
// metadata and markup carry them), converted through one fixed table,
// kgLang; and the primary writing mode of a book derived from its language
// and page-progression direction through kgPWM.
//
// An LCID is primary language (bits 0-9) + 1024 x sub-language.
//
// Failure: lookups answer 0 or null; nothing is recorded or reported.
// Thread safety: every function may be called from any thread (the tables
// are constant; the Strings passed in are only read).
#pragma once

#include <cstdint>

class String;

// One row of kgLang: a lower-case ASCII tag, its length in bytes, its LCID.
struct SLangEntry {
  const char* tag;
  uint32_t length;
  uint16_t lcid;
};

// 152 rows. Lookups scan them in order and take the first match, so for a
// tag or LCID listed twice the earlier row wins.
inline constexpr uint32_t kLangRows = 152;
extern const SLangEntry kgLang[kLangRows];

// Page-progression directions and writing modes.
inline constexpr const char KW_PAGE_PROGRESSION_DIRECTION_LTR[] = "ltr";
inline constexpr const char KW_PAGE_PROGRESSION_DIRECTION_RTL[] = "rtl";
inline constexpr const char KW_PAGE_PROGRESSION_DIRECTION_DEFAULT[] = "default";
inline constexpr const char KW_WRITING_MODE_VERTICAL_LR[] = "vertical-lr";
inline constexpr const char KW_WRITING_MODE_VERTICAL_RL[] = "vertical-rl";
inline constexpr const char KW_WRITING_MODE_HORIZONTAL_LR[] = "horizontal-lr";
inline constexpr const char KW_WRITING_MODE_HORIZONTAL_RL[] = "horizontal-rl";

// One row of kgPWM: language tag ("" for any), page-progression direction,
// writing mode.
struct SPrimaryWritingMode {
  const char* language;
  const char* direction;
  const char* writing_mode;
};

inline constexpr uint32_t kPWMRows = 6;
extern const SPrimaryWritingMode kgPWM[kPWMRows];

// LCID of the first row whose tag is exactly these length bytes (case
// matters: table tags are lower case); 0 when none or tag is null.
uint16_t f_find_lid(const char* tag, uint32_t length);

// Tag of the first row with this LCID, with its length in bytes in length
// (the text is constant; do not rely on a terminating NUL). When the id is
// missing it is retried once: an id up to 1023 (a primary language alone)
// with sub-language 1 (id | 0x400); an id with sub-language 1 with its
// primary language alone (id & 0x3FF). Null with length 0 when none.
const char* f_get_iso639_language_string(uint32_t lcid, uint32_t& length);

// LCID of a tag in any case and encoding: the tag is lower-cased and cut at
// "-"; its prefixes ending at a piece's end are looked up, longest first,
// blanks trimmed ("zh-Hant-TW" finds "zh-hant"); failing that, a tag of at
// least 3 characters is looked up by its first two ("en_US" finds "en").
// 0 when nothing matches.
uint16_t f_get_lcid(const String& tag);

// Writing mode of a book from its page-progression direction ("" means
// "default") and language: the language's prefixes (as f_get_lcid), then
// "", are looked up in kgPWM with the direction, letters compared without
// case. True with writing_mode set to the first match; false with
// writing_mode unchanged when none matches or the language is empty.
bool f_determine_primary_writing_mode(const String& direction, const String& language,
                                      String& writing_mode);

// Finds a language-dependent file: replaces every placeholder in pattern by
// a language tag and takes the first name that names an existing file,
// trying in order (a candidate without a tag is skipped):
//   1. the tag of LCID sub_language * 1024 + base_language;
//   2. the tag of base_language alone when sub_language is not 0; failing
//      that (or when it is 0), the tag of base_language + 1024 when
//      sub_language is not 1; failing both, "neutral";
//   3. "neutral", unless step 2 used it.
// True with out set to the name found; false (out unchanged) when no
// candidate exists or a String operation fails.
bool f_compute_language_dependent_filename(const String& pattern, const String& placeholder,
                                           uint32_t base_language, uint32_t sub_language,
                                           String& out);
