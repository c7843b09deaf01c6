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
// \n.
//
// A file that cannot be read, or that is not well-formed, ends with exit
// code 1 and one line on standard error, after the events seen:
// "bookdump sax: FILE: not well-formed: WHY". Beside the parser's own
// errors (given with their number), this command checks what the parser
// leaves to its handler, as other SAX readers do: each end tag closes the
// element open last, exactly one document element, no text but blanks
// outside it.
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Foundation/SAXParser.h"
#include "Subcommands.h"
#include "ToolSupport.h"

namespace {

enum class EField { kName, kText, kAttributeValue };

// The bytes each field writes otherwise than as they stand, one bit per
// field: backslash and line feed in all, carriage return in text and
// values, tab in values.
constexpr uint8_t kEscapedInName = 1;
constexpr uint8_t kEscapedInText = 2;
constexpr uint8_t kEscapedInValue = 4;
constexpr auto kEscaped = [] {
  std::array<uint8_t, 256> t{};
  t['\\'] = kEscapedInName | kEscapedInText | kEscapedInValue;
  t['\n'] = kEscapedInName | kEscapedInText | kEscapedInValue;
  t['\r'] = kEscapedInText | kEscapedInValue;
  t['\t'] = kEscapedInValue;
  return t;
}();

// Nonzero when some byte of x equals c (bytes above an equal one may be
// flagged as well).
inline uint64_t has_byte(uint64_t x, uint8_t c) {
  const uint64_t v = x ^ (0x0101010101010101ull * c);
  return (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
}

// Position of the first byte from i on that the field escapes (mask one of
// the kEscapedIn bits); n when none. Eight bytes at a time while none of
// them can be one.
uint32_t next_escaped(const char* d, uint32_t i, uint32_t n, uint8_t mask) {
#if defined(__SSE2__)
  // Sixteen bytes at a time where the instructions exist.
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i carriage_return = _mm_set1_epi8(mask != kEscapedInName ? '\r' : '\n');
  const __m128i tab = _mm_set1_epi8(mask == kEscapedInValue ? '\t' : '\n');
  while (n - i >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, backslash), _mm_cmpeq_epi8(x, line_feed)),
                     _mm_or_si128(_mm_cmpeq_epi8(x, carriage_return), _mm_cmpeq_epi8(x, tab)));
    const int m = _mm_movemask_epi8(hit);
    if (m) return i + static_cast<uint32_t>(__builtin_ctz(static_cast<unsigned>(m)));
    i += 16;
  }
#endif
  while (n - i >= 8) {
    uint64_t x;
    std::memcpy(&x, d + i, 8);
    uint64_t m = has_byte(x, '\\') | has_byte(x, '\n');
    if (mask != kEscapedInName) m |= has_byte(x, '\r');
    if (mask == kEscapedInValue) m |= has_byte(x, '\t');
    if (m) break;
    i += 8;
  }
  while (i < n && !(kEscaped[static_cast<unsigned char>(d[i])] & mask)) ++i;
  return i;
}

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
  // Writes the piece with a backslash as \\ and a line feed as \n; in text
  // and attribute values a carriage return (with a line feed after it) is a
  // line feed first, and in attribute values a line feed or tab is a space.
  void put_escaped(const StrDescriptor& text, EField field = EField::kName) {
    const char* d = reinterpret_cast<const char*>(text.get_data());
    const uint32_t n = text.get_length();
    const bool value = field == EField::kAttributeValue;
    const uint8_t mask = field == EField::kName ? kEscapedInName
                         : value                ? kEscapedInValue
                                                : kEscapedInText;
    uint32_t run = 0;  // start of the bytes not yet put
    for (uint32_t i = next_escaped(d, 0, n, mask); i < n; i = next_escaped(d, i + 1, n, mask)) {
      const char c = d[i];
      const bool line_end = c == '\n' || (c == '\r' && field != EField::kName);
      put(d + run, i - run);
      if (c == '\\')
        put("\\\\", 2);
      else if (line_end && !value)
        put("\\n", 2);
      else
        put(" ", 1);
      if (c == '\r' && i + 1 < n && d[i + 1] == '\n') ++i;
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

// The meaning of a parser error number.
const char* describe(SAXParser::EParseError error) {
  switch (error) {
    case SAXParser::kErrorMemory:
      return "out of memory";
    case SAXParser::kErrorUtf8:
      return "broken UTF-8";
    case SAXParser::kErrorBadTagText:
      return "characters in a tag that form no name or value";
    case SAXParser::kErrorUnexpectedName:
      return "a name where none can stand";
    case SAXParser::kErrorUnexpectedEquals:
      return "an \"=\" where none can stand";
    case SAXParser::kErrorUnexpectedQuote:
      return "a quote where none can stand";
    case SAXParser::kErrorBadReference:
      return "a bad character or entity reference";
    case SAXParser::kErrorUnfinished:
      return "the file ends inside a tag or section";
    default:
      return "the parse was stopped";
  }
}

bool is_blank(const StrDescriptor& text) {
  for (uint32_t i = 0; i < text.get_length(); ++i) {
    const unsigned char c = text.get_data()[i];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

std::string text_of(const StrDescriptor& text) {
  return std::string(reinterpret_cast<const char*>(text.get_data()), text.get_length());
}

class EventPrinter : public ISAXContentHandler {
 public:
  explicit EventPrinter(Output& out) : out_(out) {}
  bool start_document() override { return true; }
  bool end_document(bool error) override {
    flush_text();
    if (!error && problem_.empty()) {
      if (!open_.empty())
        problem_ = "the file ends inside <" + open_.back() + ">";
      else if (!seen_root_)
        problem_ = "no element found";
    }
    return true;
  }
  bool start_element(const StrDescriptor& name, const SAXAttributes& attributes) override {
    flush_text();
    if (open_.empty() && seen_root_)
      return refuse("a second document element <" + text_of(name) + ">");
    seen_root_ = true;
    open_.push_back(text_of(name));
    ++depth_;
    line("start ", name);
    for (uint32_t k = 0; k < attributes.get_attribute_count(); ++k) {
      out_.put("attr ", 5);
      out_.put_escaped(attributes.get_name(k));
      if (2 + 2 * k < attributes.get_length()) {
        out_.put("=", 1);
        out_.put_escaped(attributes.get_value(k), EField::kAttributeValue);
      }
      out_.put("\n", 1);
    }
    return true;
  }
  bool end_element(const StrDescriptor& name) override {
    flush_text();
    const std::string closing = text_of(name);
    if (open_.empty()) return refuse("end tag </" + closing + "> without a start tag");
    if (open_.back() != closing)
      return refuse("end tag </" + closing + "> where </" + open_.back() + "> was due");
    open_.pop_back();
    if (depth_ > 0) --depth_;
    line("end ", name);
    return true;
  }
  bool characters(const StrDescriptor& text) override {
    if (depth_ == 0) return is_blank(text) || refuse("text outside the document element");
    // Most text comes in one run: shared as it stands, copied only when a
    // second run joins it.
    if (text_.is_empty()) {
      text_ = text;
      return true;
    }
    return text_.concat(text);
  }

  // What this printer found wrong with the document; empty when nothing.
  const std::string& problem() const { return problem_; }

 private:
  void line(const char* kind, const StrDescriptor& text, EField field = EField::kName) {
    out_.put(kind);
    out_.put_escaped(text, field);
    out_.put("\n", 1);
  }
  // The joined runs: a line end split between two runs is still one.
  void flush_text() {
    if (text_.is_empty()) return;
    line("text ", text_, EField::kText);
    text_.empty();
  }
  bool refuse(const std::string& problem) {
    problem_ = problem;
    return false;
  }

  Output& out_;
  StrDescriptor text_;
  uint32_t depth_ = 0;             // elements open
  std::vector<std::string> open_;  // their names, the innermost last
  bool seen_root_ = false;
  std::string problem_;
};

}  // namespace

int bookdump_sax(int argc, char** argv) {
  if (argc != 1) {
    std::fprintf(stderr, "usage: bookdump sax FILE\n");
    return 2;
  }
  if (!f_check_input_file("sax", argv[0])) return 1;
  FILE* in = std::fopen(argv[0], "rb");
  if (!in) return f_tool_fail("sax", argv[0], "cannot be read (%s)", std::strerror(errno));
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
  if (read_error) return f_tool_fail("sax", argv[0], "cannot be read to its end");
  if (!printer.problem().empty())
    return f_tool_fail("sax", argv[0], "not well-formed: %s", printer.problem().c_str());
  if (!ok) {
    const auto error = static_cast<SAXParser::EParseError>(parser.get_parse_error());
    return f_tool_fail("sax", argv[0], "not well-formed: %s (parse error %d)", describe(error),
                       static_cast<int>(error));
  }
  return 0;
}
