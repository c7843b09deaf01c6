#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <random>
#include <vector>

#include "Foundation/ZlibCompression.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Owns what the wrappers allocate.
struct SOut {
  ZlibBuffer p;
};

Bytes sample(size_t n) {
  std::mt19937 rng(5);
  Bytes data(n);
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<unsigned char>("abcdefgh"[rng() % 8]);
  return data;
}

Bytes packed(const Bytes& data) {
  SOut out;
  uint32_t size = 0;
  EXPECT_TRUE(zlibcompress2(out.p, size, data.data(), static_cast<uint32_t>(data.size())));
  return Bytes(out.p.get(), out.p.get() + size);
}

TEST(ZlibCompressionTest, PackedSizeExceedsAgreesWithTheWholeStream) {
  // Texts of every kind around a limit: the answer is the one the whole
  // stream's size gives, also within a few bytes of it either way.
  std::mt19937 rng(9);
  for (size_t n : {0u, 1u, 1000u, 1040u, 1100u, 3000u, 70000u, 700000u}) {
    Bytes noise(n);
    for (auto& b : noise) b = static_cast<unsigned char>(rng());
    for (const Bytes& data : {sample(n), noise, Bytes(n, 'z')}) {
      const uint32_t whole = static_cast<uint32_t>(packed(data).size());
      const uint32_t size = static_cast<uint32_t>(data.size());
      for (uint32_t limit : {0u, whole > 0 ? whole - 1 : 0u, whole, whole + 1, 1040u, 65536u}) {
        bool exceeds = !(whole > limit);
        ASSERT_TRUE(zlib_packed_size_exceeds(data.data(), size, limit, exceeds));
        EXPECT_EQ(exceeds, whole > limit) << "n " << n << " limit " << limit;
      }
    }
  }
}

TEST(ZlibCompressionTest, RoundTrip) {
  for (size_t n : {0u, 1u, 100u, 70000u}) {
    const Bytes data = sample(n);
    const Bytes z = packed(data);
    ASSERT_GE(z.size(), 6u);    // header and trailer at least
    EXPECT_EQ(z[0] & 0x0F, 8);  // deflate
    EXPECT_EQ(((z[0] << 8) | z[1]) % 31, 0);
    // Any zlib reader takes it.
    Bytes check(n + 1);
    uLongf produced = static_cast<uLongf>(check.size());
    ASSERT_EQ(uncompress(check.data(), &produced, z.data(), static_cast<uLong>(z.size())), Z_OK);
    EXPECT_EQ(Bytes(check.begin(), check.begin() + produced), data);
    if (n == 0) continue;
    SOut out;
    ASSERT_TRUE(zlibuncompress2(out.p, static_cast<uint32_t>(n), z.data(),
                                static_cast<uint32_t>(z.size())));
    EXPECT_EQ(Bytes(out.p.get(), out.p.get() + n), data);
    // More room than needed is fine too.
    SOut roomy;
    EXPECT_TRUE(zlibuncompress2(roomy.p, static_cast<uint32_t>(n) + 10, z.data(),
                                static_cast<uint32_t>(z.size())));
  }
}

TEST(ZlibCompressionTest, BadSizesAndStreamsFail) {
  const Bytes data = sample(5000);
  const Bytes z = packed(data);
  const uint32_t zn = static_cast<uint32_t>(z.size());
  struct SCase {
    const char* what;
    uint32_t size;
    Bytes in;
    bool allocates;
  };
  Bytes corrupt = z;
  corrupt[z.size() / 2] ^= 0x55;
  Bytes bad_trailer = z;
  bad_trailer.back() ^= 1;
  const SCase cases[] = {
      {"size 0", 0, z, false},
      {"size over the limit", kZlibMaxDecodedSize + 1, z, false},
      {"size smaller than the data", 4999, z, true},
      {"truncated", 5000, Bytes(z.begin(), z.begin() + zn / 2), true},
      {"corrupt", 5000, corrupt, true},
      {"bad checksum", 5000, bad_trailer, true},
      {"no stream", 5000, Bytes(), true},
  };
  for (const SCase& c : cases) {
    SOut out;
    out.p.reset(static_cast<unsigned char*>(f_alloc(1)));  // freed and replaced by the call
    EXPECT_FALSE(zlibuncompress2(out.p, c.size, c.in.data(), static_cast<uint32_t>(c.in.size())))
        << c.what;
    EXPECT_EQ(out.p != nullptr, c.allocates) << c.what;
  }
}

// A refused buffer is a failure with nothing allocated, in both directions.
TEST(ZlibCompressionTest, RefusedBufferFailsCleanly) {
  const Bytes data = sample(3000);
  const Bytes z = packed(data);
  SOut out;
  uint32_t size = 7;
  {
    AllocationFailureScope fail(0);
    EXPECT_FALSE(zlibcompress2(out.p, size, data.data(), static_cast<uint32_t>(data.size())));
  }
  EXPECT_EQ(out.p, nullptr);
  EXPECT_EQ(size, 0u);
  {
    AllocationFailureScope fail(0);
    EXPECT_FALSE(zlibuncompress2(out.p, static_cast<uint32_t>(data.size()), z.data(),
                                 static_cast<uint32_t>(z.size())));
  }
  EXPECT_EQ(out.p, nullptr);
}

TEST(ZlibCompressionTest, BombStopsAtTheGivenSize) {
  // 16 MB of zeros shrink to a few kilobytes; a reader that trusts a
  // smaller size gets a failure, not an overrun.
  const Bytes zeros(16u << 20, 0);
  const Bytes z = packed(zeros);
  EXPECT_LT(z.size(), 32u * 1024);
  SOut out;
  EXPECT_FALSE(zlibuncompress2(out.p, 1u << 20, z.data(), static_cast<uint32_t>(z.size())));
}

}  // namespace
