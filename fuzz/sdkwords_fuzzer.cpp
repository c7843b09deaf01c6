// libFuzzer target for the content SDK's word iteration: the input is the
// text of an in-memory book (markup or plain text, by its content), walked
// word by word forwards and backwards with the version-7 and the version-8
// rules, and entered at a few positions. Any crash, leak or sanitizer
// report is a fault.
//
//   sdkwords_fuzzer -malloc_limit_mb=256 -timeout=10 fuzz/corpus/sdkwords
#include <cstdint>

#include "Foundation/StrDescriptor.h"
#include "TavoFormat/EBookInMemory.h"
#include "tavo8sdk/ZQ8WordIterator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  EBookInMemory book;
  // Two pieces, so that lexemes also run across a buffer boundary.
  const uint32_t half = static_cast<uint32_t>(size / 2);
  const char* text = reinterpret_cast<const char*>(data);
  if (!book.open(StrDescriptor(text, half)) ||
      !book.open(StrDescriptor(text + half, static_cast<uint32_t>(size) - half)))
    return 0;
  for (bool version7 : {true, false}) {
    ZQ8WordIterator::WordIteratorPDB words(book);
    words.setWordParserInstance(new ZQ8WordIterator::WordParser(book, version7));
    if (!version7) words.setBlockCacheValues(100, 100);
    int steps = 0;
    for (words.GoTo(0); words.IsValid() && steps < 100000; words.Next()) ++steps;
    words.GoTo(static_cast<uint32_t>(size));
    for (words.Previous(); words.IsValid() && steps < 200000; words.Previous()) ++steps;
    for (uint32_t p : {1u, half, static_cast<uint32_t>(size) - 1}) {
      words.GoTo(p);
      if (words.IsValid()) (void)words.GetItem().text.size();
      words.Previous();
    }
  }
  return 0;
}
