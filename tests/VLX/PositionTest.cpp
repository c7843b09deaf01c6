// Positions: byte and text forms, ordering, arithmetic.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VLX/Reader/Position.h"
#include "VLX/ReaderInternal/PositionData.h"
#include "VLX/ReaderInternal/PositionUtils.h"
#include "ZTM/Foundation/Buffer.h"

using VLX::Reader::kInvalidPositionId;
using VLX::Reader::Position;
using VLX::ReaderInternal::PositionData;
using VLX::ReaderInternal::PositionUtils;
using ZTM::Foundation::Buffer;

namespace {

// The id sits behind getData(), so the tests compare plain 64-bit numbers through this helper, the
// raw bytes through bytesOf and the decimal text through textOf.
long long positionIdOf(const Position& p) {
  return p.getData().getInt64();
}

std::vector<unsigned char> bytesOf(const Position& p) {
  // The returned buffer belongs to the caller; its bytes are copied into the vector before the
  // unique_ptr frees it.
  std::unique_ptr<ZTM::Foundation::IBuffer> buffer(p.serializeToBuffer());
  return std::vector<unsigned char>(buffer->getData(), buffer->getData() + buffer->getLength());
}

std::string textOf(const Position& p) {
  // The array form of unique_ptr matters, as it releases the text with delete[]. The returned
  // string is built before that happens.
  std::unique_ptr<char[]> text(p.serializeToString());
  return text.get();
}

}  // namespace

TEST(Position, InvalidIsTheDefaultAndSortsFirst) {
  EXPECT_EQ(Position(), kInvalidPositionId);
  EXPECT_LT(kInvalidPositionId, PositionUtils::createPosition(0));
  EXPECT_EQ(positionIdOf(kInvalidPositionId), -1);
  Position p = PositionUtils::createPosition(12);
  // Self-assignment must keep the id; an operator that dropped its old data before copying would
  // lose the 12 here.
  p = p;
  EXPECT_EQ(positionIdOf(p), 12);
  Position copy(p);
  copy.getData().setInt64(13);
  EXPECT_EQ(positionIdOf(p), 12) << "copies never share their data";
  EXPECT_TRUE(p < copy && p <= copy && copy > p && copy >= p && p != copy);
}

TEST(Position, ByteAndTextForms) {
  struct Case {
    long long id;
    std::vector<unsigned char> bytes;
    const char* text;
  };
  // The byte form is the two's complement value, lowest byte first: 1234 is 0x04D2 and gives D2
  // 04. The last two rows are the ends of the 64-bit range.
  const Case cases[] = {
      {-1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
      {0, {0, 0, 0, 0, 0, 0, 0, 0}, "0"},
      {1234, {0xD2, 0x04, 0, 0, 0, 0, 0, 0}, "1234"},
      {9223372036854775807LL,
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
       "9223372036854775807"},
      {-9223372036854775807LL - 1, {0, 0, 0, 0, 0, 0, 0, 0x80}, "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Position p = PositionUtils::createPosition(c.id);
    EXPECT_EQ(bytesOf(p), c.bytes);
    EXPECT_EQ(textOf(p), c.text);
    // A default Position already equals the -1 row, so for that row only the returned true shows
    // that the read worked.
    Position back;
    Buffer buffer(c.bytes.data(), c.bytes.size());
    EXPECT_TRUE(back.deserializeFromBuffer(buffer));
    EXPECT_EQ(back, p);
    Position fromText;
    EXPECT_TRUE(fromText.deserializeFromString(c.text));
    EXPECT_EQ(fromText, p);
  }
}

TEST(Position, ReadingBuffersOfOtherLengths) {
  struct Case {
    const char* name;
    std::vector<unsigned char> bytes;
    bool ok;
    long long id;
  };
  // Byte i is added at place i modulo 8, without sign extension. Four bytes 01 00 00 80 give
  // 0x80000001, and with nine bytes the last adds 1 to the lowest 255, giving 256.
  const Case cases[] = {
      {"four bytes are zero-extended", {0x01, 0x00, 0x00, 0x80}, true, 2147483649LL},
      {"one byte", {0xFF}, true, 255},
      {"a ninth byte adds to the lowest", {0xFF, 0, 0, 0, 0, 0, 0, 0, 0x01}, true, 256},
      {"sixteen bytes wrap around twice", std::vector<unsigned char>(16, 0x01), true,
       0x0202020202020202LL},
      {"empty", {}, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from 5 shows that a failed read resets the position to -1 instead of leaving the
    // old id.
    Position p = PositionUtils::createPosition(5);
    Buffer buffer(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(p.deserializeFromBuffer(buffer), c.ok);
    EXPECT_EQ(positionIdOf(p), c.id);
  }
}

TEST(Position, ReadingTheDecimalForm) {
  struct Case {
    const char* text;
    bool ok;
    long long id;
  };
  // Leading blanks and a sign are accepted, but the number must run to the end of the text, so "42
  // " fails. 9223372036854775808 is one above the largest id and is refused, not clamped.
  const Case cases[] = {
      {" 42", true, 42},
      {"42 ", false, -1},
      {"", false, -1},
      {"4x2", false, -1},
      {"+7", true, 7},
      {"-0", true, 0},
      {"9223372036854775808", false, -1},
      {nullptr, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    Position p = PositionUtils::createPosition(5);
    EXPECT_EQ(p.deserializeFromString(c.text), c.ok);
    EXPECT_EQ(positionIdOf(p), c.id);
  }
}

TEST(Position, Arithmetic) {
  // The invalid position gets no special treatment in arithmetic: -1 + 1 is 0.
  EXPECT_EQ(positionIdOf(PositionUtils::incrementPosition(kInvalidPositionId, 1)), 0);
  EXPECT_EQ(positionIdOf(PositionUtils::incrementPosition(PositionUtils::createPosition(10), -15)),
            -5);
  EXPECT_EQ(positionIdOf(PositionUtils::incrementPosition(
                PositionUtils::createPosition(9223372036854775807LL), 1)),
            -9223372036854775807LL - 1)
      << "wraps in 64 bits";

  // 4294967295 fills the low 32 bits, so the increment must carry into the upper half.
  PositionData d(4294967295LL);
  EXPECT_EQ((++d).getInt64(), 4294967296LL);
  // The postfix forms return the old value: zero-- gives 0 and leaves -1, zero++ gives -1 and
  // leaves 0, and --zero gives -1 again.
  PositionData zero(0);
  EXPECT_EQ((zero--).getInt64(), 0);
  EXPECT_EQ(zero.getInt64(), -1);
  EXPECT_EQ((zero++).getInt64(), -1);
  EXPECT_EQ((--zero).getInt64(), -1);
  EXPECT_TRUE(PositionData() == PositionData(-1));
}
