#include "platform/webengine/TextSource.h"

#include <cctype>
#include <cstdint>

namespace WebCore {

namespace {

// Longest character reference name plus its semicolon.
constexpr size_t kMaxReferenceName = 40;
// Bytes after a reference compared to tell a reference from literal text.
constexpr size_t kLookahead = 64;

bool isSpecial(unsigned char c) {
  return c == '&' || c == '\r' || c == '<' || c == '\0';
}

// Decodes the UTF-8 sequence at i; returns its length, or 0 when it is not
// a valid sequence.
size_t decodeUTF8(std::string_view s, size_t i, uint32_t& cp) {
  const unsigned char b = static_cast<unsigned char>(s[i]);
  size_t len;
  uint32_t min;
  if (b < 0x80) {
    cp = b;
    return 1;
  } else if ((b & 0xE0) == 0xC0) {
    len = 2, cp = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    len = 3, cp = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    len = 4, cp = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const unsigned char c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Bytes of an invalid sequence at i that the tokenizer turns into one U+FFFD:
// the lead byte and the continuation bytes that could still have followed it.
size_t invalidSequenceLength(std::string_view s, size_t i) {
  const unsigned char b = static_cast<unsigned char>(s[i]);
  size_t expected = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 1;
  size_t len = 1;
  while (len < expected && i + len < s.size() &&
         (static_cast<unsigned char>(s[i + len]) & 0xC0) == 0x80)
    ++len;
  return len;
}

// The code point of text at k and how many units it takes.
uint32_t codePointAt(std::u16string_view t, size_t k, size_t& units) {
  const char16_t c = t[k];
  if (c >= 0xD800 && c <= 0xDBFF && k + 1 < t.size() && t[k + 1] >= 0xDC00 && t[k + 1] <= 0xDFFF) {
    units = 2;
    return 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(t[k + 1]) - 0xDC00);
  }
  units = 1;
  return c;
}

class Aligner {
 public:
  Aligner(std::string_view s, std::u16string_view t, std::vector<SourceSpan>& spans)
      : s_(s), t_(t), spans_(spans) {}

  bool run() {
    size_t i = 0, k = 0;
    while (k < t_.size()) {
      if (i >= s_.size()) return false;
      const unsigned char c = static_cast<unsigned char>(s_[i]);
      size_t end = 0, codePoints = 0;
      if (c == '\r') {
        if (t_[k] != u'\n') {
          if (!skip(i, 1)) return false;
          continue;
        }
        end = i + (i + 1 < s_.size() && s_[i + 1] == '\n' ? 2 : 1), codePoints = 1;
      } else if (c == '&') {
        if (!reference(i, k, end, codePoints)) return false;
      } else if (c == '<' && t_[k] != u'<') {
        if (!skip(i, markupLength(i))) return false;
        continue;
      } else if (c == '\0' && t_[k] != 0xFFFD) {
        if (!skip(i, 1)) return false;
        continue;
      } else {
        uint32_t cp;
        size_t units;
        size_t len = decodeUTF8(s_, i, cp);
        if (len && cp == codePointAt(t_, k, units)) {
          end = i + len, codePoints = 1;
        } else if (!len && t_[k] == 0xFFFD) {
          end = i + invalidSequenceLength(s_, i), codePoints = 1;
        } else {
          if (!skip(i, len ? len : 1)) return false;
          continue;
        }
      }
      if (!emit(i, end, k, codePoints)) return false;
      i = end;
    }
    return true;
  }

 private:
  // Bytes the tokenizer ignored: they belong to the unit before them.
  bool skip(size_t& i, size_t length) {
    if (spans_.empty()) return false;
    spans_.back().length += static_cast<int>(length);
    i += length;
    return true;
  }

  // Length of the markup at i that the tree builder dropped (a tag, a
  // comment, a CDATA bracket).
  size_t markupLength(size_t i) const {
    std::string_view rest = s_.substr(i);
    if (rest.substr(0, 9) == "<![CDATA[") return 9;
    if (rest.substr(0, 4) == "<!--") {
      size_t close = rest.find("-->", 4);
      return close == std::string_view::npos ? rest.size() : close + 3;
    }
    char quote = 0;
    for (size_t p = 1; p < rest.size(); ++p) {
      const char c = rest[p];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        if (rest[0] == '<' && p > 1 && (rest[p - 1] == '=' || rest[p - 1] == ' ')) quote = c;
      } else if (c == '>') {
        return p + 1;
      }
    }
    return rest.size();
  }

  // Whether the source from i reads as the text from k, up to the next byte
  // that starts something other than plain text.
  bool follows(size_t i, size_t k) const {
    for (size_t n = 0; n < kLookahead; ++n) {
      if (i >= s_.size()) return k >= t_.size();
      if (isSpecial(static_cast<unsigned char>(s_[i]))) return true;
      if (k >= t_.size()) return false;
      uint32_t cp;
      size_t units;
      size_t len = decodeUTF8(s_, i, cp);
      if (!len) return t_[k] == 0xFFFD;
      if (cp != codePointAt(t_, k, units)) return false;
      i += len;
      k += units;
    }
    return true;
  }

  size_t unitsOf(size_t k, size_t codePoints) const {
    size_t total = 0;
    for (size_t n = 0; n < codePoints; ++n) {
      if (k + total >= t_.size()) return 0;
      size_t units;
      codePointAt(t_, k + total, units);
      total += units;
    }
    return total;
  }

  // A character reference at i (or a literal '&'): its end and the code
  // points it stands for.
  bool reference(size_t i, size_t k, size_t& end, size_t& codePoints) const {
    const size_t n = s_.size();
    const bool ampersand = t_[k] == u'&';
    if (i + 1 < n && s_[i + 1] == '#') {
      size_t p = i + 2;
      const bool hex = p < n && (s_[p] == 'x' || s_[p] == 'X');
      if (hex) ++p;
      const size_t digits = p;
      while (p < n && (hex ? std::isxdigit(static_cast<unsigned char>(s_[p]))
                           : std::isdigit(static_cast<unsigned char>(s_[p]))))
        ++p;
      if (p > digits) {
        if (p < n && s_[p] == ';') ++p;
        end = p, codePoints = 1;
        return true;
      }
    } else {
      size_t run = 0;
      while (i + 1 + run < n && run < kMaxReferenceName &&
             std::isalnum(static_cast<unsigned char>(s_[i + 1 + run])))
        ++run;
      for (size_t len = run; len >= 1; --len) {
        std::string_view name = s_.substr(i + 1, len);
        if (ampersand && name != "amp" && name != "AMP") continue;
        const bool semicolon = len == run && i + 1 + len < n && s_[i + 1 + len] == ';';
        for (int withSemicolon = semicolon ? 1 : 0; withSemicolon >= 0; --withSemicolon) {
          const size_t e = i + 1 + len + static_cast<size_t>(withSemicolon);
          for (size_t m = 1; m <= (ampersand ? 1u : 2u); ++m) {
            const size_t units = unitsOf(k, m);
            if (units && follows(e, k + units)) {
              end = e, codePoints = m;
              return true;
            }
          }
        }
      }
    }
    if (!ampersand) return false;
    end = i + 1, codePoints = 1;
    return true;
  }

  // Spans for the units of the code points at k that source [i, end) gave:
  // every code point after the first takes one byte per unit, the first the
  // rest; a surrogate pair gives its second unit two bytes.
  bool emit(size_t i, size_t end, size_t& k, size_t codePoints) {
    const size_t units = unitsOf(k, codePoints);
    if (!units) return false;
    size_t firstUnits;
    codePointAt(t_, k, firstUnits);
    const size_t later = units - firstUnits;
    const size_t total = end - i;
    if (total < later + firstUnits) return false;
    const size_t rest = total - later;
    size_t at = i;
    if (firstUnits == 2) {
      const size_t low = rest >= 4 ? 2 : 1;
      spans_.push_back({static_cast<int>(at), static_cast<int>(rest - low)});
      spans_.push_back({static_cast<int>(at + rest - low), static_cast<int>(low)});
    } else {
      spans_.push_back({static_cast<int>(at), static_cast<int>(rest)});
    }
    at += rest;
    for (size_t u = 0; u < later; ++u, ++at) spans_.push_back({static_cast<int>(at), 1});
    k += units;
    return true;
  }

  std::string_view s_;
  std::u16string_view t_;
  std::vector<SourceSpan>& spans_;
};

}  // namespace

bool alignTextSource(std::string_view source, std::u16string_view text,
                     std::vector<SourceSpan>& spans) {
  spans.clear();
  if (Aligner(source, text, spans).run()) return true;
  spans.clear();
  return false;
}

}  // namespace WebCore
