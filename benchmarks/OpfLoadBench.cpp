// Loading a package of N manifest items (every content document listed
// but every tenth, which load appends to the spine) and walking manifest
// and spine. The walk must stay linear in N: run with N = 12500 .. 50000
// and read the complexity line. BM_XmllintNoout times `xmllint --noout` on
// the same 50,000-item file for comparison.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "converter/driver/OPFParser.h"

namespace {

std::string package_file(int items) {
  const std::string path =
      "/tmp/opf_bench_" + std::to_string(getpid()) + "_" + std::to_string(items) + ".opf";
  std::ofstream out(path, std::ios::binary);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package "
         "xmlns=\"http://www.idpf.org/2007/opf\""
         " xmlns:dc=\"http://purl.org/dc/elements/1.1/\" version=\"3.0\">\n<metadata>"
         "<dc:title>Big</dc:title><dc:language>en</dc:language></metadata>\n<manifest>\n";
  for (int i = 0; i < items; ++i)
    out << "<item id=\"c" << i << "\" href=\"text/chapter%20" << i
        << ".xhtml\" media-type=\"application/xhtml+xml\"/>\n";
  out << "</manifest>\n<spine>\n";
  for (int i = 0; i < items; ++i)
    if (i % 10 != 0) out << "<itemref idref=\"c" << i << "\"/>\n";
  out << "</spine>\n</package>\n";
  return path;
}

void BM_OpfLoadAndWalk(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  const std::string path = package_file(items);
  for (auto _ : state) {
    OPFParser p;
    if (!p.load(String(path.c_str()))) state.SkipWithError("load failed");
    uint32_t pos = 0;
    String href, type, id;
    int spine = 0;
    while (p.get_next_spine_item(pos, href, type, nullptr, nullptr)) ++spine;
    const int32_t count = p.count_items();
    for (int32_t n = 0; n < count; ++n) p.get_item_at(static_cast<uint32_t>(n), id, href, type);
    if (spine != items) state.SkipWithError("spine incomplete");
    benchmark::DoNotOptimize(spine);
  }
  state.SetComplexityN(items);
  std::remove(path.c_str());
}
BENCHMARK(BM_OpfLoadAndWalk)
    ->RangeMultiplier(2)
    ->Range(12500, 50000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_XmllintNoout(benchmark::State& state) {
  const std::string path = package_file(50000);
  const std::string command = "xmllint --noout '" + path + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("xmllint failed");
  std::remove(path.c_str());
}
BENCHMARK(BM_XmllintNoout)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
