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
#include <cstring>
#include <string>

#include "Foundation/SAXParser.h"
#include "Subcommands.h"

namespace {

// Standard output, gathered into blocks: one write per block rather than
// one library call per piece of an event.
class Output {
 public:
  ~Output() { flush(); }
  void put(const char* bytes, size_t n) {
    buffer_.append(bytes, n);
    if (buffer_.size() >= kBlock) flush();
  }
  void put(const char* text) { put(text, std::strlen(text)); }
  // Writes the piece with a backslash as \\ and a line feed as \n.
  void put_escaped(const StrDescriptor& text) {
    const char* d = reinterpret_cast<const char*>(text.get_data());
    const uint32_t n = text.get_length();
    uint32_t run = 0;  // start of the bytes not yet put
    for (uint32_t i = 0; i < n; ++i) {
      if (d[i] != '\\' && d[i] != '\n') continue;
      put(d + run, i - run);
      put(d[i] == '\\' ? "\\\\" : "\\n", 2);
      run = i + 1;
    }
    if (n > run) put(d + run, n - run);
  }
  void flush() {
    if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), stdout);
    buffer_.clear();
  }

 private:
  static constexpr size_t kBlock = 64 * 1024;
  std::string buffer_;
};

class EventPrinter : public ISAXContentHandler {
 public:
  explicit EventPrinter(Output& out) : out_(out) {}
  bool start_document() override { return true; }
  bool end_document(bool /*error*/) override {
    flush_text();
    return true;
  }
  bool start_element(const StrDescriptor& name, const SAXAttributes& attributes) override {
    flush_text();
    line("start ", name);
    for (uint32_t k = 0; k < attributes.get_attribute_count(); ++k) {
      out_.put("attr ", 5);
      out_.put_escaped(attributes.get_name(k));
      if (2 + 2 * k < attributes.get_length()) {
        out_.put("=", 1);
        out_.put_escaped(attributes.get_value(k));
      }
      out_.put("\n", 1);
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
    out_.put(kind);
    out_.put_escaped(text);
    out_.put("\n", 1);
  }
  void flush_text() {
    if (text_.is_empty()) return;
    line("text ", text_);
    text_.empty();
  }
  Output& out_;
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
  Output out;
  EventPrinter printer(out);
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
  out.flush();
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
