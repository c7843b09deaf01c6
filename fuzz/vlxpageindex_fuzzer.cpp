// libFuzzer target for page-index files: arbitrary bytes read as a file;
// an index that reads back answers its queries within its pages, and what
// it writes must read back to an index that writes the same bytes. Memory
// must grow with the page starts present, never with the stored count.
// Any crash or sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   vlxpageindex_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 fuzz/corpus/vlxpageindex
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "VLX/ReaderInternal/DocumentIndex.h"
#include "VLX/ReaderInternal/PositionData.h"

using VLX::ReaderInternal::DocumentIndex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::unique_ptr<DocumentIndex> index(DocumentIndex::deserialize(in));
  if (!index) return 0;
  const int pages = index->getPageCount();
  if (static_cast<size_t>(pages) * 8 > size) std::abort();
  for (int page = 0; page <= pages + 1; ++page) {
    VLX::Reader::Position start;
    if (index->getPositionFromPage(page, start) != (page >= 1 && page <= pages)) std::abort();
    const int found = index->getPageFromPosition(start);
    if (found < 0 || found > pages) std::abort();
  }
  std::ostringstream once;
  if (!index->serialize(once)) std::abort();
  std::istringstream again(once.str());
  std::unique_ptr<DocumentIndex> back(DocumentIndex::deserialize(again));
  if (!back) std::abort();
  std::ostringstream twice;
  if (!back->serialize(twice) || twice.str() != once.str()) std::abort();
  return 0;
}
