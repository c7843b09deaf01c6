// The numeric locale is switched for this thread alone (uselocale), so no
// other thread sees it change and the caller's locale comes back whole,
// however long its name.
#include "hooks/MarginScriptFormat.h"

#include <glib.h>
#include <locale.h>

#include <cstdarg>
#include <cstdio>

namespace {

constexpr size_t kScriptCapacity = 2048;

// A copy of the thread's locale with POSIX numbers, or (locale_t)0 when the
// C library cannot make one.
locale_t posixNumericLocale() {
  locale_t current = duplocale(uselocale(static_cast<locale_t>(0)));
  if (!current) return static_cast<locale_t>(0);
  locale_t posix = newlocale(LC_NUMERIC_MASK, "POSIX", current);
  if (!posix) freelocale(current);
  return posix;
}

}  // namespace

char* formatMarginScript(const char* format, ...) {
  char* out = static_cast<char*>(g_malloc(kScriptCapacity));
  locale_t posix = posixNumericLocale();
  locale_t previous = posix ? uselocale(posix) : static_cast<locale_t>(0);
  va_list args;
  va_start(args, format);
  std::vsnprintf(out, kScriptCapacity, format, args);
  va_end(args);
  if (posix) {
    uselocale(previous);
    freelocale(posix);
  }
  return out;
}
