// Markup parser speed over a 10 MB XHTML document shaped like a book's
// content: paragraphs of words with inline elements, attributes, entity
// references, comments and the odd CDATA section. Parsing alone (the text
// already in memory), and loading the same document from a file (read,
// encoding detection, parse).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"

namespace {

constexpr size_t kDocumentBytes = 10u << 20;

const std::string& document() {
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

void BM_Parse(benchmark::State& state) {
  const std::string& doc = document();
  ParsedString text;
  text.copy(doc.data(), static_cast<uint32_t>(doc.size()), String::ENC_UTF8);
  uint32_t nodes = 0;
  for (auto _ : state) {
    XmlParser parser;
    text.reset();
    parser.parse(text);
    nodes = parser.nb_nodes();
    benchmark::DoNotOptimize(nodes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
  state.counters["nodes"] = nodes;
  state.counters["MB"] = static_cast<double>(doc.size()) / (1 << 20);
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

void BM_LoadAndParse(benchmark::State& state) {
  const std::string& doc = document();
  char path[] = "/tmp/xmlparsebenchXXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0 || write(fd, doc.data(), doc.size()) != static_cast<ssize_t>(doc.size())) {
    state.SkipWithError("cannot write the document file");
    if (fd >= 0) close(fd);
    return;
  }
  close(fd);
  const String name(path);
  for (auto _ : state) {
    XmlParser parser;
    benchmark::DoNotOptimize(parser.load(name, XmlParser::PARSE_XML, String::ENC_NONE));
  }
  unlink(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_LoadAndParse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
