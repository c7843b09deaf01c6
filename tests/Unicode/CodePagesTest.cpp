/*
 * Tests the conversions between code pages and UTF-16, the lead-byte tables, the stepping through
 * multi-byte text and the structural check of UTF-8. The f_convert functions return true for
 * failure, and also when the buffer is too small, in which case the room argument comes back as
 * the size needed; a caller can therefore ask once, allocate and call again. Expected values come
 * from literals, from iconv run as a reference and from fixture files under TEST_DATA_DIR. Where
 * the two builds answer differently, FRAMEWORK_CONVERTER selects the expectation.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Unicode/ByteTestSupport.h"
#include "Unicode/CodePages.h"
#include "Unicode/IconvTool.h"
#include "support/TestPaths.h"

namespace {

using bytetest::Bytes;
using bytetest::bytes_of;
using bytetest::text_of;
using bytetest::utf16;

// A file that cannot be opened yields an empty string, not an error, so a test that depends on the
// content has to check for that itself. Binary mode keeps line ends as they are on disk, which
// byte-for-byte comparisons need.
std::string read_fixture(const std::string& name) {
  std::ifstream file(std::string(TEST_DATA_DIR) + "/codepages/" + name, std::ios::binary);
  std::stringstream content;
  content << file.rdbuf();
  return content.str();
}

// Converts with f_convert_to_encoding into a buffer of exactly the size the
// first call asks for.
bool convert_to_encoding(const std::string& in, int32_t from, int32_t to, std::string& out) {
  // With a null buffer and no room, true is the expected answer here: it means "too small" and
  // leaves the needed size in room. False means that the conversion is already complete, which is
  // right only if no bytes were needed.
  uint32_t room = 0;
  if (!f_convert_to_encoding(in.data(), static_cast<uint32_t>(in.size()), from, nullptr, room,
                             to)) {
    out.clear();  // nothing to write
    return room == 0;
  }
  Bytes buffer(room);
  // Goes in as the capacity and comes back as the number of bytes written.
  uint32_t got = room;
  if (f_convert_to_encoding(in.data(), static_cast<uint32_t>(in.size()), from, buffer.data(), got,
                            to))
    return false;
  out = text_of(buffer.data(), got);
  // The size promised by the first call must equal the size written by the second, so an answer
  // that is merely large enough fails too.
  return got == room;
}

// ---- Platform answers -----------------------------------------------------

TEST(CodePagesTest, PlatformAnswers) {
  EXPECT_EQ(f_get_system_encoding(), 65001);
#ifdef FRAMEWORK_CONVERTER
  EXPECT_EQ(f_get_preferred_encoding(), 1252);
#else
  EXPECT_EQ(f_get_preferred_encoding(), 65001);
#endif
  // These are the function's own answers and not the real widths: 949 and 51932 give 1 here
  // although their lead-byte tables below do have trailing bytes.
  const struct {
    int32_t code_page;
    uint32_t length;
  } cases[] = {{932, 2},  {936, 2},   {950, 2},   {65001, 4}, {949, 1},
               {1252, 1}, {51932, 1}, {65002, 1}, {-1, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(f_get_max_char_length(c.code_page), c.length) << c.code_page;

  // Filled beforehand so that the comparison after the call can show that nothing was written.
  char buffer[8] = "unset";
  EXPECT_EQ(f_get_formatted_system_date(buffer, sizeof buffer, "%Y"), 0u);
  EXPECT_STREQ(buffer, "unset");
  EXPECT_EQ(f_get_formatted_system_date_size("%Y"), 0u);
  EXPECT_EQ(f_set_battery_idle_timeout(60), 0u);
}

TEST(CodePagesTest, EncodingNames) {
  // Rows whose names are the same in both builds. 0 and 20105 share the name ASCII, so the mapping
  // cannot be inverted from the name.
  const struct {
    int32_t code_page;
    const char* name;
  } common[] = {{0, "ASCII"},          {936, "GBK"},          {949, "CP949"},
                {950, "CP950"},        {1252, "CP1252"},      {20105, "ASCII"},
                {65000, "UTF-7"},      {65001, "UTF-8"},      {65002, "UTF-16"},
                {1250, "CP1250"},      {1251, "CP1251"},      {1253, "CP1253"},
                {1254, "CP1254"},      {20866, "KOI8-R"},     {28594, "ISO-8859-4"},
                {28595, "ISO-8859-5"}, {28597, "ISO-8859-7"}, {28599, "ISO-8859-9"},
                {1256, "CP1256"},      {874, "CP874"},        {1258, "CP1258"}};
  for (const auto& row : common) EXPECT_STREQ(f_get_string_from_enc(row.code_page), row.name);
#ifdef FRAMEWORK_CONVERTER
  // In this build a code page that is not listed is called NONE, in the other one ASCII.
  // ConvertToEncodingOnBadInput depends on that difference: NONE has no converter and fails, while
  // ASCII converts.
  EXPECT_STREQ(f_get_string_from_enc(932), "SHIFT-JIS");
  EXPECT_STREQ(f_get_string_from_enc(51932), "EUC-JP");
  EXPECT_STREQ(f_get_string_from_enc(52936), "HZ");
  EXPECT_STREQ(f_get_string_from_enc(10000), "MACINTOSH");
  EXPECT_STREQ(f_get_string_from_enc(-1), "NONE");
  EXPECT_STREQ(f_get_string_from_enc(437), "NONE");
#else
  EXPECT_STREQ(f_get_string_from_enc(932), "SHIFT_JIS");
  EXPECT_STREQ(f_get_string_from_enc(51932), "EUC_JP");
  EXPECT_STREQ(f_get_string_from_enc(52936), "EUC_HZ");
  EXPECT_STREQ(f_get_string_from_enc(10000), "ASCII");
  EXPECT_STREQ(f_get_string_from_enc(-1), "ASCII");
  EXPECT_STREQ(f_get_string_from_enc(437), "ASCII");
#endif
}

// ---- Lead bytes -----------------------------------------------------------

uint32_t expected_trailing(uint32_t code_page, unsigned b) {
  // A second statement of the rule, written as ranges, against which the tables are compared. The
  // result is the number of bytes that follow b in its character, and 0 for a byte that stands
  // alone.
  switch (code_page) {
    case 932:
      return ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 1 : 0;
    case 936:
      // Starts at 0xA1, so 0x81 to 0xA0 count as single bytes; the 936 row with 0x81 0x40 in
      // MbcsGetNextChar rests on this.
      return (b >= 0xA1 && b <= 0xFE) ? 1 : 0;
    case 949:
    case 950:
      return (b >= 0x81 && b <= 0xFE) ? 1 : 0;
    case 51932:
      // 0x8F opens a three-byte character and is tested first, being the one lead byte here with
      // two bytes after it.
      return b == 0x8F ? 2 : (b == 0x8E || (b >= 0xA1 && b <= 0xFE)) ? 1 : 0;
    case 65001:
      // Goes by the size of the byte alone: 0xC0 counts as a lead with one trailing byte and 0xFF
      // as one with three, though neither occurs in well-formed UTF-8. Continuation bytes, 0x80 to
      // 0xBF, give 0.
      return b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    default:
      return 0;
  }
}

// Covers all 256 byte values for each code page, including 1252 and 20866, which fall to the
// default branch of expected_trailing and must have no lead bytes.
TEST(CodePagesTest, LeadByteTablesMatchEveryByte) {
  for (uint32_t code_page : {932u, 936u, 949u, 950u, 51932u, 65001u, 1252u, 20866u}) {
    const MbcsLeadByte table(code_page);
    EXPECT_EQ(table.get_code_page(), code_page);
    for (unsigned b = 0; b < 256; ++b)
      ASSERT_EQ(table.trailing_count(static_cast<uint8_t>(b)), expected_trailing(code_page, b))
          << "code page " << code_page << " byte " << b;
  }
}

TEST(CodePagesTest, LeadByteTableIsClearedWhenTheCodePageChanges) {
  MbcsLeadByte table(65001);
  table.set_code_page(936);
  EXPECT_EQ(table.trailing_count(0xC3), 1u);  // a GBK lead byte now
  EXPECT_EQ(table.trailing_count(0x81), 0u);  // was a UTF-8 lead, not a GBK one
  // Under 65001 this byte had three trailing bytes, so 1 shows that the entry was replaced and not
  // kept.
  EXPECT_EQ(table.trailing_count(0xF5), 1u);
  // 1252 has no lead bytes, so an entry left over from 936 would show up in the loop.
  table.set_code_page(1252);
  for (unsigned b = 0; b < 256; ++b) ASSERT_EQ(table.trailing_count(static_cast<uint8_t>(b)), 0u);

  // A table without a code page treats every byte as single; 0xE3 would have two trailing bytes
  // under 65001 and one under 932.
  const MbcsLeadByte none(MbcsLeadByte::kNoCodePage);
  EXPECT_EQ(none.get_code_page(), MbcsLeadByte::kNoCodePage);
  EXPECT_EQ(none.trailing_count(0xE3), 0u);
}

// ---- Decoding to UTF-16 ---------------------------------------------------

TEST(CodePagesTest, ToUnicodeFromWesternDecodesEveryByteLikeIconv) {
  // One entry per byte value. An entry is empty where iconv gave no result for that byte.
  std::vector<std::string> reference;
  ASSERT_TRUE(iconv_each_byte("CP1252", "UTF-16LE", 2, reference));
  for (unsigned b = 0; b < 256; ++b) {
    const uint8_t byte = static_cast<uint8_t>(b);
    uint8_t out[2] = {0, 0};
    uint32_t room = sizeof out;
    ASSERT_FALSE(f_convert_to_unicode(&byte, 1, 1252, out, room)) << b;
    ASSERT_EQ(room, 2u);
    std::string expected = reference[b];
    if (expected.empty()) {
      // Unassigned bytes keep their own code point.
      ASSERT_TRUE(b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) << b;
      // For example 0x81 is expected as U+0081. The assertion above limits this fallback to five
      // bytes, so a reference that failed elsewhere cannot pass unnoticed.
      expected = utf16({static_cast<uint16_t>(b)});
    }
    EXPECT_EQ(text_of(out, 2), expected) << "byte " << b;
  }
}

TEST(CodePagesTest, ToUnicodeSizeAnswersAndFailures) {
  const uint8_t text[] = {'a', 0xE9, 0x80};
  // Starts at a value that is wrong for empty input, so that the 0 below must come from the call.
  uint32_t room = 123;
  EXPECT_FALSE(f_convert_to_unicode(text, 0, 1252, nullptr, room));
  EXPECT_EQ(room, 0u);

  // Three input bytes need three UTF-16 units, 6 bytes, while out holds 4. For 65001 the answer is
  // also 6 although the bytes are not valid UTF-8, so this size is counted from the input length
  // and not from decoded characters.
  for (int32_t code_page : {1252, 20105, 65001, 65020}) {
    uint8_t out[4];
    room = sizeof out;  // one unit short
    EXPECT_TRUE(f_convert_to_unicode(text, 3, code_page, out, room)) << code_page;
    EXPECT_EQ(room, 6u) << code_page;
    room = 0;
    EXPECT_TRUE(f_convert_to_unicode(text, 3, code_page, nullptr, room)) << code_page;
    EXPECT_EQ(room, 6u) << code_page;
  }
  uint8_t out[6];
  room = sizeof out;
  // The room is sufficient from here on, so true now means that the code page itself is refused.
  // That includes 0, even though it has a name in the table.
  EXPECT_TRUE(f_convert_to_unicode(text, 3, 65020, out, room));  // sizes only
  EXPECT_TRUE(f_convert_to_unicode(text, 3, 437, out, room));    // not in the name table
  EXPECT_TRUE(f_convert_to_unicode(text, 3, 0, out, room));
}

// Named code pages other than the table-driven ones go through the backend
// both ways, so that text declared in them can be read and written.
TEST(CodePagesTest, NamedCodePagesConvertThroughTheBackend) {
  struct Case {
    int32_t code_page;
    std::string bytes;
    std::string units;  // UTF-16, machine order
  };
  const Case cases[] = {
      {932, "\x93\xFA\x96\x7B", utf16({0x65E5, 0x672C})},  // Shift_JIS
      {28592, "\xB1\xE8", utf16({0x0105, 0x010D})},        // ISO-8859-2
      {20866, "\xD2\xC1", utf16({0x0440, 0x0430})},        // KOI8-R
  };
  // Each row is run in both directions from the same pair of strings, so decoding and encoding are
  // checked against each other as well as against the literals.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_page);
    uint8_t decoded[16];
    uint32_t room = sizeof decoded;
    ASSERT_FALSE(f_convert_to_unicode(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()),
                                      c.code_page, decoded, room));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded), room), c.units);

    const std::string& units = c.units;
    uint8_t encoded[16];
    room = sizeof encoded;
    // Set to the opposite of the expected value, so that false proves the call assigned it.
    bool lost = true;
    ASSERT_FALSE(f_convert_from_unicode(units.data(), static_cast<uint32_t>(units.size()),
                                        c.code_page, encoded, room, lost));
    EXPECT_FALSE(lost);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(encoded), room), c.bytes);
  }
  // A character without a place in the code page fails.
  const std::string euro_sign = utf16({0x20AC});
  // Eight bytes are plenty for one character, so the failure can only come from the missing
  // mapping. Encoding to 20105 behaves differently: it succeeds and sets lost.
  uint8_t out[8];
  uint32_t room = sizeof out;
  bool lost = false;
  EXPECT_TRUE(f_convert_from_unicode(euro_sign.data(), 2, 28592, out, room, lost));
}

TEST(CodePagesTest, ToUnicodeFromSevenBitAsciiKeepsLowBits) {
  const uint8_t text[] = {'A', 0xE9, 0xFF};
  uint8_t out[6];
  uint32_t room = sizeof out;
  ASSERT_FALSE(f_convert_to_unicode(text, 3, 20105, out, room));
  // Only the low seven bits are kept: 0xE9 becomes 0x69, the letter i, and 0xFF becomes 0x7F.
  EXPECT_EQ(text_of(out, room), utf16({'A', 'i', 0x7F}));
}

TEST(CodePagesTest, ToUnicodeFromUtf8MatchesIconv) {
  ASSERT_TRUE(iconv_tool_available());
  // The added characters take two, three, four and two bytes in UTF-8; the emoji becomes a
  // surrogate pair, which the fixture may not contain.
  const std::string text = read_fixture("japanese.utf8.txt") + "é€😀Ω";
  std::string expected;
  ASSERT_TRUE(run_iconv("UTF-8", "UTF-16LE", text, expected));
  // Two bytes of output per input byte are always enough: a one-byte character needs one unit, and
  // a four-byte character needs just two.
  Bytes out(2 * text.size());
  uint32_t room = static_cast<uint32_t>(out.size());
  ASSERT_FALSE(f_convert_to_unicode(text.data(), static_cast<uint32_t>(text.size()), 65001,
                                    out.data(), room));
  EXPECT_EQ(text_of(out.data(), room), expected);
}

// ---- Encoding from UTF-16 -------------------------------------------------

TEST(CodePagesTest, WesternRoundTripsEveryByteThroughUtf16) {
  Bytes all(256);
  // The five bytes that 1252 leaves unassigned are included. They survive because decoding keeps
  // their value, so 0x81 goes to U+0081 and back to 0x81.
  for (unsigned b = 0; b < 256; ++b) all[b] = static_cast<uint8_t>(b);
  Bytes units(512);
  uint32_t room = 512;
  ASSERT_FALSE(f_convert_to_unicode(all.data(), 256, 1252, units.data(), room));
  Bytes back(256);
  uint32_t back_room = 256;
  bool lost = true;
  ASSERT_FALSE(f_convert_from_unicode(units.data(), 512, 1252, back.data(), back_room, lost));
  EXPECT_EQ(back_room, 256u);
  EXPECT_FALSE(lost);
  EXPECT_EQ(back, all);
}

TEST(CodePagesTest, FromUnicodeToWesternRefusesWhatItCannotHold) {
  const struct {
    std::string units;
  } refused[] = {
      {utf16({'a', 0x4E00})}, {utf16({0x2011})}, {utf16({0x0080})}, {utf16({0xD83D, 0xDE00})}};
  for (const auto& c : refused) {
    // Large enough for each row, so that a refusal cannot be mistaken for a lack of room. U+0080
    // is refused because byte 0x80 already stands for the Euro sign.
    uint8_t out[4];
    uint32_t room = sizeof out;
    bool lost = true;
    EXPECT_TRUE(f_convert_from_unicode(c.units.data(), static_cast<uint32_t>(c.units.size()), 1252,
                                       out, room, lost));
    EXPECT_FALSE(lost);
  }
  const std::string units = utf16({0x20AC, 'x', 0x0153});
  uint8_t out[3];
  // Three characters need three bytes, so this call must fail and replace 2 by 3. That 3 is then
  // enough for the odd-length call, whose failure is therefore due to its 5 bytes not being whole
  // units.
  uint32_t room = 2;
  bool lost = false;
  EXPECT_TRUE(f_convert_from_unicode(units.data(), 6, 1252, out, room, lost));
  EXPECT_EQ(room, 3u);                                                          // size answer
  EXPECT_TRUE(f_convert_from_unicode(units.data(), 5, 1252, out, room, lost));  // odd
  room = 3;
  ASSERT_FALSE(f_convert_from_unicode(units.data(), 6, 1252, out, room, lost));
  // U+20AC becomes 0x80 and U+0153 becomes 0x9C. The letter x ends the first hex escape, as it is
  // not a hex digit.
  EXPECT_EQ(text_of(out, room), "\x80x\x9C");
}

TEST(CodePagesTest, FromUnicodeToSevenBitAsciiNotesLoss) {
  const std::string units = utf16({'a', 0x00E9, 'b'});
  uint8_t out[3];
  uint32_t room = sizeof out;
  bool lost = false;
  ASSERT_FALSE(f_convert_from_unicode(units.data(), 6, 20105, out, room, lost));
  // U+00E9 is cut to seven bits, 0x69, and comes out as i. The call still succeeds, so lost is the
  // one sign that the text changed.
  EXPECT_EQ(text_of(out, room), "aib");
  EXPECT_TRUE(lost);

  room = sizeof out;
  // lost is still true from the call before, so the false expected below shows that it is set anew
  // for each conversion.
  ASSERT_FALSE(f_convert_from_unicode(utf16({'o', 'k'}).data(), 4, 20105, out, room, lost));
  EXPECT_EQ(room, 2u);
  EXPECT_FALSE(lost);

  room = 2;
  EXPECT_TRUE(f_convert_from_unicode(units.data(), 6, 20105, out, room, lost));
  EXPECT_EQ(room, 3u);
}

TEST(CodePagesTest, FromUnicodeToUtf8MatchesIconvAndAnswersExactSizes) {
  ASSERT_TRUE(iconv_tool_available());
  const std::string text = read_fixture("chinese-traditional.utf8.txt") + "é€😀";
  std::string units;
  ASSERT_TRUE(run_iconv("UTF-8", "UTF-16LE", text, units));

  // Asking with a null buffer gives true and the exact UTF-8 size; the same variable then serves
  // as the capacity of the second call.
  uint32_t room = 0;
  bool lost = true;
  ASSERT_TRUE(f_convert_from_unicode(units.data(), static_cast<uint32_t>(units.size()), 65001,
                                     nullptr, room, lost));
  EXPECT_EQ(room, text.size());  // exact, not a multiple of the input
  Bytes out(room);
  ASSERT_FALSE(f_convert_from_unicode(units.data(), static_cast<uint32_t>(units.size()), 65001,
                                      out.data(), room, lost));
  EXPECT_FALSE(lost);
  EXPECT_EQ(text_of(out.data(), room), text);

  const std::string lone = utf16({'a', 0xD800, 'b'});
  // Sixteen bytes would hold the text even with a three-byte substitute for the surrogate, 1 + 3 +
  // 1, so the failure is due to the unpaired surrogate alone.
  room = 16;
  uint8_t small[16];
  EXPECT_TRUE(f_convert_from_unicode(lone.data(), 6, 65001, small, room, lost));
}

TEST(CodePagesTest, FromUnicodeSizeOnlyAndUnknownCodePages) {
  const std::string units = utf16({'a', 'b'});
  uint8_t out[8];
  // 65020 never converts: the three calls with it return true whatever the room. When the room is
  // too small it is replaced by the size, counted in units in one build and in bytes in the other.
  uint32_t room = 2;
  bool lost = false;
  EXPECT_TRUE(f_convert_from_unicode(units.data(), 4, 65020, out, room, lost));
#ifdef FRAMEWORK_CONVERTER
  EXPECT_EQ(room, 2u);  // units
#else
  EXPECT_EQ(room, 4u);  // bytes
#endif
  room = 1;
  EXPECT_TRUE(f_convert_from_unicode(units.data(), 4, 65020, out, room, lost));
#ifdef FRAMEWORK_CONVERTER
  EXPECT_EQ(room, 2u);
#else
  EXPECT_EQ(room, 4u);
#endif
  // Room that already suffices is left as it was, so 8 stays 8 and is not lowered to the size
  // needed.
  room = 8;
  EXPECT_TRUE(f_convert_from_unicode(units.data(), 4, 65020, out, room, lost));
  EXPECT_EQ(room, 8u);
  EXPECT_TRUE(f_convert_from_unicode(units.data(), 4, 437, out, room, lost));
}

// ---- Between code pages ---------------------------------------------------

struct SampleCase {
  const char* utf8_file;
  const char* encoded_file;
  int32_t code_page;
};

TEST(CodePagesTest, SamplesRoundTripThroughUtf8) {
  const SampleCase samples[] = {
      {"japanese.utf8.txt", "japanese.shift_jis.txt", 932},
      {"japanese.utf8.txt", "japanese.euc-jp.txt", 51932},
      {"chinese-simplified.utf8.txt", "chinese-simplified.gb2312.txt", 936},
      {"chinese-traditional.utf8.txt", "chinese-traditional.big5.txt", 950},
      {"russian.utf8.txt", "russian.koi8-r.txt", 20866},
  };
  for (const SampleCase& sample : samples) {
    const std::string utf8 = read_fixture(sample.utf8_file);
    const std::string encoded = read_fixture(sample.encoded_file);
    // Needed because read_fixture returns an empty string for a missing file, and two empty texts
    // would pass the whole round trip.
    ASSERT_FALSE(utf8.empty()) << sample.utf8_file;
    ASSERT_FALSE(encoded.empty()) << sample.encoded_file;
    std::string decoded, back;
    ASSERT_TRUE(convert_to_encoding(encoded, sample.code_page, 65001, decoded))
        << sample.encoded_file;
    EXPECT_EQ(decoded, utf8) << sample.encoded_file;
    // The way back must reproduce the encoded file byte for byte, so a sample may only hold
    // characters that have one encoding in its code page.
    ASSERT_TRUE(convert_to_encoding(utf8, 65001, sample.code_page, back)) << sample.encoded_file;
    EXPECT_EQ(back, encoded) << sample.encoded_file;
  }
}

TEST(CodePagesTest, ConvertToEncodingReportsTheRealExpansion) {
  // Half-width katakana take one byte in Shift_JIS and three in UTF-8.
  const std::string katakana = "\xB6\xC0\xB6\xC5";  // ｶﾀｶﾅ
  // Four characters of three bytes each need 12 bytes, so the call must fail and report 12.
  uint8_t out[8];
  uint32_t room = sizeof out;  // twice the input: too little
  EXPECT_TRUE(f_convert_to_encoding(katakana.data(), 4, 932, out, room, 65001));
  EXPECT_EQ(room, 12u);
  uint8_t big[12];
  room = sizeof big;
  ASSERT_FALSE(f_convert_to_encoding(katakana.data(), 4, 932, big, room, 65001));
  EXPECT_EQ(text_of(big, room), "ｶﾀｶﾅ");

  // The Euro sign takes one byte in 1252 and three in UTF-8.
  room = 0;
  EXPECT_TRUE(f_convert_to_encoding("\x80\x80", 2, 1252, nullptr, room, 65001));
  // Two Euro signs of three bytes each, again more than twice the input.
  EXPECT_EQ(room, 6u);
}

TEST(CodePagesTest, ConvertToEncodingOnBadInput) {
  uint8_t out[64];
  const struct {
    std::string input;
    int32_t from, to;
  } cases[] = {
      {"ab\x82", 932, 65001},          // lead byte cut off by the end
      {"\xC3(", 65001, 1252},          // invalid UTF-8
      {"\xE4\xB8\x80", 65001, 20866},  // U+4E00 has no KOI8-R byte
      {"caf\xC3\xA9", 65001, 20105},   // 7-bit ASCII
      {"x", 65001, 65002 + 1000},      // unlisted: ASCII or NONE
  };
  for (const auto& c : cases) {
    // 64 bytes exceed what any row can produce, so a failure here concerns the text or the code
    // page and not the room.
    uint32_t room = sizeof out;
    const bool failed = f_convert_to_encoding(c.input.data(), static_cast<uint32_t>(c.input.size()),
                                              c.from, out, room, c.to);
#ifdef FRAMEWORK_CONVERTER
    // The converter substitutes what it cannot convert; only a code page
    // without a converter ("NONE") fails.
    EXPECT_EQ(failed, c.to == 65002 + 1000) << c.input;
#else
    // Unlisted code pages are converted as ASCII here.
    EXPECT_EQ(failed, c.to != 65002 + 1000) << c.input;
#endif
  }
}

TEST(CodePagesTest, ConvertToEncodingBetweenUtf16AndOtherCodePages) {
  // 65002 is UTF-16 in the machine's byte order, without a byte-order mark.
  std::string units;
  ASSERT_TRUE(convert_to_encoding("h\xE9", 1252, 65002, units));
  EXPECT_EQ(units, utf16({'h', 0xE9}));
  std::string hz, from_hz;
  ASSERT_TRUE(convert_to_encoding("\xE4\xB8\xAD\xE6\x96\x87x", 65001, 52936, hz));  // 中文x
  // HZ enters two-byte mode with ~{ and leaves it with ~}. Inside, the GB2312 bytes lose their top
  // bit: 0xD6 0xD0 becomes VP and 0xCE 0xC4 becomes ND.
  EXPECT_EQ(hz, "~{VPND~}x");
  ASSERT_TRUE(convert_to_encoding(hz, 52936, 65001, from_hz));
  EXPECT_EQ(from_hz, "\xE4\xB8\xAD\xE6\x96\x87x");
  std::string utf7, again;
  // Only the round trip is checked, since UTF-7 permits more than one spelling of the same text.
  ASSERT_TRUE(convert_to_encoding("a\xE2\x82\xAC", 65001, 65000, utf7));
  ASSERT_TRUE(convert_to_encoding(utf7, 65000, 65001, again));
  EXPECT_EQ(again, "a\xE2\x82\xAC");
  std::string empty;
  // Takes the early path of the helper: the first call returns false with room still 0, and the
  // output is cleared.
  EXPECT_TRUE(convert_to_encoding("", 65001, 932, empty));
  EXPECT_TRUE(empty.empty());
}

// ---- Reading and checking -------------------------------------------------

TEST(CodePagesTest, MbcsGetNextChar) {
  // For a two-byte character the expected value is the lead byte times 256 plus the trail byte, so
  // 0x82 0xA0 gives 0x82A0. UTF-8 rows expect the decoded code point instead. A NUL counts as not
  // read although its size is 1.
  const struct {
    int32_t code_page;
    std::string bytes;
    bool read;
    uint32_t size;
    uint16_t character;
  } cases[] = {
      {65001, "\xE2\x82\xAC!", true, 3, 0x20AC},
      {65001, "A", true, 1, 'A'},
      {65001, std::string("\0", 1), false, 1, 0},
      {65001, "\xF0\x9F\x98\x80", true, 4, 0xF600},  // low 16 bits of U+1F600
      {65001, "\xE2\x82", false, 2, 0},              // cut off: decodes to 0
      {932, "\x82\xA0x", true, 2, 0x82A0},
      {932, "\xE0\x40", true, 2, 0xE040},
      {932, "\xB6", true, 1, 0xB6},  // half-width katakana: single byte
      {932, "\x82", false, 0, 0},    // lead byte at the end
      {936, "\xD6\xD0", true, 2, 0xD6D0},
      {936, "\x81\x40", true, 1, 0x81},  // not a lead byte in this rule
      {950, "\xA4\xA4", true, 2, 0xA4A4},
      {949, "\xB0\xA1", true, 1, 0xB0},  // read byte by byte
      {1252, "\xE9", true, 1, 0xE9},
  };
  for (const auto& c : cases) {
    const Bytes in = bytes_of(c.bytes);  // exact size: reads past it are caught
    uint32_t size = 0;
    uint16_t character = 0;
    const bool read = f_mbcs_get_next_char(c.code_page, in.data(), static_cast<uint32_t>(in.size()),
                                           size, character);
    EXPECT_EQ(read, c.read) << c.code_page << " " << c.bytes;
    // After a failed read the outputs are compared only for 65001; the zeros in the failing 932
    // row are placeholders.
    if (c.read || c.code_page == 65001) {
      EXPECT_EQ(size, c.size) << c.code_page << " " << c.bytes;
      EXPECT_EQ(character, c.character) << c.code_page << " " << c.bytes;
    }
  }
  uint32_t size = 0;
  uint16_t character = 0;
  // The length decides, not the pointer: nothing is read although a character is there.
  EXPECT_FALSE(f_mbcs_get_next_char(65001, "x", 0, size, character));
}

TEST(CodePagesTest, CheckValidUtf8) {
  // The check looks only at how many continuation bytes follow each lead byte. Overlong forms,
  // surrogates and the five- and six-byte forms therefore pass, and a caller that needs strict
  // UTF-8 cannot rely on it.
  const struct {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"\xC3\xA9", true},
      {"\xC3", false},       // cut off
      {"a\xE2\x82", false},  // cut off
      {"\xA9"
       "abc",
       false},           // continuation byte first
      {"a\xA9", false},  // stray continuation byte
      {"\xC3(", false},  // lead without continuation
      {"\xF0\x9F\x98\x80", true},
      {"\xF8\x88\x80\x80\x80", true},  // 5-byte form of the classic scheme
      {"\xFC\x84\x80\x80\x80\x80", true},
      {"\xFE", false},
      {"\xFF", false},
      {"\xC0\x80", true},      // overlong: not checked
      {"\xED\xA0\x80", true},  // surrogate: not checked
  };
  for (const auto& c : cases) {
    const Bytes in = bytes_of(c.bytes);
    EXPECT_EQ(f_check_valid_utf8(in.data(), static_cast<uint32_t>(in.size())), c.valid) << c.bytes;
  }
}

}  // namespace
