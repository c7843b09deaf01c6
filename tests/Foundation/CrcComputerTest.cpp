#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "Foundation/CrcComputer.h"
#include "Foundation/Memory.h"

namespace {

const unsigned char* bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

TEST(CrcComputerTest, ChecksumWithoutInversion) {
  CrcComputer crc;
  ASSERT_TRUE(crc.has_table());
  uint32_t value = 1;
  ASSERT_TRUE(crc.compute_checksum_num32(bytes("abc"), 3, value));
  EXPECT_EQ(value, 0xCA6598D0u);
  ASSERT_TRUE(crc.compute_checksum_num32(nullptr, 0, value));
  EXPECT_EQ(value, 0u);
  EXPECT_EQ(crc.crc32(0x12345678u, nullptr, 0), 0x12345678u);
}

// zlib's crc32, and Python's zlib.crc32, invert before and after: the same
// register gives them from ~0 with a final inversion.
TEST(CrcComputerTest, InvertedItEqualsZlibAndPython) {
  struct SCase {
    std::string text;
    uint32_t python;  // zlib.crc32(text)
  };
  const SCase cases[] = {
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {"a", 0xE8B7BE43u},
      {"", 0u},
  };
  CrcComputer crc;
  for (const SCase& c : cases) {
    const uint32_t n = static_cast<uint32_t>(c.text.size());
    EXPECT_EQ(~crc.crc32(0xFFFFFFFFu, bytes(c.text), n), c.python) << c.text;
    EXPECT_EQ(::crc32(0, bytes(c.text), n), c.python) << c.text;
  }
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(~crc.crc32(0xFFFFFFFFu, bytes(all), 256), 0x29058C73u);

  std::mt19937 rng(99);
  for (uint32_t n : {1u, 7u, 64u, 1000u, 65537u}) {
    std::vector<unsigned char> data(n);
    for (auto& b : data) b = static_cast<unsigned char>(rng());
    const uint32_t expected = static_cast<uint32_t>(::crc32(0, data.data(), n));
    EXPECT_EQ(~crc.crc32(0xFFFFFFFFu, data.data(), n), expected) << n;
    // Continuing in two pieces gives the same register.
    const uint32_t half = crc.crc32(0xFFFFFFFFu, data.data(), n / 2);
    EXPECT_EQ(~crc.crc32(half, data.data() + n / 2, n - n / 2), expected) << n;
  }
}

TEST(CrcComputerTest, WithoutTable) {
  const std::string text = "The quick brown fox jumps over the lazy dog";
  const uint32_t n = static_cast<uint32_t>(text.size());
  std::unique_ptr<CrcComputer> crc;
  {
    AllocationFailureScope fail(0);
    crc = std::make_unique<CrcComputer>();
  }
  ASSERT_FALSE(crc->has_table());
  uint32_t value = 77;
  EXPECT_FALSE(crc->compute_checksum_num32(bytes(text), n, value));
  EXPECT_EQ(value, 77u);
  // The register still steps right, bit by bit.
  EXPECT_EQ(~crc->crc32(0xFFFFFFFFu, bytes(text), n), 0x414FA339u);
  crc->make_crc_table();
  EXPECT_FALSE(crc->has_table());
  ASSERT_TRUE(crc->initialize());
  ASSERT_TRUE(crc->compute_checksum_num32(bytes("abc"), 3, value));
  EXPECT_EQ(value, 0xCA6598D0u);
}

}  // namespace
