// MD5 message digest (RFC 1321) over bytes fed in pieces.
//
// Usage: update() any number of times, then finish() once; finish() leaves
// the object ready for a new message. One object is used by one thread at a
// time; objects share nothing. Nothing allocates and nothing fails.
#pragma once

#include <cstddef>
#include <cstdint>

class Md5 {
 public:
  static constexpr std::size_t kDigestSize = 16;
  static constexpr std::size_t kHexSize = 32;

  Md5() { reset(); }

  // Starts a new message.
  void reset();
  // Feeds n more bytes of the message (bytes may be null when n is 0).
  void update(const void* bytes, std::size_t n);
  // Pads the message, writes the 16 digest bytes in their standard order
  // and starts a new message.
  void finish(uint8_t digest[kDigestSize]);

  // Digest of one run of bytes.
  static void digest(const void* bytes, std::size_t n, uint8_t out[kDigestSize]);
  // Writes the digest as 32 hexadecimal digits, two per byte, upper or
  // lower case; no terminator.
  static void to_hex(const uint8_t digest[kDigestSize], bool upper_case, char out[kHexSize]);

 private:
  void transform(const uint8_t block[64]);

  uint32_t state_[4];
  // Message bytes fed so far (the padding stores it in bits, modulo 2^64).
  uint64_t total_;
  // Bytes of the current, incomplete 64-byte block: total_ % 64 of them.
  uint8_t buffer_[64];
};
