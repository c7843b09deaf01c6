#include "ZTM/FoundationInternal/StringUtilsInternal.h"

#include <cstring>
#include <new>

namespace ZTM {
namespace FoundationInternal {

using Foundation::UString;

char* strDuplicate(const char* text) {
  const unsigned long n = getLength(text);
  char* copy = new (std::nothrow) char[n + 1];
  if (copy) copyContent(copy, text, n);
  return copy;
}

void copyContent(char* dst, const char* src, unsigned long n) {
  if (!dst) return;
  if (src && n > 0) std::memcpy(dst, src, n);
  dst[n] = 0;
}

unsigned long getLength(const char* text) {
  return text ? std::strlen(text) : 0;
}

namespace {

unsigned char asciiLower(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// strncmp without regard to the case of ASCII letters (locale-independent);
// `limit` < 0 compares up to the terminators.
int compareNoCase(const char* a, const char* b, long limit) {
  for (long i = 0; limit < 0 || i < limit; ++i) {
    const unsigned char x = asciiLower(static_cast<unsigned char>(a[i]));
    const unsigned char y = asciiLower(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
  return 0;
}

}  // namespace

bool isEqual(const char* a, const char* b, int length, bool caseSensitive) {
  if (!a || !b) return false;
  if (length == -1) return caseSensitive ? std::strcmp(a, b) == 0 : compareNoCase(a, b, -1) == 0;
  if (length < 0) return false;
  const size_t n = static_cast<size_t>(length);
  if (strnlen(a, n) < n || strnlen(b, n) < n) return false;
  return caseSensitive ? std::strncmp(a, b, n) == 0 : compareNoCase(a, b, length) == 0;
}

namespace {

// The first code point of a UTF-8 text, 0 when the text is empty, starts
// with continuation bytes, or ends inside its first character. Following
// bytes are taken without validation.
unsigned int getFirstUtf8Char_(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  if (*p == 0 || (*p >= 0x80 && *p <= 0xBF)) return 0;
  const unsigned char lead = *p;
  int length = 1;
  unsigned int value = lead;
  if (lead >= 0xFE) return 0;
  if (lead >= 0xFC) {
    length = 6, value = lead & 0x01;
  } else if (lead >= 0xF8) {
    length = 5, value = lead & 0x03;
  } else if (lead >= 0xF0) {
    length = 4, value = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = 3, value = lead & 0x0F;
  } else if (lead >= 0xC0) {
    length = 2, value = lead & 0x1F;
  }
  for (int i = 1; i < length; ++i) {
    if (p[i] == 0) return 0;
    value = value * 64 + (p[i] & 0x7F);
  }
  return value;
}

bool isIdeographicChar_(unsigned int c) {
  struct Range {
    unsigned int first, last;
  };
  static const Range kRanges[] = {
      {0x1100, 0x11FF}, {0x2E80, 0x2FDF}, {0x3000, 0x32FF}, {0x3400, 0x9FAF},
      {0xAC00, 0xD7AF}, {0xF900, 0xFAFF}, {0xFE41, 0xFE44}, {0xFF00, 0xFFEE},
      {0x00AB, 0x00AB}, {0x00BB, 0x00BB}, {0x2018, 0x2019}, {0x201C, 0x201D},
  };
  for (const Range& r : kRanges)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

// The start of the character that ends before `end` (whole UTF-8
// characters: continuation bytes are stepped over); `begin` at the most.
const char* previousChar(const char* begin, const char* end) {
  const char* p = end;
  while (p > begin) {
    --p;
    if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) break;
  }
  return p;
}

// For a directory path: the start of its final character (excluded from
// the scan) and the '/' before it, or null when there is none.
struct DirectoryScan {
  const char* finalChar;
  const char* slash;
};

DirectoryScan scanDirectory(const char* begin, const char* end) {
  DirectoryScan scan{previousChar(begin, end), nullptr};
  for (const char* p = scan.finalChar; p > begin;) {
    p = previousChar(begin, p);
    if (*p == '/') {
      scan.slash = p;
      break;
    }
  }
  return scan;
}

}  // namespace

bool isIdeographicWord(const char* text) {
  return text && isIdeographicChar_(getFirstUtf8Char_(text));
}

UString extractDirectoryName(UString path) {
  const unsigned long n = static_cast<unsigned long>(path.getLength());
  const char* begin = path.getData();
  if (n <= 1 || !std::strchr(begin, '/')) return UString();
  const DirectoryScan scan = scanDirectory(begin, begin + n);
  const char* from = scan.slash ? scan.slash + 1 : begin;
  return UString(from, static_cast<unsigned long>(scan.finalChar - from));
}

UString extractParentDirectory(UString path) {
  const unsigned long n = static_cast<unsigned long>(path.getLength());
  const char* begin = path.getData();
  if (n <= 1) return UString();
  const DirectoryScan scan = scanDirectory(begin, begin + n);
  if (!scan.slash) return UString();
  return UString(begin, static_cast<unsigned long>(scan.slash + 1 - begin));
}

UString extractFileName(UString path) {
  const unsigned long n = static_cast<unsigned long>(path.getLength());
  const char* begin = path.getData();
  if (n <= 1) return UString();
  const char* slash = std::strrchr(begin, '/');
  const char* name = slash ? slash + 1 : begin;
  if (*name == 0 || *name == '.') return UString();
  const char* dot = std::strchr(name, '.');
  return UString(name, static_cast<unsigned long>(dot ? dot - name : std::strlen(name)));
}

}  // namespace FoundationInternal
}  // namespace ZTM
