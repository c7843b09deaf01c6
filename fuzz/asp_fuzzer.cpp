// libFuzzer target for server-page templates and stored images: the first
// byte chooses the object's kind (2 template, 3 image, other values as
// they are), the rest is the object, embedded in a book between other text.
// parse_asp must return a code without crashing; a compiled page is listed.
// Any crash, leak, hang or sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   asp_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 fuzz/corpus/asp
#include <cstdint>
#include <string>

#include "TavoFormat/EBookInMemory.h"
#include "TavoFormat/QLVAspParser.h"
#include "TavoFormat/QLVInterpretText.h"
#include "TavoFormat/QLVJavaScript.h"
#include "TavoFormat/ScriptListing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const uint32_t kind = data[0] % 4 == 0 ? 2 : data[0] % 4 == 1 ? 3 : data[0];
  const std::string flow =
      "<p>" + std::string(reinterpret_cast<const char*>(data + 1), size - 1) + "</p>";
  EBookInMemory book;
  if (!book.open(StrDescriptor(flow.data(), static_cast<uint32_t>(flow.size())))) return 0;
  SEmbeddedObjectDesc object{static_cast<EEmbeddedObjectType>(kind), 0, 3,
                             static_cast<uint32_t>(3 + size - 1)};
  QLVInterpretText text;
  ParseError error;
  if (QLVAspInterpretParser::parse_asp(&book, object, text, error) == 0) {
    std::string listing;
    f_list_interpret_text(text, listing);
  }
  return 0;
}
