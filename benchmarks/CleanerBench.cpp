// Cleaning a 20 MB XHTML document shaped like a book's content with the
// HTML cleaner: with tag repair, keeping the tags, and with tag repair and
// English hyphenation; beside it, the time `xmllint --html --noout` takes
// to read the same file (one run of the program per iteration).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "BookMarkup.h"
#include "Foundation/ErrorSink.h"
#include "Unicode/String.h"
#include "converter/generator/EntryFunctions.h"

namespace {

// The 10 MB book document with its body written twice.
const std::string& document() {
  static const std::string doc = [] {
    const std::string& half = book_markup::document();
    const size_t body = half.find("<body>\n") + 7;
    const size_t end = half.rfind("</body>");
    return half.substr(0, end) + half.substr(body, end - body) + half.substr(end);
  }();
  return doc;
}

class QuietSink : public ErrorSink {
 public:
  void report_error(int32_t, uint32_t, uint32_t, uint32_t) override {}
  void report_warning(int32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void report_info(int32_t, uint32_t, uint32_t, uint32_t) override {}
  int register_name(const String&, EIdPersistance) override { return 0; }
  void flush() override {}
};

void clean(benchmark::State& state, uint8_t mode, uint8_t hyphenate) {
  QuietSink sink;
  f_set_error_handler(&sink);
  const std::string& doc = document();
  for (auto _ : state) {
    String text;
    text.copy(doc.data(), static_cast<uint32_t>(doc.size()), String::ENC_UTF8);
    text.select_all();
    if (f_clean_html_text(text, mode, 0x0409, hyphenate) != 0) state.SkipWithError("not cleaned");
    benchmark::DoNotOptimize(text.nb_bytes());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
  f_set_error_handler(nullptr);
}

void BM_CleanBalanced(benchmark::State& state) {
  clean(state, 0, 0);
}
void BM_CleanPlain(benchmark::State& state) {
  clean(state, 1, 0);
}
void BM_CleanBalancedHyphenated(benchmark::State& state) {
  clean(state, 0, 1);
}

void BM_XmllintHtml(benchmark::State& state) {
  char name[] = "/tmp/cleaner-bench-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  close(fd);
  std::ofstream(name, std::ios::binary) << document();
  const std::string command = std::string("xmllint --html --noout '") + name + "' 2>/dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) == -1) state.SkipWithError("xmllint did not run");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(document().size()));
  unlink(name);
}

BENCHMARK(BM_CleanBalanced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanBalancedHyphenated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmllintHtml)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
