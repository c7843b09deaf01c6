// The version-8 content pipeline (stream parser, listener chain, cutter)
// over book-shaped XHTML held in memory, 10 and 30 MB, written to a
// counting stream. Counters: the peak resident memory of the iteration
// beyond the document itself (the parser reads the document in place, the
// cutter holds at most 4 MB of a file's fragment text and puts the rest in
// a temporary file, so it does not grow with the file; nor do the parser's
// store and the pending pieces), and the most nodes one parse step held. For
// comparison the same bytes are read by `xmllint --stream --noout` (when
// installed, process start included), which the pipeline should stay
// within 4 times of.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "BookMarkup.h"
#include "Foundation/XmlOutput.h"
#include "Foundation/XmlParser.h"
#include "converter/generator/TavoGenProvider.h"
#include "converter/pipeline/ContentPipeline.h"

namespace {

class BenchContext : public TavoGenProvider {
 public:
  uint16_t get_media_index(const String&) override { return 1; }
  uint16_t get_checked_media_index(const String&, const String&, int32_t, bool& rejected) override {
    rejected = false;
    return 2;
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

// The book markup's body repeated to the size (in MB).
std::string document_of(int64_t megabytes) {
  const std::string& base = book_markup::document();
  const size_t body = base.find("<body>\n") + 7;
  const size_t end = base.rfind("</body>");
  std::string doc = base.substr(0, body);
  const std::string paragraphs = base.substr(body, end - body);
  while (doc.size() < static_cast<size_t>(megabytes) << 20) doc += paragraphs;
  doc += base.substr(end);
  return doc;
}

// Peak resident memory in KiB since the last reset (Linux).
long peak_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

void reset_peak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Counts the nodes of each step on its way through the chain.
class StepCounter : public Listener {
 public:
  bool on_node(XmlParser& parser, XmlNode&, uint32_t, bool*) override {
    if (parser.nb_nodes() > most) most = parser.nb_nodes();
    return true;
  }
  void flush(XmlParser&) override {}
  uint32_t most = 0;
};

void BM_V8Cut(benchmark::State& state) {
  const std::string doc = document_of(state.range(0));
  String text;
  text.copy(doc.data(), static_cast<uint32_t>(doc.size()), String::ENC_UTF8);
  text.select_all();
  double extra_mib = 0;
  uint32_t most_nodes = 0;
  int64_t written = 0;
  for (auto _ : state) {
    reset_peak();
    const long before = resident_kib();
    BenchContext context;
    StepCounter counter;
    ContentPipeline pipeline(nullptr, &context, nullptr, nullptr, nullptr, 1, 0);
    pipeline.set_listener(ContentPipeline::kMetadata, &counter);
    Writable output(nullptr, String::ENC_UTF8, 0);
    if (!pipeline.process_file(String("bench.xhtml", String::ENC_UTF8), text, output, nullptr,
                               nullptr, String::ENC_UTF8, 0, false))
      state.SkipWithError("the pipeline stopped the file");
    written = output.get_byte_count();
    extra_mib = static_cast<double>(peak_kib() - before) / 1024.0;
    most_nodes = counter.most;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
  state.counters["peak_extra_MiB"] = extra_mib;
  state.counters["most_nodes_per_step"] = most_nodes;
  state.counters["written_MiB"] = static_cast<double>(written) / (1 << 20);
}
BENCHMARK(BM_V8Cut)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

void BM_XmllintStream(benchmark::State& state) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) {
    state.SkipWithError("xmllint is not installed");
    return;
  }
  const std::string doc = document_of(state.range(0));
  char path[] = "/tmp/v8cutbenchXXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0 || write(fd, doc.data(), doc.size()) != static_cast<ssize_t>(doc.size())) {
    state.SkipWithError("cannot write the document");
    if (fd >= 0) close(fd);
    return;
  }
  close(fd);
  const std::string command = std::string("xmllint --stream --noout ") + path + " 2>/dev/null";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
  unlink(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_XmllintStream)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
