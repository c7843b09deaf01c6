// libFuzzer target for the FB2 import: the input is converted as an FB2
// document by the three embedded stylesheets, with validation on for inputs
// whose first byte is even and off otherwise. Any crash, leak, hang or
// sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   fb2_fuzzer -malloc_limit_mb=512 -rss_limit_mb=2048 -timeout=20 fuzz/corpus/fb2
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "converter/importers/FB2Processor.h"

namespace {

// A file of its own, made once and removed at exit (never destroyed: the
// clean-up at exit still reads it).
const std::string& scratch_path() {
  static const std::string* const path = [] {
    char name[] = "/tmp/fb2-fuzz-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) std::abort();
    ::close(fd);
    std::atexit([] { ::unlink(scratch_path().c_str()); });
    return new std::string(name);
  }();
  return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(scratch_path().c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  String path(scratch_path().c_str());
  path.set_encoding(String::ENC_UTF8);
  path.select_all();
  const bool no_validation = size > 0 && (data[0] & 1) != 0;
  {
    // The work folder is a new temporary folder, removed with the processor.
    FB2Processor processor(nullptr);
    String opf;
    (void)processor.convert(path, opf, false, no_validation, true);
  }
  return 0;
}
