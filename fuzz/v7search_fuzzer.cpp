// libFuzzer target for the book text searchers. The first input byte picks
// the searcher (bit 0: plain text), whole words (bit 1), ignoring case
// (bit 2), the direction (bit 3: backwards) and the buffer size (bits 4-7,
// times 3, 0: whole); the second byte the pattern's length (up to 16).
// Then come the pattern and the book's text, read as an in-memory book.
// Every match is asked for in turn. Any crash, leak, hang or sanitizer
// report is a fault.
//
// Run with a memory cap, e.g.
//   v7search_fuzzer -malloc_limit_mb=512 -rss_limit_mb=2048 -timeout=20 fuzz/corpus/v7search
#include <algorithm>
#include <cstdint>
#include <memory>

#include "Foundation/CombStorage.h"
#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/EBookSearcher.h"

namespace {

constexpr int kMaxMatches = 1000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t options = data[0];
  const size_t length = std::min<size_t>(1 + data[1] % 16, size - 2);
  const StrDescriptor pattern(data + 2, static_cast<uint32_t>(length));
  const uint8_t* text = data + 2 + length;
  const size_t text_length = size - 2 - length;
  const size_t piece = (options >> 4) * 3;
  CombStorage<StrDescriptor> pieces;
  const size_t step = piece ? piece : std::max<size_t>(text_length, 1);
  for (size_t at = 0; at < text_length; at += step)
    pieces.push(StrDescriptor(text + at, static_cast<uint32_t>(std::min(step, text_length - at))));
  EBookInMemory book;
  if (pieces.get_count() > 0) book.open(pieces);
  std::unique_ptr<EBookSearcher> searcher;
  if (options & 1)
    searcher = std::make_unique<TXTEBookSearcher>();
  else
    searcher = std::make_unique<HTMLEBookSearcher>();
  searcher->attach(&book);
  const bool back = (options & 8) != 0;
  int32_t kind = back ? EBookSearcher::SEARCH_LAST : EBookSearcher::SEARCH_FIRST;
  uint32_t a = 0, b = EBookSearcher::kEnd, start = 0;
  for (int n = 0; n < kMaxMatches; ++n) {
    const uint32_t before = back ? b : a;
    if (!searcher->full_search(pattern, a, b, start, (options & 2) != 0, (options & 4) != 0, kind))
      break;
    if (back ? b >= before : (a <= before && n > 0)) break;
    if (!back) b = EBookSearcher::kEnd;
  }
  return 0;
}
