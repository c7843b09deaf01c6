// A 10 MB XHTML document shaped like a book's content: paragraphs of words
// with inline elements, attributes, entity references, comments and the odd
// CDATA section. Built once per process, the same bytes every time.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace book_markup {

constexpr size_t kDocumentBytes = 10u << 20;

inline const std::string& document() {
  static const std::string doc = [] {
    static const char* const kWords[] = {
        "the",      "of",          "and",          "a",     "to",      "in",
        "is",       "was",         "he",           "for",   "it",      "with",
        "as",       "his",         "on",           "be",    "river",   "mountain",
        "voyage",   "caf\xC3\xA9", "na\xC3\xAFve", "&amp;", "&#8212;", "\xE6\x97\xA5\xE6\x9C\xAC",
        "quixotic", "whizzing",    "jukebox",      "Zephyr"};
    constexpr size_t kCount = sizeof kWords / sizeof kWords[0];
    std::mt19937 rng(2024);
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
        "xmlns:epub=\"http://www.idpf.org/2007/ops\">\n"
        "<head><meta charset=\"utf-8\"/><title>Benchmark</title>"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"/></head>\n<body>\n";
    int paragraph = 0;
    while (s.size() < kDocumentBytes - 64) {
      ++paragraph;
      s += "<p id=\"p" + std::to_string(paragraph) + "\" class=\"body\">";
      const int words = 20 + static_cast<int>(rng() % 80);
      for (int w = 0; w < words; ++w) {
        const uint32_t r = rng() % 100;
        if (r < 4) {
          s += "<em>";
          s += kWords[rng() % kCount];
          s += "</em>";
        } else if (r < 6) {
          s += "<a href=\"chapter" + std::to_string(rng() % 40) + ".xhtml#n" +
               std::to_string(rng() % 900) + "\" epub:type=\"noteref\">" +
               std::to_string(rng() % 99) + "</a>";
        } else if (r < 7) {
          s += "<br/>";
        } else {
          s += kWords[rng() % kCount];
        }
        s += ' ';
      }
      s += "</p>\n";
      if (paragraph % 50 == 0) s += "<!-- section break -->\n<hr class=\"break\"/>\n";
      if (paragraph % 400 == 0) s += "<pre><![CDATA[if (a < b) { c = \"&\"; }]]></pre>\n";
    }
    s += "</body>\n</html>\n";
    return s;
  }();
  return doc;
}

}  // namespace book_markup
