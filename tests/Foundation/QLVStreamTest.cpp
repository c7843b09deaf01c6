/*
 * Checks a byte stream that grows in fixed blocks, called teeth, and keeps a read position, an end
 * and a failure flag. Tests write at the end, read from the position, and compare bytes, position
 * and flag. A failed call clears the flag; empty sets it again and drops the bytes but leaves the
 * read position where it was. Stop-bit integers are tested in two forms, the stream's own and that
 * of the free functions f_stop_bit_encode and f_stop_bit_decode. Allocation-failure scopes show
 * that a refused write keeps the length and that bad nested lengths are refused before any memory
 * is requested.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/QLVStream.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A record double that keeps what read_into writes.
struct FakeRecord {
  Bytes data;
  std::vector<uint32_t> pieces;
  void Write(uint32_t offset, const unsigned char* bytes, uint32_t count) {
    // Grows but never shrinks, so pieces may come at any offset; a gap before the first piece is
    // filled with zeros.
    if (data.size() < offset + count) data.resize(offset + count);
    std::copy(bytes, bytes + count, data.begin() + offset);
    pieces.push_back(count);
  }
};

// Moves the read position to the end. Callers that still need the bytes pass a copy.
Bytes read_all(QLVStream& stream) {
  Bytes out(stream.get_remaining());
  EXPECT_TRUE(stream.read(out.data(), static_cast<uint32_t>(out.size())));
  return out;
}

// Appends to what the stream already holds; it does not replace it.
QLVStream& stream_of(QLVStream& stream, const Bytes& bytes) {
  EXPECT_TRUE(stream.write(bytes.data(), static_cast<uint32_t>(bytes.size())));
  return stream;
}

// ---- Stream-form stop-bit integers -----------------------------------------

struct SStopBitCase {
  uint32_t value;
  Bytes stream_form;   // write_stop_bit
  Bytes forward_form;  // f_stop_bit_encode
};

// Both forms cut the value into 7-bit groups and set the top bit on the last byte, but the stream
// form sends the lowest group first and the forward form the highest. For 300, which is 2 * 128 +
// 44, that gives 0x2C 0x82 and 0x02 0xAC. The values sit on both sides of each change in byte
// count.
const SStopBitCase kStopBitCases[] = {
    {0, {0x80}, {0x80}},
    {127, {0xFF}, {0xFF}},
    {128, {0x00, 0x81}, {0x01, 0x80}},
    {300, {0x2C, 0x82}, {0x02, 0xAC}},
    {0x3FFF, {0x7F, 0xFF}, {0x7F, 0xFF}},
    {0x4000, {0x00, 0x00, 0x81}, {0x01, 0x00, 0x80}},
    {0x1FFFFF, {0x7F, 0x7F, 0xFF}, {0x7F, 0x7F, 0xFF}},
    {0x200000, {0x00, 0x00, 0x00, 0x81}, {0x01, 0x00, 0x00, 0x80}},
    {0x0FFFFFFF, {0x7F, 0x7F, 0x7F, 0xFF}, {0x7F, 0x7F, 0x7F, 0xFF}},
    {0x10000000, {0x00, 0x00, 0x00, 0x00, 0x81}, {0x01, 0x00, 0x00, 0x00, 0x80}},
    {0xFFFFFFFF, {0x7F, 0x7F, 0x7F, 0x7F, 0x8F}, {0x0F, 0x7F, 0x7F, 0x7F, 0xFF}},
};

TEST(QLVStreamTest, StopBitBoundariesRoundTrip) {
  QLVStream stream;
  for (const SStopBitCase& c : kStopBitCases) {
    // A stream of its own shows the exact bytes of one value; the shared stream then shows that a
    // reader finds where each value ends.
    QLVStream one;
    ASSERT_TRUE(one.write_stop_bit(c.value));
    EXPECT_EQ(read_all(one), c.stream_form) << c.value;
    ASSERT_TRUE(stream.write_stop_bit(c.value));
  }
  for (const SStopBitCase& c : kStopBitCases) {
    // No case has this value, so a read that leaves it untouched would be noticed.
    uint32_t value = 12345;
    ASSERT_TRUE(stream.read_stop_bit(value)) << c.value;
    EXPECT_EQ(value, c.value);
  }
  EXPECT_EQ(stream.get_remaining(), 0u);
  EXPECT_TRUE(stream.is_ok());
}

TEST(QLVStreamTest, StopBitTruncatedFailsWithoutMoving) {
  for (const SStopBitCase& c : kStopBitCases) {
    // The last byte is the one with the stop bit, so the remaining bytes never finish. For
    // one-byte values the stream is simply empty.
    Bytes cut(c.stream_form.begin(), c.stream_form.end() - 1);
    QLVStream stream;
    stream_of(stream, cut);
    uint32_t value = 7;
    EXPECT_FALSE(stream.read_stop_bit(value)) << c.value;
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(stream.is_ok());
    EXPECT_EQ(stream.get_read_position(), 0u);
  }
}

// Five groups of 7 bits hold 35 bits, so the fifth may carry only 4. 0x8F in fifth place is the
// largest allowed; 0x90 would set bit 32. A sixth byte is refused even when all groups are zero.
TEST(QLVStreamTest, StopBitOverlongOrTooWideFails) {
  const Bytes bad[] = {
      {0x00, 0x00, 0x00, 0x00, 0x00, 0x80},  // a sixth byte
      {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x81},
      {0x00, 0x00, 0x00, 0x00, 0x90},  // fifth group above bit 31
      {0x00, 0x00, 0x00, 0x00, 0xFF},
  };
  for (const Bytes& bytes : bad) {
    QLVStream stream;
    stream_of(stream, bytes);
    uint32_t value = 7;
    EXPECT_FALSE(stream.read_stop_bit(value));
    EXPECT_EQ(value, 0u);
    EXPECT_FALSE(stream.is_ok());
    EXPECT_EQ(stream.get_read_position(), 0u);
  }
}

TEST(QLVStreamTest, StopBitOnFailedStreamConsumesOneByte) {
  QLVStream stream;
  stream_of(stream, {0x81, 0x82});
  uint32_t word = 0;
  // Asks for 4 bytes where 2 remain: the flag is cleared and the position stays at 0.
  EXPECT_FALSE(stream.readb(&word, 1));
  uint32_t value = 0;
  EXPECT_FALSE(stream.read_stop_bit(value));
  // With the flag already cleared the read fails as well, yet it moves past one byte, unlike a cut
  // or overlong integer on a good stream, which leaves the position alone.
  EXPECT_EQ(stream.get_read_position(), 1u);
  stream.empty();
  EXPECT_TRUE(stream.is_ok());
}

TEST(QLVStreamTest, StopBitRandomValuesRoundTripInBothForms) {
  // A fixed seed keeps a failure repeatable.
  std::mt19937 rng(4711);
  QLVStream stream;
  std::vector<uint32_t> values;
  for (int i = 0; i < 2000; ++i) {
    // Spread over every byte count: a random value shifted by 0 to 31.
    values.push_back(static_cast<uint32_t>(rng()) >> (rng() % 32));
    ASSERT_TRUE(stream.write_stop_bit(values.back()));
  }
  for (uint32_t expected : values) {
    uint32_t value = 0;
    ASSERT_TRUE(stream.read_stop_bit(value));
    ASSERT_EQ(value, expected);
    unsigned char buffer[5];
    const uint32_t n = f_stop_bit_encode(buffer, expected, sizeof buffer);
    ASSERT_GE(n, 1u);
    uint32_t decoded = 0;
    // The decoder returns the number of bytes it used, so it must agree with the encoder's count;
    // 0 is its sign of failure.
    ASSERT_EQ(f_stop_bit_decode(buffer, decoded, n), n);
    ASSERT_EQ(decoded, expected);
  }
  EXPECT_TRUE(stream.is_ok());
}

// ---- Forward-form stop-bit integers ----------------------------------------

TEST(QLVStreamTest, ForwardStopBitKnownForms) {
  for (const SStopBitCase& c : kStopBitCases) {
    // Exactly sized buffers: AddressSanitizer sees any byte past them.
    Bytes out(c.forward_form.size());
    EXPECT_EQ(f_stop_bit_encode(out.data(), c.value, static_cast<uint32_t>(out.size())),
              out.size());
    EXPECT_EQ(out, c.forward_form) << c.value;
    uint32_t value = 0;
    EXPECT_EQ(f_stop_bit_decode(out.data(), value, static_cast<uint32_t>(out.size())), out.size());
    EXPECT_EQ(value, c.value);
    // One byte short: nothing written.
    Bytes small(out.size() - 1, 0xEE);
    // The encoder must find out that the value does not fit before it stores anything. For
    // one-byte values the buffer has no bytes at all.
    EXPECT_EQ(f_stop_bit_encode(small.data(), c.value, static_cast<uint32_t>(small.size())), 0u);
    EXPECT_EQ(small, Bytes(out.size() - 1, 0xEE));
  }
}

TEST(QLVStreamTest, ForwardStopBitDecodeFailures) {
  struct SCase {
    Bytes bytes;
    uint32_t size;
  };
  const SCase cases[] = {
      {Bytes(9, 0x01), 9},                  // no last byte within five
      {{0x01, 0x02, 0x03, 0x04, 0x05}, 5},  // input ends first
      {{0x02, 0xAC}, 1},                    // size cuts the last byte off
      {{0x10, 0x00, 0x00, 0x00, 0x80}, 5},  // 33 bits
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x80}, 6},
      {{}, 0},
  };
  for (const SCase& c : cases) {
    // Copies just the bytes the call is told about, so that AddressSanitizer notices a read beyond
    // size.
    Bytes bytes(c.bytes.begin(), c.bytes.begin() + c.size);
    uint32_t value = 99;
    EXPECT_EQ(f_stop_bit_decode(bytes.data(), value, c.size), 0u);
    EXPECT_EQ(value, 0u);
  }
}

// ---- Fixed-size values ------------------------------------------------------

TEST(QLVStreamTest, WordsCrossingTeethInBothByteOrders) {
  QLVStream stream;
  const unsigned char odd = 0xAA;
  ASSERT_TRUE(stream.write(&odd, 1));  // every later value straddles teeth now and then
  std::vector<uint32_t> words;
  for (uint32_t i = 0; i < 100; ++i) words.push_back(0x01020304u * (i + 1));
  ASSERT_TRUE(stream.writeb(words.data(), 100));
  ASSERT_TRUE(stream.write(words.data(), 100));
  const uint16_t halves[3] = {0x1234, 0xABCD, 0x0001};
  // Makes room for both fast writes, 2 times 3 values of 2 bytes, before they run. It leaves the
  // length alone: the total checked below counts these 12 bytes once.
  ASSERT_TRUE(stream.extends_to(stream.get_length() + 12));
  stream.fastwriteb(halves, 3);
  stream.fastwrite(halves, 3);
  EXPECT_EQ(stream.get_length(), 1u + 800 + 12);

  // The odd byte and the first word, most significant byte first, are taken together; that leaves
  // 99 of the words written by writeb.
  unsigned char first[5];
  ASSERT_TRUE(stream.read(first, 5));
  EXPECT_EQ(first[1], 0x01);
  EXPECT_EQ(first[4], 0x04);
  std::vector<uint32_t> back(99);
  ASSERT_TRUE(stream.readb(back.data(), 99));
  EXPECT_EQ(back, std::vector<uint32_t>(words.begin() + 1, words.end()));
  std::vector<uint32_t> same(100);
  // These words went out through write in the machine's own order, so they must come back through
  // the matching read, not readb.
  stream.fastread(same.data(), 100);
  EXPECT_EQ(same, words);
  uint16_t h[3];
  ASSERT_TRUE(stream.readb(h, 3));
  EXPECT_EQ(h[0], 0x1234);
  EXPECT_EQ(h[1], 0xABCD);
  EXPECT_EQ(h[2], 0x0001);
  stream.fastread(h, 3);
  EXPECT_EQ(h[1], 0xABCD);
  EXPECT_EQ(stream.get_remaining(), 0u);
  EXPECT_TRUE(stream.is_ok());
}

TEST(QLVStreamTest, ShortReadClearsFlagAndKeepsPosition) {
  QLVStream stream;
  stream_of(stream, {1, 2, 3, 4});
  unsigned char b;
  ASSERT_TRUE(stream.read(&b, 1));
  uint32_t word = 0;
  // Three bytes remain and four are asked for. Nothing is consumed, so the next read starts at the
  // second byte and gives 0x0203.
  EXPECT_FALSE(stream.readb(&word, 1));
  EXPECT_FALSE(stream.is_ok());
  EXPECT_EQ(stream.get_read_position(), 1u);
  uint16_t half = 0;
  EXPECT_TRUE(stream.readb(&half, 1));  // reads still run after a failure
  EXPECT_EQ(half, 0x0203);
  EXPECT_FALSE(stream.skip_read(2));
  EXPECT_EQ(stream.get_read_position(), 3u);
  EXPECT_TRUE(stream.skip_read(1));
  stream.empty();
  EXPECT_TRUE(stream.is_ok());
  EXPECT_EQ(stream.get_length(), 0u);
}

TEST(QLVStreamTest, PadAndAlign) {
  QLVStream stream;
  stream_of(stream, Bytes(8, 0x11));
  ASSERT_TRUE(stream.pad(4));
  EXPECT_EQ(stream.get_length(), 8u);
  stream_of(stream, {0x22});
  ASSERT_TRUE(stream.pad(4));
  EXPECT_EQ(stream.get_length(), 12u);
  // The length is already 12, so no byte is added, as the contents below confirm.
  stream.pad_fast(2);
  EXPECT_EQ(read_all(stream),
            (Bytes{0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x22, 0, 0, 0}));

  QLVStream six;
  stream_of(six, Bytes(6, 0));
  ASSERT_TRUE(six.skip_read(5));
  // The next multiple of 4 after 5 is 8, beyond the 6 bytes there, so the position stops at the
  // end.
  six.align_read(4);
  EXPECT_EQ(six.get_read_position(), 6u);
  six.align_read(4);
  EXPECT_EQ(six.get_read_position(), 6u);
}

// ---- Moving the end ---------------------------------------------------------

TEST(QLVStreamTest, SeekWriteBackAndForthKeepsBytes) {
  QLVStream stream;
  Bytes ten;
  for (unsigned char i = 0; i < 10; ++i) ten.push_back(0x30 + i);
  stream_of(stream, ten);
  // Moving the end back only hides the later bytes. Moving it forward again without writing brings
  // them into view, which patching an earlier field relies on.
  ASSERT_TRUE(stream.seek_write(4));
  EXPECT_EQ(stream.get_length(), 4u);
  ASSERT_TRUE(stream.seek_write(10));
  EXPECT_EQ(read_all(stream), ten);
}

TEST(QLVStreamTest, SeekWritePatchesALengthField) {
  QLVStream stream;
  const uint32_t placeholder = 0;
  ASSERT_TRUE(stream.writeb(&placeholder, 1));
  stream_of(stream, Bytes(37, 0x5A));
  const uint32_t end = stream.get_length();
  // Puts the end at 0 so that the next write lands on the placeholder. That leaves a length of 4,
  // and the second seek_write is needed to take in the body again.
  ASSERT_TRUE(stream.seek_write(0));
  const uint32_t body = end - 4;
  ASSERT_TRUE(stream.writeb(&body, 1));
  ASSERT_TRUE(stream.seek_write(end));
  uint32_t length = 0;
  ASSERT_TRUE(stream.readb(&length, 1));
  EXPECT_EQ(length, 37u);
  EXPECT_EQ(read_all(stream), Bytes(37, 0x5A));
}

TEST(QLVStreamTest, SeekWritePastWrittenBytesGivesZeros) {
  QLVStream stream;
  stream_of(stream, {9, 9, 9});
  // Bytes that were never written must read as zeros, not as whatever the new memory held.
  ASSERT_TRUE(stream.seek_write(100));
  Bytes expected(100, 0);
  expected[0] = expected[1] = expected[2] = 9;
  EXPECT_EQ(read_all(stream), expected);
}

// ---- Nested streams ---------------------------------------------------------

TEST(QLVStreamTest, NestedStreamLayoutAndRoundTrip) {
  QLVStream inner;
  stream_of(inner, {1, 2, 3, 4, 5});
  QLVStream outer;
  ASSERT_TRUE(outer.write(inner));
  EXPECT_EQ(outer.get_length(), 12u);
  // Looks at the layout through a copy, so outer can still be read below: a length word with the
  // high byte first, the 5 bytes, then 3 zeros to reach 12.
  QLVStream copy(outer);
  EXPECT_EQ(read_all(copy), (Bytes{0, 0, 0, 5, 1, 2, 3, 4, 5, 0, 0, 0}));

  QLVStream back;
  ASSERT_TRUE(outer.read(back));
  EXPECT_EQ(outer.get_read_position(), 12u);
  EXPECT_EQ(back.get_length(), 5u);
  EXPECT_EQ(read_all(back), (Bytes{1, 2, 3, 4, 5}));
  EXPECT_TRUE(outer.is_ok());
}

TEST(QLVStreamTest, NestedStreamsAfterUnalignedStartStayInside) {
  // The padding reaches further than 4 + L rounded up when the record
  // starts off a multiple of 4.
  for (uint32_t start = 0; start < 4; ++start) {
    for (uint32_t n = 0; n < 70; ++n) {
      QLVStream inner;
      stream_of(inner, Bytes(n, 0x77));
      QLVStream outer;
      stream_of(outer, Bytes(start, 0x66));
      // Padding follows the position in outer, not the size of the record. With start 1 and n 4
      // the bytes end at 9 and 3 zeros follow, though 4 + 4 needs none by itself; with start 3 and
      // n 1 they end at 8 and none follow.
      ASSERT_TRUE(outer.write(inner));
      EXPECT_EQ(outer.get_length() % 4, 0u);
      EXPECT_GE(outer.get_length(), start + 4 + n);
    }
  }
}

TEST(QLVStreamTest, NestedStreamBadLengthFailsBeforeAllocating) {
  const Bytes cases[] = {
      {0, 0, 5},                       // no whole length word
      {0, 0, 0, 5, 1, 2, 3, 4, 5},     // padding missing
      {0, 0, 0, 9, 1, 2, 3, 4},        // body cut
      {0xFF, 0xFF, 0xFF, 0xFF, 1, 2},  // length beyond anything there
  };
  for (const Bytes& bytes : cases) {
    QLVStream outer;
    stream_of(outer, bytes);
    QLVStream inner;
    // Old bytes are put in so that the check below proves a failed read empties the target.
    stream_of(inner, {7, 7});
    const long refused = f_injected_failures();
    {
      AllocationFailureScope fail(0);
      EXPECT_FALSE(outer.read(inner));
    }
    EXPECT_EQ(f_injected_failures(), refused);  // no allocation was tried
    EXPECT_FALSE(outer.is_ok());
    EXPECT_EQ(inner.get_length(), 0u);
  }
}

TEST(QLVStreamTest, NestedStreamOnFailedStreamStaysEmpty) {
  QLVStream inner;
  stream_of(inner, {1});
  QLVStream outer;
  ASSERT_TRUE(outer.write(inner));
  uint32_t too_many[4];
  // Wants 16 bytes where outer holds 8, which clears the flag without moving the position.
  EXPECT_FALSE(outer.read(too_many, 4));
  QLVStream back;
  EXPECT_FALSE(outer.read(back));
  EXPECT_EQ(back.get_length(), 0u);
  // The length word was still consumed, but no body was taken.
  EXPECT_EQ(outer.get_read_position(), 4u);
}

// ---- Whole streams ----------------------------------------------------------

TEST(QLVStreamTest, CopyMoveAndEmpty) {
  QLVStream a;
  stream_of(a, {1, 2, 3, 4, 5, 6});
  ASSERT_TRUE(a.skip_read(2));
  uint32_t word;
  EXPECT_FALSE(a.read(&word, 2));  // flag cleared

  // A copy takes over the read position and the cleared flag along with the bytes.
  QLVStream b(a);
  EXPECT_EQ(b.get_length(), 6u);
  EXPECT_EQ(b.get_read_position(), 2u);
  EXPECT_FALSE(b.is_ok());

  QLVStream c;
  // The source is left as good as new, with no bytes, position 0 and its flag set; position and
  // flag go to the target.
  c.move_from(b);
  EXPECT_EQ(b.get_length(), 0u);
  EXPECT_EQ(b.get_read_position(), 0u);
  EXPECT_TRUE(b.is_ok());
  EXPECT_EQ(c.get_read_position(), 2u);
  EXPECT_FALSE(c.is_ok());
  c.empty();
  EXPECT_TRUE(c.is_ok());
  EXPECT_EQ(c.get_length(), 0u);
  EXPECT_EQ(c.get_read_position(), 2u);  // kept by empty
  stream_of(c, {8, 8, 8});
  // The position is still 2, so of the three new bytes only the last remains to be read.
  EXPECT_EQ(read_all(c), (Bytes{8}));
  // b grows again after giving its bytes away.
  stream_of(b, Bytes(100, 1));
  EXPECT_EQ(b.get_length(), 100u);
}

TEST(QLVStreamTest, WriteWithoutMemoryClearsFlagAndKeepsStream) {
  // A full tooth leaves no spare room, so the next byte needs an allocation. With a half-filled
  // one, short writes would succeed under the failure scope.
  QLVStream stream;
  stream_of(stream, Bytes(32, 3));  // one full tooth
  QLVStream inner;
  stream_of(inner, {1});
  const uint32_t word = 1;
  const std::function<bool()> writes[] = {
      [&] { return stream.write_stop_bit(1000); },
      [&] { return stream.writeb(&word, 1); },
      [&] { return stream.write(&word, 1); },
      [&] { return stream.write(inner); },
      [&] {
        const unsigned char b = 4;
        return stream.write(&b, 1);
      },
      [&] { return stream.seek_write(40); },
      [&] { return stream.pad(2) && stream.write_stop_bit(0) && stream.pad(4); },
  };
  for (const auto& write : writes) {
    // Sets the flag again after the previous write and refills the tooth before failures are
    // switched on.
    stream.empty();
    stream_of(stream, Bytes(32, 3));
    {
      AllocationFailureScope fail(0);
      EXPECT_FALSE(write());
    }
    EXPECT_FALSE(stream.is_ok());
    // A write that fails must not leave part of its bytes behind.
    EXPECT_EQ(stream.get_length(), 32u);
    stream.empty();
  }
  stream_of(stream, Bytes(32, 3));
  QLVStream copy;
  {
    AllocationFailureScope fail(0);
    EXPECT_FALSE(copy.copy(stream));
  }
  EXPECT_FALSE(copy.is_ok());
  EXPECT_EQ(copy.get_length(), 0u);
}

TEST(QLVStreamTest, ReadIntoCopiesContiguousPieces) {
  QLVStream stream;
  Bytes bytes;
  for (uint32_t i = 0; i < 100; ++i) bytes.push_back(static_cast<unsigned char>(i));
  stream_of(stream, bytes);
  ASSERT_TRUE(stream.skip_read(10));
  FakeRecord record;
  // Takes bytes 10 to 49 of the stream and puts them at offset 5 of the record. Pieces hold at
  // most one tooth, 32 bytes, so 40 bytes need more than one.
  EXPECT_EQ(stream.read_into(record, 5, 40), 40u);
  EXPECT_EQ(stream.get_read_position(), 50u);
  EXPECT_EQ(Bytes(record.data.begin() + 5, record.data.end()),
            Bytes(bytes.begin() + 10, bytes.begin() + 50));
  for (uint32_t piece : record.pieces) EXPECT_LE(piece, 32u);

  // More than remains: stops at the end.
  FakeRecord rest;
  // Asking for too much is no failure here: the result tells that only 50 bytes were left.
  EXPECT_EQ(stream.read_into(rest, 0, 1000), 50u);
  EXPECT_EQ(rest.data, Bytes(bytes.begin() + 50, bytes.end()));
  EXPECT_EQ(stream.get_remaining(), 0u);
}

}  // namespace
