// libFuzzer target for the XML libraries' message layers: the input's first
// byte chooses the language, the rest is a message as the XML parser or the
// XSLT processor words it (so partly document text). The message is worded
// again from the tables, as the converter's listeners do, and put through
// the cleaner's formatter as its argument. Any crash, hang or sanitizer
// report is a fault.
//
// Run with e.g.
//   msgtext_fuzzer -timeout=10 fuzz/corpus/msgtext
#include <cstdint>
#include <string>
#include <vector>

#include "messages/HtmlCleanerMessages.h"
#include "messages/TidyReportTranslator.h"
#include "messages/XalanMessageLayer.h"
#include "messages/XercesMessageLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int32_t language = data[0] % 12;
  fill_xml_parser_messages(language);
  fill_xslt_messages(language);
  const std::string message(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string parser = translate_xml_parser_text(message);
  const std::string xslt = translate_xslt_text(message);
  const std::vector<std::string> args = {parser, xslt, message};
  const char* format = find_cleaner_format(55, cleaner_table_for_language(language));
  const std::string cleaner = fill_cleaner_format(format ? format : "%s", args);
  return cleaner.size() > kCleanerMessageLimit ? 1 : 0;
}
