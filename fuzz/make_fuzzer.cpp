// libFuzzer target for the make engine: the input is loaded as an extended
// package, its make requests collected and resolved (plugins asked for
// their products, the steps ordered) and the builder's manifest queried.
// Nothing is executed. Any crash, leak, hang or sanitizer report is a
// fault.
//
// Run with a memory cap, e.g.
//   make_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 fuzz/corpus/make
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "converter/driver/XOPFBuilder.h"
#include "converter/driver/XmlMake.h"

namespace {

// The package file of this process, rewritten for every input.
const std::string& scratch_path() {
  // The package's cache folder (its name less the extension, with
  // "_opfcache") is removed when the process ends.
  static const struct Scratch {
    std::string stem = "/tmp/make_fuzzer_" + std::to_string(getpid());
    std::string path = stem + ".opf";
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove_all(stem + "_opfcache", ignored);
    }
  } scratch;
  return scratch.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(scratch_path().c_str(), "wb");
  if (!f) return 0;
  if (size != 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
  {
    XOPFBuilder builder;
    if (builder.load(String(scratch_path().c_str()))) {
      builder.needs_build();
      const int32_t count = builder.count_items();
      String id, href, type;
      for (int32_t n = 0; n < count && n < 4096; ++n)
        builder.get_item_at(static_cast<uint32_t>(n), id, href, type);
      XmlMake& make = builder.get_make();
      for (const XmlMakeStepKey& key : make.get_build_order()) make.get_step_position(key);
    }
  }
  std::remove(scratch_path().c_str());
  return 0;
}
