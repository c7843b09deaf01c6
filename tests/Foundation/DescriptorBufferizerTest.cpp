/*
 * Checks how DescriptorBufferizer moves small descriptors into common blocks of limit bytes and
 * when it declines. Each call to bufferize rewrites the descriptor it is given: packed into the
 * current block, left alone, made sole-owned, or emptied when a forced call gets no memory. Block
 * identity, offset and capacity show which of these happened, and second holders show that other
 * users of the old block keep their text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/DescriptorBufferizer.h"
#include "Foundation/Memory.h"

namespace {

StrDescriptor D(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

std::string S(const StrDescriptor& d) {
  // An empty descriptor may have no block, so its data pointer is not used to build the string.
  return d.get_length() ? std::string(reinterpret_cast<const char*>(d.get_data()), d.get_length())
                        : std::string();
}

TEST(DescriptorBufferizer, PacksShortAndSharedDescriptors) {
  // The limit is also the block size, and the three texts fill it exactly: 3 + 2 + 11 = 16 bytes,
  // at offsets 0, 3 and 5.
  DescriptorBufferizer packer(16);
  StrDescriptor a = D("abc"), b = D("de");
  StrDescriptor long_shared = D("shared text");
  StrDescriptor other_holder = long_shared;

  packer.bufferize(a, false);
  packer.bufferize(b, false);
  packer.bufferize(long_shared, false);  // shared: packed although long
  EXPECT_EQ(S(a), "abc");
  EXPECT_EQ(S(b), "de");
  EXPECT_EQ(S(long_shared), "shared text");
  EXPECT_EQ(a.get_block(), b.get_block());
  EXPECT_EQ(a.get_block(), long_shared.get_block());
  EXPECT_EQ(a.get_offset(), 0u);
  EXPECT_EQ(b.get_offset(), 3u);
  EXPECT_EQ(long_shared.get_offset(), 5u);
  EXPECT_EQ(a.get_capacity(), 16u);
  EXPECT_EQ(S(other_holder), "shared text");

  // Already packed: left where it is.
  const unsigned char* where = b.get_data();
  packer.bufferize(b, true);
  EXPECT_EQ(b.get_data(), where);
}

TEST(DescriptorBufferizer, LeavesSoleOwnedAndLongDescriptors) {
  DescriptorBufferizer packer(8);
  StrDescriptor four = D("four");
  // Four bytes with a single owner stay put unless forced, while the three-byte texts in the other
  // tests are packed without force.
  const DescriptorBlock* own = four.get_block();
  packer.bufferize(four, false);
  EXPECT_EQ(four.get_block(), own);

  packer.bufferize(four, true);  // forced: packed
  EXPECT_NE(four.get_block(), own);
  EXPECT_EQ(S(four), "four");

  // Limit bytes or more: never packed, made sole-owned instead.
  StrDescriptor eight = D("12345678");
  StrDescriptor holder = eight;
  // Eight bytes equal the limit, which already counts as too long. The holder makes the block
  // shared, so becoming sole owner means moving to a copy.
  packer.bufferize(eight, true);
  EXPECT_EQ(S(eight), "12345678");
  EXPECT_NE(eight.get_block(), holder.get_block());
  EXPECT_NE(eight.get_block(), four.get_block());
  EXPECT_TRUE(eight.is_sole_owner());

  DescriptorBufferizer no_limit;
  StrDescriptor one = D("x");
  packer.bufferize(one, false);
  StrDescriptor two = D("y");
  // A default-constructed packer packs nothing: even one forced byte ends up in a block of its
  // own.
  no_limit.bufferize(two, true);
  EXPECT_TRUE(two.is_sole_owner());
  StrDescriptor empty;
  EXPECT_EQ(packer.bufferize(empty, true).get_block(), nullptr);
}

TEST(DescriptorBufferizer, FullBlocksOutliveTheBufferizer) {
  std::vector<StrDescriptor> packed;
  const DescriptorBlock* first_block;
  {
    DescriptorBufferizer packer(8);
    for (int i = 0; i < 5; ++i) {
      // The joined string is a temporary gone after this statement, so the descriptor must own its
      // bytes by then.
      packed.push_back(D("ab" + std::to_string(i)));
      packer.bufferize(packed.back(), false);
    }
    first_block = packed[0].get_block();
    EXPECT_EQ(packed[1].get_block(), first_block);
    EXPECT_NE(packed[2].get_block(), first_block);  // 3 + 3 + 3 > 8
    EXPECT_EQ(packed[2].get_offset(), 0u);

    packer.set_limit(4);  // drops the current block; packed ones keep it
    StrDescriptor next = D("xyz");
    packer.bufferize(next, false);
    // The last block held only 3 of its 8 bytes, so "xyz" would have fitted there; a different
    // block proves that set_limit dropped it.
    EXPECT_NE(next.get_block(), packed[4].get_block());
    EXPECT_EQ(next.get_capacity(), 4u);
  }
  // The packer is destroyed by now, so the descriptors alone keep their blocks alive.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(S(packed[i]), "ab" + std::to_string(i));
}

TEST(DescriptorBufferizer, OutOfMemory) {
  DescriptorBufferizer packer(32);
  StrDescriptor d = D("abc");
  const DescriptorBlock* own = d.get_block();
  {
    AllocationFailureScope fail(0);
    // The packer is new and has no block yet, so this call must allocate one. Without force the
    // failure leaves the descriptor untouched.
    packer.bufferize(d, false);
  }
  EXPECT_EQ(S(d), "abc");
  EXPECT_EQ(d.get_block(), own);

  // No packing block to be had: made sole-owned instead.
  StrDescriptor shared = D("xyz");
  StrDescriptor holder = shared;
  {
    AllocationFailureScope fail(0);
    // The packing block fails but the private copy after it must still succeed, because holder
    // keeps the old block.
    packer.bufferize(shared, true);
  }
  EXPECT_EQ(S(shared), "xyz");
  EXPECT_TRUE(shared.is_sole_owner());

  // Forced, and not even a private copy can be made: emptied.
  StrDescriptor long_shared = D(std::string(40, 'x'));
  StrDescriptor long_holder = long_shared;
  {
    AllocationFailureScope fail(0);
    // At 40 bytes against a limit of 32 no packing block is tried, so the failure hits the private
    // copy itself.
    packer.bufferize(long_shared, true);
  }
  EXPECT_EQ(long_shared.get_block(), nullptr);
  EXPECT_EQ(S(long_holder), std::string(40, 'x'));
}

}  // namespace
