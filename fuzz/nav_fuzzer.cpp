// libFuzzer target for EPUB 3 navigation documents: the input is read as a
// navigation document for its table of contents and its landmarks (with an
// excluded file), and by the table-of-contents builder. Any crash, leak,
// hang or sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   nav_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 fuzz/corpus/nav
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "converter/importers/Epub3Nav.h"
#include "converter/importers/NCXBuilder.h"

namespace {

const std::string& scratch_path() {
  static const std::string path = "/tmp/nav_fuzzer_" + std::to_string(getpid()) + ".xhtml";
  return path;
}

String u8(const std::string& text) {
  String out(text.c_str());
  out.set_encoding(String::ENC_UTF8);
  out.select_all();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(scratch_path().c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  const String path = u8(scratch_path());
  const std::vector<String> excluded{u8("/tmp/cover.xhtml")};
  {
    Epub3NavTOCParser toc;
    NavTree tree;
    if (toc.load(path, String::ENC_UTF8)) (void)toc.build_nav_tree(kNavTypeToc, tree, excluded);
  }
  {
    Epub3NavLandmarksParser landmarks;
    NavTree tree;
    if (landmarks.load(path, String::ENC_WESTERN))
      (void)landmarks.build_nav_tree(kNavTypeLandmarks, tree, excluded);
  }
  NCXBuilder builder;
  builder.set_excluded_page(u8("/tmp/cover.xhtml"));
  int32_t count = 0;
  (void)builder.load_epub3_nav(path, String::ENC_WESTERN, count);
  std::remove(scratch_path().c_str());
  return 0;
}
