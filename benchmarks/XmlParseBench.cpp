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

#include "BookMarkup.h"
#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"

namespace {

using book_markup::document;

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
