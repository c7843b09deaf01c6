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

// The POSIX locale ("C"), made once for the process and kept: it never
// changes, and glibc hands out its built-in object for it.
locale_t posixLocale() {
  static const locale_t posix = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return posix;
}

}  // namespace

char* formatMarginScript(const char* format, ...) {
#ifdef LAYOUT_HOOKS_VIEWER
  // The viewer gives no script rather than stop the process.
  char* out = static_cast<char*>(g_try_malloc(kScriptCapacity));
  if (!out) return nullptr;
#else
  char* out = static_cast<char*>(g_malloc(kScriptCapacity));
#endif
  const locale_t posix = posixLocale();
  const locale_t previous = posix ? uselocale(posix) : static_cast<locale_t>(0);
  va_list args;
  va_start(args, format);
  std::vsnprintf(out, kScriptCapacity, format, args);
  va_end(args);
  if (posix) uselocale(previous);
  return out;
}
