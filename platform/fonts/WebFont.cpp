#include "platform/fonts/WebFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

// The plain OpenType file written (all fields big-endian):
//
//   offset     size  field
//   0          4     sfnt version: 0x00010000 (TrueType outlines) or "OTTO" (CFF)
//   4          2     number of tables N
//   6          2     search range: 16 * the largest power of two <= N
//   8          2     entry selector: log2 of that power of two
//   10         2     range shift: 16 * N - search range
//   12         16*N  table records, by ascending tag:
//                      tag (4), checksum (4), offset from the file's start (4), length (4)
//   12 + 16*N  ...   the tables, each at a multiple of 4, padded with zeros to one
//
// A table's checksum is the sum of its padded bytes read as 32-bit words;
// the head table's is taken with its checksum adjustment (at its offset 8)
// at 0, and the adjustment is then 0xB1B0AFBA minus the whole file's sum.
constexpr size_t kDirectoryStart = 12;
constexpr size_t kRecordSize = 16;
constexpr size_t kHeadAdjustment = 8;
constexpr uint32_t kChecksumMagic = 0xB1B0AFBAu;

constexpr uint32_t tag(char a, char b, char c, char d) {
  return uint32_t{static_cast<uint8_t>(a)} << 24 | uint32_t{static_cast<uint8_t>(b)} << 16 |
         uint32_t{static_cast<uint8_t>(c)} << 8 | uint32_t{static_cast<uint8_t>(d)};
}

struct Table {
  uint32_t tag = 0;
  std::string bytes;
};

void put16(std::string& out, size_t at, uint32_t v) {
  out[at] = static_cast<char>(v >> 8);
  out[at + 1] = static_cast<char>(v);
}

void put32(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (24 - 8 * i));
}

uint32_t checksum(std::string_view bytes) {
  uint32_t sum = 0;
  for (size_t at = 0; at < bytes.size(); at += 4) {
    uint32_t word = 0;
    for (size_t i = 0; i < 4; ++i)
      word = word << 8 | (at + i < bytes.size() ? static_cast<uint8_t>(bytes[at + i]) : 0u);
    sum += word;
  }
  return sum;
}

size_t padded(size_t n) {
  return (n + 3) & ~size_t{3};
}

// The tables of the open face, as FreeType reads them; false when one
// cannot be read or they pass the limit.
bool read_tables(FT_Face face, std::vector<Table>& tables) {
  FT_ULong count = 0;
  if (FT_Sfnt_Table_Info(face, 0, nullptr, &count) != 0 || count == 0) return false;
  size_t total = kDirectoryStart + kRecordSize * count;
  for (FT_UInt i = 0; i < count; ++i) {
    FT_ULong tag = 0;
    FT_ULong length = 0;
    if (FT_Sfnt_Table_Info(face, i, &tag, &length) != 0) return false;
    total += padded(length);
    if (total > kMaxUnpackedFontBytes) return false;
    Table table;
    table.tag = static_cast<uint32_t>(tag);
    table.bytes.resize(length);
    FT_ULong read = length;
    if (length > 0 &&
        (FT_Load_Sfnt_Table(face, tag, 0, reinterpret_cast<FT_Byte*>(table.bytes.data()), &read) !=
             0 ||
         read != length))
      return false;
    tables.push_back(std::move(table));
  }
  return true;
}

void write_sfnt(std::vector<Table>& tables, std::string& out) {
  std::sort(tables.begin(), tables.end(),
            [](const Table& a, const Table& b) { return a.tag < b.tag; });
  const bool cff = std::any_of(tables.begin(), tables.end(), [](const Table& t) {
    return t.tag == tag('C', 'F', 'F', ' ') || t.tag == tag('C', 'F', 'F', '2');
  });
  const uint32_t n = static_cast<uint32_t>(tables.size());
  uint32_t power = 1;
  uint32_t selector = 0;
  while (power * 2 <= n) {
    power *= 2;
    ++selector;
  }
  size_t size = kDirectoryStart + kRecordSize * n;
  for (const Table& t : tables) size += padded(t.bytes.size());
  out.assign(size, '\0');
  put32(out, 0, cff ? tag('O', 'T', 'T', 'O') : 0x00010000u);
  put16(out, 4, n);
  put16(out, 6, power * kRecordSize);
  put16(out, 8, selector);
  put16(out, 10, n * kRecordSize - power * kRecordSize);
  size_t at = kDirectoryStart + kRecordSize * n;
  size_t head = out.size();
  for (uint32_t i = 0; i < n; ++i) {
    Table& t = tables[i];
    const bool is_head = t.tag == tag('h', 'e', 'a', 'd') && t.bytes.size() >= kHeadAdjustment + 4;
    if (is_head) {
      t.bytes.replace(kHeadAdjustment, 4, 4, '\0');
      head = at;
    }
    const size_t record = kDirectoryStart + kRecordSize * i;
    put32(out, record, t.tag);
    put32(out, record + 4, checksum(t.bytes));
    put32(out, record + 8, static_cast<uint32_t>(at));
    put32(out, record + 12, static_cast<uint32_t>(t.bytes.size()));
    out.replace(at, t.bytes.size(), t.bytes);
    at += padded(t.bytes.size());
  }
  if (head != out.size()) put32(out, head + kHeadAdjustment, kChecksumMagic - checksum(out));
}

// The head of a WOFF file, as far as the bound on its unpacked size reads
// it (fields big-endian):
//
//   offset  size  field
//   0       4     signature "wOFF"
//   4       4     flavor of the packed font
//   8       4     length of the WOFF file
//   12      2     number of tables N
//   14      30    sizes and places of the whole font, metadata and private data
//   44      20*N  tables: tag (4), offset (4), packed length (4), unpacked length (4), checksum (4)
//
// FreeType inflates every table at once when it opens the file, trusting
// the unpacked lengths: a few hundred kilobytes of zlib data made it take
// gigabytes. A WOFF file whose tables unpack past kMaxUnpackedFontBytes, or
// whose directory is cut short, is therefore not opened. (FreeType bounds
// WOFF2 files itself, below this limit.)
constexpr size_t kWoffDirectoryStart = 44;
constexpr size_t kWoffEntrySize = 20;
constexpr size_t kWoffUnpackedLength = 12;

bool woff_within_limit(std::string_view bytes) {
  auto be = [&](size_t at, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
  };
  if (bytes.size() < kWoffDirectoryStart) return false;
  const size_t n = be(12, 2);
  if ((bytes.size() - kWoffDirectoryStart) / kWoffEntrySize < n) return false;
  uint64_t total = kDirectoryStart + kRecordSize * n;
  for (size_t i = 0; i < n; ++i)
    total += padded(be(kWoffDirectoryStart + kWoffEntrySize * i + kWoffUnpackedLength, 4));
  return total <= kMaxUnpackedFontBytes;
}

}  // namespace

bool is_web_font(std::string_view bytes) {
  return bytes.substr(0, 4) == "wOFF" || bytes.substr(0, 4) == "wOF2";
}

bool unpack_web_font(std::string_view bytes, std::string& sfnt) {
  sfnt.clear();
  if (!is_web_font(bytes)) return false;
  if (bytes.substr(0, 4) == "wOFF" && !woff_within_limit(bytes)) return false;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  std::vector<Table> tables;
  const bool read = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                       static_cast<FT_Long>(bytes.size()), 0, &face) == 0 &&
                    read_tables(face, tables);
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (!read) return false;
  write_sfnt(tables, sfnt);
  return true;
}

}  // namespace platform
