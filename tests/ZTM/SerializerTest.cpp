// The vector serialiser: forms, running positions, and bounded reading of
// items that end before their fields.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ZTM/Foundation/Buffer.h"
#include "ZTM/Foundation/Serializer.h"

using namespace ZTM::Foundation;

// Runs the serialise functions in both directions: a last argument of true writes the value at the
// position, false reads it from there, and both move the position past the item. Texts and buffers
// are stored as a 32-bit little-endian length followed by the bytes, with no terminator. Items
// carry no type mark, so they must be read in the order they were written. The later tests cover
// input that ends too soon and writing beyond the vector's end.
TEST(Serializer, WritesItemsOneAfterAnother) {
  ByteVector bytes;
  unsigned int position = 0;
  UString empty;
  ASSERT_TRUE(serializeUString(empty, bytes, position, true));
  EXPECT_EQ(bytes, ByteVector(4, 0));
  EXPECT_EQ(position, 4u);

  UString text("ab");
  serializeUString(text, bytes, position, true);
  // A null text is written as length 0, the same bytes as an empty one, so it reads back as "" and
  // not as null.
  char* cText = nullptr;
  serializeCString(cText, bytes, position, true);
  char* native = const_cast<char*>("\xC3\xA9");
  serializeUtfChar(native, bytes, position, true);
  Buffer buffer(reinterpret_cast<const unsigned char*>("\x01\x02\x03"), 3);
  buffer.serialize(bytes, position, true);
  // The functions take their value by reference because the same call also reads, so each number
  // needs a variable.
  int negative = -2;
  long long wide = -3;
  bool flag = true;
  serializeInt32(negative, bytes, position, true);
  serializeInt64(wide, bytes, position, true);
  serializeBool(flag, bytes, position, true);
  const ByteVector expected = {
      0,    0,    0,    0,                             // empty string
      2,    0,    0,    0,    'a',  'b',               // "ab"
      0,    0,    0,    0,                             // null C text
      2,    0,    0,    0,    0xC3, 0xA9,              // native text
      3,    0,    0,    0,    1,    2,    3,           // buffer
      0xFE, 0xFF, 0xFF, 0xFF,                          // i32 -2
      0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // i64 -3
      1,                                               // bool
  };
  EXPECT_EQ(bytes, expected);
  // The items add up to 4 + 6 + 4 + 6 + 7 + 4 + 8 + 1 = 40 bytes.
  EXPECT_EQ(position, expected.size());

  // Read back from the start.
  position = 0;
  // The targets start with other values, so that a read which changes nothing is noticed.
  UString a("x"), b;
  // Reading stores a new[] array in the pointer, whether it held a text or null before; the test
  // releases both with delete[].
  char* c = new char[2]{'z', 0};
  char* d = nullptr;
  Buffer e("old");
  int f = 0;
  long long g = 0;
  bool h = false;
  ASSERT_TRUE(serializeUString(a, bytes, position, false));
  EXPECT_EQ(position, 4u);
  // && keeps the reads in order and stops at the first failure, before the checks use the
  // pointers.
  ASSERT_TRUE(
      serializeUString(b, bytes, position, false) && serializeCString(c, bytes, position, false) &&
      serializeUtfChar(d, bytes, position, false) && e.serialize(bytes, position, false) &&
      serializeInt32(f, bytes, position, false) && serializeInt64(g, bytes, position, false) &&
      serializeBool(h, bytes, position, false));
  EXPECT_STREQ(a.getData(), "");
  EXPECT_STREQ(b.getData(), "ab");
  EXPECT_STREQ(c, "");
  EXPECT_STREQ(d, "\xC3\xA9");
  ASSERT_EQ(e.getLength(), 3u);
  EXPECT_EQ(std::memcmp(e.getData(), "\x01\x02\x03", 3), 0);
  EXPECT_EQ(f, -2);
  EXPECT_EQ(g, -3);
  EXPECT_TRUE(h);
  EXPECT_EQ(position, bytes.size());
  delete[] c;
  delete[] d;
}

TEST(Serializer, ItemsThatEndEarlyAreRefusedAndLeaveTheValue) {
  struct Case {
    const char* name;
    ByteVector bytes;
    unsigned int start;
  };
  // The hostile length is 4294967295: added to position 4 in 32 bits it would wrap to 3 and seem
  // to fit.
  const Case cases[] = {
      {"empty vector", {}, 0},
      {"length cut", {3, 0}, 0},
      {"bytes cut", {3, 0, 0, 0, 'a', 'b'}, 0},
      {"hostile length", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, 0},
      {"position past the end", {0, 0, 0, 0}, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ByteVector bytes = c.bytes;
    unsigned int position = c.start;
    UString text("kept");
    EXPECT_FALSE(serializeUString(text, bytes, position, false));
    EXPECT_STREQ(text.getData(), "kept");
    // A refusal puts the position at the end of the vector, even when it started beyond it: 9
    // becomes 4 in the last case.
    EXPECT_EQ(position, bytes.size());

    position = c.start;
    char* cText = new char[5]{'k', 'e', 'p', 't', 0};
    EXPECT_FALSE(serializeCString(cText, bytes, position, false));
    EXPECT_STREQ(cText, "kept");
    delete[] cText;

    position = c.start;
    Buffer buffer("kept");
    EXPECT_FALSE(buffer.serialize(bytes, position, false));
    EXPECT_EQ(buffer.getLength(), 4u);
    EXPECT_EQ(position, bytes.size());

    position = c.start;
    long long wide = 5;
    // A longer case could hold a whole 64-bit value, and the refusal would not apply to it.
    if (bytes.size() < 8) {
      EXPECT_FALSE(serializeInt64(wide, bytes, position, false));
      EXPECT_EQ(wide, 5);
      EXPECT_EQ(position, bytes.size());
    }
  }
  // After a refusal every later read fails too.
  ByteVector bytes = {1, 0};
  unsigned int position = 0;
  unsigned int n = 9;
  EXPECT_FALSE(serializeUInt32(n, bytes, position, false));
  bool flag = false;
  // A bool needs only one byte and two are present; it fails because the refused read moved the
  // position to the end.
  EXPECT_FALSE(serializeBool(flag, bytes, position, false));
  EXPECT_EQ(n, 9u);
}

TEST(Serializer, AWriterBehindTheEndGrowsTheVector) {
  ByteVector bytes;
  // The two bytes skipped before the position are filled with 0, and the value follows with its
  // lowest byte first.
  unsigned int position = 2;
  unsigned int value = 0x0A0B0C0D;
  serializeUInt32(value, bytes, position, true);
  EXPECT_EQ(bytes, (ByteVector{0, 0, 0x0D, 0x0C, 0x0B, 0x0A}));
  EXPECT_EQ(position, 6u);
}
