// libFuzzer target for the hyphenator: arbitrary bytes are hyphenated as
// UTF-8 text with the built-in English patterns. Hyphenation must succeed;
// for a text without "&" it only inserts "&shy;", so removing every
// "&shy;" from the output must give the input back. Any crash, leak,
// sanitizer report or failed check is a fault.
//
// Run e.g. hyphen_fuzzer -timeout=10 -max_len=4096 fuzz/corpus/hyphen
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "Unicode/String.h"
#include "converter/pipeline/TavoHyphenator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  static std::unique_ptr<HunspellHyphenator> hyphenator(f_create_hyphenator(0x0409));
  if (!hyphenator) std::abort();
  const std::string input(reinterpret_cast<const char*>(data), size);
  String text;
  text.copy(input.data(), static_cast<uint32_t>(input.size()), String::ENC_UTF8);
  text.select_all();
  String out;
  if (!hyphenator->hyphenate(text, out)) std::abort();
  if (input.find('&') != std::string::npos) return 0;
  const std::string result =
      out.get_buffer() != nullptr
          ? std::string(reinterpret_cast<const char*>(out.get_buffer()), out.nb_bytes())
          : std::string();
  std::string plain;
  for (size_t i = 0; i < result.size();) {
    if (result.compare(i, 5, "&shy;") == 0) {
      i += 5;
      continue;
    }
    plain.push_back(result[i++]);
  }
  if (plain != input) std::abort();
  return 0;
}
