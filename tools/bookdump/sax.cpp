// bookdump sax FILE
//
// Streams a UTF-8 XML file through SAXParser (in chunks of 4 KiB) and prints
// one line per event:
//   start NAME
//   attr NAME=VALUE     one per attribute, in document order ("attr NAME"
//                       for an attribute written without a value)
//   text TEXT           one per run of character data (adjacent runs joined)
//   end NAME
// In every field a backslash is written as \\ and a line feed as \n. A file
// that cannot be read, or a parse error, ends with exit code 1 and
// "bookdump sax: parse error N" on standard error, after the events seen.
#include <cstdio>
#include <string>

#include "Foundation/SAXParser.h"
#include "Subcommands.h"

namespace {

void print_escaped(const StrDescriptor& text) {
  const unsigned char* d = text.get_data();
  for (uint32_t i = 0; i < text.get_length(); ++i) {
    if (d[i] == '\\')
      std::fputs("\\\\", stdout);
    else if (d[i] == '\n')
      std::fputs("\\n", stdout);
    else
      std::putchar(d[i]);
  }
}

class EventPrinter : public ISAXContentHandler {
 public:
  bool start_document() override { return true; }
  bool end_document(bool /*error*/) override {
    flush_text();
    return true;
  }
  bool start_element(const StrDescriptor& name, const SAXAttributes& attributes) override {
    flush_text();
    line("start ", name);
    for (uint32_t k = 0; k < attributes.get_attribute_count(); ++k) {
      std::fputs("attr ", stdout);
      print_escaped(attributes.get_name(k));
      if (2 + 2 * k < attributes.get_length()) {
        std::putchar('=');
        print_escaped(attributes.get_value(k));
      }
      std::putchar('\n');
    }
    return true;
  }
  bool end_element(const StrDescriptor& name) override {
    flush_text();
    line("end ", name);
    return true;
  }
  bool characters(const StrDescriptor& text) override { return text_.concat(text); }

 private:
  void line(const char* kind, const StrDescriptor& text) {
    std::fputs(kind, stdout);
    print_escaped(text);
    std::putchar('\n');
  }
  void flush_text() {
    if (text_.is_empty()) return;
    line("text ", text_);
    text_.empty();
  }
  StrDescriptor text_;
};

}  // namespace

int bookdump_sax(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: bookdump sax FILE\n");
    return 2;
  }
  FILE* in = std::fopen(argv[0], "rb");
  if (!in) {
    std::fprintf(stderr, "bookdump sax: cannot open %s\n", argv[0]);
    return 1;
  }
  EventPrinter printer;
  SAXParser parser(printer);
  bool ok = parser.Initialize(0);
  unsigned char chunk[4096];
  std::size_t n;
  while (ok && (n = std::fread(chunk, 1, sizeof chunk, in)) > 0)
    ok = parser.Write(chunk, static_cast<uint32_t>(n)) == n;
  const bool read_error = std::ferror(in) != 0;
  std::fclose(in);
  if (read_error) parser.Abort(0);
  ok = parser.Close() && ok && !read_error;
  if (std::fflush(stdout) != 0) return 1;
  if (read_error) {
    std::fprintf(stderr, "bookdump sax: cannot read %s\n", argv[0]);
    return 1;
  }
  if (!ok) {
    std::fprintf(stderr, "bookdump sax: parse error %d\n",
                 static_cast<int>(parser.get_parse_error()));
    return 1;
  }
  return 0;
}
