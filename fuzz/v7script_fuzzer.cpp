// libFuzzer target for the version-7 builder's script checks: the input is
// script text. It is cleaned in full mode and in strip-only mode (with and
// without the carried in-comment flag), then analysed: function
// definitions collected and the called name read. Every function found
// must lie inside the cleaned text. Any crash, leak, hang or sanitizer
// report is a fault.
//
// Run with a memory cap, e.g.
//   v7script_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 fuzz/corpus/v7script
#include <cstdint>
#include <cstdlib>

#include "Foundation/Error.h"
#include "Unicode/String.h"
#include "converter/v7builder/HtmlParser.h"
#include "converter/v7builder/ScriptChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  String source;
  if (!source.copy(data, static_cast<uint32_t>(size), String::ENC_UTF8)) return 0;
  source.select_all();
  Error owner;
  String out;
  for (const bool strip_only : {false, true}) {
    int32_t line = 1;
    (void)HtmlParser::clean_script_text(source, line, out, owner, nullptr, strip_only);
    bool in_comment = size > 0 && (data[0] & 1) != 0;
    (void)HtmlParser::clean_script_text(source, line, out, owner, &in_comment, strip_only);
  }
  JavascriptFunctionsAnalyser analyser;
  analyser.analyse(source, 1, owner);
  const uint32_t length = analyser.get_text().nb_bytes();
  for (const auto& function : analyser.get_functions())
    if (function.start >= function.end || function.end > length) std::abort();
  String name;
  analyser.extract_call(name, 1);
  return 0;
}
