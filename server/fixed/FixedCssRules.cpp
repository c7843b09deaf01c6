/*
 * Cuts a stylesheet into rules inside one private copy and assembles from them the text a page
 * needs. splitRules stores pointers into that copy, so they are valid only until clear frees it,
 * which the next split does first. fixedCss_pageRules joins the rules without a leading id once
 * and reuses the result, while addId picks id rules anew for each page.
 */
#include "server/fixed/FixedCssRules.h"

#include <glib.h>

#include <cstring>

#include "server/messages/FolioLensMessage.h"

FixedCssRules::~FixedCssRules() {
  clear();
}

void FixedCssRules::clear() {
  g_free(copy);
  copy = nullptr;
  idRules.clear();
  otherRules.clear();
  joinedOtherRules.clear();
  joinedBuilt = false;
}

char* replaceEnd(char* start) {
  char* close = std::strchr(start, '}');
  if (!close) {
    foliolens_message(MSG_ERROR, __func__, "close brkt missing");
    return start + 1;
  }
  *close = '\0';
  return close + 1;
}

void splitRules(FixedCssRules& rules, const char* stylesheet, size_t length) {
  rules.clear();
  rules.copy = static_cast<char*>(g_malloc(length + 1));
  if (length) std::memcpy(rules.copy, stylesheet, length);
  rules.copy[length] = '\0';
  // A NUL inside the text ends the scan there, as it ends every rule.
  char* at = rules.copy;
  while (*at) {
    if (g_ascii_isspace(*at)) {
      ++at;
    } else if (at[0] == '/' && at[1] == '*') {
      char* end = std::strstr(at + 1, "*/");
      at = end ? end : at + 1;
    } else if (*at == '#') {
      rules.idRules.push_back(at);
      at = replaceEnd(at);
    } else if ((*at >= 'A' && *at <= 'z') || *at == '.') {
      // The range also takes in "[" and "_", so a rule that begins with an attribute selector is
      // kept.
      rules.otherRules.push_back(at);
      at = replaceEnd(at);
    } else {
      ++at;
    }
  }
}

void addId(std::string& out, const char* rule, const std::vector<std::string>& ids) {
  const char* hash = std::strchr(rule, '#');
  if (!hash) return;
  const char* start = hash + 1;
  const size_t length = std::strcspn(start, " {");
  for (const std::string& id : ids) {
    // For "#p1 img{" length is 2; comparing sizes first keeps the id "p12" from matching it.
    if (id.size() == length && id.compare(0, length, start, length) == 0) {
      out += rule;
      // Puts back the brace that replaceEnd overwrote with NUL.
      out += '}';
      return;
    }
  }
}

char* fixedCss_pageRules(FixedCssRules& rules, const std::vector<std::string>* ids) {
  if (!rules.joinedBuilt) {
    rules.joinedOtherRules.assign(1, ' ');
    for (const char* rule : rules.otherRules) {
      rules.joinedOtherRules += rule;
      rules.joinedOtherRules += '}';
    }
    rules.joinedBuilt = true;
  }
  std::string out = " ";
  out += rules.joinedOtherRules;
  if (ids)
    for (const char* rule : rules.idRules) addId(out, rule, *ids);
  return g_strndup(out.data(), out.size());
}
