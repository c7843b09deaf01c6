// The minimal index: opening checks the INDX record and releases what it
// refuses; lookups find nothing; key links are kept.
#include <gtest/gtest.h>

#include "BookTestSupport.h"
#include "Foundation/Memory.h"
#include "TavoFormat/Index.h"

using namespace booktest;

TEST(Index, OpensOnlyIndexRecords) {
  std::unique_ptr<PalmDatabase> db = memory_db("BOOK", "TAVO", {"zero", "INDX....", "IND"});
  Index index;
  EXPECT_EQ(index.open(nullptr, 1), 1);
  EXPECT_EQ(index.open(db.get(), 2), 1);  // too short for the magic
  EXPECT_EQ(index.open(db.get(), 0), 1);
  EXPECT_EQ(index.open(db.get(), 9), 1);
  EXPECT_FALSE(index.is_open());
  ASSERT_EQ(index.open(db.get(), 1), 0);
  EXPECT_EQ(index.get_object_id(), 1);
  IndexState state;
  EXPECT_FALSE(index.search(StrDescriptor("key", 3), state, true));
  EXPECT_TRUE(index.follow_xlink(0xFFFFFFFF) == (IndexState{-1, -1}));
  EXPECT_TRUE(index.follow_xlink(0xFFFFFFFE) == (IndexState{-1, -2}));
  StrDescriptor text("x", 1);
  EXPECT_FALSE(index.get_pool_string(0, 0, text, false));
  EXPECT_TRUE(text.is_empty());
  IndexEntryControl control(index);
  EXPECT_EQ(control.set_entry(state), 1);
  EXPECT_FALSE(control.is_valid());
  uint32_t length = 9, per = 9;
  EXPECT_EQ(control.get_next_subgroup(length, per), 255);
  EXPECT_EQ(control.get_tagged_subgroup(1, length, per), 1);
  EXPECT_EQ(length, 0u);
  index.close();
  // The record is released: it can be deleted now.
  EXPECT_TRUE(db->DeleteRecord(1));
}

TEST(Index, KeyLinks) {
  Index index;
  index.set_key_linking_nb(3);
  index.set_key_link(1, 40, 7);
  index.set_key_link(5, 1, 1);  // out of range: nothing
  uint16_t record = 0;
  uint32_t value = 0;
  ASSERT_TRUE(index.get_key_link(1, record, value));
  EXPECT_EQ(record, 40);
  EXPECT_EQ(value, 7u);
  EXPECT_FALSE(index.get_key_link(3, record, value));
  {
    AllocationFailureScope fail(0);
    index.set_key_linking_nb(2);
  }
  EXPECT_EQ(index.get_key_linking_nb(), 0u);
}
