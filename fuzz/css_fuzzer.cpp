// libFuzzer target for the CSS engine under a version-8 recording context:
// the input, read as UTF-8 style-sheet text, goes through the rule-text
// parser (imports, media lists, url() and data: rewriting, the property
// rule table), the declaration reader as a style attribute, an @font-face
// block, the url and quote readers and both escaping functions. The first
// byte picks options: bit 0 fixed-layout book, bit 1 font collect mode,
// bit 2 UTF-16 text. The book folder does not exist, so no reference
// reaches a file of the machine; files made from data: URIs are removed
// after each input. Any crash, leak, hang or sanitizer report is a fault.
//
// Run with a memory cap, e.g.
//   css_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 -max_len=8192 fuzz/corpus/css
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "converter/css/CSSFontFace.h"
#include "converter/css/CSSParser.h"
#include "converter/css/CssText.h"
#include "converter/generator/TavoGenProvider.h"

namespace {

// Numbers media and streams in the order asked; removes the temporary
// files it was given.
class FuzzContext : public TavoGenProvider {
 public:
  explicit FuzzContext(bool fixed_layout) : fixed_layout_(fixed_layout) {}
  ~FuzzContext() override {
    for (const std::string& path : temp_files_) ::unlink(path.c_str());
  }
  uint16_t get_media_index(const String&) override { return next_media_++; }
  uint16_t get_checked_media_index(const String&, const String&, int32_t, bool& rejected) override {
    rejected = false;
    return next_media_++;
  }
  bool add_stream(const String& text, const String& name, int32_t code_page) override {
    return add_stream_record(text, name, code_page) != -1;
  }
  int32_t add_stream_record(const String&, const String&, int32_t) override { return ++streams_; }
  int32_t find_stream(const String&) override { return streams_ > 0 ? 1 : -1; }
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
  bool is_fixed_layout() override { return fixed_layout_; }

 private:
  bool fixed_layout_;
  uint16_t next_media_ = 0;
  int32_t streams_ = 0;
  std::vector<std::string> temp_files_;
};

String text_of(const uint8_t* data, size_t size, bool utf16) {
  String text;
  if (utf16) {
    text.copy(data, static_cast<uint32_t>(size & ~size_t{1}), String::ENC_UTF16);
  } else {
    text.copy(data, static_cast<uint32_t>(size), String::ENC_UTF8);
  }
  text.select_all();
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16)) return 0;
  const uint8_t options = data[0];
  ++data;
  --size;
  const bool utf16 = (options & 4) != 0;
  FuzzContext context((options & 1) != 0);
  CombStorage<String> fonts;
  const String book("/nonexistent-css-fuzz-book/", String::ENC_UTF8);
  const String file("/nonexistent-css-fuzz-book/OEBPS/s.css", String::ENC_UTF8);
  {
    CSSParser engine(0, &context, nullptr);
    engine.set_book_folder(book);
    engine.set_base_path(file);
    if ((options & 2) != 0) engine.set_font_collect_list(&fonts);

    String sheet = text_of(data, size, utf16);
    uint32_t lines = 0;
    engine.parse_rules(sheet, &lines, file, String::ENC_UTF8);

    String attribute = text_of(data, size, utf16);
    CSSRule rule(&engine);
    int32_t offset = 0;
    engine.parse_declarations(attribute, rule, &offset, file, &lines);

    String block = text_of(data, size, utf16);
    CSSFontFace font_face(file, &context);
    engine.parse_font_face_declarations(block, font_face, file, &lines);

    String out;
    const String source = text_of(data, size, utf16);
    (void)f_css_unescape(source, out);
    (void)f_css_escape(source, out);
    String url = text_of(data, size, utf16);
    url.set_cursor(-1);
    StringSelector range;
    bool quoted = false;
    (void)f_css_read_url(url, &range, &quoted, &lines);
    String unquoted = text_of(data, size, utf16);
    f_css_unquote(unquoted);
    String stripped = text_of(data, size, utf16);
    f_css_strip_quotes(stripped, false);
  }
  return 0;
}
