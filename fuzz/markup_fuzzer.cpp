// libFuzzer target for the markup readers: the input goes through the SAX
// parser (split into two chunks at a point taken from its first byte) and
// through the tolerant parser, with no DTD and with the HTML and book DTDs
// repairing the tree. Any crash, leak, hang or sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   markup_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 -max_len=4096
//     fuzz/corpus/markup
// Inputs of 4 KiB keep it at a few hundred executions a second; the scaling
// of very large documents is covered by benchmarks/HostileMarkupBench.
#include <cstdint>

#include "Foundation/BuiltinDtds.h"
#include "Foundation/ParsedString.h"
#include "Foundation/SAXParser.h"
#include "Foundation/XmlParser.h"

namespace {

// Counts the events so that every one of them is delivered and read.
class CountingHandler : public ISAXContentHandler {
 public:
  bool start_document() override { return true; }
  bool end_document(bool) override { return true; }
  bool start_element(const StrDescriptor& name, const SAXAttributes& attributes) override {
    events_ += name.get_length() + attributes.get_attribute_count();
    return true;
  }
  bool end_element(const StrDescriptor& name) override {
    events_ += name.get_length();
    return true;
  }
  bool characters(const StrDescriptor& text) override {
    events_ += text.get_length();
    return true;
  }
  uint64_t events_ = 0;
};

void run_sax(const uint8_t* data, uint32_t size) {
  CountingHandler handler;
  SAXParser sax(handler);
  if (!sax.Initialize(size)) return;
  const uint32_t split = size ? data[0] % (size + 1) : 0;
  if (sax.Write(data, split) == split) sax.Write(data + split, size - split);
  (void)sax.Close();  // malformed input fails: only crashes count
}

void run_tree(const uint8_t* data, uint32_t size, DTD* dtd, XmlParser::EParserMode mode) {
  XmlParser parser;
  if (dtd) parser.set_dtd(dtd);
  parser.set_mode(mode);
  ParsedString text;
  text.copy(reinterpret_cast<const char*>(data), size, String::ENC_UTF8);
  text.reset();
  parser.parse(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const uint32_t n = static_cast<uint32_t>(size);
  static HTMLDTD* html = [] {
    auto* dtd = new HTMLDTD(true);
    dtd->build();
    return dtd;
  }();
  static QuillstaveDTD* book = [] {
    auto* dtd = new QuillstaveDTD(true);
    dtd->build();
    return dtd;
  }();
  run_sax(data, n);
  run_tree(data, n, nullptr, XmlParser::PARSE_XML);
  run_tree(data, n, html, XmlParser::PARSE_XML);
  run_tree(data, n, book, XmlParser::PARSE_XML);
  return 0;
}
