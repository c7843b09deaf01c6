/*
 * Checks that an MD5 digest does not depend on how the message is cut into update() calls, and
 * that finish() leaves the object ready for a new message.
 */
#include <gtest/gtest.h>

#include <string>

#include "Foundation/Md5.h"

namespace {

std::string hex(const uint8_t digest[Md5::kDigestSize], bool upper) {
  char text[Md5::kHexSize];
  Md5::to_hex(digest, upper, text);
  return std::string(text, sizeof text);
}

TEST(Md5, PiecesGiveTheSameDigestAsOneRun) {
  std::string message;
  for (int i = 0; i < 300; ++i) message.push_back(static_cast<char>(i * 31 + 7));
  // The lengths straddle the padding limit (55 bytes plus 9 of padding fill one 64-byte block, 56
  // need a second) and the block size itself.
  for (std::size_t length : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 127u, 128u, 300u}) {
    uint8_t whole[Md5::kDigestSize];
    Md5::digest(message.data(), length, whole);
    for (std::size_t split = 0; split <= length; ++split) {
      Md5 md5;
      md5.update(message.data(), split);
      md5.update(nullptr, 0);
      md5.update(message.data() + split, length - split);
      uint8_t pieces[Md5::kDigestSize];
      md5.finish(pieces);
      ASSERT_EQ(hex(pieces, false), hex(whole, false)) << length << " split at " << split;
    }
  }
}

TEST(Md5, FinishStartsANewMessage) {
  Md5 md5;
  uint8_t digest[Md5::kDigestSize];
  md5.update("garbage", 7);
  md5.finish(digest);
  md5.update("abc", 3);
  md5.finish(digest);
  // This is the digest of "abc" alone, so nothing of the earlier message may remain.
  EXPECT_EQ(hex(digest, false), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(hex(digest, true), "900150983CD24FB0D6963F7D28E17F72");
}

}  // namespace
