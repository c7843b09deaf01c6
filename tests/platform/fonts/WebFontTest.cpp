/*
 * Unpacks WOFF and WOFF2 bytes with the platform's font code and judges the result from outside.
 * checked_tables reads the unpacked file's directory itself, records broken rules as test failures
 * that do not stop the test, and hands back the tables for comparison; shaped asks HarfBuzz
 * whether text still gives the same glyphs. The inputs are the shared sample files, whole, cut
 * short or altered, and WOFF files built in memory by woff_with_zeros out of put and
 * deflated_zeros. Refused input must also leave the output string empty, so several tests hand in
 * a string that already holds something.
 */
#include <gtest/gtest.h>
#include <hb.h>
#include <sys/resource.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/fonts/WebFont.h"
#include "support/WebFontFiles.h"

namespace {

using testsupport::web_font_files;

// Reads n bytes, at most four, with the most significant first: 00 01 00 00 gives 0x00010000. The
// cast to uint8_t keeps a byte of 0x80 or more from being sign-extended into the higher bits where
// char is signed. Nothing here checks bounds, so callers make sure that at + n lies inside the
// string.
uint32_t be(const std::string& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = v << 8 | static_cast<uint8_t>(b[at + i]);
  return v;
}

// The OpenType checksum: big-endian words added modulo 2^32, with a short last word filled up with
// zeros. The five bytes 00 00 00 01 02 give 1 + 0x02000000 = 0x02000001, so a length need not be a
// multiple of four.
uint32_t sum_of_words(const std::string& b, size_t at, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i < length; i += 4) {
    uint32_t word = 0;
    for (size_t k = 0; k < 4; ++k) word = word << 8 | (i + k < length ? uint8_t(b[at + i + k]) : 0);
    sum += word;
  }
  return sum;
}

// The tables of a plain OpenType file by tag, after checking its directory
// (fields, order, alignment, bounds) and its checksums.
std::map<std::string, std::string> checked_tables(const std::string& font) {
  std::map<std::string, std::string> tables;
  EXPECT_GE(font.size(), 12u);
  // EXPECT only records a failure and runs on, and ASSERT cannot be used in a function that
  // returns a value, so each size check is followed by a return or continue that keeps the reads
  // below in bounds.
  if (font.size() < 12) return tables;
  const uint32_t n = be(font, 4, 2);
  // The largest power of two not above the table count, from which the header's search fields
  // follow. With 17 tables it is 16, so the field at 6 holds 256 and the one at 10 holds 272 - 256
  // = 16.
  uint32_t power = 1;
  while (power * 2 <= n) power *= 2;
  EXPECT_EQ(be(font, 6, 2), power * 16);
  EXPECT_EQ(be(font, 10, 2), n * 16 - power * 16);
  EXPECT_GE(font.size(), 12 + 16 * size_t{n});
  if (font.size() < 12 + 16 * size_t{n}) return tables;
  uint32_t previous = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const size_t record = 12 + 16 * i;
    const uint32_t tag = be(font, record, 4);
    const uint32_t offset = be(font, record + 8, 4);
    const uint32_t length = be(font, record + 12, 4);
    // Strictly greater, so a tag that occurs twice fails as well as one out of order.
    EXPECT_TRUE(i == 0 || tag > previous) << "tables out of order at " << i;
    previous = tag;
    EXPECT_EQ(offset % 4, 0u);
    // Added in 64 bits: an offset and a length whose sum passes 2^32 would otherwise wrap to a
    // small number and seem to fit.
    EXPECT_LE(uint64_t{offset} + length, font.size());
    if (uint64_t{offset} + length > font.size()) continue;
    std::string table = font.substr(offset, length);
    const std::string name = font.substr(record, 4);
    // The checksum of head is defined with its own adjustment field, bytes 8 to 11, taken as zero.
    // Only this copy is blanked; the map below gets the bytes as they stand in the file.
    if (name == "head") table.replace(8, 4, 4, '\0');
    EXPECT_EQ(be(font, record + 4, 4), sum_of_words(table, 0, length)) << name;
    tables[name] = font.substr(offset, length);
  }
  // The adjustment in head is chosen so that the whole file, summed with it in place, comes to
  // this constant. One wrong byte anywhere, padding included, changes the sum.
  EXPECT_EQ(sum_of_words(font, 0, font.size()), 0xB1B0AFBAu);
  return tables;
}

// What two shapings are compared by: the glyph's index in the font and its horizontal advance.
// Offsets and clusters are not looked at.
struct Glyph {
  uint32_t id;
  int32_t advance;
  bool operator==(const Glyph& o) const { return id == o.id && advance == o.advance; }
};

// The glyphs HarfBuzz shapes the text into with the font's first face.
std::vector<Glyph> shaped(const std::string& font, const char* text) {
  // The blob borrows the string's bytes and has no destroy callback, so font must outlive the
  // blob, face and font objects. They are all released before the return, and the glyphs handed
  // back are plain copies.
  hb_blob_t* blob = hb_blob_create(font.data(), static_cast<unsigned>(font.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* hb = hb_font_create(face);
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, text, -1, 0, -1);
  // Sets direction, script and language from the text; hb_shape needs a direction in the buffer.
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(hb, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  std::vector<Glyph> glyphs;
  // After shaping, the codepoint field holds a glyph index and no longer a Unicode character.
  for (unsigned i = 0; i < count; ++i) glyphs.push_back({info[i].codepoint, pos[i].x_advance});
  hb_buffer_destroy(buffer);
  hb_font_destroy(hb);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  return glyphs;
}

// Besides ASCII: o with diaeresis, a right arrow, one half and the Cyrillic capital zhe, in UTF-8
// of two and three bytes. A hex escape swallows every hex digit after it, so a letter from a to f
// must not directly follow one of these escapes.
constexpr const char* kText = "Hello, w\xC3\xB6rld \xE2\x86\x92 \xC2\xBD \xD0\x96";

// WOFF and WOFF2 files of a TrueType face unpack into a font that HarfBuzz
// shapes as the face itself, every table the packer keeps as it was (WOFF2
// rebuilds glyf, loca and hmtx from its transforms and marks head).
TEST(WebFont, PackedFacesUnpackIntoTheFaceTheyHold) {
  const testsupport::WebFontFiles& files = web_font_files();
  ASSERT_FALSE(files.truetype.empty());
  ASSERT_FALSE(files.woff.empty()) << "sfnt2woff did not run (scripts/install-deps)";
  ASSERT_FALSE(files.woff2.empty()) << "woff2_compress did not run (scripts/install-deps)";
  const std::map<std::string, std::string> original = checked_tables(files.truetype);
  const std::vector<Glyph> glyphs = shaped(files.truetype, kText);
  ASSERT_FALSE(glyphs.empty());
  // Glyph 0 stands for a missing character. If the face lacked one, both fonts would show the same
  // placeholder and the comparison of shapes would say less.
  for (const Glyph& g : glyphs) ASSERT_NE(g.id, 0u);
  struct Case {
    const char* what;
    const std::string& bytes;
    // Tables whose bytes may differ from the face's, or that may be missing. They skip the byte
    // comparison only; those present still go through the directory and checksum checks.
    std::vector<std::string> rebuilt;
  } cases[] = {
      {"woff", files.woff, {"head"}},
      {"woff2", files.woff2, {"head", "glyf", "loca", "hmtx", "DSIG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(platform::is_web_font(c.bytes));
    std::string font;
    ASSERT_TRUE(platform::unpack_web_font(c.bytes, font));
    EXPECT_EQ(be(font, 0, 4), 0x00010000u);
    const std::map<std::string, std::string> tables = checked_tables(font);
    for (const auto& [tag, bytes] : original) {
      if (std::find(c.rebuilt.begin(), c.rebuilt.end(), tag) != c.rebuilt.end()) continue;
      ASSERT_TRUE(tables.count(tag)) << tag;
      // Compared as a bool, so a failure names the tag and does not print two binary tables.
      EXPECT_TRUE(tables.at(tag) == bytes) << tag;
    }
    EXPECT_TRUE(tables.count("glyf") && tables.count("loca") && tables.count("hmtx"));
    EXPECT_EQ(shaped(font, kText), glyphs);
  }
}

// Anything but a whole web font gives false and nothing: other fonts and
// bytes, and WOFF and WOFF2 files cut short or with a header that lies.
TEST(WebFont, OnlyWholeWebFontsUnpack) {
  const testsupport::WebFontFiles& files = web_font_files();
  ASSERT_FALSE(files.woff.empty());
  ASSERT_FALSE(files.woff2.empty());
  std::string woff_more_tables = files.woff;
  // The count is two bytes, high byte first, so this claims at least 0x7F00 = 32512 tables, far
  // more than the directory holds.
  woff_more_tables[12] = '\x7F';  // numTables
  std::string woff2_more_tables = files.woff2;
  woff2_more_tables[12] = '\x7F';  // numTables
  // The cuts fall at different stages: 60 bytes are the 44-byte WOFF header and 16 of the first
  // entry's 20 bytes, 48 bytes are just the WOFF2 header, and half a file ends further on.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"truetype", files.truetype},
      {"signature alone", "wOF2"},
      {"woff header of zeros", "wOFF" + std::string(40, '\0')},
      {"woff cut in its directory", files.woff.substr(0, 60)},
      {"woff cut in half", files.woff.substr(0, files.woff.size() / 2)},
      {"woff claiming more tables", woff_more_tables},
      {"woff2 header alone", files.woff2.substr(0, 48)},
      {"woff2 cut in half", files.woff2.substr(0, files.woff2.size() / 2)},
      {"woff2 claiming more tables", woff2_more_tables},
  };
  for (const auto& c : cases) {
    // Not empty at first, so the check below shows that a refusal clears the output.
    std::string font = "left over";
    EXPECT_FALSE(platform::unpack_web_font(c.bytes, font)) << c.what;
    EXPECT_TRUE(font.empty()) << c.what;
  }
}

// Damaged compressed data either fails or unpacks into a well-formed file;
// it is never read past its end.
TEST(WebFont, DamagedDataFailsOrUnpacksWellFormed) {
  const testsupport::WebFontFiles& files = web_font_files();
  ASSERT_FALSE(files.woff.empty());
  ASSERT_FALSE(files.woff2.empty());
  for (const std::string* packed : {&files.woff, &files.woff2}) {
    // At most 23 spots spread over the file. Starting at 44 leaves the WOFF header whole, so the
    // damage reaches the directory and the data and is not stopped at the signature.
    for (size_t at = 44; at < packed->size(); at += packed->size() / 23) {
      std::string bytes = *packed;
      // XOR with a value other than zero always changes the byte, whatever it was.
      bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
      std::string font;
      if (platform::unpack_web_font(bytes, font)) {
        SCOPED_TRACE(at);
        checked_tables(font);
      } else {
        EXPECT_TRUE(font.empty());
      }
    }
  }
}

// The reverse of be: appends the low n bytes of v, highest first, and drops bits above them. A
// value of 0x1234 with n = 2 appends 12 34.
void put(std::string& out, uint32_t v, int n) {
  for (int i = n - 1; i >= 0; --i) out += static_cast<char>(v >> (8 * i));
}

// Deflated, a run of zero bytes made a megabyte at a time (the run itself
// is never held).
std::string deflated_zeros(size_t zeros) {
  const std::string chunk(1 << 20, '\0');
  // Zeroed, which leaves the allocator hooks null, and zlib then uses its own.
  z_stream z{};
  deflateInit(&z, 9);
  std::string out;
  char buffer[1 << 16];
  for (size_t left = zeros;;) {
    const size_t n = std::min(left, chunk.size());
    left -= n;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    z.avail_in = static_cast<uInt>(n);
    // The last chunk carries Z_FINISH. For 2.5 MiB the chunks are 1, 1 and 0.5 MiB and the third
    // one finishes; for zero bytes the first, empty chunk does, which still gives a valid stream.
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int status = Z_OK;
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      status = deflate(&z, flush);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
    if (flush == Z_FINISH || status == Z_STREAM_END) break;
  }
  deflateEnd(&z);
  return out;
}

// A WOFF file of the TrueType face's tables, kept as they are, and one
// more of the given number of zero bytes, deflated.
std::string woff_with_zeros(const std::string& truetype, size_t zeros) {
  struct Table {
    std::string tag, packed;
    // Size once unpacked. WOFF reads a packed size equal to this one as stored without
    // compression, which is how the face's own tables are kept.
    size_t length;
  };
  std::vector<Table> tables;
  for (uint32_t i = 0, n = be(truetype, 4, 2); i < n; ++i) {
    const size_t length = be(truetype, 12 + 16 * i + 12, 4);
    tables.push_back({truetype.substr(12 + 16 * i, 4),
                      truetype.substr(be(truetype, 12 + 16 * i + 8, 4), length), length});
  }
  // The tag sorts behind ordinary table tags, so the directory stays in ascending order.
  tables.push_back({"zzzz", deflated_zeros(zeros), zeros});
  std::string directory, data;
  // Table data starts after the 44-byte header and 20 bytes per directory entry. The total below
  // is the unpacked file's size instead: 12 bytes, 16 per table and each table rounded up to four.
  const size_t start = 44 + 20 * tables.size();
  size_t total = 12 + 16 * tables.size();
  for (const Table& t : tables) {
    directory += t.tag;
    // Taken before data grows, so it is this table's own start; appending first would give the
    // next one's.
    put(directory, static_cast<uint32_t>(start + data.size()), 4);
    put(directory, static_cast<uint32_t>(t.packed.size()), 4);
    put(directory, static_cast<uint32_t>(t.length), 4);
    // The original checksum is left at zero. The small file's result still has to pass
    // checked_tables, so its checksums must be worked out from the tables and not copied from
    // here.
    put(directory, 0, 4);
    // Pads to four bytes: a size of 5 gets 3 zeros, and the outer remainder turns the 4 that a
    // size of 8 would get into none.
    data += t.packed + std::string((4 - t.packed.size() % 4) % 4, '\0');
    total += (t.length + 3) & ~size_t{3};
  }
  std::string woff = "wOFF";
  put(woff, 0x00010000, 4);
  put(woff, static_cast<uint32_t>(start + data.size()), 4);
  put(woff, static_cast<uint32_t>(tables.size()), 2);
  put(woff, 0, 2);
  put(woff, static_cast<uint32_t>(total), 4);
  // Versions and the metadata and private blocks, all absent; with the 20 bytes so far this
  // completes the 44 that start counts on.
  woff += std::string(24, '\0');
  return woff + directory + data;
}

// The highest resident size so far, which Linux gives in kilobytes. It never falls during the
// process, so only the growth between two calls says something about the code between them.
long peak_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// A WOFF file whose tables would unpack past the limit is refused before
// anything is inflated; one just below it unpacks whole.
TEST(WebFont, AWoffBombIsNotInflated) {
  const std::string& truetype = web_font_files().truetype;
  ASSERT_FALSE(truetype.empty());
  const std::string small = woff_with_zeros(truetype, 1 << 20);
  std::string font;
  ASSERT_TRUE(platform::unpack_web_font(small, font));
  EXPECT_EQ(checked_tables(font).at("zzzz"), std::string(1 << 20, '\0'));
  const std::string bomb = woff_with_zeros(truetype, size_t{160} << 20);
  EXPECT_LT(bomb.size(), size_t{1} << 20);
  // Read after the bomb is built, so the memory used in making it is not counted against the
  // unpacker.
  const long before = peak_megabytes();
  // font still holds the small file's result here, so the next check also shows that the refusal
  // empties it.
  EXPECT_FALSE(platform::unpack_web_font(bomb, font));
  EXPECT_TRUE(font.empty());
  // Memory that was taken and freed again still counts in a peak. The bound is half of the 160 MiB
  // that the zero table would fill.
  EXPECT_LT(peak_megabytes() - before, 80);
}

}  // namespace
