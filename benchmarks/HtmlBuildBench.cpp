// The sample book's HTML end to end: each chapter of samples/lantern-keeper
// converted alone into a book holding both versions (f_build_from_html in
// this process, and the tomeforge program), against "xmllint --noout" and
// "gzip -9" run on the same files. The counters "x_reference" give each
// build's time over the reference's (target: at most 3); for the program
// runs "cpu_x_reference" compares the processor time of the child
// processes (user and system), which a busy machine disturbs less than the
// elapsed time. Books go to a scratch folder under TMPDIR, else /tmp; the
// converter's work databases go to TMPDIR too.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "converter/generator/GeneratorEntryPoints.h"
#include "converter/startup/ConversionOptions.h"

#ifndef HTML_BUILD_BENCH_SAMPLES
#error "HTML_BUILD_BENCH_SAMPLES names the sample book's folder"
#endif
#ifndef HTML_BUILD_BENCH_TOMEFORGE
#error "HTML_BUILD_BENCH_TOMEFORGE names the converter program"
#endif

namespace {

const char* const kChapters[] = {"chapter1.xhtml", "chapter2.xhtml", "chapter3.xhtml"};

// Drops every message: the benchmark measures the build, not the console.
class QuietSink : public ErrorSink {
 public:
  void report_error(int32_t, uint32_t, uint32_t, uint32_t) override {}
  void report_warning(int32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void report_info(int32_t, uint32_t, uint32_t, uint32_t) override {}
  int register_name(const String&, EIdPersistance) override { return 0; }
  void flush() override {}
};

// A copy of the sample book in a scratch folder, made once.
const std::string& book_folder() {
  static const std::string folder = [] {
    const char* base = std::getenv("TMPDIR");
    std::string name = std::string(base && *base ? base : "/tmp") + "/htmlbuildbench-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) return std::string();
    const std::string copy = "cp -r '" HTML_BUILD_BENCH_SAMPLES "/.' '" + name + "'";
    return std::system(copy.c_str()) == 0 ? name : std::string();
  }();
  return folder;
}

double g_reference_seconds = 0;
double g_reference_cpu = 0;

// Processor time of the finished child processes so far.
double children_cpu() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

template <typename Step>
double timed(Step step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_XmllintGzip(benchmark::State& state) {
  const std::string dir = book_folder();
  if (dir.empty()) return state.SkipWithError("no copy of the sample book");
  std::string command = "cd '" + dir + "'";
  for (const char* chapter : kChapters)
    command += std::string(" && xmllint --noout ") + chapter + " && gzip -9 -c " + chapter +
               " > /dev/null";
  const double cpu_before = children_cpu();
  for (auto _ : state) {
    const double seconds = timed([&] {
      if (std::system(command.c_str()) != 0) state.SkipWithError("xmllint or gzip failed");
    });
    state.SetIterationTime(seconds);
    g_reference_seconds = seconds;
  }
  g_reference_cpu = (children_cpu() - cpu_before) / static_cast<double>(state.iterations());
}

void BM_HtmlBuildInProcess(benchmark::State& state) {
  const std::string dir = book_folder();
  if (dir.empty()) return state.SkipWithError("no copy of the sample book");
  QuietSink quiet;
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&quiet);
  double seconds = 0;
  for (auto _ : state) {
    seconds = timed([&] {
      for (const char* chapter : kChapters) {
        ConversionOptions options;
        options.output_path = FilenameString((dir + "/" + chapter + ".book").c_str());
        const std::string input = dir + "/" + chapter;
        if (f_build_from_html(String(input.c_str(), String::ENC_UTF8), &options) == 2)
          state.SkipWithError("the build failed");
      }
    });
    state.SetIterationTime(seconds);
  }
  f_set_error_handler(previous);
  if (g_reference_seconds > 0) state.counters["x_reference"] = seconds / g_reference_seconds;
}

void BM_TomeforgeProgram(benchmark::State& state) {
  const std::string dir = book_folder();
  if (dir.empty()) return state.SkipWithError("no copy of the sample book");
  std::string command = "cd '" + dir + "'";
  for (const char* chapter : kChapters)
    command += std::string(" && { '" HTML_BUILD_BENCH_TOMEFORGE "' ") + chapter +
               " > /dev/null; test $? -lt 2; }";
  double seconds = 0;
  const double cpu_before = children_cpu();
  for (auto _ : state) {
    seconds = timed([&] {
      if (std::system(command.c_str()) != 0) state.SkipWithError("tomeforge failed");
    });
    state.SetIterationTime(seconds);
  }
  const double cpu = (children_cpu() - cpu_before) / static_cast<double>(state.iterations());
  if (g_reference_seconds > 0) state.counters["x_reference"] = seconds / g_reference_seconds;
  if (g_reference_cpu > 0) state.counters["cpu_x_reference"] = cpu / g_reference_cpu;
}

BENCHMARK(BM_XmllintGzip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_HtmlBuildInProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TomeforgeProgram)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
