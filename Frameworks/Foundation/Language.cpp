/*
 * Converts between language ids and tags through kgLang, and uses tags to pick a writing mode or a
 * language-specific file. Tags coming in are normalised by LowerText, then for_each_prefix offers
 * ever shorter prefixes to a callback until one matches. The file search runs the other way, from
 * id to tag, and tests each candidate name by opening it.
 */
#include "Foundation/Language.h"

#include <cstring>

#include "Foundation/OpenFlags.h"
#include "SystemUnix/RawFile.h"
#include "Unicode/String.h"

namespace {

constexpr uint32_t kSubLanguageOne = 0x400;
constexpr uint32_t kPrimaryMask = 0x3FF;
constexpr char kNeutral[] = "neutral";

// A String's text in the system encoding, ASCII letters lower-cased.
class LowerText {
 public:
  // Callers check ok() first: after a failed conversion the text has not been lower-cased.
  explicit LowerText(const String& source) : text_(source) {
    ok_ = text_.is_ok() && text_.convert_to_system();
    if (!ok_) return;
    uint8_t* bytes = text_.to_bytes();
    for (uint32_t i = 0; i < size(); ++i) {
      if (bytes[i] >= 'A' && bytes[i] <= 'Z') bytes[i] = static_cast<uint8_t>(bytes[i] + 32);
    }
  }
  bool ok() const { return ok_; }
  const char* data() const { return text_.to_charnz(); }
  // Answers 0 when there is no buffer, which also keeps the loop in the constructor off a null
  // pointer.
  uint32_t size() const { return text_.to_bytes() ? text_.nb_bytes() : 0; }

 private:
  String text_;
  bool ok_ = false;
};

// Calls visit(start, length) for each prefix of text[0..n) that ends at the
// end of a "-" piece, longest first, with blanks trimmed from both ends;
// stops at the first visit that returns true and returns true then.
template <typename Visit>
bool for_each_prefix(const char* text, uint32_t n, Visit visit) {
  // For "zh-hant-tw" the visits are "zh-hant-tw", "zh-hant" and "zh". Each pass drops at least the
  // "-", so the loop ends.
  uint32_t end = n;
  for (;;) {
    uint32_t b = 0;
    uint32_t e = end;
    while (b < e && String::is_blank_char(static_cast<uint8_t>(text[b]))) ++b;
    while (e > b && String::is_blank_char(static_cast<uint8_t>(text[e - 1]))) --e;
    if (visit(text + b, e - b)) return true;
    while (end > 0 && text[end - 1] != '-') --end;
    // Empty text, or text starting with "-", still gets one visit with length 0 before the loop
    // stops here.
    if (end == 0) return false;
    --end;  // the prefix before that "-"
  }
}

bool equal_folded(const char* a, uint32_t a_length, const char* b, uint32_t b_length) {
  if (a_length != b_length) return false;
  for (uint32_t i = 0; i < a_length; ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

const char* find_tag(uint32_t lcid, uint32_t& length) {
  for (const SLangEntry& row : kgLang) {
    if (row.lcid == lcid) {
      length = row.length;
      return row.tag;
    }
  }
  length = 0;
  return nullptr;
}

// True when the file named by name (in the system encoding) exists and can
// be opened for reading. A name holding a NUL byte names no file.
bool file_exists(String& name) {
  const char* path = name.to_char();
  // A C string path ends at its first NUL, so without this check a shorter name would be tested
  // instead.
  if (!path || std::memchr(path, 0, name.nb_bytes()) != nullptr) return false;
  RawFile file;
  if (!file.Open(path, OPEN_READ, 0)) return false;
  file.Close();
  return true;
}

// Makes pattern with every placeholder replaced by tag[0..length) in name
// and tells whether that file exists.
bool try_candidate(const String& pattern, const String& placeholder, const char* tag,
                   uint32_t length, String& name) {
  String replacement;
  // Starts from the pattern each time, since an earlier candidate has already replaced the
  // placeholders in name. Pattern, placeholder and tag are all in the system encoding before the
  // replacement.
  name.copy(pattern);
  if (!name.is_ok() || !name.convert_to_system()) return false;
  if (!replacement.copy(tag, length, String::ENC_SYSTEM)) return false;
  name.find_replace(placeholder, replacement, 0);
  return name.is_ok() && file_exists(name);
}

}  // namespace

uint16_t f_find_lid(const char* tag, uint32_t length) {
  if (!tag) return 0;
  for (const SLangEntry& row : kgLang) {
    // The length test comes first, so memcmp stays within both texts.
    if (row.length == length && std::memcmp(row.tag, tag, length) == 0) return row.lcid;
  }
  return 0;
}

const char* f_get_iso639_language_string(uint32_t lcid, uint32_t& length) {
  length = 0;
  // Larger ids must stop here: the mask test below ignores the upper bits, so 0x10409 would
  // otherwise be retried as 9.
  if (lcid > 0xFFFF) return nullptr;
  if (const char* tag = find_tag(lcid, length)) return tag;
  if (lcid <= kPrimaryMask) return find_tag(lcid | kSubLanguageOne, length);
  // Id 9 is retried above as 0x409, and 0x409 here as 9. An id such as 0x809, with sub-language 2,
  // gets no retry.
  if ((lcid & 0xFC00) == kSubLanguageOne) return find_tag(lcid & kPrimaryMask, length);
  return nullptr;
}

uint16_t f_get_lcid(const String& tag) {
  const LowerText text(tag);
  if (!text.ok()) return 0;
  uint16_t found = 0;
  const bool hit = for_each_prefix(text.data(), text.size(), [&found](const char* p, uint32_t n) {
    found = f_find_lid(p, n);
    return found != 0;
  });
  if (hit) return found;
  // Not a tag of pieces: try its first two characters ("en_US").
  uint32_t characters = 0;
  for (uint32_t i = 0; i < text.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(text.data()[i]);
    // Skips bytes 0x80 to 0xBF, which in UTF-8 continue a character, so characters are counted and
    // not bytes.
    if (b < 0x80 || b >= 0xC0) ++characters;
  }
  // Three characters take at least three bytes, so reading two is in bounds.
  return characters >= 3 ? f_find_lid(text.data(), 2) : 0;
}

bool f_determine_primary_writing_mode(const String& direction, const String& language,
                                      String& writing_mode) {
  const LowerText dir(direction);
  const LowerText lang(language);
  if (!dir.ok() || !lang.ok() || lang.size() == 0) return false;
  const char* dir_text = dir.size() ? dir.data() : KW_PAGE_PROGRESSION_DIRECTION_DEFAULT;
  const uint32_t dir_length =
      dir.size() ? dir.size()
                 : static_cast<uint32_t>(std::strlen(KW_PAGE_PROGRESSION_DIRECTION_DEFAULT));

  const SPrimaryWritingMode* match = nullptr;
  auto visit = [&](const char* candidate, uint32_t n) {
    // All rows are tried for one prefix before a shorter one is offered, so a closer language
    // match beats row order. A row with the right language but another direction does not end the
    // search.
    for (const SPrimaryWritingMode& row : kgPWM) {
      if (equal_folded(row.language, static_cast<uint32_t>(std::strlen(row.language)), candidate,
                       n) &&
          equal_folded(row.direction, static_cast<uint32_t>(std::strlen(row.direction)), dir_text,
                       dir_length)) {
        match = &row;
        return true;
      }
    }
    return false;
  };
  // The extra visit reaches the rows for any language. Past this line match is set, because visit
  // stores it whenever it returns true.
  if (!for_each_prefix(lang.data(), lang.size(), visit) && !visit("", 0)) return false;
  return writing_mode.copy(match->writing_mode,
                           static_cast<uint32_t>(std::strlen(match->writing_mode)),
                           String::ENC_SYSTEM);
}

bool f_compute_language_dependent_filename(const String& pattern, const String& placeholder,
                                           uint32_t base_language, uint32_t sub_language,
                                           String& out) {
  String find(placeholder);
  if (!find.is_ok() || !find.convert_to_system()) return false;
  String name;
  // Writes out after the file has been found, so failed candidates leave it alone.
  auto found = [&](const char* tag, uint32_t length) {
    if (!tag || !try_candidate(pattern, find, tag, length, name)) return false;
    out.copy(name);
    return out.is_ok();
  };
  const uint32_t neutral_length = static_cast<uint32_t>(std::strlen(kNeutral));
  uint32_t length = 0;
  // 1. The full language id.
  const char* tag = f_get_iso639_language_string(sub_language * 1024 + base_language, length);
  if (found(tag, length)) return true;
  // 2. The base language alone, else its first sub-language, else neutral.
  tag = nullptr;
  if (sub_language != 0) tag = f_get_iso639_language_string(base_language, length);
  // Both conditions avoid repeating step 1, whose id is the base itself for sub-language 0 and
  // base + 1024 for sub-language 1. With base 9 and sub-language 2, step 1 uses 2057, then 9 is
  // looked up, and 1033 if 9 has no tag. The choice depends on a tag existing, not on its file.
  if (!tag && sub_language != 1) tag = f_get_iso639_language_string(base_language + 1024, length);
  const bool second_is_neutral = tag == nullptr;
  if (second_is_neutral) {
    tag = kNeutral;
    length = neutral_length;
  }
  if (found(tag, length)) return true;
  // 3. Neutral, unless just tried.
  return !second_is_neutral && found(kNeutral, neutral_length);
}
