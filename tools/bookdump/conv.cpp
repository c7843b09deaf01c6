// bookdump conv FROM TO: converts standard input from code page FROM to code
// page TO (decimal numbers: 1252, 65001 UTF-8, 65002 UTF-16 in machine
// order, 932, ...) and writes the bytes to standard output. Conversions to
// UTF-8 from 1252, UTF-8 and UTF-16 use the framework's own tables
// (f_convert_to_utf8); every other pair goes through f_convert_to_encoding.
// Exit 1 when the conversion fails, with the first character (or byte) that
// does not convert and its byte offset in the input on standard error.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Subcommands.h"
#include "ToolSupport.h"
#include "Unicode/CodePages.h"

namespace {

// Converts input[0..n) into out; true on failure, as the framework's
// functions.
bool convert_prefix(const std::string& input, size_t n, int32_t from, int32_t to,
                    std::vector<char>& out, uint32_t& room) {
  const bool own_tables = to == 65001 && (from == 1252 || from == 65001 || from == 65002);
  room = static_cast<uint32_t>(out.size());
  const auto length = static_cast<uint32_t>(n);
  return own_tables ? f_convert_to_utf8(input.data(), length, from, out.data(), room)
                    : f_convert_to_encoding(input.data(), length, from, out.data(), room, to);
}

// Bytes of the character that starts at input[at] in code page from, as
// its first bytes announce it (it may run past the end of the input).
size_t announced_length(const std::string& input, size_t at, int32_t from) {
  const auto lead = static_cast<uint8_t>(input[at]);
  if (from == 65001)
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
  if (from == 65002) {
    uint16_t unit = 0;
    if (at + 2 <= input.size()) std::memcpy(&unit, input.data() + at, 2);
    return unit >= 0xD800 && unit <= 0xDBFF ? 4 : 2;
  }
  return MbcsLeadByte(static_cast<uint32_t>(from)).trailing_count(lead) + 1;
}

// The bytes as upper-case hexadecimal pairs, separated by spaces.
std::string hex_bytes(const std::string& bytes) {
  std::string text;
  char pair[4];
  for (const char c : bytes) {
    std::snprintf(pair, sizeof pair, "%s%02X", text.empty() ? "" : " ",
                  static_cast<unsigned>(static_cast<uint8_t>(c)));
    text += pair;
  }
  return text;
}

// After a failed conversion: names the first character that does not
// convert, and where. The characters are taken from the start while the
// text up to them converts (found by bisection over character starts).
int report_failure(const std::string& input, int32_t from, int32_t to, std::vector<char>& out) {
  std::vector<size_t> starts;
  for (size_t at = 0; at < input.size();)
    starts.push_back(at), at += std::min(announced_length(input, at, from), input.size() - at);
  starts.push_back(input.size());
  // The first `good` characters convert, the first `bad` do not.
  size_t good = 0;
  size_t bad = starts.size() - 1;
  uint32_t room = 0;
  while (bad - good > 1) {
    const size_t middle = good + (bad - good) / 2;
    if (convert_prefix(input, starts[middle], from, to, out, room))
      bad = middle;
    else
      good = middle;
  }
  const size_t at = starts[good];
  const std::string character = input.substr(at, starts[bad] - at);
  const std::string bytes = hex_bytes(character);
  if (character.size() < announced_length(input, at, from))
    return f_tool_fail("conv", "standard input",
                       "%s %s at byte offset %zu: a character of code page %d cut off by the end "
                       "of the input",
                       character.size() == 1 ? "byte" : "bytes", bytes.c_str(), at, from);
  // Read alone as UTF-16, the character either has a code point, which the
  // target lacks, or is no character of the source.
  char16_t units[2] = {};
  room = sizeof units;
  if (f_convert_to_encoding(character.data(), static_cast<uint32_t>(character.size()), from, units,
                            room, 65002) ||
      room < 2)
    return f_tool_fail("conv", "standard input",
                       "%s %s at byte offset %zu %s not a character of code page %d",
                       character.size() == 1 ? "byte" : "bytes", bytes.c_str(), at,
                       character.size() == 1 ? "is" : "are", from);
  uint32_t code = units[0];
  if (room == 4 && code >= 0xD800 && code <= 0xDBFF)
    code = 0x10000 + ((code - 0xD800) << 10) + (units[1] - 0xDC00u);
  return f_tool_fail("conv", "standard input",
                     "character U+%04X (bytes %s) at byte offset %zu has no place in code page %d",
                     code, bytes.c_str(), at, to);
}

bool parse_code_page(const char* text, int32_t& out) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < -2 || value > 0x7FFFFFFF) return false;
  out = static_cast<int32_t>(value);
  return true;
}

}  // namespace

int bookdump_conv(int argc, char** argv) {
  int32_t from = 0, to = 0;
  if (argc != 2 || !parse_code_page(argv[0], from) || !parse_code_page(argv[1], to)) {
    std::fprintf(stderr, "usage: bookdump conv FROM TO < FILE   (code page numbers)\n");
    return 2;
  }
  std::string input;
  char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) input.append(chunk, got);
  if (std::ferror(stdin))
    return f_tool_fail("conv", "standard input", "cannot be read (%s)", std::strerror(errno));
  if (input.size() > 0xFFFFFF00u)
    return f_tool_fail("conv", "standard input", "larger than 4 GB, too large to convert");
  if (input.empty()) return 0;

  const bool own_tables = to == 65001 && (from == 1252 || from == 65001 || from == 65002);
  const uint32_t n = static_cast<uint32_t>(input.size());
  // The conversion functions answer a size when the room is too small; one
  // retry with that size is enough.
  std::vector<char> out(4 * static_cast<std::size_t>(n) + 16);
  uint32_t room = 0;
  bool failed = true;
  for (int attempt = 0; attempt < 2 && failed; ++attempt) {
    room = static_cast<uint32_t>(out.size());
    failed = own_tables ? f_convert_to_utf8(input.data(), n, from, out.data(), room)
                        : f_convert_to_encoding(input.data(), n, from, out.data(), room, to);
    if (failed && room > out.size()) out.resize(room);
    else break;
  }
  if (failed) return report_failure(input, from, to, out);
  if (room != 0 && std::fwrite(out.data(), 1, room, stdout) != room) return 1;
  return std::fflush(stdout) == 0 ? 0 : 1;
}
