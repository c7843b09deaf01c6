// libFuzzer target for the HTML cleaner: arbitrary bytes (after the first)
// are cleaned as UTF-8 text, with tag repair or keeping the tags (bit 0 of
// the first byte) and with English hyphenation (bit 1). The cleaner must
// either refuse the text (no body: error 19001, the text unchanged) or
// write a document that ends with exactly one "</html>" at its end. Any
// crash, leak, sanitizer report or failed check is a fault.
//
// Run with a memory cap, e.g.
//   cleaner_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 -max_len=16384
//   fuzz/corpus/cleaner
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Foundation/ErrorSink.h"
#include "Unicode/String.h"
#include "converter/generator/EntryFunctions.h"

namespace {

// Keeps the cleaner's warnings out of the fuzzer's output.
class QuietSink : public ErrorSink {
 public:
  void report_error(int32_t, uint32_t, uint32_t, uint32_t) override {}
  void report_warning(int32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void report_info(int32_t, uint32_t, uint32_t, uint32_t) override {}
  int register_name(const String&, EIdPersistance) override { return 0; }
  void flush() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  static QuietSink sink;
  f_set_error_handler(&sink);
  const uint8_t mode = data[0] & 1;
  const uint8_t hyphenate = (data[0] >> 1) & 1;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  String text;
  text.copy(input.data(), static_cast<uint32_t>(input.size()), String::ENC_UTF8);
  text.select_all();
  const int32_t result = f_clean_html_text(text, mode, 0x0409, hyphenate);
  const std::string out =
      text.get_buffer() != nullptr
          ? std::string(reinterpret_cast<const char*>(text.get_buffer()), text.nb_bytes())
          : std::string();
  if (result == 19001) {
    if (out != input) std::abort();
  } else if (result == 0) {
    if (out.size() < 7 || out.compare(out.size() - 7, 7, "</html>") != 0) std::abort();
  } else {
    std::abort();
  }
  f_set_error_handler(nullptr);
  return 0;
}
