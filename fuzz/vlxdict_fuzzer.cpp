// libFuzzer target for dictionary lookups: arbitrary bytes looked up as a
// word in the dictionary book that VLXDICT_BOOK names (the converted
// package of tests/data/dictlookup by default). A lookup of an open book
// answers an array, never null; every result has a word or an empty one
// and a first position. Any crash or sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   VLXDICT_BOOK=book.tavo vlxdict_fuzzer -malloc_limit_mb=256 fuzz/corpus/vlxdict
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "VLX/ReaderInternal/DictionaryLookup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static VLX::ReaderInternal::DictionaryLookup* lookup = [] {
    auto* opened = new VLX::ReaderInternal::DictionaryLookup();
    const char* book = std::getenv("VLXDICT_BOOK");
    if (!book || !opened->open(book)) std::abort();
    return opened;
  }();
  const std::string word(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<ZTM::Foundation::IArray<VLX::Reader::IDictionaryResult>> results(
      lookup->createLookupResults(word.c_str()));
  if (!results) std::abort();
  for (unsigned long i = 0; i < results->getCount(); ++i)
    if (!results->getItem(i).getDictionaryWord()) std::abort();
  return 0;
}
