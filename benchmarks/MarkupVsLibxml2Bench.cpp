// The markup parsers beside libxml2 in the same run, over the same 10 MB
// book-shaped XHTML document held in memory:
//   - tree: XmlParser::parse against xmlReadMemory (a parsed tree each,
//     freed at the end of the iteration);
//   - streaming: SAXParser (64 KiB chunks, a handler that reads every event)
//     against xmlTextReader (xmlReaderForMemory, read to the end).
// Compare the times of each pair; the figures are whole-iteration times.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "BookMarkup.h"
#include "Foundation/ParsedString.h"
#include "Foundation/SAXParser.h"
#include "Foundation/XmlParser.h"

namespace {

using book_markup::document;

// Call it after the timed loop, when iterations() holds the final count. The total covers all
// iterations, from which the library derives bytes per second.
void set_bytes(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_Tree_XmlParser(benchmark::State& state) {
  const std::string& doc = document();
  // The copy into ParsedString is made once, outside the timing; the loop resets and reuses the
  // same text for each parse.
  ParsedString text;
  text.copy(doc.data(), static_cast<uint32_t>(doc.size()), String::ENC_UTF8);
  for (auto _ : state) {
    // Declared inside the loop so that its destruction is timed too, as xmlFreeDoc is in the
    // libxml2 counterpart.
    XmlParser parser;
    text.reset();
    parser.parse(text);
    benchmark::DoNotOptimize(parser.nb_nodes());
  }
  set_bytes(state, doc.size());
}
BENCHMARK(BM_Tree_XmlParser)->Unit(benchmark::kMillisecond);

void BM_Tree_Libxml2ReadMemory(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) {
    // The name only serves as the document's base URL and no such file is opened. XML_PARSE_NONET
    // keeps network fetches out of the run.
    xmlDocPtr tree = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), "bench.xhtml", nullptr,
                                   XML_PARSE_NONET);
    // SkipWithError does not leave the loop body, so the lines below still run with a null tree;
    // xmlFreeDoc accepts null.
    if (!tree) state.SkipWithError("libxml2 refused the document");
    benchmark::DoNotOptimize(tree);
    xmlFreeDoc(tree);
  }
  set_bytes(state, doc.size());
}
BENCHMARK(BM_Tree_Libxml2ReadMemory)->Unit(benchmark::kMillisecond);

// Adds up lengths rather than calls, so that the handler really reads what it is given. With <p
// class="x">Hi</p>, events grows by 2 for the start tag (name length 1, one attribute), 2 for the
// text and 1 for the end tag, 5 in all.
class CountingHandler : public ISAXContentHandler {
 public:
  bool start_document() override { return true; }
  bool end_document(bool) override { return true; }
  bool start_element(const StrDescriptor& name, const SAXAttributes& attributes) override {
    events += name.get_length() + attributes.get_attribute_count();
    return true;
  }
  bool end_element(const StrDescriptor& name) override {
    events += name.get_length();
    return true;
  }
  // Text split over several calls still adds up to the same total.
  bool characters(const StrDescriptor& text) override {
    events += text.get_length();
    return true;
  }
  uint64_t events = 0;
};

void BM_Stream_SAXParser(benchmark::State& state) {
  const std::string& doc = document();
  const auto* bytes = reinterpret_cast<const unsigned char*>(doc.data());
  constexpr size_t kChunk = 64 * 1024;
  for (auto _ : state) {
    // The parser takes the handler at construction, so the handler is declared first and destroyed
    // last.
    CountingHandler handler;
    SAXParser parser(handler);
    if (!parser.Initialize(0)) state.SkipWithError("not started");
    // The last piece may be shorter: 150,000 bytes would go in as 65,536, 65,536 and 18,928.
    for (size_t at = 0; at < doc.size(); at += kChunk)
      parser.Write(bytes + at, static_cast<uint32_t>(std::min(kChunk, doc.size() - at)));
    if (!parser.Close()) state.SkipWithError("parse error");
    benchmark::DoNotOptimize(handler.events);
  }
  set_bytes(state, doc.size());
}
BENCHMARK(BM_Stream_SAXParser)->Unit(benchmark::kMillisecond);

void BM_Stream_Libxml2TextReader(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) {
    xmlTextReaderPtr reader = xmlReaderForMemory(doc.data(), static_cast<int>(doc.size()),
                                                 "bench.xhtml", nullptr, XML_PARSE_NONET);
    // SkipWithError only marks the run as failed, so the break is needed to keep the null reader
    // from being used. Leaving the loop early is allowed after such a mark.
    if (!reader) {
      state.SkipWithError("libxml2 cannot read the document");
      break;
    }
    // xmlTextReaderRead returns 1 for each node, 0 at the end and -1 on an error, so any value but
    // 0 after the loop means the document was not read through. End tags count as nodes: <p>Hi</p>
    // gives 3.
    int result;
    uint64_t nodes = 0;
    while ((result = xmlTextReaderRead(reader)) == 1) ++nodes;
    if (result != 0) state.SkipWithError("libxml2 parse error");
    xmlFreeTextReader(reader);
    benchmark::DoNotOptimize(nodes);
  }
  set_bytes(state, doc.size());
}
// Benchmarks run in the order they are registered, which puts the two of each pair on neighbouring
// lines of the report.
BENCHMARK(BM_Stream_Libxml2TextReader)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
