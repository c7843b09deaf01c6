// libFuzzer target for element styling: a style sheet and a markup
// document (the input cut at its first zero byte; without one, the first
// half is the sheet) go through the CSS engine's rule parser, then every
// element of the document is styled (CSSParser::apply_to_tag), written
// back as version-7 markup (CSSTagStyle::write_html) when the first byte's
// bit 0 is set, and popped every other element (bit 1: never popped, the
// engine's destructor frees the stack). Bit 2 runs under a version-8
// recording build (style attributes then rewrite their url() values, the
// book folder does not exist). Any crash, leak, hang or sanitizer report
// is a fault.
//
// Run with a memory cap, e.g.
//   styles_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 -max_len=8192
//   fuzz/corpus/styles
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Foundation/ParsedString.h"
#include "Foundation/XmlParser.h"
#include "converter/css/CSSParser.h"
#include "converter/generator/TavoGenProvider.h"

namespace {

class FuzzContext : public TavoGenProvider {
 public:
  ~FuzzContext() override {
    for (const std::string& path : temp_files_) ::unlink(path.c_str());
  }
  uint16_t get_media_index(const String&) override { return 1; }
  uint16_t get_checked_media_index(const String&, const String&, int32_t, bool& rejected) override {
    rejected = false;
    return 2;
  }
  bool add_stream(const String&, const String&, int32_t) override { return true; }
  int32_t add_stream_record(const String&, const String&, int32_t) override { return 1; }
  int32_t find_stream(const String&) override { return 1; }
  void set_media_collection(MediaCollection*) override {}
  void add_temp_file(const String& path) override {
    String copy(path);
    copy.select_all();
    if (copy.nb_bytes() != 0)
      temp_files_.emplace_back(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
  }
  MediaCollection* get_media_collection() override { return nullptr; }
  bool is_version8() override { return true; }
  bool get_build_flag() override { return false; }
  bool is_fixed_layout() override { return false; }

 private:
  std::vector<std::string> temp_files_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const uint8_t options = data[0];
  ++data;
  --size;
  const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  const size_t cut = zero != nullptr ? static_cast<size_t>(zero - data) : size / 2;
  const size_t rest = zero != nullptr ? cut + 1 : cut;

  FuzzContext context;
  CSSParser engine(0, (options & 4) != 0 ? &context : nullptr, nullptr);
  engine.set_book_folder(String("/nonexistent-css-fuzz-book/", String::ENC_UTF8));
  engine.set_base_path(String("/nonexistent-css-fuzz-book/a.xhtml", String::ENC_UTF8));
  String sheet;
  sheet.copy(data, static_cast<uint32_t>(cut), String::ENC_UTF8);
  sheet.select_all();
  engine.parse_rules(sheet, nullptr, String("/nonexistent-css-fuzz-book/s.css"), String::ENC_UTF8);
  engine.add_pre_margin_rule(String::ENC_UTF8);

  XmlParser document;
  ParsedString markup;
  markup.copy(data + rest, static_cast<uint32_t>(size - rest), String::ENC_UTF8);
  markup.select_all();
  markup.set_cursor(-1);
  document.parse(markup);
  const bool write_back = (options & 1) != 0;
  const bool keep = (options & 2) != 0;
  uint32_t styled = 0;
  for (uint32_t n = 1; n < document.nb_nodes(); ++n) {
    if (!document.get_node(n).is_element()) continue;
    if (engine.apply_to_tag(document, n, write_back) && !keep && (++styled % 2) == 0)
      engine.pop_tag_style();
  }
  String out;
  document.get_full_content(0, out, true, String::ENC_UTF8);
  return 0;
}
