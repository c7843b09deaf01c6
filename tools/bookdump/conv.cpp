// bookdump conv FROM TO: converts standard input from code page FROM to code
// page TO (decimal numbers: 1252, 65001 UTF-8, 65002 UTF-16 in machine
// order, 932, ...) and writes the bytes to standard output. Conversions to
// UTF-8 from 1252, UTF-8 and UTF-16 use the framework's own tables
// (f_convert_to_utf8); every other pair goes through f_convert_to_encoding.
// Exit 1 when the conversion fails, with the first character (or byte) that
// does not convert and its byte offset in the input on standard error.
//
// The input is streamed: it is read in blocks of at most kBlock bytes, each
// cut at a character boundary of FROM (the bytes of a character cut by the
// end of a block go with the next one), converted and written at once, so
// memory stays the same whatever the input's length. The output equals that
// of converting the whole input in one call. Two exceptions:
//   - the stateful code pages (UTF-7, HZ) carry a shift state from one
//     character to the next that a cut would reset, so they are converted
//     whole (input up to 4 GiB);
//   - a conversion that fails part way has written the blocks before the
//     failing one.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Subcommands.h"
#include "ToolSupport.h"
#include "Unicode/CodePages.h"

namespace {

constexpr uint32_t kBlock = 1u << 20;
// A character of any supported code page takes at most this many bytes.
constexpr uint32_t kMaxCharBytes = 4;

bool parse_code_page(const char* text, int32_t& out) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < -2 || value > 0x7FFFFFFF) return false;
  out = static_cast<int32_t>(value);
  return true;
}

bool is_stateful(int32_t code_page) {
  return code_page == 65000 || code_page == 52936;
}

// An output buffer that is not zero-filled; it grows when a conversion asks
// for more room than it has.
struct OutBuffer {
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;

  explicit OutBuffer(size_t n) : bytes(new uint8_t[n]), size(n) {}
  void grow(size_t n) {
    bytes.reset(new uint8_t[n]);
    size = n;
  }
};

bool is_continuation(uint8_t b) {
  return (b & 0xC0) == 0x80;
}

// The length of the longest prefix of b[0..n) that ends on a character
// boundary of the code page, given that b starts on one. At the end of the
// input (last) everything goes.
uint32_t complete_prefix(int32_t code_page, const uint8_t* b, uint32_t n, bool last) {
  if (last || n == 0) return n;
  switch (code_page) {
    case 65001: {
      // Back over the continuation bytes at the end to the lead byte; its
      // sequence must be complete.
      uint32_t i = n;
      while (i > 0 && n - i < kMaxCharBytes && is_continuation(b[i - 1])) --i;
      if (i == 0 || is_continuation(b[i - 1])) return n;  // a stray run: no sequence
      const uint8_t lead = b[i - 1];
      const uint32_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      return n - (i - 1) >= needed ? n : i - 1;
    }
    case 65002: {
      uint32_t end = n & ~1u;
      // A high surrogate waits for its low half.
      if (end >= 2) {
        uint16_t unit;
        std::memcpy(&unit, b + end - 2, 2);
        if (unit >= 0xD800 && unit <= 0xDBFF) end -= 2;
      }
      return end;
    }
    case 932:
    case 936:
    case 949:
    case 950:
    case 51932: {
      static thread_local MbcsLeadByte lead;
      if (lead.get_code_page() != static_cast<uint32_t>(code_page))
        lead.set_code_page(static_cast<uint32_t>(code_page));
      uint32_t i = 0;
      while (i < n) {
        const uint32_t size = 1 + lead.trailing_count(b[i]);
        if (i + size > n) break;
        i += size;
      }
      return i;
    }
    default:
      return n;  // one byte per character
  }
}

// Converts one block into out (grown when a conversion asks for more room);
// false when the conversion fails.
bool convert_block(const uint8_t* in, uint32_t n, int32_t from, int32_t to, OutBuffer& out,
                   uint32_t& written) {
  const bool own_tables = to == 65001 && (from == 1252 || from == 65001 || from == 65002);
  // The conversion functions answer a size when the room is too small; one
  // retry with that size is enough.
  for (int attempt = 0; attempt < 2; ++attempt) {
    uint32_t room = static_cast<uint32_t>(std::min<size_t>(out.size, UINT32_MAX));
    uint8_t* data = out.bytes.get();
    const bool failed = own_tables ? f_convert_to_utf8(in, n, from, data, room)
                                   : f_convert_to_encoding(in, n, from, data, room, to);
    if (!failed) {
      written = room;
      return true;
    }
    if (room <= out.size) return false;
    out.grow(room);
  }
  return false;
}

// Bytes of the character that starts at input[at] in code page from, as
// its first bytes announce it (it may run past the end of the input).
size_t announced_length(const std::string& input, size_t at, int32_t from,
                        const MbcsLeadByte& lead_bytes) {
  const auto lead = static_cast<uint8_t>(input[at]);
  if (from == 65001)
    return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
  if (from == 65002) {
    uint16_t unit = 0;
    if (at + 2 <= input.size()) std::memcpy(&unit, input.data() + at, 2);
    return unit >= 0xD800 && unit <= 0xDBFF ? 4 : 2;
  }
  return lead_bytes.trailing_count(lead) + 1;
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

// After a failed conversion of input[0..n): names the first character that
// does not convert, and where. input starts on a character boundary, at
// byte offset base of the whole input; past n it holds the bytes that follow
// in the input, at least kMaxCharBytes of them unless the input ends first.
// The characters are taken from the start while the text up to them
// converts (found by bisection over character starts).
int report_failure(const std::string& input, size_t n, uint64_t base, int32_t from, int32_t to,
                   OutBuffer& out) {
  const MbcsLeadByte lead_bytes(from == 65001 || from == 65002 ? MbcsLeadByte::kNoCodePage
                                                               : static_cast<uint32_t>(from));
  std::vector<size_t> starts;
  for (size_t at = 0; at < n;)
    starts.push_back(at), at += std::min(announced_length(input, at, from, lead_bytes), n - at);
  starts.push_back(n);
  // The first `good` characters convert, the first `bad` do not.
  size_t good = 0;
  size_t bad = starts.size() - 1;
  uint32_t written = 0;
  while (bad - good > 1) {
    const size_t middle = good + (bad - good) / 2;
    if (!convert_block(reinterpret_cast<const uint8_t*>(input.data()),
                       static_cast<uint32_t>(starts[middle]), from, to, out, written))
      bad = middle;
    else
      good = middle;
  }
  const size_t at = starts[good];
  const size_t announced = announced_length(input, at, from, lead_bytes);
  const std::string character = input.substr(at, std::min(announced, input.size() - at));
  const std::string bytes = hex_bytes(character);
  const auto offset = static_cast<unsigned long long>(base + at);
  if (character.size() < announced)
    return f_tool_fail("conv", "standard input",
                       "%s %s at byte offset %llu: a character of code page %d cut off by the end "
                       "of the input",
                       character.size() == 1 ? "byte" : "bytes", bytes.c_str(), offset, from);
  // Read alone as UTF-16, the character either has a code point, which the
  // target lacks, or is no character of the source.
  char16_t units[2] = {};
  uint32_t room = sizeof units;
  if (f_convert_to_encoding(character.data(), static_cast<uint32_t>(character.size()), from, units,
                            room, 65002) ||
      room < 2)
    return f_tool_fail("conv", "standard input",
                       "%s %s at byte offset %llu %s not a character of code page %d",
                       character.size() == 1 ? "byte" : "bytes", bytes.c_str(), offset,
                       character.size() == 1 ? "is" : "are", from);
  uint32_t code = units[0];
  if (room == 4 && code >= 0xD800 && code <= 0xDBFF)
    code = 0x10000 + ((code - 0xD800) << 10) + (units[1] - 0xDC00u);
  return f_tool_fail("conv", "standard input",
                     "character U+%04X (bytes %s) at byte offset %llu has no place in code page %d",
                     code, bytes.c_str(), offset, to);
}

bool write_all(const uint8_t* bytes, size_t n) {
  return n == 0 || std::fwrite(bytes, 1, n, stdout) == n;
}

// Fills buf[have..size) from standard input as far as it goes; false on a
// read error. eof is set when the input has ended.
bool fill(uint8_t* buf, uint32_t size, uint32_t& have, bool& eof) {
  while (have < size && !eof) {
    const size_t got = std::fread(buf + have, 1, size - have, stdin);
    have += static_cast<uint32_t>(got);
    if (got == 0) {
      if (std::ferror(stdin)) return false;
      eof = true;
    }
  }
  return true;
}

// The stateful code pages: the whole input in one conversion.
int convert_whole(int32_t from, int32_t to) {
  std::string input;
  char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) input.append(chunk, got);
  if (std::ferror(stdin))
    return f_tool_fail("conv", "standard input", "cannot be read (%s)", std::strerror(errno));
  if (input.size() > 0xFFFFFF00u)
    return f_tool_fail("conv", "standard input", "larger than 4 GB, too large to convert");
  if (input.empty()) return 0;
  OutBuffer out(4 * input.size() + 16);
  uint32_t written = 0;
  if (!convert_block(reinterpret_cast<const uint8_t*>(input.data()),
                     static_cast<uint32_t>(input.size()), from, to, out, written))
    return report_failure(input, input.size(), 0, from, to, out);
  if (!write_all(out.bytes.get(), written)) return 1;
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// After a failed conversion of a block of the stream: the block, with the
// bytes after it in the buffer and, when they are fewer than a character,
// a few more from standard input, goes to report_failure with its offset.
int report_block_failure(const uint8_t* buffer, const uint8_t* block, uint32_t take, uint32_t have,
                         bool eof, uint64_t buffer_offset, int32_t from, int32_t to,
                         OutBuffer& out) {
  const auto start = static_cast<size_t>(block - buffer);
  std::string text(reinterpret_cast<const char*>(block), have - start);
  while (!eof && text.size() < take + kMaxCharBytes) {
    char more[kMaxCharBytes];
    const size_t got = std::fread(more, 1, take + kMaxCharBytes - text.size(), stdin);
    text.append(more, got);
    eof = got == 0;
  }
  return report_failure(text, take, buffer_offset + start, from, to, out);
}

}  // namespace

int bookdump_conv(int argc, char** argv) {
  int32_t from = 0, to = 0;
  if (argc != 2 || !parse_code_page(argv[0], from) || !parse_code_page(argv[1], to)) {
    std::fprintf(stderr, "usage: bookdump conv FROM TO < FILE   (code page numbers)\n");
    return 2;
  }
  if (is_stateful(from) || is_stateful(to)) return convert_whole(from, to);

  // Room for a block and the carried bytes of a cut character; the buffers
  // are written before they are read, so nothing is zero-filled.
  const uint32_t size = kBlock + kMaxCharBytes;
  std::unique_ptr<uint8_t[]> in(new uint8_t[size]);
  OutBuffer out(4 * static_cast<size_t>(size) + 16);
  uint32_t have = 0;
  bool eof = false;
  // Byte offset of in[0] in the whole input.
  uint64_t offset = 0;
  // UTF-8 to UTF-8: no byte other than a continuation byte seen yet.
  bool leading = true;
  for (;;) {
    if (!fill(in.get(), size, have, eof))
      return f_tool_fail("conv", "standard input", "cannot be read (%s)", std::strerror(errno));
    if (have == 0) break;
    const uint8_t* block = in.get();
    uint32_t take = complete_prefix(from, block, have, eof);
    // UTF-8 to UTF-8 copies every byte but the continuation bytes at the
    // very start of the input. A block that begins with continuation bytes
    // (a stray run cut by the end of the block before) drops them only while
    // nothing else has been seen, and otherwise passes them on as they stand.
    if (from == 65001 && to == 65001) {
      uint32_t k = 0;
      while (k < take && is_continuation(block[k])) ++k;
      if (!leading && !write_all(block, k)) return 1;
      block += k;
      take -= k;
      if (take > 0) leading = false;
    }
    uint32_t written = 0;
    if (take > 0 && !convert_block(block, take, from, to, out, written))
      return report_block_failure(in.get(), block, take, have, eof, offset, from, to, out);
    if (!write_all(out.bytes.get(), written)) return 1;
    // The bytes of a cut character move to the front for the next block.
    const uint32_t used = static_cast<uint32_t>(block - in.get()) + take;
    const uint32_t rest = have - used;
    if (rest > 0) std::memmove(in.get(), in.get() + used, rest);
    have = rest;
    offset += used;
    if (eof && used == 0) break;  // cannot happen: the last block is taken whole
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
