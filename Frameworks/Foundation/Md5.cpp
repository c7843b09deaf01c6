/*
 * Computes MD5 digests of messages that arrive in pieces of any size. The running state is four
 * 32-bit words, a byte count and a 64-byte buffer; update() cuts the input into blocks and hands
 * each full one to transform(), which mixes it into the words. finish() sends the padding and
 * length through update() as well, so they take the same path as message bytes, then writes the
 * words out and resets. Byte order is handled by the load and store helpers, so the result does
 * not depend on the host.
 */
#include "Foundation/Md5.h"

#include <cstring>

namespace {

// Additive constants, floor(|sin(i + 1)| * 2^32) for i = 0..63.
constexpr uint32_t kgMd5Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// n must lie in 1..31: with 0 the right shift would be by 32, which is undefined for a 32-bit
// value. The steps below pass 4 to 23.
inline uint32_t rotate_left(uint32_t x, unsigned n) {
  return (x << n) | (x >> (32 - n));
}

// Bytes 01 02 03 04 give 0x04030201. Each byte is widened before its shift, because a promoted int
// could overflow into its sign bit at << 24. Reading bytewise also lets p have any alignment.
inline uint32_t load_le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void store_le32(uint32_t v, uint8_t* p) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

}  // namespace

void Md5::reset() {
  state_[0] = 0x67452301;
  state_[1] = 0xefcdab89;
  state_[2] = 0x98badcfe;
  state_[3] = 0x10325476;
  total_ = 0;
}

// One 64-byte block, read as 16 little-endian 32-bit words:
//   offset  size  type    meaning
//   4*i     4     u32 LE  word X[i], i = 0..15
// The four rounds of sixteen steps are written out, each step with its word
// index, sine constant and rotation (RFC 1321, 3.4).
#define MD5_STEP(F, a, b, c, d, k, i, s)  \
  a += F(b, c, d) + x[k] + kgMd5Sines[i]; \
  a = rotate_left(a, s) + b

void Md5::transform(const uint8_t block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = load_le32(block + 4 * i);
  // The steps work on copies, since the old state is still needed for the additions at the end.
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
// Bitwise choice without a NOT: where a bit of x is 1 the result takes y, where it is 0 it takes
// z. F2 reuses it with z as the selector.
#define F1(x, y, z) (z ^ (x & (y ^ z)))
#define F2(x, y, z) F1(z, x, y)
#define F3(x, y, z) (x ^ y ^ z)
#define F4(x, y, z) (y ^ (x | ~z))
  // The register names rotate by one place per step, so no values are moved between variables;
  // after four steps they are back in their first order.
  MD5_STEP(F1, a, b, c, d, 0, 0, 7);
  MD5_STEP(F1, d, a, b, c, 1, 1, 12);
  MD5_STEP(F1, c, d, a, b, 2, 2, 17);
  MD5_STEP(F1, b, c, d, a, 3, 3, 22);
  MD5_STEP(F1, a, b, c, d, 4, 4, 7);
  MD5_STEP(F1, d, a, b, c, 5, 5, 12);
  MD5_STEP(F1, c, d, a, b, 6, 6, 17);
  MD5_STEP(F1, b, c, d, a, 7, 7, 22);
  MD5_STEP(F1, a, b, c, d, 8, 8, 7);
  MD5_STEP(F1, d, a, b, c, 9, 9, 12);
  MD5_STEP(F1, c, d, a, b, 10, 10, 17);
  MD5_STEP(F1, b, c, d, a, 11, 11, 22);
  MD5_STEP(F1, a, b, c, d, 12, 12, 7);
  MD5_STEP(F1, d, a, b, c, 13, 13, 12);
  MD5_STEP(F1, c, d, a, b, 14, 14, 17);
  MD5_STEP(F1, b, c, d, a, 15, 15, 22);

  // Word index is (5 * i + 1) % 16, with i the sine index: i = 17 gives 86 % 16 = 6.
  MD5_STEP(F2, a, b, c, d, 1, 16, 5);
  MD5_STEP(F2, d, a, b, c, 6, 17, 9);
  MD5_STEP(F2, c, d, a, b, 11, 18, 14);
  MD5_STEP(F2, b, c, d, a, 0, 19, 20);
  MD5_STEP(F2, a, b, c, d, 5, 20, 5);
  MD5_STEP(F2, d, a, b, c, 10, 21, 9);
  MD5_STEP(F2, c, d, a, b, 15, 22, 14);
  MD5_STEP(F2, b, c, d, a, 4, 23, 20);
  MD5_STEP(F2, a, b, c, d, 9, 24, 5);
  MD5_STEP(F2, d, a, b, c, 14, 25, 9);
  MD5_STEP(F2, c, d, a, b, 3, 26, 14);
  MD5_STEP(F2, b, c, d, a, 8, 27, 20);
  MD5_STEP(F2, a, b, c, d, 13, 28, 5);
  MD5_STEP(F2, d, a, b, c, 2, 29, 9);
  MD5_STEP(F2, c, d, a, b, 7, 30, 14);
  MD5_STEP(F2, b, c, d, a, 12, 31, 20);

  // Word index is (3 * i + 5) % 16: i = 33 gives 104 % 16 = 8.
  MD5_STEP(F3, a, b, c, d, 5, 32, 4);
  MD5_STEP(F3, d, a, b, c, 8, 33, 11);
  MD5_STEP(F3, c, d, a, b, 11, 34, 16);
  MD5_STEP(F3, b, c, d, a, 14, 35, 23);
  MD5_STEP(F3, a, b, c, d, 1, 36, 4);
  MD5_STEP(F3, d, a, b, c, 4, 37, 11);
  MD5_STEP(F3, c, d, a, b, 7, 38, 16);
  MD5_STEP(F3, b, c, d, a, 10, 39, 23);
  MD5_STEP(F3, a, b, c, d, 13, 40, 4);
  MD5_STEP(F3, d, a, b, c, 0, 41, 11);
  MD5_STEP(F3, c, d, a, b, 3, 42, 16);
  MD5_STEP(F3, b, c, d, a, 6, 43, 23);
  MD5_STEP(F3, a, b, c, d, 9, 44, 4);
  MD5_STEP(F3, d, a, b, c, 12, 45, 11);
  MD5_STEP(F3, c, d, a, b, 15, 46, 16);
  MD5_STEP(F3, b, c, d, a, 2, 47, 23);

  // Word index is 7 * i % 16: i = 49 gives 343 % 16 = 7.
  MD5_STEP(F4, a, b, c, d, 0, 48, 6);
  MD5_STEP(F4, d, a, b, c, 7, 49, 10);
  MD5_STEP(F4, c, d, a, b, 14, 50, 15);
  MD5_STEP(F4, b, c, d, a, 5, 51, 21);
  MD5_STEP(F4, a, b, c, d, 12, 52, 6);
  MD5_STEP(F4, d, a, b, c, 3, 53, 10);
  MD5_STEP(F4, c, d, a, b, 10, 54, 15);
  MD5_STEP(F4, b, c, d, a, 1, 55, 21);
  MD5_STEP(F4, a, b, c, d, 8, 56, 6);
  MD5_STEP(F4, d, a, b, c, 15, 57, 10);
  MD5_STEP(F4, c, d, a, b, 6, 58, 15);
  MD5_STEP(F4, b, c, d, a, 13, 59, 21);
  MD5_STEP(F4, a, b, c, d, 4, 60, 6);
  MD5_STEP(F4, d, a, b, c, 11, 61, 10);
  MD5_STEP(F4, c, d, a, b, 2, 62, 15);
  MD5_STEP(F4, b, c, d, a, 9, 63, 21);
#undef F1
#undef F2
#undef F3
#undef F4
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}
#undef MD5_STEP

void Md5::update(const void* bytes, std::size_t n) {
  if (n == 0) return;
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  // Taken before total_ grows, as it is the fill level left by earlier calls. With 60 bytes held
  // and n = 10, 4 bytes complete the block and the other 6 start the next one.
  std::size_t held = static_cast<std::size_t>(total_ % 64);
  total_ += n;
  if (held) {
    std::size_t take = 64 - held < n ? 64 - held : n;
    std::memcpy(buffer_ + held, p, take);
    p += take;
    n -= take;
    // The block is still incomplete, so it must wait for more bytes before it is hashed.
    if (held + take < 64) return;
    transform(buffer_);
  }
  // Whole blocks are hashed straight from the caller's memory. The buffer is empty at this point,
  // so the remainder goes to its start.
  for (; n >= 64; p += 64, n -= 64) transform(p);
  if (n) std::memcpy(buffer_, p, n);
}

// Padding of the last block(s):
//   offset      size  type    meaning
//   L % 64      1     u8      0x80 after the L message bytes
//   ...         ...   u8      zeros up to offset 56 of a block
//   56          8     u64 LE  message length in bits, modulo 2^64
void Md5::finish(uint8_t digest[kDigestSize]) {
  // Must be read first: the update() calls below add the padding to total_ too.
  uint64_t bits = total_ * 8;
  static const uint8_t kPad[64] = {0x80};
  std::size_t held = static_cast<std::size_t>(total_ % 64);
  // Brings the fill level to 56, leaving 8 bytes for the length. 3 held bytes need 53 of padding;
  // 60 need 60, which close this block and fill 56 bytes of another. The longest case, 56 held,
  // takes all 64 bytes of kPad.
  update(kPad, held < 56 ? 56 - held : 120 - held);
  uint8_t length[8];
  store_le32(static_cast<uint32_t>(bits), length);
  store_le32(static_cast<uint32_t>(bits >> 32), length + 4);
  // These 8 bytes complete the block, so the last transform() runs here and state_ is final
  // afterwards.
  update(length, 8);
  for (int i = 0; i < 4; ++i) store_le32(state_[i], digest + 4 * i);
  reset();
}

void Md5::digest(const void* bytes, std::size_t n, uint8_t out[kDigestSize]) {
  Md5 md5;
  md5.update(bytes, n);
  md5.finish(out);
}

void Md5::to_hex(const uint8_t digest[kDigestSize], bool upper_case, char out[kHexSize]) {
  const char* digits = upper_case ? "0123456789ABCDEF" : "0123456789abcdef";
  for (std::size_t i = 0; i < kDigestSize; ++i) {
    // High nibble first: 0xd4 becomes "d4" or "D4".
    out[2 * i] = digits[digest[i] >> 4];
    out[2 * i + 1] = digits[digest[i] & 15];
  }
}
