#include "server/httpd/FolioLensParams.h"

#include <glib.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

bool folioLensParam_parseInt(const char* text, long min, long max, int& out) {
  if (!text || !*text || g_ascii_isspace(*text)) return false;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < min || value > max) return false;
  out = static_cast<int>(value);
  return true;
}

bool folioLensParam_parseFontSize(const char* text, float& out) {
  if (!text || !*text || g_ascii_isspace(*text)) return false;
  char* end = nullptr;
  const double value = g_ascii_strtod(text, &end);
  if (*end != '\0' || !std::isfinite(value) || value <= 0 || value > 200) return false;
  out = static_cast<float>(value);
  return true;
}

const char* folioLensParam_text(GHashTable* query, const char* name) {
  return query ? static_cast<const char*>(g_hash_table_lookup(query, name)) : nullptr;
}

const char* folioLensParams_firstInvalid(GHashTable* query, bool positionMayBeSrl) {
  if (!query) return nullptr;
  struct Range {
    const char* name;
    long min, max;
  };
  static const Range kRanges[] = {
      {"width", 0, kFolioLensMaxPageSide}, {"height", 0, kFolioLensMaxPageSide},
      {"left_margin", 0, INT_MAX},         {"right_margin", 0, INT_MAX},
      {"line_spacing", INT_MIN, INT_MAX},  {"scroll_horizontally", INT_MIN, INT_MAX},
      {"position", INT_MIN, INT_MAX},
  };
  int ignored = 0;
  for (const Range& range : kRanges) {
    const char* value = folioLensParam_text(query, range.name);
    if (!value) continue;
    if (positionMayBeSrl && g_strcmp0(range.name, "position") == 0 &&
        g_strcmp0(value, "go_to_srl") == 0)
      continue;
    if (!folioLensParam_parseInt(value, range.min, range.max, ignored)) return range.name;
  }
  float size = 0;
  const char* fontSize = folioLensParam_text(query, "font_size");
  if (fontSize && !folioLensParam_parseFontSize(fontSize, size)) return "font_size";
  return nullptr;
}

int folioLensParam_int(GHashTable* query, const char* name, int fallback) {
  int value = fallback;
  const char* text = folioLensParam_text(query, name);
  if (text && !folioLensParam_parseInt(text, INT_MIN, INT_MAX, value)) return fallback;
  return value;
}
