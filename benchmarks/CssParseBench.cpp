// The CSS engine's rule-text parser over large sheets: a book-like sheet
// (rules, @font-face, @media, url() values and declarations the property
// table removes or renames) repeated to 1 MB and to 10 MB, read without a
// build and under a version-8 context. Bytes per second are reported; the
// parse is linear when the 10 MB run takes about ten times the 1 MB one.
//
//   build/default/benchmarks/CssParseBench
#include <benchmark/benchmark.h>

#include <string>

#include "converter/css/CSSParser.h"
#include "converter/generator/TavoGenProvider.h"

namespace {

const char kSheet[] =
    "/* chapter styles */\n"
    "@font-face { font-family: \"Body\"; src: url(../fonts/body.otf) format(\"opentype\") }\n"
    "html, body { margin: 0; padding: 0 }\n"
    "body { font-family: \"Body\", Georgia, serif; line-height: 1.4; color: #222 }\n"
    "h1, h2, h3 { font-weight: bold; page-break-after: avoid; margin: 1.5em 0 0.5em }\n"
    "h1 { font-size: 1.6em; text-align: center !important }\n"
    "p.first { text-indent: 0 } .small-caps { font-variant: small-caps }\n"
    "div.sidebar { background: #f4f4f4 url(../images/paper.png) repeat; max-width: 30em }\n"
    "ul li { list-style-image: url(../images/dot.png) }\n"
    ".vert { -epub-writing-mode: vertical-rl; column-count: 2; line-height: 14pt }\n"
    "@media nrvn-zq8 { .z { border: 1px solid #ccc } }\n"
    "@media nrvn-tavo { .t { border: none } }\n"
    "a:link { color: #0645ad; text-decoration: none } div > p { margin: 0 }\n"
    "td, th { padding: 0.2em 0.5em; border: 1px solid rgb(180, 180, 180) }\n";

// A version-8 context that numbers what it is given.
class BenchContext : public TavoGenProvider {
 public:
  uint16_t get_media_index(const String&) override { return 7; }
  uint16_t get_checked_media_index(const String&, const String&, int32_t, bool& rejected) override {
    rejected = false;
    return 8;
  }
  bool add_stream(const String&, const String&, int32_t) override { return true; }
  int32_t add_stream_record(const String&, const String&, int32_t) override { return 1; }
  int32_t find_stream(const String&) override { return 1; }
  void set_media_collection(MediaCollection*) override {}
  void add_temp_file(const String&) override {}
  MediaCollection* get_media_collection() override { return nullptr; }
  bool is_version8() override { return true; }
  bool get_build_flag() override { return false; }
  bool is_fixed_layout() override { return false; }
};

std::string repeated(size_t bytes) {
  std::string text;
  text.reserve(bytes + sizeof kSheet);
  while (text.size() < bytes) text += kSheet;
  return text;
}

void parse(benchmark::State& state, bool version8) {
  const std::string text = repeated(static_cast<size_t>(state.range(0)) << 20);
  BenchContext context;
  const String file("/book/OEBPS/css/s.css", String::ENC_UTF8);
  // One untimed parse first, so that every timed one finds the process's
  // memory mapped alike, whatever the size.
  {
    String sheet;
    sheet.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8);
    CSSParser engine(0, version8 ? &context : nullptr, nullptr);
    engine.parse_rules(sheet, nullptr, file, String::ENC_UTF8);
  }
  for (auto _ : state) {
    state.PauseTiming();
    String sheet;
    sheet.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8);
    sheet.select_all();
    CSSParser engine(0, version8 ? &context : nullptr, nullptr);
    engine.set_book_folder(String("/book/", String::ENC_UTF8));
    state.ResumeTiming();
    engine.parse_rules(sheet, nullptr, file, String::ENC_UTF8);
    benchmark::DoNotOptimize(engine.rules().nb_elem());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}

void BM_CssParseNoBuild(benchmark::State& state) {
  parse(state, false);
}
void BM_CssParseVersion8(benchmark::State& state) {
  parse(state, true);
}

BENCHMARK(BM_CssParseNoBuild)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_CssParseVersion8)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
