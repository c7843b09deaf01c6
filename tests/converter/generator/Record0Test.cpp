// Record 0: the file version steps, the title and EXTH layout, and the
// database name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TavoFormat/ExtraHeaderData.h"
#include "Unicode/String.h"
#include "converter/generator/DatabaseName.h"
#include "converter/generator/Record0.h"

namespace {

constexpr uint32_t kNone = Record0::kNone;

TEST(FileVersionTest, EachStepAndItsCondition) {
  // The change is a plain function pointer, so the lambdas in the table cannot capture anything.
  struct Case {
    const char* what;
    void (*change)(SFileVersionInputs&);
    uint32_t expected;
  };
  // Each case starts from a book that goes down to version 2.
  const Case cases[] = {
      {"nothing set", [](SFileVersionInputs&) {}, 2},
      {"version-8 build", [](SFileVersionInputs& in) { in.version8 = true; }, 8},
      {"UTF-8 indexes with an anchors index",
       [](SFileVersionInputs& in) {
         // Neither setting reaches 7 alone: UTF-8 indexes by themselves stay at 2 and an anchors
         // index by itself gives 5, as later cases show.
         in.utf8_indexes = true;
         in.field232 = 5;
       },
       7},
      {"UTF-8 indexes with the forms index",
       [](SFileVersionInputs& in) {
         in.utf8_indexes = true;
         in.field72 = 5;
       },
       7},
      {"UTF-8 indexes alone", [](SFileVersionInputs& in) { in.utf8_indexes = true; }, 2},
      {"NCX index", [](SFileVersionInputs& in) { in.field244 = 3; }, 6},
      {"page breaks", [](SFileVersionInputs& in) { in.trailing_flags = 4; }, 6},
      {"UTF-8 text only", [](SFileVersionInputs& in) { in.trailing_flags = 1; }, 2},
      {"code page 65001", [](SFileVersionInputs& in) { in.code_page = 65001; }, 5},
      {"auto breadth", [](SFileVersionInputs& in) { in.auto_breadth = true; }, 5},
      {"anchors index", [](SFileVersionInputs& in) { in.field232 = 1; }, 5},
      {"two flows", [](SFileVersionInputs& in) { in.flow_count = 2; }, 4},
      {"reserved index", [](SFileVersionInputs& in) { in.field164 = 1; }, 4},
      {"EXTH items", [](SFileVersionInputs& in) { in.exth_items = 1; }, 4},
      {"default lookup index", [](SFileVersionInputs& in) { in.field40 = 1; }, 3},
      {"external anchors", [](SFileVersionInputs& in) { in.field68 = 1; }, 3},
      {"Huffdic", [](SFileVersionInputs& in) { in.compression = 17480; }, 3},
      {"header flags", [](SFileVersionInputs& in) { in.header_flags = 0x100; }, 3},
      {"database name", [](SFileVersionInputs& in) { in.database_name_set = true; }, 3},
      {"no compression", [](SFileVersionInputs& in) { in.compression = 1; }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh inputs for each case, so no setting carries over from the one before.
    SFileVersionInputs in;
    c.change(in);
    EXPECT_EQ(f_decide_file_version(in), c.expected);
  }
}

// The buffer has exactly the size Record0 asks for and is filled with 0xEE beforehand, so a byte
// that write leaves untouched cannot pass for a written zero. An empty EXTH string is passed as a
// null block of length 0.
std::vector<uint8_t> write_record0(Record0& r, const std::string& exth, const std::string& title) {
  std::vector<uint8_t> out(
      Record0::size(static_cast<uint32_t>(exth.size()), static_cast<uint32_t>(title.size())), 0xEE);
  r.write(out.data(), exth.empty() ? nullptr : reinterpret_cast<const uint8_t*>(exth.data()),
          static_cast<uint32_t>(exth.size()), reinterpret_cast<const uint8_t*>(title.data()),
          static_cast<uint32_t>(title.size()));
  return out;
}

// The bytes are widened to uint32_t before shifting, because a byte of 0x80 or more shifted by 24
// as an int would not fit.
uint32_t be32(const std::vector<uint8_t>& b, uint32_t o) {
  return uint32_t{b[o]} << 24 | uint32_t{b[o + 1]} << 16 | uint32_t{b[o + 2]} << 8 | b[o + 3];
}

TEST(Record0Test, TitlePaddingAndPlace) {
  struct Case {
    std::string title;
    uint32_t padded;
  };
  // At least two zero bytes follow the title and the sum is rounded up to a multiple of four: 6 +
  // 2 stays 8, 7 + 2 = 9 becomes 12, and an empty title still takes 4.
  const Case cases[] = {{"", 4}, {"abcdef", 8}, {"abcdefg", 12}, {"abcdefgh", 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Record0 r;
    const std::vector<uint8_t> out = write_record0(r, "", c.title);
    // The record is 280 bytes of headers, the padded title and 8192 further bytes.
    EXPECT_EQ(out.size(), 280 + c.padded + 8192);
    EXPECT_EQ(be32(out, 84), 280u);  // without EXTH the title follows the headers
    EXPECT_EQ(be32(out, 88), c.title.size());
    EXPECT_EQ(be32(out, 128) & Record0::kFlagExth, 0u);
    EXPECT_EQ(std::string(out.begin() + 280, out.begin() + 280 + c.title.size()), c.title);
    // The padding and the whole tail must be written as zeros; the 0xEE fill makes a gap show
    // here.
    for (size_t i = 280 + c.title.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
  }
}

TEST(Record0Test, ExthBlockBeforeTheTitleAndEveryDefaultField) {
  ExtraHeaderData exth;
  ASSERT_TRUE(exth.add_ulint(125, 0, false));
  uint32_t size = 0;
  const uint8_t* block = exth.build(size);
  // The block has a head of 12 bytes and one item of 12: type, length and a four-byte value.
  ASSERT_EQ(size, 24u);
  Record0 r;
  r.set_text_header(2, 5000, 2, 4096);
  // A field set by the caller must survive the write, while the fields left alone get the defaults
  // checked below.
  r.set(36, 4);
  const std::vector<uint8_t> out =
      write_record0(r, std::string(reinterpret_cast<const char*>(block), size), "T");
  EXPECT_EQ(out.size(), 280u + 24 + 4 + 8192);
  EXPECT_EQ(std::string(out.begin() + 16, out.begin() + 20), "TAVO");
  // The title moves behind the block: 280 + 24 = 304.
  EXPECT_EQ(be32(out, 84), 304u);
  // The whole field is compared, so no flag other than the EXTH one may be set by default.
  EXPECT_EQ(be32(out, 128), Record0::kFlagExth);
  EXPECT_EQ(ExtraHeaderData::check_datablock(out.data(), static_cast<uint32_t>(out.size())),
            ExtraHeaderData::BLOCK_OK);
  // Text header.
  EXPECT_EQ(out[0] << 8 | out[1], 2);
  EXPECT_EQ(be32(out, 4), 5000u);
  EXPECT_EQ(out[8] << 8 | out[9], 2);
  EXPECT_EQ(out[10] << 8 | out[11], 4096);
  // Main header defaults.
  const uint32_t none_fields[] = {40,  44,  48,  52,  56,  60,  64,  68,  72,  76,  80,  164,
                                  168, 192, 224, 232, 236, 244, 248, 252, 256, 260, 264, 272};
  EXPECT_EQ(be32(out, 36), 4u);
  for (uint32_t offset : none_fields) EXPECT_EQ(be32(out, offset), kNone) << offset;
  // This length counts from the "TAVO" mark at 16 to the end of the headers: 280 - 16 = 264.
  EXPECT_EQ(be32(out, 20), 264u);
  EXPECT_EQ(be32(out, 196), 1u);
  for (uint32_t offset : {108u, 112u, 116u, 120u, 124u, 200u, 204u, 208u, 212u, 228u, 240u})
    EXPECT_EQ(be32(out, offset), 0u) << offset;
}

TEST(DatabaseNameTest, NamesFromTitlesAndIdentifiers) {
  // The last member is the expected return value: whether the name differs from the source, which
  // also holds when it was only cut short. In the cases below version 2 keeps the bytes up to 31,
  // while versions 4 to 6 replace spaces with underscores, drop accents and leave out signs such
  // as "&".
  struct Case {
    const char* source;
    int32_t code_page;
    uint32_t version;
    const char* name;
    bool changed;
  };
  const Case cases[] = {
      {"three word name", 65001, 6, "three_word_name", true},
      {"Plain-Name_1.2", 65001, 6, "Plain-Name_1.2", false},
      {"Caf\xC3\xA9 & cr\xC3\xA8me!", 65001, 4, "Cafe__creme", true},
      {"Caf\xE9", 1252, 4, "Cafe", true},
      // Above 256 a character becomes a capital: U+0101 (257 mod 26 = 23) "X",
      // U+4E00 (19968 mod 26 = 0) "A".
      {"\xC4\x81\xE4\xB8\x80", 65001, 5, "XA", true},
      {"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN", 65001, 6, "abcdefghijkl-ABCDEFGHIJKLMN", true},
      {"abcdefghijklmnopqrstuvwxyz0", 65001, 6, "abcdefghijklmnopqrstuvwxyz0", false},
      {"abcdefghijklmnopqrstuvwxyz01", 65001, 6, "abcdefghijkl-opqrstuvwxyz01", true},
      {"any bytes at all: kept up to 31 of them", 65001, 2, "any bytes at all: kept up to 31",
       true},
      {"short one", 65001, 2, "short one", false},
  };
  // A cleaned name may have 27 characters. A longer one keeps its first 12 and last 14 with a dash
  // between: 28 characters ending in "01" become "abcdefghijkl-opqrstuvwxyz01".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    String source(c.source, c.code_page);
    char name[kDatabaseNameSize];
    EXPECT_EQ(f_make_database_name(source, c.version, name), c.changed);
    EXPECT_STREQ(name, c.name);
  }
}

TEST(DatabaseNameTest, FortyLettersGiveTwentySevenCharactersWithTheDashThirteenth) {
  // 26 + 14 = 40 letters. Version 3 already follows the cleaned form, unlike version 2 above.
  String title("abcdefghijklmnopqrstuvwxyzabcdefghijklmn", String::ENC_UTF8);
  char name[kDatabaseNameSize];
  EXPECT_TRUE(f_make_database_name(title, 3, name));
  EXPECT_EQ(std::strlen(name), 27u);
  // Twelve characters come before the dash and fourteen after it, which makes the 27.
  EXPECT_EQ(name[12], '-');
}

}  // namespace
