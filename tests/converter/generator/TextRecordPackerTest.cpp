// The record packer: a long text's records compressed by helper threads
// are the records compress gives each slice alone, whatever the number of
// helpers; short texts are left to the writer.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Foundation/PalmDocCompression.h"
#include "converter/generator/TextRecordPacker.h"

namespace {

// Builds repeatable text of exactly n bytes. The fixed seed gives the same words on every run, and
// the final resize cuts the overshoot, possibly in the middle of a word or of the two-byte é.
std::string book_text(size_t n) {
  static const char* const kWords[] = {"the ",    "river ", "caf\xC3\xA9 ", "of ",
                                       "light, ", "<p>",    "</p>\n",       "voyage "};
  std::mt19937 rng(7);
  std::string text;
  while (text.size() < n) text += kWords[rng() % 8];
  text.resize(n);
  return text;
}

TEST(TextRecordPackerThreads, RecordsAreThoseOfEachSliceCompressedAlone) {
  constexpr uint32_t kSize = 4096;
  // The first length puts a single byte into its last record, the second fills every record, and
  // the third spills one byte into a further one.
  const uint32_t lengths[] = {kSize * (kPackedRecordsAtLeast - 1) + 1,
                              kSize * kPackedRecordsAtLeast, kSize * kPackedRecordsAtLeast + 1,
                              kSize * 150 + 977};
  // PalmDoc coding can make data longer, since bytes from 0x80 up need a count byte before them,
  // so the buffer is twice a record.
  std::vector<unsigned char> expected(2 * kSize);
  for (const uint32_t length : lengths) {
    const std::string text = book_text(length);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // Rounds up: 150 full records and 977 bytes over make 151.
    const uint32_t count = length / kSize + (length % kSize != 0);
    // With 0 helpers the packer must still start, finish and give the same records.
    for (const unsigned helpers : {0u, 1u, 3u}) {
      SCOPED_TRACE(std::to_string(length) + " bytes, " + std::to_string(helpers) + " helpers");
      TextRecordPacker packer;
      packer.start(bytes, length, kSize, helpers);
      if (count < kPackedRecordsAtLeast) {
        EXPECT_FALSE(packer.started());
        EXPECT_FALSE(packer.finish());
        continue;
      }
      ASSERT_TRUE(packer.started());
      // finish comes before any call to record, so all slices are compressed by the time they are
      // compared.
      ASSERT_TRUE(packer.finish());
      for (uint32_t i = 0; i < count; ++i) {
        // The last record takes what is left, such as 977 bytes.
        const uint32_t n = i + 1 < count ? kSize : length - i * kSize;
        const uint32_t packed = compress(bytes + i * kSize, expected.data(), n);
        ASSERT_EQ(packer.record(i),
                  std::vector<uint8_t>(expected.begin(), expected.begin() + packed))
            << "record " << i;
      }
    }
  }
}

// A packer dropped before its records are taken stops its helpers.
TEST(TextRecordPackerThreads, APackerLeftUnfinishedEndsItsHelpers) {
  // The packer gets a raw pointer, so the text is declared outside the loop and outlives each
  // packer and its helpers.
  const std::string text = book_text(4096 * 400);
  for (int round = 0; round < 5; ++round) {
    TextRecordPacker packer;
    packer.start(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()),
                 4096, 3);
    // The packer is destroyed right after this check without a call to finish, so its destructor
    // has to deal with helpers that may still be running.
    EXPECT_TRUE(packer.started());
  }
}

}  // namespace
