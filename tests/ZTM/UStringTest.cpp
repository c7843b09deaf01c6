// UString, Buffer and the encoders: ownership, null inputs, self-reference
// and the stream form of a string.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "ZTM/Foundation/Buffer.h"
#include "ZTM/Foundation/StringUtils.h"
#include "ZTM/Foundation/UString.h"

using ZTM::Foundation::Buffer;
using ZTM::Foundation::eKeepOwnership;
using ZTM::Foundation::eTransferOwnership;
using ZTM::Foundation::UString;
using ZTM::Foundation::Utf16Encoder;
using ZTM::Foundation::Utf8Encoder;
using ZTM::Foundation::UtfCharEncoder;

TEST(UString, NullAndEmptyTextsGiveTheEmptyString) {
  const UString fromNull(static_cast<const char*>(nullptr));
  EXPECT_EQ(fromNull.getLength(), 0);
  EXPECT_STREQ(fromNull.getData(), "");
  const UString fromNullBytes(nullptr, 5);
  EXPECT_EQ(fromNullBytes.getLength(), 0);

  UString s("abc");
  s.copyFrom(nullptr);
  EXPECT_STREQ(s.getData(), "");
  s.copyFrom("xyz");
  s.copyFrom(nullptr, 3);
  EXPECT_STREQ(s.getData(), "");
}

TEST(UString, BytesAreCopiedExactlyAndTerminated) {
  const char bytes[] = {'a', 'b', 'c', 'd'};
  const UString s(bytes, 3);
  EXPECT_EQ(s.getLength(), 3);
  EXPECT_EQ(std::memcmp(s.getData(), "abc", 4), 0);
}

TEST(UString, SelfReferenceIsHandled) {
  UString s("ab");
  s.copyFrom(s.getData());
  EXPECT_STREQ(s.getData(), "ab");
  s = s;
  EXPECT_STREQ(s.getData(), "ab");
  s.concat(s);
  EXPECT_STREQ(s.getData(), "abab");
  s.concat(UString());
  EXPECT_STREQ(s.getData(), "abab");
}

TEST(UString, DetachHandsOverTheArrayAndLeavesItEmpty) {
  UString s("text");
  char* text = s.detach();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "text");
  delete[] text;
  EXPECT_STREQ(s.getData(), "");
  char* empty = s.detach();
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  delete[] empty;
}

TEST(UString, PrefixesAndComparisonsAreCaseSensitive) {
  const UString abc("abc");
  EXPECT_TRUE(abc.startsWith(""));
  EXPECT_TRUE(abc.startsWith("ab"));
  EXPECT_TRUE(abc.startsWith(UString("abc")));
  EXPECT_FALSE(abc.startsWith("abcd"));
  EXPECT_FALSE(abc.startsWith("AB"));
  EXPECT_FALSE(abc.startsWith(static_cast<const char*>(nullptr)));

  EXPECT_FALSE(UString("Abc") == "abc");
  EXPECT_TRUE(UString("Abc") != UString("abc"));
  EXPECT_TRUE(abc == abc);
  EXPECT_TRUE(abc == UString("abc"));
  EXPECT_FALSE(abc == static_cast<const char*>(nullptr));
  EXPECT_TRUE(UString() == "");
}

namespace {

std::string streamForm(const std::string& text) {
  std::ostringstream out;
  EXPECT_TRUE(UString(text.c_str()).serialize(out));
  return out.str();
}

}  // namespace

TEST(UStringStream, WritesLengthThenBytes) {
  EXPECT_EQ(streamForm("hi"), std::string("\x02\x00\x00\x00hi", 6));
  EXPECT_EQ(streamForm(""), std::string(4, '\0'));
  const std::string long_text(300, 'x');
  EXPECT_EQ(streamForm(long_text).substr(0, 4), std::string("\x2c\x01\x00\x00", 4));
}

TEST(UStringStream, ReadsWithinTheLimitAndKeepsTextOnEmptyOrFailedReads) {
  struct Case {
    const char* name;
    std::string stream;
    int maxLength;
    bool good;
    const char* text;  // after reading into a string holding "old"
    std::streamoff consumed;
  };
  const Case cases[] = {
      {"whole", std::string("\x03\0\0\0abc", 7), 100, true, "abc", 7},
      {"stored empty keeps the old text", std::string(4, '\0'), 100, true, "old", 4},
      {"longer than the limit consumes the limit", std::string("\x05\0\0\0abcde", 9), 2, true, "ab",
       6},
      {"limit 0 reads nothing", std::string("\x03\0\0\0abc", 7), 0, true, "old", 4},
      {"negative stored length reads nothing", std::string("\xff\xff\xff\xff", 4), 100, true, "old",
       4},
      {"truncated bytes are not stored", std::string("\x05\0\0\0ab", 6), 100, false, "old", -1},
      {"truncated length", std::string("\x05\0", 2), 100, false, "old", -1},
      {"hostile length over a short stream",
       std::string("\xff\xff\xff\x7f"
                   "ab",
                   6),
       0x7fffffff, false, "old", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.stream);
    UString s("old");
    EXPECT_EQ(s.deserialize(in, c.maxLength), c.good);
    EXPECT_STREQ(s.getData(), c.text);
    if (c.consumed >= 0) {
      EXPECT_EQ(in.tellg(), c.consumed);
    }
  }
}

TEST(Buffer, EmptyAndNullSources) {
  EXPECT_EQ(Buffer("").getLength(), 0u);
  EXPECT_EQ(Buffer("").getData(), nullptr);
  EXPECT_EQ(Buffer(nullptr, 5).getLength(), 0u);
  EXPECT_EQ(Buffer(static_cast<const char*>(nullptr)).getLength(), 0u);

  Buffer b("abc");
  ASSERT_EQ(b.getLength(), 3u);
  b.copyFrom(static_cast<const char*>(nullptr));
  EXPECT_EQ(b.getLength(), 3u) << "a null text keeps the old bytes";
  b.copyFrom(static_cast<const unsigned char*>(nullptr), 4);
  EXPECT_EQ(b.getLength(), 0u) << "a null byte source empties the buffer";
}

TEST(Buffer, CopiesOwnsAndHandsOverBytes) {
  Buffer a("hello");
  Buffer copy(a);
  EXPECT_NE(copy.getData(), a.getData());
  EXPECT_EQ(std::memcmp(copy.getData(), "hello", 5), 0);
  a.copyFrom(a.getData(), a.getLength());
  EXPECT_EQ(std::memcmp(a.getData(), "hello", 5), 0);
  a = a;
  EXPECT_EQ(a.getLength(), 5u);

  auto* owned = new unsigned char[2]{7, 8};
  a.attach(owned, 2);
  EXPECT_EQ(a.getData(), owned);
  a.detach();
  EXPECT_EQ(a.getData(), nullptr);
  EXPECT_EQ(a.getLength(), 0u);
  delete[] owned;

  copy.clear();
  EXPECT_EQ(copy.getLength(), 0u);
  copy.attach(nullptr, 9);
  EXPECT_EQ(copy.getLength(), 0u);
}

TEST(Encoders, BorrowTakeOverOrConvert) {
  const char* borrowed = "text";
  Utf8Encoder keep(borrowed);
  EXPECT_EQ(keep.getText(), borrowed);
  EXPECT_EQ(keep.detach(), nullptr) << "a borrowing encoder refuses to detach";
  EXPECT_EQ(keep.getText(), borrowed) << "and stays usable";

  EXPECT_STREQ(Utf8Encoder(static_cast<const char*>(nullptr)).getText(), "");
  EXPECT_STREQ(UtfCharEncoder(static_cast<char*>(nullptr), eKeepOwnership).getText(), "");

  char* given = new char[3]{'o', 'k', 0};
  Utf8Encoder take(given, eTransferOwnership);
  char* back = take.detach();
  EXPECT_EQ(back, given);
  EXPECT_EQ(take.getText(), nullptr);
  EXPECT_EQ(take.detach(), nullptr) << "after detaching it holds nothing and keeps nothing";
  delete[] back;

  UtfCharEncoder emptyTaken(static_cast<char*>(nullptr), eTransferOwnership);
  char* fresh = emptyTaken.detach();
  ASSERT_NE(fresh, nullptr);
  EXPECT_STREQ(fresh, "");
  delete[] fresh;
}

TEST(Encoders, ConvertBetweenEncodingsAndFreeTransferredInput) {
  const unsigned short utf16[] = {0x4E2D, 'a', 0};
  EXPECT_STREQ(UtfCharEncoder(utf16).getText(),
               "\xE4\xB8\xAD"
               "a");
  const unsigned int utf32[] = {0x1F600, 0};
  EXPECT_STREQ(UtfCharEncoder(utf32).getText(), "\xF0\x9F\x98\x80");

  // The transferred inputs are freed by the encoders (the sanitizers see a
  // leak or a double free otherwise).
  auto* units = new unsigned short[2]{'z', 0};
  UtfCharEncoder fromUnits(units, eTransferOwnership);
  EXPECT_STREQ(fromUnits.getText(), "z");
  char* converted = fromUnits.detach();
  delete[] converted;
  auto* wide = new unsigned int[2]{'w', 0};
  EXPECT_STREQ(UtfCharEncoder(wide, eTransferOwnership).getText(), "w");

  Utf16Encoder toUtf16("\xC3\xA9");
  ASSERT_NE(toUtf16.getText(), nullptr);
  EXPECT_EQ(toUtf16.getText()[0], 0xE9);
  EXPECT_EQ(toUtf16.getText()[1], 0);
  EXPECT_EQ(toUtf16.detach(), nullptr);
  char* text = new char[2]{'q', 0};
  Utf16Encoder taken(text, eTransferOwnership);
  unsigned short* out = taken.detach();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out[0], 'q');
  delete[] out;
}
