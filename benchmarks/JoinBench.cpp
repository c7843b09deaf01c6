// The boundary join of two containers of 100 MB each (version 7 and
// version 8, 4 MB media records), ended with the end-of-file record,
// against "cat" of the same two files into a third. The counter "x_cat"
// is the join's median time over cat's median, of seven runs each
// (target: at most 2); "x_cat_sync" the same over cat followed by a flush
// of its output to disk, which the join's save does before it replaces
// the file. Before each timed run the disk is flushed and cat's output
// removed, so that no run pays for the writeback or the freeing of the
// files an earlier one left. BM_Join writes the joined file once
// (BoundaryJoinWriter); BM_JoinInThreeSaves runs the three file-editing
// steps the driver used to run, which load and save the whole file each.
// Files go to TMPDIR, else /tmp.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "converter/generator/BoundaryJoin.h"
#include "converter/generator/BoundaryJoinWriter.h"
#include "converter/generator/TavoAssembler.h"

namespace {

constexpr uint32_t kRecordBytes = 4u << 20;
constexpr uint32_t kRecords = 25;
constexpr int kRuns = 7;

double median(std::vector<double> times) {
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

std::string folder() {
  const char* base = std::getenv("TMPDIR");
  return base && *base ? base : "/tmp";
}

bool write_container(const std::string& path, bool version8) {
  static const std::vector<uint8_t> payload = [] {
    std::vector<uint8_t> bytes(kRecordBytes);
    std::mt19937 rng(7);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    return bytes;
  }();
  TavoAssembler a;
  a.set_version8(version8);
  if (!a.open(String(path.c_str(), String::ENC_UTF8), 2)) return false;
  a.set_book_format(2, 65001, 9);
  for (uint32_t i = 0; i < kRecords; ++i)
    if (!a.add_raw_media_record(payload.data(), kRecordBytes)) return false;
  const std::string text = "<p>text</p>";
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  a.write_text_records(bytes, static_cast<uint32_t>(text.size()));
  return a.assemble(bytes, static_cast<uint32_t>(text.size())) && a.save();
}

double g_cat_seconds = 0;
double g_cat_sync_seconds = 0;

void run_cat(benchmark::State& state, bool flush, double& typical) {
  const std::string dir = folder();
  const std::string a = dir + "/joinbench-a.pdb", b = dir + "/joinbench-b.pdb";
  if (!write_container(a, false) || !write_container(b, true)) {
    state.SkipWithError("cannot write the containers");
    return;
  }
  const std::string out = dir + "/joinbench-cat";
  const std::string command =
      "cat '" + a + "' '" + b + "' > '" + out + "'" + (flush ? " && sync '" + out + "'" : "");
  const std::string settle = "rm -f '" + out + "' && sync";
  std::vector<double> times;
  for (auto _ : state) {
    if (std::system(settle.c_str()) != 0) state.SkipWithError("sync failed");
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    times.push_back(seconds);
  }
  typical = median(times);
  unlink(out.c_str());
}

void BM_Cat(benchmark::State& state) {
  run_cat(state, false, g_cat_seconds);
}

void BM_CatAndSync(benchmark::State& state) {
  run_cat(state, true, g_cat_sync_seconds);
}

bool join_once(const std::string& front, const std::string& back) {
  BoundaryJoinWriter join;
  return join.join_versions(String(front.c_str(), String::ENC_UTF8),
                            String(back.c_str(), String::ENC_UTF8)) &&
         join.append_eof_record() && join.save();
}

bool join_in_three_saves(const std::string& front, const std::string& back) {
  return f_join_versions(String(front.c_str(), String::ENC_UTF8),
                         String(back.c_str(), String::ENC_UTF8)) &&
         f_append_eof_record(String(front.c_str(), String::ENC_UTF8));
}

void run_join(benchmark::State& state, bool (*join)(const std::string&, const std::string&),
              bool last) {
  const std::string dir = folder();
  const std::string a = dir + "/joinbench-a.pdb", b = dir + "/joinbench-b.pdb";
  const std::string front = dir + "/joinbench-front.pdb", back = dir + "/joinbench-v8.pdb";
  std::vector<double> times;
  for (auto _ : state) {
    const std::string copy =
        "cp '" + a + "' '" + front + "' && cp '" + b + "' '" + back + "' && sync";
    if (std::system(copy.c_str()) != 0) state.SkipWithError("cp failed");
    const auto start = std::chrono::steady_clock::now();
    const bool joined = join(front, back);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    times.push_back(seconds);
    if (!joined) state.SkipWithError("join failed");
  }
  const double typical = median(times);
  if (g_cat_seconds > 0) state.counters["x_cat"] = typical / g_cat_seconds;
  if (g_cat_sync_seconds > 0) state.counters["x_cat_sync"] = typical / g_cat_sync_seconds;
  unlink(front.c_str());
  unlink(back.c_str());
  if (last) {
    unlink(a.c_str());
    unlink(b.c_str());
  }
}

void BM_Join(benchmark::State& state) {
  run_join(state, join_once, false);
}

void BM_JoinInThreeSaves(benchmark::State& state) {
  run_join(state, join_in_three_saves, true);
}

}  // namespace

BENCHMARK(BM_Cat)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatAndSync)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Join)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JoinInThreeSaves)->UseManualTime()->Iterations(kRuns)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
