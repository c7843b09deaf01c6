// The version-7 text stream builder over a generated 30 MB XHTML document
// (paragraphs with ids, classes, links, entities; now and then a hidden
// block and a list; a style element in the head), written into a scratch
// stream file:
//   - BM_V7Build/0: HtmlParser::parse_to_stream with the position map off
//     (a build of version 7 alone);
//   - BM_V7Build/1: with the position map recording (both versions built);
//   - BM_Libxml2Read: xmlReadMemory of the same text (well-formedness and a
//     tree, as xmllint --noout does), when libxml2 is there.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "Foundation/OpenFlags.h"
#include "Foundation/ParsedString.h"
#include "SystemUnix/RawFile.h"
#include "converter/generator/TavoGen.h"
#include "converter/importers/PositionMap.h"
#include "converter/pipeline/LinkResolver.h"
#include "converter/v7builder/HtmlParser.h"
#ifdef V7BUILD_WITH_LIBXML2
#include <libxml/parser.h>
#endif

namespace {

const std::string& document() {
  static const std::string text = [] {
    static const char* const kWords[] = {"lantern", "keeper", "harbour", "night",
                                         "light",   "wave",   "stone",   "tower",
                                         "ship",    "storm",  "quiet",   "bright"};
    std::string out =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
        "<head><title>Bench</title><style>p.x{font-weight:bold} .h{display:none}</style></head>"
        "<body>\n";
    uint32_t seed = 7;
    auto word = [&seed]() {
      seed = seed * 1103515245u + 12345u;
      return kWords[(seed >> 16) % 12];
    };
    for (uint32_t n = 1; out.size() < 30u * 1024 * 1024; ++n) {
      std::string text;
      for (int w = 0; w < 40; ++w) (text += word()) += ' ';
      out += "<p id=\"p" + std::to_string(n) + "\" class=\"x\">" + text + "<span>&amp; " +
             text.substr(0, 60) + "</span> <a href=\"#p" + std::to_string(n > 3 ? n - 3 : 1) +
             "\">link</a></p>\n";
      if (n % 50 == 0)
        out += "<div class=\"h\">hidden " + text.substr(0, 80) + "</div>\n<ul><li>" +
               text.substr(0, 30) + "</li><li>" + text.substr(0, 20) + "</li></ul>\n";
    }
    return out + "</body></html>\n";
  }();
  return text;
}

void BM_V7Build(benchmark::State& state) {
  const std::string& text = document();
  char path[] = "/tmp/v7build-bench-XXXXXX";
  const int fd = mkstemp(path);
  if (fd >= 0) close(fd);
  for (auto _ : state) {
    PositionMap::instance().restart(state.range(0) != 0);
    LinkResolver links;
    TavoGen generator(0, &links, nullptr);
    HtmlParser parser(&generator, nullptr, &links);
    parser.set_source_file(String("/tmp/bench.xhtml", String::ENC_UTF8), 0);
    ParsedString source;
    source.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8);
    source.select_all();
    RawFile stream;
    if (!stream.Open(path, OPEN_NEW_FILE, 0)) state.SkipWithError("no stream file");
    const bool ok = parser.parse_to_stream(stream, source, String::ENC_UTF8, true, true, false);
    stream.Close();
    if (!ok) state.SkipWithError("parse_to_stream failed");
  }
  unlink(path);
  PositionMap::instance().restart(false);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_V7Build)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef V7BUILD_WITH_LIBXML2
void BM_Libxml2Read(benchmark::State& state) {
  const std::string& text = document();
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "bench.xhtml",
                                  nullptr, XML_PARSE_NONET);
    if (doc == nullptr) state.SkipWithError("not well-formed");
    xmlFreeDoc(doc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Libxml2Read)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace

BENCHMARK_MAIN();
