// Fonts compressed ahead: a record gets exactly what compressing its own
// bytes gives, whether the compression was made ahead, made for other
// bytes at the same path, or not made at all; the font check answers as
// the framework's check does.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TavoFormat/MediaTypes.h"
#include "converter/generator/FontPackMemo.h"
#include "support/ScratchFolder.h"

namespace {

// The same size and seed give the same bytes on each call, so a test can compare separate
// compressions. Blocks of 64 alternate: bytes 0 to 63 count upward, 64 to 127 take the generator's
// top byte, 128 to 191 count on from 128.
std::vector<unsigned char> font_bytes(uint32_t size, uint32_t seed) {
  std::vector<unsigned char> bytes(size);
  uint32_t x = seed;
  for (uint32_t i = 0; i < size; ++i) {
    // Advances for the counted bytes too, so the noise at an index depends only on the seed and
    // that index.
    x = x * 1103515245u + 12345u;
    // Half noise, half runs: compressible, but not to nothing.
    bytes[i] = (i / 64) % 2 ? static_cast<unsigned char>(x >> 24) : static_cast<unsigned char>(i);
  }
  return bytes;
}

void write(const std::string& path, const std::vector<unsigned char>& bytes) {
  // The temporary stream closes at the end of this statement, so the file can be read as soon as
  // the function returns.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::vector<unsigned char> packed(bool ok, const ZlibBuffer& out, uint32_t size) {
  if (!ok) return {};
  return std::vector<unsigned char>(out.get(), out.get() + size);
}

// The reference result: a direct compression that bypasses the memo.
std::vector<unsigned char> plain_pack(const std::vector<unsigned char>& bytes) {
  ZlibBuffer out;
  uint32_t size = 0;
  const bool ok = zlibcompress2(out, size, bytes.data(), static_cast<uint32_t>(bytes.size()));
  EXPECT_TRUE(ok);
  return packed(ok, out, size);
}

std::vector<unsigned char> memo_pack(const std::vector<unsigned char>& bytes) {
  ZlibBuffer out;
  uint32_t size = 0;
  const bool ok = f_packed_font(out, size, bytes.data(), static_cast<uint32_t>(bytes.size()));
  // Needed beside the comparison: two failed packs both come back empty and would compare equal.
  EXPECT_TRUE(ok);
  return packed(ok, out, size);
}

TEST(FontPackMemo, ARecordGetsTheCompressionOfItsOwnBytes) {
  // The memo outlives a single test, so each test empties it at the start and at the end.
  f_forget_packed_fonts();
  const testsupport::ScratchFolder dir("font-pack-memo");
  const std::vector<unsigned char> a = font_bytes(300000, 1);
  const std::vector<unsigned char> b = font_bytes(200000, 2);
  const std::vector<unsigned char> a_changed = [&] {
    auto v = a;
    // A nonzero XOR always changes the byte while the length stays 300000, so a match by size
    // alone would hand back the wrong compression.
    v[150000] ^= 0x5A;
    return v;
  }();
  write(dir.file("a.ttf"), a);
  write(dir.file("b.otf"), b);
  f_pack_font_ahead(String(dir.file("a.ttf").c_str()));
  f_pack_font_ahead(String(dir.file("a.ttf").c_str()));  // once per path
  f_pack_font_ahead(String(dir.file("b.otf").c_str()));
  // A path with no file must not disturb the fonts already packed.
  f_pack_font_ahead(String(dir.file("missing.ttf").c_str()));
  const struct {
    const char* name;
    const std::vector<unsigned char>& bytes;
  } cases[] = {{"made ahead", a},
               {"made ahead, second font", b},
               {"same path, other bytes", a_changed},
               {"made ahead, asked again", a}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(memo_pack(c.bytes) == plain_pack(c.bytes));
  }
  f_forget_packed_fonts();
  // With the memo emptied, the request has to be met by compressing b on the spot.
  EXPECT_TRUE(memo_pack(b) == plain_pack(b)) << "nothing kept";
}

TEST(FontPackMemo, TheCheckAnswersAsTheFrameworkCheck) {
  f_forget_packed_fonts();
  const testsupport::ScratchFolder dir("font-check-memo");
  const struct {
    const char* file;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"zeros.ttf", std::vector<unsigned char>(5000, 0)},  // packs below the minimum
      {"noise.ttf", font_bytes(5000, 3)},
      {"zeros.woff", std::vector<unsigned char>(5000, 0)},  // counted unpacked
      {"small.woff", std::vector<unsigned char>(1000, 'x')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    write(dir.file(c.file), c.bytes);
    const String path(dir.file(c.file).c_str());
    // The expected answer comes from the framework for the same file, so the table holds no
    // verdicts.
    const bool want = MediaFileUtils::is_valid_font_file(path);
    EXPECT_EQ(f_checked_font_file(path), want);
    // The second call checks that a repeated question gets the same answer.
    EXPECT_EQ(f_checked_font_file(path), want);
  }
  EXPECT_FALSE(f_checked_font_file(String(dir.file("missing.ttf").c_str())));
  f_forget_packed_fonts();
}

}  // namespace
