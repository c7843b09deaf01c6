// libFuzzer target for the source packer's two reference scanners: the
// input, after its first byte, is scanned as a style sheet and, written to
// a file, as a markup document (the first byte's low bit puts a UTF-8
// byte-order mark before it). Every reference reported must be the text
// found at its position in the file. Any crash, leak, sanitizer report or
// failed check is a fault.
//
// Run with a memory cap, e.g.
//   srcscan_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 -max_len=8192
//   fuzz/corpus/srcscan
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "converter/pipeline/SourceAdderHelper.h"

namespace {

class QuietSink : public ErrorSink {
 public:
  void report_error(int32_t, uint32_t, uint32_t, uint32_t) override {}
  void report_warning(int32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void report_info(int32_t, uint32_t, uint32_t, uint32_t) override {}
  int register_name(const String&, EIdPersistance) override { return -1; }
  void flush() override {}
};

void check(const std::string& file, const std::vector<Url_position_pair>& found) {
  for (const Url_position_pair& pair : found) {
    if (pair.position < 0 || static_cast<size_t>(pair.position) > file.size() ||
        file.compare(static_cast<size_t>(pair.position), pair.url.size(), pair.url) != 0)
      std::abort();
  }
}

const std::string& scratch_file() {
  // Never destroyed: the clean-up at exit still reads it.
  static const std::string* const path = [] {
    char name[] = "/tmp/srcscan-fuzz-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) std::abort();
    ::close(fd);
    std::atexit([] { ::unlink(scratch_file().c_str()); });
    return new std::string(name);
  }();
  return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  QuietSink sink;
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&sink);
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<Url_position_pair> found;
  f_scan_css_references(text, 0, found);
  check(text, found);

  const std::string file =
      ((data[0] & 1) != 0 ? std::string("\xEF\xBB\xBF") : std::string()) + text;
  std::ofstream(scratch_file(), std::ios::binary | std::ios::trunc) << file;
  XMLSourceAdderHelper markup;
  found.clear();
  int32_t code_page = -1;
  String path(scratch_file().c_str(), String::ENC_UTF8);
  if (markup.collect_references(path, found, code_page)) check(file, found);
  CSSSourceAdderHelper css;
  found.clear();
  if (css.collect_references(path, found, code_page)) check(file, found);
  f_set_error_handler(previous);
  return 0;
}
