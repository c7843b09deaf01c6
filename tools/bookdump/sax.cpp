// bookdump sax FILE
//
// Streams a UTF-8 XML file through SAXParser (in chunks of 4 KiB) and prints
// one line per event:
//   start NAME
//   attr NAME=VALUE     one per attribute, in document order ("attr NAME"
//                       for an attribute written without a value)
//   text TEXT           one per run of character data inside the document
//                       element (adjacent runs joined); text before and
//                       after it (line breaks around the root) is not an
//                       event, as in other SAX readers
//   end NAME
// Line ends are given as other XML readers give them: in text a carriage
// return, alone or before a line feed, is one line feed; in an attribute
// value each of them, a line feed and a tab is a space (a carriage return
// and line feed together one space). The parser hands character references
// over decoded, so a carriage return written &#13; is taken as a line end
// as well. In every field a backslash is written as \\ and a line feed as
// \n. A file
// that cannot be read, or a parse error, ends with exit code 1 and
// "bookdump sax: parse error N" on standard error, after the events seen.
#include <cstdio>
#include <string>

#include "Foundation/SAXParser.h"
#include "Subcommands.h"

namespace {

enum class EField { kName, kText, kAttributeValue };

void print_escaped(const StrDescriptor& text, EField field = EField::kName) {
  const unsigned char* d = text.get_data();
  const uint32_t n = text.get_length();
  for (uint32_t i = 0; i < n; ++i) {
    unsigned char c = d[i];
    if (field != EField::kName && c == '\r') {
      if (i + 1 < n && d[i + 1] == '\n') ++i;
      c = '\n';
    }
    if (field == EField::kAttributeValue && (c == '\n' || c == '\t')) c = ' ';
    if (c == '\\')
      std::fputs("\\\\", stdout);
    else if (c == '\n')
      std::fputs("\\n", stdout);
    else
      std::putchar(c);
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
    ++depth_;
    line("start ", name);
    for (uint32_t k = 0; k < attributes.get_attribute_count(); ++k) {
      std::fputs("attr ", stdout);
      print_escaped(attributes.get_name(k));
      if (2 + 2 * k < attributes.get_length()) {
        std::putchar('=');
        print_escaped(attributes.get_value(k), EField::kAttributeValue);
      }
      std::putchar('\n');
    }
    return true;
  }
  bool end_element(const StrDescriptor& name) override {
    flush_text();
    if (depth_ > 0) --depth_;
    line("end ", name);
    return true;
  }
  bool characters(const StrDescriptor& text) override {
    return depth_ == 0 || text_.concat(text);
  }

 private:
  void line(const char* kind, const StrDescriptor& text, EField field = EField::kName) {
    std::fputs(kind, stdout);
    print_escaped(text, field);
    std::putchar('\n');
  }
  // The joined runs: a line end split between two runs is still one.
  void flush_text() {
    if (text_.is_empty()) return;
    line("text ", text_, EField::kText);
    text_.empty();
  }
  StrDescriptor text_;
  uint32_t depth_ = 0;  // elements open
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
