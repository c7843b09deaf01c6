// Windows-1252 <-> UTF-8 conversion of 10 MB of text: the framework's own
// table-driven conversions against glibc's iconv on the same data.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Unicode/CodePages.h"

namespace {

// The same prose goes through both converters in both directions: western_text makes the
// Windows-1252 bytes once, and utf8_text derives its input from them with the framework's own
// conversion. Output buffers are allocated ahead of the timed loops, so only the conversion is
// measured. Throughput is counted in Windows-1252 bytes even when the input is UTF-8, which keeps
// the four figures comparable.
constexpr std::size_t kTextSize = 10 * 1024 * 1024;

// Western prose with accented letters and the 0x80-0x9F punctuation.
const std::string& western_text() {
  static const std::string text = [] {
    const std::string line =
        "Caf\xE9 cr\xE8me \x93quoted\x94 na\xEFve \x96 d\xE9j\xE0 vu, \x80 12 \x85 "
        "The quick brown fox jumps over the lazy dog.\r\n";
    std::string out;
    // The loop can overshoot by less than one line, hence the extra room; resize then cuts to the
    // exact size. A cut inside a line is harmless because each character is one byte.
    out.reserve(kTextSize + line.size());
    while (out.size() < kTextSize) out += line;
    out.resize(kTextSize);
    return out;
  }();
  return text;
}

const std::string& utf8_text() {
  static const std::string text = [] {
    const std::string& src = western_text();
    // Three bytes per input byte is the worst case: 0x80, the euro sign, becomes E2 82 AC.
    std::vector<char> out(src.size() * 3);
    // Goes in as the buffer's capacity and comes back as the number of bytes written, which gives
    // the string its length below.
    uint32_t room = static_cast<uint32_t>(out.size());
    f_convert_to_utf8(src.data(), static_cast<uint32_t>(src.size()), 1252, out.data(), room);
    return std::string(out.data(), room);
  }();
  return text;
}

void BM_Cp1252ToUtf8(benchmark::State& state) {
  const std::string& src = western_text();
  std::vector<char> out(src.size() * 3);
  for (auto _ : state) {
    // Set again in each pass, because the call before has overwritten it with the length of its
    // output.
    uint32_t room = static_cast<uint32_t>(out.size());
    if (f_convert_to_utf8(src.data(), static_cast<uint32_t>(src.size()), 1252, out.data(), room))
      state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * src.size());
}
BENCHMARK(BM_Cp1252ToUtf8)->Unit(benchmark::kMillisecond);

void BM_Utf8ToCp1252(benchmark::State& state) {
  const std::string& src = utf8_text();
  std::vector<char> out(src.size());
  for (auto _ : state) {
    uint32_t room = static_cast<uint32_t>(out.size());
    if (f_convert_from_utf8(src.data(), static_cast<uint32_t>(src.size()), 1252, out.data(), room))
      state.SkipWithError("conversion failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * western_text().size());
}
BENCHMARK(BM_Utf8ToCp1252)->Unit(benchmark::kMillisecond);

void run_iconv(benchmark::State& state, const char* to, const char* from, const std::string& src,
               std::size_t out_size) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    state.SkipWithError("iconv_open failed");
    return;
  }
  std::vector<char> out(out_size);
  for (auto _ : state) {
    // With null buffers iconv only returns the descriptor to its initial state, so that passes do
    // not affect each other.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // iconv moves the pointers and lowers the counts as it goes, so all four start afresh in each
    // pass. The cast only suits its signature; the input is not written to.
    char* in = const_cast<char*>(src.data());
    std::size_t in_left = src.size();
    char* o = out.data();
    std::size_t out_left = out.size();
    if (iconv(cd, &in, &in_left, &o, &out_left) == static_cast<std::size_t>(-1))
      state.SkipWithError("iconv failed");
    benchmark::DoNotOptimize(out.data());
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * western_text().size());
}

void BM_IconvCp1252ToUtf8(benchmark::State& state) {
  run_iconv(state, "UTF-8", "CP1252", western_text(), western_text().size() * 3);
}
BENCHMARK(BM_IconvCp1252ToUtf8)->Unit(benchmark::kMillisecond);

void BM_IconvUtf8ToCp1252(benchmark::State& state) {
  // One output byte per character is exactly enough here, since the UTF-8 text was made from that
  // many Windows-1252 bytes.
  run_iconv(state, "CP1252", "UTF-8", utf8_text(), western_text().size());
}
BENCHMARK(BM_IconvUtf8ToCp1252)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
