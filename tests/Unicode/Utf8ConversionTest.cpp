#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Unicode/ByteTestSupport.h"
#include "Unicode/CodePages.h"
#include "Unicode/IconvTool.h"

namespace {

using bytetest::Bytes;
using bytetest::bytes_of;
using bytetest::text_of;
using bytetest::utf16;

// Output buffer with guard bytes behind its room, to see that nothing is
// written past it.
struct Guarded {
  static constexpr uint8_t kGuard = 0xEE;
  explicit Guarded(uint32_t room) : room(room), bytes(room + 8, kGuard) {}
  uint8_t* data() { return bytes.data(); }
  bool guard_intact() const {
    for (std::size_t i = room; i < bytes.size(); ++i)
      if (bytes[i] != kGuard) return false;
    return true;
  }
  uint32_t room;
  Bytes bytes;
};

// ---- To UTF-8 -------------------------------------------------------------

TEST(Utf8ConversionTest, WesternToUtf8MatchesIconvForEveryByte) {
  std::vector<std::string> reference;
  ASSERT_TRUE(iconv_each_byte("CP1252", "UTF-8", 1, reference));
  for (unsigned b = 0; b < 256; ++b) {
    const uint8_t byte = static_cast<uint8_t>(b);
    uint8_t out[4];
    uint32_t room = sizeof out;
    ASSERT_FALSE(f_convert_to_utf8(&byte, 1, 1252, out, room)) << b;
    std::string expected = reference[b];
    if (expected.empty()) {
      // Bytes the code page leaves unassigned keep their own code point.
      ASSERT_TRUE(b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) << b;
      const char same[] = {static_cast<char>(0xC2), static_cast<char>(b)};
      expected.assign(same, 2);
    }
    EXPECT_EQ(text_of(out, room), expected) << "byte " << b;
  }
}

TEST(Utf8ConversionTest, ToUtf8Examples) {
  const struct {
    int32_t code_page;
    std::string source;
    std::string expected;
  } cases[] = {
      {1252, "\x80", "\xE2\x82\xAC"},
      {1252, "\xE9", "\xC3\xA9"},
      {1252, "a\x93q\x94", "a\xE2\x80\x9Cq\xE2\x80\x9D"},
      {65002, utf16({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
      {65002, utf16({'a', 0x00E9, 0x20AC}), "a\xC3\xA9\xE2\x82\xAC"},
      {65002, utf16({0xDC00, 'x'}), "\xED\xB0\x80x"},  // lone low surrogate
      {65001,
       "\xA9\xA9"
       "abc",
       "abc"},
  };
  for (const auto& c : cases) {
    const Bytes in = bytes_of(c.source);
    uint8_t out[32];
    uint32_t room = sizeof out;
    ASSERT_FALSE(
        f_convert_to_utf8(in.data(), static_cast<uint32_t>(in.size()), c.code_page, out, room))
        << c.code_page;
    EXPECT_EQ(text_of(out, room), c.expected) << c.code_page;
  }
}

TEST(Utf8ConversionTest, ToUtf8RejectsInvalidUtf16AndOtherCodePages) {
  const struct {
    int32_t code_page;
    std::string source;
  } cases[] = {
      {65002, std::string("abc")},         // odd byte count
      {65002, utf16({'a', 0xD83D})},       // high surrogate last
      {65002, utf16({0xD83D, 'a', 'b'})},  // high surrogate without its low one
      {932, "abc"},
      {20105, "abc"},
  };
  for (const auto& c : cases) {
    const Bytes in = bytes_of(c.source);
    uint8_t out[32];
    uint32_t room = sizeof out;
    EXPECT_TRUE(
        f_convert_to_utf8(in.data(), static_cast<uint32_t>(in.size()), c.code_page, out, room))
        << c.code_page;
    EXPECT_EQ(room, 0u) << c.code_page;
  }
}

// Runs of ASCII and single characters mixed: for every room, the whole
// characters that fit are written, nothing past the room, and the size
// needed is answered.
TEST(Utf8ConversionTest, ToUtf8StopsAtTheLastWholeCharacterThatFits) {
  const std::string text = "plain \x93quoted\x94 caf\xE9 \x80 end of line\r\n";
  const auto n = static_cast<uint32_t>(text.size());
  std::vector<char> full(3 * n);
  uint32_t needed = static_cast<uint32_t>(full.size());
  ASSERT_FALSE(f_convert_to_utf8(text.data(), n, 1252, full.data(), needed));
  // Ends of whole characters in the full output.
  std::vector<uint32_t> ends{0};
  for (uint32_t i = 0; i < needed; ++i)
    if (i + 1 == needed || (static_cast<uint8_t>(full[i + 1]) & 0xC0) != 0x80)
      ends.push_back(i + 1);
  for (uint32_t room_given = 0; room_given < needed; ++room_given) {
    Guarded out(room_given);
    uint32_t room = room_given;
    EXPECT_TRUE(f_convert_to_utf8(text.data(), n, 1252, out.data(), room)) << room_given;
    EXPECT_EQ(room, needed) << room_given;
    EXPECT_TRUE(out.guard_intact()) << room_given;
    uint32_t whole = 0;
    for (uint32_t end : ends)
      if (end <= room_given) whole = end;
    EXPECT_EQ(text_of(out.data(), whole), std::string(full.data(), whole)) << room_given;
  }
}

// The same from UTF-8 to code page 1252: one byte per character, so the
// first room bytes of the full result are written and no more.
TEST(Utf8ConversionTest, FromUtf8To1252WritesWhatFitsAndAnswersTheSize) {
  const std::string text = "plain \xE2\x80\x9Cquoted\xE2\x80\x9D caf\xC3\xA9 \xE2\x82\xAC end\r\n";
  const auto n = static_cast<uint32_t>(text.size());
  std::vector<char> full(n);
  uint32_t needed = n;
  ASSERT_FALSE(f_convert_from_utf8(text.data(), n, 1252, full.data(), needed));
  EXPECT_EQ(std::string(full.data(), needed), "plain \x93quoted\x94 caf\xE9 \x80 end\r\n");
  for (uint32_t room_given = 0; room_given < needed; ++room_given) {
    Guarded out(room_given);
    uint32_t room = room_given;
    EXPECT_TRUE(f_convert_from_utf8(text.data(), n, 1252, out.data(), room)) << room_given;
    EXPECT_EQ(room, needed) << room_given;
    EXPECT_TRUE(out.guard_intact()) << room_given;
    EXPECT_EQ(text_of(out.data(), room_given), std::string(full.data(), room_given)) << room_given;
  }
}

TEST(Utf8ConversionTest, ToUtf8CountsTheRealSizeWhenRoomRunsOut) {
  // Ten Euro signs: one byte each in 1252, three in UTF-8.
  const std::string euros(10, '\x80');
  for (uint32_t room_given : {0u, 1u, 2u, 3u, 10u, 20u, 29u}) {
    Guarded out(room_given);
    uint32_t room = room_given;
    EXPECT_TRUE(f_convert_to_utf8(euros.data(), 10, 1252, out.data(), room)) << room_given;
    EXPECT_EQ(room, 30u);
    EXPECT_TRUE(out.guard_intact()) << room_given;
    // Only whole characters were written before the room ran out.
    for (uint32_t i = 0; i + 3 <= room_given; i += 3)
      EXPECT_EQ(text_of(out.data() + i, 3), "\xE2\x82\xAC");
  }
  uint32_t room = 0;
  EXPECT_TRUE(f_convert_to_utf8(euros.data(), 10, 1252, nullptr, room));
  EXPECT_EQ(room, 30u);
  Guarded exact(30);
  room = 30;
  EXPECT_FALSE(f_convert_to_utf8(euros.data(), 10, 1252, exact.data(), room));
  EXPECT_EQ(room, 30u);
  EXPECT_TRUE(exact.guard_intact());

  const std::string units = utf16({0xD83D, 0xDE00, 'a'});
  room = 4;
  EXPECT_TRUE(f_convert_to_utf8(units.data(), 6, 65002, nullptr, room));
  EXPECT_EQ(room, 5u);
}

TEST(Utf8ConversionTest, Utf8ToUtf8DropsLeadingContinuationBytes) {
  const Bytes in = bytes_of(
      "\xA9"
      "abc");
  uint8_t out[4];
  uint32_t room = sizeof out;
  ASSERT_FALSE(f_convert_utf8_to_utf8(in.data(), 4, out, room));
  EXPECT_EQ(text_of(out, room), "abc");

  room = 3;  // less than the source: a size answer of the source length
  EXPECT_TRUE(f_convert_utf8_to_utf8(in.data(), 4, out, room));
  EXPECT_EQ(room, 4u);

  const Bytes only = bytes_of("\x80\x80");
  room = sizeof out;
  ASSERT_FALSE(f_convert_utf8_to_utf8(only.data(), 2, out, room));
  EXPECT_EQ(room, 0u);
  room = 7;
  ASSERT_FALSE(f_convert_utf8_to_utf8(nullptr, 0, nullptr, room));
  EXPECT_EQ(room, 0u);
}

// ---- From UTF-8 -----------------------------------------------------------

const char kSample[] = "Grüße, €5 — 日本語 ｶﾅ 😀 Ωmega";  // 1 to 4 byte characters

TEST(Utf8ConversionTest, FromUtf8ToUtf16MatchesIconv) {
  ASSERT_TRUE(iconv_tool_available());
  const std::string text = kSample;
  std::string expected;
  ASSERT_TRUE(run_iconv("UTF-8", "UTF-16LE", text, expected));
  const Bytes in = bytes_of(text);
  Bytes out(2 * in.size());
  uint32_t length = static_cast<uint32_t>(out.size());
  ASSERT_FALSE(
      f_convert_from_utf8(in.data(), static_cast<uint32_t>(in.size()), 65002, out.data(), length));
  EXPECT_EQ(text_of(out.data(), length), expected);
}

TEST(Utf8ConversionTest, FromUtf8ToWesternUsesLookAlikes) {
  const Bytes in = bytes_of("\xA9\xC3\xA9\xE2\x82\xAC\xC4\x80\xC5\x92\xE4\xB8\x80z");  // ©é€ĀŒ一z
  uint8_t out[16];
  uint32_t length = sizeof out;
  ASSERT_FALSE(f_convert_from_utf8(in.data(), static_cast<uint32_t>(in.size()), 1252, out, length));
  // The leading continuation byte is skipped; U+4E00 has no look-alike.
  EXPECT_EQ(text_of(out, length),
            "\xE9\x80"
            "A\x8C\x95z");
}

TEST(Utf8ConversionTest, FromUtf8TakesTrailingBytesUnchecked) {
  const struct {
    int32_t code_page;
    std::string source;
    std::string expected;
  } cases[] = {
      // A lead byte takes its trailing bytes whatever they are.
      {65002, "\xC3(x", utf16({0xE8, 'x'})},
      // A continuation byte in the middle stands for itself.
      {65002, "a\xA9", utf16({'a', 0xA9})},
      // 0xF8-0xFF take three trailing bytes; values past U+10FFFF have no
      // UTF-16 form.
      {65002, "\xF7\xBF\xBF\xBF", utf16({0xFFFD})},
      {65002, "\xF4\x8F\xBF\xBF", utf16({0xDBFF, 0xDFFF})},
      {1252, "a\xA9", "a\xA9"},
  };
  for (const auto& c : cases) {
    const Bytes in = bytes_of(c.source);
    uint8_t out[16];
    uint32_t length = sizeof out;
    ASSERT_FALSE(
        f_convert_from_utf8(in.data(), static_cast<uint32_t>(in.size()), c.code_page, out, length));
    EXPECT_EQ(text_of(out, length), c.expected) << c.source;
  }
}

// Every prefix of the sample, in a buffer of exactly its length, decodes to
// the characters it holds whole, with output of exactly the documented room
// (n for 1252, 2n for UTF-16): nothing is read or written outside.
TEST(Utf8ConversionTest, FromUtf8NeverReadsPastTruncatedInput) {
  const std::string text = kSample;
  for (int32_t code_page : {1252, 65002}) {
    const uint32_t unit = code_page == 1252 ? 1 : 2;
    std::string previous_whole;
    for (uint32_t n = 0; n <= text.size(); ++n) {
      const Bytes in(text.begin(), text.begin() + n);
      Bytes out(unit * n + 1);  // +1: never zero-sized
      uint32_t length = unit * n;
      ASSERT_FALSE(f_convert_from_utf8(in.data(), n, code_page, out.data(), length)) << n;
      // The result is the conversion of the longest prefix of whole
      // characters.
      uint32_t whole = n;
      while (whole > 0 && f_check_valid_utf8(text.data(), whole) == false) --whole;
      const Bytes prefix(text.begin(), text.begin() + whole);
      Bytes expected(unit * whole + 1);
      uint32_t expected_length = unit * whole;
      ASSERT_FALSE(
          f_convert_from_utf8(prefix.data(), whole, code_page, expected.data(), expected_length));
      EXPECT_EQ(text_of(out.data(), length), text_of(expected.data(), expected_length))
          << "code page " << code_page << " n " << n;
    }
  }
}

TEST(Utf8ConversionTest, FromUtf8AnswersTheExactSizeWhenRoomIsShort) {
  const Bytes in = bytes_of(
      "a\xF0\x9F\x98\x80"
      "b");  // a 😀 b: 4 units
  for (uint32_t room_given : {0u, 2u, 3u, 5u, 7u}) {
    Guarded out(room_given);
    uint32_t length = room_given;
    EXPECT_TRUE(f_convert_from_utf8(in.data(), 6, 65002, out.data(), length)) << room_given;
    EXPECT_EQ(length, 8u);
    EXPECT_TRUE(out.guard_intact()) << room_given;
  }
  uint32_t length = 0;
  EXPECT_TRUE(f_convert_from_utf8(in.data(), 6, 1252, nullptr, length));
  EXPECT_EQ(length, 3u);

  uint8_t out[8];
  length = sizeof out;
  EXPECT_TRUE(f_convert_from_utf8(in.data(), 6, 932, out, length));
  EXPECT_EQ(length, 0u);
}

TEST(Utf8ConversionTest, FromUtf8To65001IsACopy) {
  const Bytes in = bytes_of(
      "\x82"
      "ok");
  uint8_t out[3];
  uint32_t length = sizeof out;
  ASSERT_FALSE(f_convert_from_utf8(in.data(), 3, 65001, out, length));
  EXPECT_EQ(text_of(out, length), "ok");
}

}  // namespace
