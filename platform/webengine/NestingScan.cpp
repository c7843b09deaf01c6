#include "platform/webengine/NestingScan.h"

#include <strings.h>

#include <cctype>
#include <string>
#include <unordered_map>
#include <vector>

namespace WebCore {

namespace {

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

bool isVoid(const std::string& name) {
  return isOneOf(name,
                 {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img",
                  "image", "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

bool isRawText(const std::string& name) {
  return isOneOf(name, {"script", "style", "xmp", "iframe", "noembed", "noframes", "noscript",
                        "textarea", "title"});
}

// The open elements a start tag of name closes, if one is open: its
// namesakes and sibling kinds; a block start closes an open paragraph.
std::vector<const char*> closedBy(const std::string& name) {
  if (isOneOf(name, {"dt", "dd"})) return {"dt", "dd", "p"};
  if (isOneOf(name, {"td", "th"})) return {"td", "th"};
  if (isOneOf(name, {"tbody", "thead", "tfoot"})) return {"tbody", "thead", "tfoot"};
  if (name == "li") return {"li", "p"};
  if (name == "option") return {"option"};
  if (isOneOf(name, {"address", "article", "aside", "blockquote", "center",     "details", "dialog",
                     "dir",     "div",     "dl",    "fieldset",   "figcaption", "figure",  "footer",
                     "header",  "hgroup",  "main",  "menu",       "nav",        "ol",      "pre",
                     "section", "summary", "table", "ul",         "listing",    "hr",      "h1",
                     "h2",      "h3",      "h4",    "h5",         "h6"}))
    return {"p"};
  return {};
}

// Start tags that close an open element of their own name.
bool closesItself(const std::string& name) {
  return isOneOf(name, {"p", "optgroup", "tr", "rb", "rt", "rp", "rtc", "caption", "colgroup", "a",
                        "button", "form"});
}

// Open elements innermost last, with how many of each name are open, so
// that a tag looks for an open element only when one of its name is there:
// a search then pops what it passes, and the scan stays linear.
class OpenElements {
 public:
  size_t size() const { return names_.size(); }
  void push(std::string name) {
    ++counts_[name];
    names_.push_back(std::move(name));
  }
  // Pops up to and including the innermost open element named one of names.
  void popTo(const std::vector<std::string>& names) {
    bool any = false;
    for (const std::string& n : names) {
      auto found = counts_.find(n);
      any = any || (found != counts_.end() && found->second > 0);
    }
    if (!any) return;
    while (!names_.empty()) {
      const std::string top = std::move(names_.back());
      names_.pop_back();
      --counts_[top];
      for (const std::string& n : names)
        if (n == top) return;
    }
  }

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, int> counts_;
};

// The index just past the end of the tag whose name ends at i; sets
// selfClosing when the tag ends with "/>".
size_t tagEnd(std::string_view s, size_t i, bool& selfClosing) {
  char quote = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if ((c == '"' || c == '\'') && i > 0 && s[i - 1] == '=') {
      quote = c;
    } else if (c == '>') {
      selfClosing = i > 0 && s[i - 1] == '/';
      return i + 1;
    }
  }
  return s.size();
}

}  // namespace

bool markupNestsWithin(std::string_view s, size_t limit) {
  OpenElements open;
  int foreign = 0;  // open svg and math elements
  size_t i = 0;
  while ((i = s.find('<', i)) != std::string_view::npos) {
    if (s.substr(i, 4) == "<!--") {
      const size_t close = s.find("-->", i + 4);
      if (close == std::string_view::npos) return true;
      i = close + 3;
      continue;
    }
    const bool end = i + 1 < s.size() && s[i + 1] == '/';
    size_t at = i + (end ? 2 : 1);
    if (at >= s.size()) break;
    if (!std::isalpha(static_cast<unsigned char>(s[at]))) {
      if (s[i + 1] == '!' || s[i + 1] == '?' || end) {
        const size_t close = s.find('>', at);
        if (close == std::string_view::npos) return true;
        i = close + 1;
      } else {
        ++i;
      }
      continue;
    }
    std::string name;
    while (at < s.size() && !std::isspace(static_cast<unsigned char>(s[at])) && s[at] != '/' &&
           s[at] != '>')
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(s[at++])));
    bool selfClosing = false;
    i = tagEnd(s, at, selfClosing);
    if (end) {
      if (name == "svg" || name == "math") foreign = std::max(0, foreign - 1);
      open.popTo({name});
      continue;
    }
    if (isVoid(name) || (selfClosing && foreign > 0)) continue;
    if (name == "plaintext") return open.size() < limit;
    if (isRawText(name) && foreign == 0) {
      // Up to its end tag.
      const std::string closeTag = "</" + name;
      size_t close = i;
      while ((close = s.find("</", close)) != std::string_view::npos &&
             (s.size() - close < closeTag.size() ||
              strncasecmp(s.data() + close, closeTag.data(), closeTag.size()) != 0))
        close += 2;
      if (close == std::string_view::npos) return open.size() < limit;
      i = close;
      continue;
    }
    std::vector<std::string> closed;
    for (const char* n : closedBy(name))
      if (n) closed.emplace_back(n);
    if (closed.empty() && closesItself(name)) closed.push_back(name);
    open.popTo(closed);
    if (name == "svg" || name == "math") ++foreign;
    open.push(std::move(name));
    if (open.size() > limit) return false;
  }
  return true;
}

}  // namespace WebCore
