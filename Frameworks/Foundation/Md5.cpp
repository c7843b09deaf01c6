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

// Left rotations of each round, four per round.
constexpr unsigned kgMd5Shifts[4][4] = {
    {7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

inline uint32_t rotate_left(uint32_t x, unsigned n) {
  return (x << n) | (x >> (32 - n));
}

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
void Md5::transform(const uint8_t block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) x[i] = load_le32(block + 4 * i);
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (unsigned i = 0; i < 64; ++i) {
    uint32_t f;
    unsigned k;
    switch (i / 16) {
      case 0:
        f = (b & c) | (~b & d);
        k = i;
        break;
      case 1:
        f = (d & b) | (~d & c);
        k = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        k = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        k = (7 * i) % 16;
        break;
    }
    uint32_t sum = a + f + kgMd5Sines[i] + x[k];
    a = d;
    d = c;
    c = b;
    b = b + rotate_left(sum, kgMd5Shifts[i / 16][i % 4]);
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void Md5::update(const void* bytes, std::size_t n) {
  if (n == 0) return;
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  std::size_t held = static_cast<std::size_t>(total_ % 64);
  total_ += n;
  if (held) {
    std::size_t take = 64 - held < n ? 64 - held : n;
    std::memcpy(buffer_ + held, p, take);
    p += take;
    n -= take;
    if (held + take < 64) return;
    transform(buffer_);
  }
  for (; n >= 64; p += 64, n -= 64) transform(p);
  if (n) std::memcpy(buffer_, p, n);
}

// Padding of the last block(s):
//   offset      size  type    meaning
//   L % 64      1     u8      0x80 after the L message bytes
//   ...         ...   u8      zeros up to offset 56 of a block
//   56          8     u64 LE  message length in bits, modulo 2^64
void Md5::finish(uint8_t digest[kDigestSize]) {
  uint64_t bits = total_ * 8;
  static const uint8_t kPad[64] = {0x80};
  std::size_t held = static_cast<std::size_t>(total_ % 64);
  update(kPad, held < 56 ? 56 - held : 120 - held);
  uint8_t length[8];
  store_le32(static_cast<uint32_t>(bits), length);
  store_le32(static_cast<uint32_t>(bits >> 32), length + 4);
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
    out[2 * i] = digits[digest[i] >> 4];
    out[2 * i + 1] = digits[digest[i] & 15];
  }
}
