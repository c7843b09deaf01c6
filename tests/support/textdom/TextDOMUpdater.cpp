/*
 * Keeps a text document in step with insertions and removals by scanning its tags, without
 * building a tree. An insertion finds its target element, picks an offset among the live pieces
 * already at that target, shifts or widens the other pieces and returns a range holding the new
 * piece's index. Removing through that range erases the bytes and adjusts the offsets back. Pieces
 * are appended and marked dead but not taken out of the vector, so an index held by a range or by
 * entries keeps its meaning.
 */
#include "support/textdom/TextDOMUpdater.h"

#include <cctype>
#include <cstring>

namespace textdom {

using VLX::ReaderInternal::IDOMRange;

namespace {

struct Tag {
  size_t begin = 0;
  size_t end = 0;  // just after '>'
  bool closing = false;
  bool selfClosing = false;
  std::string name;  // lower case
  std::string attributes;
};

bool isVoid(const std::string& name) {
  static const char* const kVoid[] = {"area",  "base", "br",   "col",   "embed",  "hr",    "img",
                                      "input", "link", "meta", "param", "source", "track", "wbr"};
  for (const char* v : kVoid)
    if (name == v) return true;
  return false;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The next tag at or after from, comments and declarations skipped.
bool nextTag(const std::string& t, size_t from, Tag& tag) {
  for (;;) {
    const size_t at = t.find('<', from);
    if (at == std::string::npos || at + 1 >= t.size()) return false;
    if (t.compare(at, 4, "<!--") == 0) {
      const size_t close = t.find("-->", at + 4);
      if (close == std::string::npos) return false;
      from = close + 3;
      continue;
    }
    const char next = t[at + 1];
    if (next == '!' || next == '?') {
      const size_t close = t.find('>', at);
      if (close == std::string::npos) return false;
      from = close + 1;
      continue;
    }
    const bool closing = next == '/';
    size_t p = at + (closing ? 2 : 1);
    // A '<' with no letter after it, as in "a < b", is plain text; the scan resumes one byte on.
    if (p >= t.size() || !std::isalpha(static_cast<unsigned char>(t[p]))) {
      from = at + 1;
      continue;
    }
    const size_t nameStart = p;
    while (p < t.size() && !std::isspace(static_cast<unsigned char>(t[p])) && t[p] != '/' &&
           t[p] != '>')
      ++p;
    tag.begin = at;
    tag.closing = closing;
    tag.name = lower(t.substr(nameStart, p - nameStart));
    const size_t attributesStart = p;
    char quote = 0;
    // A '>' inside quotes does not end the tag: in title="x>y"> the second one does.
    for (; p < t.size(); ++p) {
      if (quote) {
        if (t[p] == quote) quote = 0;
      } else if (t[p] == '"' || t[p] == '\'') {
        quote = t[p];
      } else if (t[p] == '>') {
        break;
      }
    }
    if (p >= t.size()) return false;
    tag.end = p + 1;
    tag.selfClosing = p > attributesStart && t[p - 1] == '/';
    tag.attributes = t.substr(attributesStart, p - attributesStart);
    return true;
  }
}

// Whether the attribute text holds name='value' (either quote).
bool hasAttribute(const std::string& attributes, const std::string& name,
                  const std::string& value) {
  size_t p = 0;
  const size_t n = attributes.size();
  while (p < n) {
    while (p < n &&
           (std::isspace(static_cast<unsigned char>(attributes[p])) || attributes[p] == '/'))
      ++p;
    const size_t nameStart = p;
    while (p < n && attributes[p] != '=' &&
           !std::isspace(static_cast<unsigned char>(attributes[p])))
      ++p;
    const std::string found = lower(attributes.substr(nameStart, p - nameStart));
    if (p >= n || attributes[p] != '=') continue;
    ++p;
    std::string v;
    if (p < n && (attributes[p] == '"' || attributes[p] == '\'')) {
      const char quote = attributes[p++];
      const size_t close = attributes.find(quote, p);
      if (close == std::string::npos) return false;
      v = attributes.substr(p, close - p);
      p = close + 1;
    } else {
      const size_t start = p;
      while (p < n && !std::isspace(static_cast<unsigned char>(attributes[p]))) ++p;
      v = attributes.substr(start, p - start);
    }
    if (found == name && v == value) return true;
  }
  return false;
}

// Name and value of "//*[@NAME='VALUE']".
bool parseXPath(const std::string& xpath, std::string& name, std::string& value) {
  if (xpath.compare(0, 5, "//*[@") != 0 || xpath.size() < 10) return false;
  const size_t eq = xpath.find('=', 5);
  if (eq == std::string::npos || eq + 1 >= xpath.size()) return false;
  const char quote = xpath[eq + 1];
  if (quote != '\'' && quote != '"') return false;
  const size_t close = xpath.find(quote, eq + 2);
  if (close == std::string::npos || xpath.compare(close + 1, std::string::npos, "]") != 0)
    return false;
  name = lower(xpath.substr(5, eq - 5));
  value = xpath.substr(eq + 2, close - eq - 2);
  return true;
}

// The end of the element whose start tag ends at from.
size_t elementEnd(const std::string& t, const std::string& name, size_t from) {
  // A stack of unclosed elements with the asked one at the bottom; the element ends when the stack
  // empties.
  std::vector<std::string> open{name};
  Tag tag;
  size_t at = from;
  // Script and style content is not markup, so the scan jumps to the end tag instead of reading a
  // '<' inside it as a tag.
  if (name == "script" || name == "style") {
    const size_t close = lower(t.substr(from)).find("</" + name);
    if (close == std::string::npos) return t.size();
    at = from + close;
  }
  while (nextTag(t, at, tag)) {
    at = tag.end;
    if (!tag.closing) {
      if (tag.selfClosing || isVoid(tag.name)) continue;
      if (tag.name == "script" || tag.name == "style") {
        const size_t close = lower(t.substr(tag.end)).find("</" + tag.name);
        if (close == std::string::npos) return t.size();
        at = tag.end + close;
      }
      open.push_back(tag.name);
      continue;
    }
    // The end tag closes the innermost open element of its name, and with it those left unclosed
    // inside: with div and p open, a div end tag empties the stack.
    size_t i = open.size();
    while (i > 0 && open[i - 1] != tag.name) --i;
    if (i == 0) return tag.begin;  // closes an element around this one
    open.resize(i - 1);
    if (open.empty()) return tag.end;
  }
  return t.size();
}

class TextDOMRange : public IDOMRange {
 public:
  TextDOMRange(TextDocument& document, size_t index, IDOMRange* inner)
      : document_(document), index_(index), inner_(inner) {}
  bool removeHTMLContent() override {
    document_.log += "remove " + std::to_string(document_.pieces[index_].id) + "\n";
    // Kept in a variable so that a failed removal here does not skip the inner range's.
    const bool removed = document_.remove(index_);
    const bool innerRemoved = inner_ ? inner_->removeHTMLContent() : true;
    return removed && innerRemoved;
  }
  IDOMRange* copy() override {
    // A copy names the same piece, so once one of them has removed it the other's removal returns
    // false.
    return new TextDOMRange(document_, index_, inner_ ? inner_->copy() : nullptr);
  }

 private:
  TextDocument& document_;
  size_t index_;
  std::unique_ptr<IDOMRange> inner_;
};

}  // namespace

bool locateElement(const std::string& text, const std::string& xpath, size_t& contentStart,
                   size_t& end, bool& empty) {
  std::string name, value;
  if (!parseXPath(xpath, name, value)) return false;
  Tag tag;
  for (size_t at = 0; nextTag(text, at, tag); at = tag.end) {
    if (tag.closing || !hasAttribute(tag.attributes, name, value)) continue;
    contentStart = tag.end;
    empty = tag.selfClosing || isVoid(tag.name);
    end = empty ? tag.end : elementEnd(text, tag.name, tag.end);
    return true;
  }
  return false;
}

bool TextDocument::remove(size_t index) {
  if (index >= pieces.size() || !pieces[index].alive) return false;
  const size_t from = pieces[index].offset;
  const size_t length = pieces[index].length;
  text.erase(from, length);
  // Removing offset 10, length 20: a piece at 12 of length 5 dies, one at 30 moves to 10, and one
  // at 5 of length 40 shrinks to 20.
  for (size_t i = 0; i < pieces.size(); ++i) {
    Piece& q = pieces[i];
    if (!q.alive) continue;
    if (q.offset >= from && q.offset + q.length <= from + length) {
      q.alive = false;
      auto target = entries.find(q.target);
      if (target != entries.end()) {
        auto entry = target->second.find(q.id);
        // Two pieces may share a position while entries names only the first, so the index is
        // compared before erasing.
        if (entry != target->second.end() && entry->second == i) target->second.erase(entry);
      }
    } else if (q.offset >= from + length) {
      q.offset -= length;
    } else if (q.offset < from && q.offset + q.length >= from + length) {
      q.length -= length;
    }
  }
  return true;
}

IDOMRange* TextDOMUpdater::insertHTMLContent(const char* html, unsigned long length,
                                             const char* xpath, EInsertionType type,
                                             int64_t position) {
  // Logged before any check, so refused calls appear too.
  document_.log += "insert " + std::to_string(position) + " " + std::to_string(type) + " " +
                   (xpath ? xpath : "-") + " " + std::to_string(length) + "\n";
  std::unique_ptr<IDOMRange> inner;
  // The inner updater goes first; when it refuses, the text stays unchanged.
  if (inner_) {
    inner.reset(inner_->insertHTMLContent(html, length, xpath, type, position));
    if (!inner) return nullptr;
  }
  if (!html || length == 0 || !xpath || static_cast<unsigned>(type) > InsertAsSibling)
    return nullptr;
  std::string& text = document_.text;
  if (std::strcmp(xpath, "/") == 0) {
    if (type != InsertAsChild) return nullptr;
    text.assign(html, length);
    // Old pieces die but keep their slots, so ranges still held on them fail to remove instead of
    // cutting into the new text.
    for (Piece& p : document_.pieces) p.alive = false;
    document_.entries.clear();
    document_.pieces.push_back({position, 0, length, true, ""});
    return new TextDOMRange(document_, document_.pieces.size() - 1, inner.release());
  }
  size_t contentStart = 0, end = 0;
  bool empty = false;
  if (!locateElement(text, xpath, contentStart, end, empty)) return nullptr;
  // The type is part of the key, so pieces inside and beside the same element are ordered apart.
  const std::string key = std::to_string(type) + xpath;
  std::map<int64_t, size_t>& at = document_.entries[key];
  size_t offset = 0;
  // With positions 10 and 30 present, 20 goes where 30 starts and 40 goes where 30 ends; a second
  // 30 goes before the first.
  auto after = at.lower_bound(position);
  if (after != at.end()) {
    offset = document_.pieces[after->second].offset;
  } else if (!at.empty()) {
    const Piece& last = document_.pieces[at.rbegin()->second];
    offset = last.offset + last.length;
  } else if (type == InsertAsChild) {
    if (empty) return nullptr;
    offset = contentStart;
  } else {
    offset = end;
  }
  // Runs before the new piece is added, which would otherwise shift itself. With length 4, a piece
  // at 10 of length 5 moves to 14 for offset 10, grows to 9 for offset 12 and stays as it is for
  // offset 15.
  for (Piece& p : document_.pieces) {
    if (!p.alive) continue;
    if (p.offset >= offset)
      p.offset += length;
    else if (p.offset + p.length > offset)
      p.length += length;
  }
  text.insert(offset, html, length);
  document_.pieces.push_back({position, offset, length, true, key});
  at.try_emplace(position, document_.pieces.size() - 1);
  return new TextDOMRange(document_, document_.pieces.size() - 1, inner.release());
}

}  // namespace textdom
