/*
 * Prints script calls under a fixed numeric locale and escapes their text arguments; both
 * formatting functions end in fixedScript_vformat.
 */
#include "server/fixed/FixedScript.h"

#include <locale.h>

#include <cstdarg>
#include <cstdio>

bool fixedScript_format(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const bool ok = fixedScript_vformat(buffer, size, format, args);
  va_end(args);
  return ok;
}

bool fixedScript_vformat(char* buffer, size_t size, const char* format, va_list args) {
  if (!buffer || size == 0) return false;
  static locale_t posix = newlocale(LC_NUMERIC_MASK, "POSIX", static_cast<locale_t>(nullptr));
  // uselocale switches the calling thread alone, and the previous locale is put back right after
  // printing. Without the switch 1.5 could come out as 1,5.
  locale_t previous = posix ? uselocale(posix) : static_cast<locale_t>(nullptr);
  const int written = std::vsnprintf(buffer, size, format, args);
  if (posix) uselocale(previous);
  // The returned length leaves out the terminator, so 8 characters do not fit in 8 bytes. A cut
  // script call is emptied, not left half written.
  if (written < 0 || static_cast<size_t>(written) >= size) {
    buffer[0] = '\0';
    return false;
  }
  return true;
}

std::string fixedScript_escape(const char* text) {
  std::string out;
  if (!text) return out;
  for (const char* c = text; *c; ++c) {
    switch (*c) {
      case '\'':
      case '"':
      case '\\':
        out += '\\';
        out += *c;
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        // U+2028 and U+2029 end a line inside a script string too.
        if (c[0] == '\xE2' && c[1] == '\x80' && (c[2] == '\xA8' || c[2] == '\xA9')) {
          out += c[2] == '\xA8' ? "\\u2028" : "\\u2029";
          // The loop's own step passes the third byte.
          c += 2;
        } else {
          out += *c;
        }
    }
  }
  return out;
}
