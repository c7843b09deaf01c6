/*
 * Runs two case-insensitive regular expressions over a page's markup and collects the first
 * capture of each match, ids and picture addresses in separate passes.
 */
#include "server/fixed/FixedPageData.h"

#include <glib.h>

namespace {

void collectMatches(GRegex* regex, const char* markup, std::vector<std::string>& out) {
  GMatchInfo* match = nullptr;
  g_regex_match(regex, markup, static_cast<GRegexMatchFlags>(G_REGEX_MATCH_NOTEMPTY), &match);
  while (g_match_info_matches(match)) {
    gchar* value = g_match_info_fetch(match, 1);
    // Compares with the last entry alone: a, a, b, a gives a, b, a.
    if (value && *value && (out.empty() || out.back() != value)) out.emplace_back(value);
    g_free(value);
    g_match_info_next(match, nullptr);
  }
  // GLib hands back a match info even when nothing matched, so it is freed on either path.
  g_match_info_free(match);
}

GRegex* compiled(const char* pattern) {
  return g_regex_new(pattern, static_cast<GRegexCompileFlags>(G_REGEX_CASELESS | G_REGEX_OPTIMIZE),
                     static_cast<GRegexMatchFlags>(0), nullptr);
}

}  // namespace

FixedPageData fixedPageData_extract(const char* markup) {
  // Compiled once: the server serves many pages.
  static GRegex* const ids = compiled("\\sid=\"([^\"]+)\"");
  static GRegex* const images =
      compiled("<\\s*img [^>]*src=\"(brevel:(?:embed|flow):\\w{4})[^\\s]*\"");
  FixedPageData data;
  // The patterns are compiled for UTF-8 text, so null or malformed markup gives two empty lists.
  if (!markup || !g_utf8_validate(markup, -1, nullptr)) return data;
  collectMatches(ids, markup, data.ids);
  collectMatches(images, markup, data.images);
  return data;
}
