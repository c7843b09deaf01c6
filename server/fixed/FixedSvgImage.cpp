/*
 * Parses the SVG with GLib's markup parser and takes the href from the first element that is not
 * svg itself. The callback leaves its finding in SvgScan, which is read only after the whole text
 * has parsed.
 */
#include "server/fixed/FixedSvgImage.h"

#include <glib.h>

#include <cstring>

namespace {

struct SvgScan {
  bool decided = false;  // the first element inside svg has been seen
  bool kept = false;
  std::string href;
  int others = 0;
};

void svgOpenElementFunc(GMarkupParseContext*, const gchar* name, const gchar** names,
                        const gchar** values, gpointer data, GError**) {
  auto* scan = static_cast<SvgScan*>(data);
  if (g_str_has_prefix(name, "svg:")) name += 4;
  if (std::strcmp(name, "svg") == 0) return;
  if (scan->decided) {
    ++scan->others;
    return;
  }
  scan->decided = true;
  if (std::strcmp(name, "image") != 0) return;
  for (int i = 0; names[i]; ++i) {
    // Matches href as well as xlink:href. The value is copied because the arrays belong to the
    // parser.
    if (std::strstr(names[i], "href")) {
      scan->href = values[i];
      scan->kept = true;
      return;
    }
  }
}

}  // namespace

bool svgSingleRasterImageURI(const char* svg, size_t length, std::string& out) {
  // A larger length would turn negative as gssize, and GLib reads -1 as "up to the terminating
  // zero".
  if (!svg || length > static_cast<size_t>(G_MAXSSIZE)) return false;
  GMarkupParser parser = {};
  parser.start_element = svgOpenElementFunc;
  SvgScan scan;
  GMarkupParseContext* context =
      g_markup_parse_context_new(&parser, G_MARKUP_PREFIX_ERROR_POSITION, &scan, nullptr);
  const bool parsed =
      g_markup_parse_context_parse(context, svg, static_cast<gssize>(length), nullptr) &&
      g_markup_parse_context_end_parse(context, nullptr);
  g_markup_parse_context_free(context);
  if (!parsed || !scan.kept) return false;
  out = scan.href;
  return true;
}
