// Scaling of the markup parsers on hostile shapes: one start tag with very
// many attributes, one text run of very many references, very many comments
// or CDATA sections in one element, very deep nesting. Each shape runs at
// 250k, 1M and 4M pieces; the time per piece should stay flat (time grows
// about 4x when the input grows 4x). The SAX parser streams the document in
// 64 KiB chunks; the tree parser parses it whole (without a DTD, and with
// the HTML DTD repairing the tree) and then walks every node.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "Foundation/BuiltinDtds.h"
#include "Foundation/ParsedString.h"
#include "Foundation/SAXParser.h"
#include "Foundation/XmlParser.h"
#include "support/HostileMarkup.h"

namespace {

using hostile_markup::Shape;

const std::string& document(Shape shape, uint32_t n) {
  static std::map<std::pair<int, uint32_t>, std::string> cache;
  const auto key = std::make_pair(static_cast<int>(shape), n);
  auto it = cache.find(key);
  if (it == cache.end()) {
    // One document at a time: the 4M ones are large.
    cache.clear();
    it = cache.emplace(key, hostile_markup::make(shape, n)).first;
  }
  return it->second;
}

class CountingHandler : public ISAXContentHandler {
 public:
  bool start_document() override { return true; }
  bool end_document(bool) override { return true; }
  bool start_element(const StrDescriptor&, const SAXAttributes& attributes) override {
    events += 1 + attributes.get_attribute_count();
    return true;
  }
  bool end_element(const StrDescriptor&) override {
    ++events;
    return true;
  }
  bool characters(const StrDescriptor& text) override {
    events += text.get_length();
    return true;
  }
  uint64_t events = 0;
};

void set_labels(benchmark::State& state, Shape shape, uint32_t n, size_t bytes) {
  state.SetLabel(hostile_markup::shape_name(shape));
  state.counters["per_piece"] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void BM_Sax(benchmark::State& state) {
  const Shape shape = static_cast<Shape>(state.range(0));
  const uint32_t n = static_cast<uint32_t>(state.range(1));
  const std::string& doc = document(shape, n);
  const auto* bytes = reinterpret_cast<const unsigned char*>(doc.data());
  constexpr size_t kChunk = 64 * 1024;
  for (auto _ : state) {
    CountingHandler handler;
    SAXParser parser(handler);
    if (!parser.Initialize(0)) state.SkipWithError("not started");
    for (size_t at = 0; at < doc.size(); at += kChunk) {
      const uint32_t length = static_cast<uint32_t>(std::min(kChunk, doc.size() - at));
      parser.Write(bytes + at, length);
    }
    if (!parser.Close()) state.SkipWithError("parse error");
    benchmark::DoNotOptimize(handler.events);
  }
  set_labels(state, shape, n, doc.size());
}

void tree(benchmark::State& state, DTD* dtd) {
  const Shape shape = static_cast<Shape>(state.range(0));
  const uint32_t n = static_cast<uint32_t>(state.range(1));
  const std::string& doc = document(shape, n);
  ParsedString text;
  text.copy(doc.data(), static_cast<uint32_t>(doc.size()), String::ENC_UTF8);
  for (auto _ : state) {
    XmlParser parser;
    parser.set_dtd(dtd);
    text.reset();
    parser.parse(text);
    XmlParser::Iterator it;
    uint32_t walked = 0;
    for (uint32_t k = parser.first_subnode(it, true, 0, XmlNode::NODE_ANY); k != XmlParser::kNoNode;
         k = it.get_next_node(true, XmlNode::NODE_ANY))
      ++walked;
    benchmark::DoNotOptimize(walked);
  }
  set_labels(state, shape, n, doc.size());
}

void BM_Tree(benchmark::State& state) {
  tree(state, nullptr);
}

void BM_TreeHtmlDtd(benchmark::State& state) {
  static HTMLDTD* html = [] {
    auto* dtd = new HTMLDTD(true);
    dtd->build();
    return dtd;
  }();
  tree(state, html);
}

void shapes_and_sizes(benchmark::internal::Benchmark* b) {
  for (int shape = 0; shape <= static_cast<int>(Shape::kNesting); ++shape)
    for (int64_t n : {250000, 1000000, 4000000}) b->Args({shape, n});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Sax)->Apply(shapes_and_sizes);
BENCHMARK(BM_Tree)->Apply(shapes_and_sizes);
BENCHMARK(BM_TreeHtmlDtd)->Apply(shapes_and_sizes);

}  // namespace

BENCHMARK_MAIN();
