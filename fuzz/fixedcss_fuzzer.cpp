// libFuzzer target for the fixed-layout reader's stylesheet split and the
// rules it serves a page: the input's first line lists the page's ids, the
// rest is the stylesheet. Every rule points into the split copy and ends
// before its NUL; the page text begins with the joined other rules and is
// never shorter than them. Any crash or sanitizer report is a fault.
#include <glib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "server/fixed/FixedCssRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t line = text.find('\n');
  std::vector<std::string> ids;
  if (line != std::string::npos) {
    gchar** pieces = g_strsplit(text.substr(0, line).c_str(), " ", -1);
    for (gchar** p = pieces; *p; ++p) ids.emplace_back(*p);
    g_strfreev(pieces);
  }
  const std::string css = line == std::string::npos ? text : text.substr(line + 1);
  FixedCssRules rules;
  splitRules(rules, css.data(), css.size());
  const char* end = rules.copy + css.size();
  for (const auto* list : {&rules.idRules, &rules.otherRules})
    for (const char* rule : *list)
      if (rule < rules.copy || rule >= end || rule + std::strlen(rule) > end) std::abort();
  char* page = fixedCss_pageRules(rules, &ids);
  if (std::strncmp(page + 1, rules.joinedOtherRules.c_str(), rules.joinedOtherRules.size()) != 0)
    std::abort();
  g_free(page);
  return 0;
}
