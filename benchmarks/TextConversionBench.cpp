// The base library's UTF-8 and UTF-16 conversions over 8 MB of the corpus
// books' text, beside iconv converting the same text (its output buffer
// allocated per run, as the conversions allocate theirs).
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ZTM/FoundationInternal/StringConversion.h"
#include "support/BookCorpus.h"
#include "support/ScratchFolder.h"

namespace {

// Times the library and iconv in both directions between UTF-8 and UTF-16 over one shared text.
// The text is prepared once, on the first call of corpus(), which ready() makes before a timed
// loop starts. It is held in both encodings, and the UTF-16 form is made from the UTF-8 one by the
// library's own conversion, so both directions work on the same characters. A non-empty error
// string makes each benchmark report it and return without measuring.
constexpr size_t kTextSize = 8u << 20;

// Converts with iconv into a new buffer; the number of bytes written, or 0
// when iconv refused the text.
size_t iconvConvert(const char* to, const char* from, const char* in, size_t inBytes,
                    std::unique_ptr<char[]>& out, size_t outCapacity) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  out.reset(new char[outCapacity]);
  char* src = const_cast<char*>(in);
  char* dst = out.get();
  size_t left = inBytes, room = outCapacity;
  // iconv moves dst forward and counts room down as it writes, so the bytes written are the
  // capacity less what is left. A buffer that is too small also gives -1, so callers must pass the
  // worst-case size.
  const size_t result = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  return result == static_cast<size_t>(-1) ? 0 : outCapacity - room;
}

struct CorpusText {
  std::string utf8;
  std::vector<unsigned short> utf16;  // with its 0 unit
  std::string error;

  CorpusText() {
    testsupport::ScratchFolder folder("ztm-bench");
    std::vector<std::string> documents;
    if (!testsupport::unpack_book_documents(testsupport::book_corpus_dir(), folder.path(),
                                            documents, error))
      return;
    // Documents that iconv takes as UTF-8, repeated up to the size.
    std::string text;
    for (const std::string& d : documents) {
      std::ifstream in(d, std::ios::binary);
      std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::unique_ptr<char[]> check;
      // The conversions take zero-terminated text, so a document with a 0 byte inside would end
      // the whole text early. An empty document converts to 0 bytes and is left out too.
      if (doc.find('\0') == std::string::npos &&
          iconvConvert("UTF-16LE", "UTF-8", doc.data(), doc.size(), check, doc.size() * 2 + 2))
        text += doc;
    }
    // Without this check the loop below would add nothing and never reach the size.
    if (text.empty()) {
      error = "no UTF-8 documents in the corpus";
      return;
    }
    while (utf8.size() < kTextSize) utf8 += text;
    utf8.resize(kTextSize);
    // Cut back to a character boundary.
    while (!utf8.empty() && (static_cast<unsigned char>(utf8.back()) & 0xC0) == 0x80)
      utf8.pop_back();
    // The loop above has removed the trailing continuation bytes, which leaves their lead byte to
    // drop. For a cut after E6 97, 97 goes in the loop and E6 here. A complete multi-byte
    // character at the end is dropped the same way.
    if (!utf8.empty() && static_cast<unsigned char>(utf8.back()) >= 0xC0) utf8.pop_back();
    std::unique_ptr<unsigned short[]> units(ZTM::FoundationInternal::utf8ToUtf16(utf8.c_str()));
    for (const unsigned short* p = units.get(); *p; ++p) utf16.push_back(*p);
    utf16.push_back(0);
  }
};

const CorpusText& corpus() {
  static const CorpusText text;
  return text;
}

bool ready(benchmark::State& state) {
  if (!corpus().error.empty()) state.SkipWithError(corpus().error.c_str());
  return corpus().error.empty();
}

void BM_utf8ToUtf16(benchmark::State& state) {
  if (!ready(state)) return;
  for (auto _ : state) {
    std::unique_ptr<unsigned short[]> out(
        ZTM::FoundationInternal::utf8ToUtf16(corpus().utf8.c_str()));
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus().utf8.size()));
}
BENCHMARK(BM_utf8ToUtf16)->Unit(benchmark::kMillisecond);

void BM_iconvUtf8ToUtf16(benchmark::State& state) {
  if (!ready(state)) return;
  const std::string& in = corpus().utf8;
  for (auto _ : state) {
    std::unique_ptr<char[]> out;
    // Two output bytes per input byte are enough: one to three UTF-8 bytes become one 2-byte unit,
    // and four become two units.
    benchmark::DoNotOptimize(
        iconvConvert("UTF-16LE", "UTF-8", in.data(), in.size(), out, in.size() * 2 + 2));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_iconvUtf8ToUtf16)->Unit(benchmark::kMillisecond);

void BM_utf16ToUtf8(benchmark::State& state) {
  if (!ready(state)) return;
  for (auto _ : state) {
    std::unique_ptr<char[]> out(ZTM::FoundationInternal::utf16ToUtf8(corpus().utf16.data()));
    benchmark::DoNotOptimize(out.get());
  }
  // Counted in UTF-8 bytes although the input is UTF-16, so the rates of both directions can be
  // compared.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus().utf8.size()));
}
BENCHMARK(BM_utf16ToUtf8)->Unit(benchmark::kMillisecond);

void BM_iconvUtf16ToUtf8(benchmark::State& state) {
  if (!ready(state)) return;
  const auto& in = corpus().utf16;
  // The closing 0 unit is left out, as iconv would convert it like any other character.
  const size_t inBytes = (in.size() - 1) * 2;
  for (auto _ : state) {
    std::unique_ptr<char[]> out;
    // A single unit needs at most 3 UTF-8 bytes, and a surrogate pair needs 4 for its two units.
    benchmark::DoNotOptimize(iconvConvert("UTF-8", "UTF-16LE",
                                          reinterpret_cast<const char*>(in.data()), inBytes, out,
                                          in.size() * 3 + 1));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * corpus().utf8.size()));
}
BENCHMARK(BM_iconvUtf16ToUtf8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
