// Soft hyphens from the hyphen library over the built-in English patterns.
//
// The text is handled as UTF-8 (converted from its code page and back):
// the separators, "&" and ";" are single bytes there and never part of a
// longer character.
#include <hyphen.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Unicode/Escaping.h"
#include "converter/pipeline/TavoHyphenator.h"

namespace {

// Puts "&shy;" at the permitted break points of a text and keeps its entities whole. hyphenate
// converts the text to UTF-8 and cuts it into word and entity tokens. Each word goes through the
// pattern library, which marks break points with one digit per character, and apply_hyphens turns
// these marks into soft hyphens. A word that cannot be processed is copied as it came. The
// dictionary must be loaded before words can be hyphenated, so f_create_hyphenator hands out an
// object only when loading succeeded.
constexpr const char kSoftHyphen[] = "&shy;";
constexpr uint32_t kEntityReach = 11;  // characters read after "&"

// Byte length of the UTF-8 character that starts with lead (1 for a stray
// continuation byte or an invalid lead).
size_t utf8_length(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  return 1;
}

// Moves at least one byte while pos is inside the text and stops at its end when the last
// character is cut short, so loops built on it finish and stay in bounds.
size_t next_char(const std::string& text, size_t pos) {
  const size_t n = utf8_length(static_cast<unsigned char>(text[pos]));
  return pos + n > text.size() ? text.size() : pos + n;
}

uint32_t count_chars(const std::string& text) {
  uint32_t count = 0;
  for (size_t i = 0; i < text.size(); i = next_char(text, i)) ++count;
  return count;
}

// The entity decoded; empty when it does not decode.
std::string decode_entity(const std::string& entity) {
  String source;
  source.copy(entity.data(), static_cast<uint32_t>(entity.size()), String::ENC_UTF8);
  source.select_all();
  String decoded;
  if (!f_html_entities_code(source, decoded, false)) return std::string();
  if (decoded.get_buffer() == nullptr) return std::string();
  // Callers compare the result byte by byte with UTF-8 text, so it has to be in that encoding.
  if (decoded.get_encoding() != String::ENC_UTF8 && !decoded.convert(String::ENC_UTF8))
    return std::string();
  return std::string(reinterpret_cast<const char*>(decoded.get_buffer()), decoded.nb_bytes());
}

}  // namespace

// Returns null when no patterns could be loaded for the language; otherwise the caller owns the
// object and must delete it.
HunspellHyphenator* f_create_hyphenator(uint16_t language) {
  auto hyphenator = std::make_unique<HunspellHyphenator>(language);
  if (!hyphenator->is_loaded()) return nullptr;
  return hyphenator.release();
}

HunspellHyphenator::HunspellHyphenator(uint16_t language) {
  loaded_ = load_builtin(language);
}

HunspellHyphenator::~HunspellHyphenator() {
  if (dictionary_ != nullptr) hnj_hyphen_free(dictionary_);
}

bool HunspellHyphenator::load_builtin(uint16_t language) {
  // The low ten bits hold the primary language and the rest the region: 0x0409 and 0x0809 both
  // give 9 and pass, 0x0407 gives 7 and is refused.
  if ((language & 0x3FF) != 9) return false;
  // The library reads its dictionary from a stream: the built-in bytes are
  // given to it as one, without a temporary file.
  FILE* file = fmemopen(const_cast<unsigned char*>(kBuiltinHyphenPatterns),
                        kBuiltinHyphenPatternsSize, "rb");
  if (file == nullptr) return false;
  dictionary_ = hnj_hyphen_load_file(file);
  std::fclose(file);
  return dictionary_ != nullptr;
}

// On success pos stands just after the ";" and out holds the entity as written. On failure both
// are unchanged, so the caller can treat the "&" as plain text.
bool HunspellHyphenator::read_entity(const std::string& text, size_t& pos, std::string& out) {
  if (pos >= text.size() || text[pos] != '&') return false;
  std::string collected = "&";
  size_t at = pos + 1;
  bool closed = false;
  // The ";" counts towards the reach, so at most ten characters may stand between "&" and ";".
  // "&amp;" closes on the fourth character read.
  for (uint32_t i = 0; i < kEntityReach && at < text.size(); ++i) {
    const size_t next = next_char(text, at);
    collected.append(text, at, next - at);
    at = next;
    if (collected.back() == ';') {
      closed = true;
      break;
    }
  }
  if (!closed) return false;
  const std::string decoded = decode_entity(collected);
  if (decoded.empty() || decoded == collected) return false;
  out = collected;
  pos = at;
  return true;
}

// Joined in order, the token texts give back the input exactly. A separator stays at the end of
// its word: "a b" becomes "a " and "b". An entity splits the word around it, so "caf&eacute;s"
// becomes "caf", the entity and "s". Word tokens may be empty, for instance before a leading
// entity.
void HunspellHyphenator::split_words(const std::string& text, const char* separators,
                                     std::vector<wordType>& tokens) {
  std::string word;
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '&') {
      std::string entity;
      if (read_entity(text, pos, entity)) {
        tokens.push_back({word, false});
        tokens.push_back({entity, true});
        word.clear();
        continue;
      }
      word.push_back('&');
      ++pos;
      continue;
    }
    const size_t next = next_char(text, pos);
    word.append(text, pos, next - pos);
    // strchr also finds the terminating zero of separators, so a zero byte in the text has to be
    // ruled out first.
    const bool separator = next - pos == 1 && text[pos] != 0 && std::strchr(separators, text[pos]);
    pos = next;
    if (separator) {
      tokens.push_back({word, false});
      word.clear();
    }
  }
  tokens.push_back({word, false});
}

void HunspellHyphenator::apply_hyphens(const std::string& word, const char* digits,
                                       std::string& out, char** rep, int* pos, int* cut) {
  const uint32_t length = static_cast<uint32_t>(std::strlen(digits));
  std::vector<repdata> entries;
  if (rep != nullptr && pos != nullptr && cut != nullptr) {
    for (uint32_t i = 1; i <= length; ++i) {
      if (rep[i - 1] == nullptr) continue;
      repdata entry;
      // i counts from one. For "schiffahrt" with the replacement "ff=f" at i = 5, pos 1 and cut 2,
      // start is 4: "schi" is copied, "ff" is replaced, and the result is "schiff&shy;fahrt".
      const int64_t start = int64_t{i} - pos[i - 1];
      entry.start = start < 0 ? 0 : static_cast<uint32_t>(start);
      entry.replacement = rep[i - 1];
      entry.cut = cut[i - 1] < 0 ? 0 : static_cast<uint32_t>(cut[i - 1]);
      entries.push_back(entry);
    }
  }
  size_t at = 0;
  uint32_t index = 0;
  if (!entries.empty()) {
    size_t next_entry = 0;
    while (at < word.size()) {
      if (next_entry < entries.size() && entries[next_entry].start == index) {
        const repdata& entry = entries[next_entry++];
        for (const char c : entry.replacement) {
          // In a replacement, "=" marks the place of the break.
          if (c == '=') {
            out += kSoftHyphen;
          } else {
            out.push_back(c);
          }
        }
        // The replaced characters are skipped (at least the current one,
        // so that the copy always moves on).
        const uint32_t skip = entry.cut == 0 ? 1 : entry.cut;
        for (uint32_t k = 0; k < skip && at < word.size(); ++k) {
          at = next_char(word, at);
          ++index;
        }
        continue;
      }
      const size_t next = next_char(word, at);
      out.append(word, at, next - at);
      at = next;
      ++index;
    }
    return;
  }
  while (at < word.size()) {
    const size_t next = next_char(word, at);
    out.append(word, at, next - at);
    // An odd digit allows a break after its character: "hyphenation" with 01000100000 becomes
    // "hy&shy;phen&shy;ation".
    if (index < length && (digits[index] - '0') % 2 == 1) out += kSoftHyphen;
    at = next;
    ++index;
  }
}

// Appends to out only when it returns true; on false the caller still has to write the word
// itself.
bool HunspellHyphenator::hyphenate_word(const std::string& word, std::string& out) {
  if (dictionary_ == nullptr) return false;
  const size_t n = word.size();
  // The library needs some room beyond the word; the zero fill also guarantees that strlen below
  // finds an end. Three bytes get a buffer of 10, ten bytes one of 21.
  std::vector<char> digits(std::max(2 * n, n + 6) + 1, 0);
  char** rep = nullptr;
  int* pos = nullptr;
  int* cut = nullptr;
  hnj_hyphen_hyphenate2(dictionary_, word.data(), static_cast<int>(n), digits.data(), nullptr, &rep,
                        &pos, &cut);
  const uint32_t characters = count_chars(word);
  // The digits are used by character index, so a count that differs from the number of characters
  // would put breaks in the wrong places.
  bool ok = std::strlen(digits.data()) == characters;
  if (ok) apply_hyphens(word, digits.data(), out, rep, pos, cut);
  // The library allocates these arrays only for words with replacements, and the caller must free
  // them. apply_hyphens has copied the strings it needs by now.
  if (rep != nullptr) {
    for (uint32_t i = 0; i < characters; ++i) std::free(rep[i]);
    std::free(rep);
  }
  std::free(pos);
  std::free(cut);
  return ok;
}

bool HunspellHyphenator::hyphenate(String text, String& out) {
  const String::EEncoding code_page = text.get_encoding();
  text.select_all();
  if (code_page != String::ENC_UTF8 && !text.convert(String::ENC_UTF8)) {
    // Text that cannot be read as characters stays as it is.
    out = text;
    out.select_all();
    return true;
  }
  std::string source;
  if (text.get_buffer() != nullptr)
    source.assign(reinterpret_cast<const char*>(text.get_buffer()), text.nb_bytes());
  std::vector<wordType> tokens;
  split_words(source, " \n\t", tokens);
  std::string result;
  result.reserve(source.size() + source.size() / 4);
  std::string word;
  for (const wordType& token : tokens) {
    if (token.entity) {
      const std::string decoded = decode_entity(token.text);
      // C2 AD is the soft hyphen U+00AD in UTF-8, so spellings such as "&#173;" come out uniformly
      // as "&shy;". Other entities keep their spelling.
      if (decoded.size() >= 2 && static_cast<unsigned char>(decoded[0]) == 0xC2 &&
          static_cast<unsigned char>(decoded[1]) == 0xAD) {
        result += kSoftHyphen;
      } else {
        result += token.text;
      }
      continue;
    }
    if (token.text.empty()) continue;
    word.clear();
    if (hyphenate_word(token.text, word)) {
      result += word;
    } else {
      result += token.text;
    }
  }
  String converted;
  converted.copy(result.data(), static_cast<uint32_t>(result.size()), String::ENC_UTF8);
  // Text that arrived without an encoding is handed back as UTF-8.
  if (code_page != String::ENC_UTF8 && code_page != String::ENC_NONE) converted.convert(code_page);
  converted.select_all();
  out = converted;
  out.select_all();
  return true;
}
