// libFuzzer target for the SVG conversion. The first byte chooses the path
// the rest takes: 's' an SVG file converted by SvgParser, 'z' the bytes of
// an SVGZ file (inflated within the limits; bombs belong in the corpus),
// anything else markup of a content file whose inline svg and references
// the SVG listener converts. The private book folder holds a second SVG
// file that refers back to the fuzzed one, an image and a style sheet, so
// that nesting, cycles, images and CSS are all reached. After each run the
// thread's stack of files in progress must be empty and every registered
// stream's number valid.
//
// Run with a memory cap, e.g.
//   svg_fuzzer -malloc_limit_mb=256 -rss_limit_mb=1024 -timeout=10 -max_len=16384
//   fuzz/corpus/svg
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Foundation/ErrorSink.h"
#include "Foundation/XmlOutput.h"
#include "converter/generator/TavoGenProvider.h"
#include "converter/pipeline/HTMLStreamParser.h"
#include "converter/pipeline/SVGListener.h"
#include "converter/pipeline/SvgParser.h"

namespace {

class QuietSink : public ErrorSink {
 public:
  void report_error(int32_t, uint32_t, uint32_t, uint32_t) override {}
  void report_warning(int32_t, uint32_t, uint32_t, uint32_t, uint32_t) override {}
  void report_info(int32_t, uint32_t, uint32_t, uint32_t) override {}
  int register_name(const String&, EIdPersistance) override { return -1; }
  void flush() override {}
};

std::string bytes_of(const String& s) {
  return s.get_buffer() ? std::string(reinterpret_cast<const char*>(s.get_buffer()), s.nb_bytes())
                        : std::string();
}

// Streams kept by name, numbered from 1.
class FuzzContext : public TavoGenProvider {
 public:
  uint16_t get_media_index(const String&) override { return 3; }
  uint16_t get_checked_media_index(const String&, const String&, int32_t, bool& rejected) override {
    rejected = false;
    return 4;
  }
  bool add_stream(const String& text, const String& name, int32_t cp) override {
    return add_stream_record(text, name, cp) != -1;
  }
  int32_t add_stream_record(const String&, const String& name, int32_t) override {
    const std::string key = bytes_of(name);
    if (!key.empty() && find(key) != -1) return find(key);
    names.push_back(key);
    return static_cast<int32_t>(names.size());
  }
  int32_t find_stream(const String& name) override { return find(bytes_of(name)); }
  void set_media_collection(MediaCollection*) override {}
  void add_temp_file(const String&) override {}
  MediaCollection* get_media_collection() override { return nullptr; }
  bool is_version8() override { return true; }
  bool get_build_flag() override { return false; }
  bool is_fixed_layout() override { return false; }

  std::vector<std::string> names;

 private:
  int32_t find(const std::string& key) const {
    for (size_t i = 0; i < names.size(); ++i)
      if (!key.empty() && names[i] == key) return static_cast<int32_t>(i + 1);
    return -1;
  }
};

const std::string& book_folder() {
  // Never destroyed: the clean-up at exit still reads it.
  static const std::string* const folder = [] {
    char name[] = "/tmp/svg-fuzz-XXXXXX";
    if (::mkdtemp(name) == nullptr) std::abort();
    const std::string path(name);
    std::ofstream(path + "/b.svg") << "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                      "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><use "
                                      "xlink:href=\"f.svg#a\"/><style>g{}</style></svg>";
    std::ofstream(path + "/p.png") << "png";
    std::ofstream(path + "/s.css") << "g { fill: url(b.svg) }";
    std::atexit([] {
      const std::string& f = book_folder();
      for (const char* file : {"/b.svg", "/p.png", "/s.css", "/f.svg", "/f.svgz"})
        ::unlink((f + file).c_str());
      ::rmdir(f.c_str());
    });
    return new std::string(path);
  }();
  return *folder;
}

String utf8_string(const std::string& text) {
  String out;
  out.copy(text.data(), static_cast<uint32_t>(text.size()), String::ENC_UTF8);
  out.select_all();
  return out;
}

void run_markup(FuzzContext& context, const uint8_t* data, size_t size) {
  SVGListener listener(&context, nullptr);
  HTMLStreamParser parser;
  String text;
  text.copy(data, static_cast<uint32_t>(size), String::ENC_UTF8);
  text.select_all();
  const String path = utf8_string(book_folder() + "/c.xhtml");
  f_set_parse_document(parser, path, text, String::ENC_UTF8);
  parser.declare_structured_tag(String("svg", String::ENC_UTF8));
  parser.declare_structured_tag(String("style", String::ENC_UTF8));
  listener.set_document_path(path);
  String out;
  Writable sink(nullptr, out, String::ENC_UTF8, XmlParser::WRITE_SKIP_ERASED);
  while (f_parse_next_node(parser)) {
    const XmlNode& root = parser.get_node(0);
    std::vector<uint32_t> children;
    for (uint32_t i = 0; i < root.nb_children(); ++i) children.push_back(root.child(i));
    for (const uint32_t child : children) {
      bool removed = false;
      listener.on_node(parser, parser.get_node(child), child, &removed);
    }
    if (listener.is_pending()) listener.flush(parser);
    f_write_document(parser, sink);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  QuietSink sink;
  ErrorSink* previous = f_get_error_handler();
  f_set_error_handler(&sink);
  {
    FuzzContext context;
    const char mode = static_cast<char>(data[0]);
    if (mode == 's' || mode == 'z') {
      const std::string file = book_folder() + (mode == 's' ? "/f.svg" : "/f.svgz");
      std::ofstream(file, std::ios::binary)
          .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
      SvgParser svg(String::ENC_UTF8, &context);
      int32_t stream = -2;
      svg.convert_file(utf8_string(file), &stream);
      if (stream < -1 || stream > static_cast<int32_t>(context.names.size())) std::abort();
      ::unlink(file.c_str());
    } else {
      run_markup(context, data + 1, size - 1);
    }
    if (f_svg_files_in_progress() != 0) std::abort();
  }
  f_set_error_handler(previous);
  return 0;
}
