/*
 * Pins down when LazyComb constructs, reuses and destroys its elements. new_top() hands out the
 * next slot and constructs it only if it has not been constructed yet, so the constructed count
 * can exceed the element count after set_count(). The static counters are shared by the tests,
 * which reset them before relying on them.
 */
#include <gtest/gtest.h>

#include "Foundation/LazyComb.h"
#include "TrackedValue.h"

namespace {

// Counts constructions and destructions of its slots.
struct Counted {
  static inline long made = 0;
  static inline long destroyed = 0;
  Counted() { ++made; }
  ~Counted() { ++destroyed; }
  int value = 0;
};

TEST(LazyCombTest, SlotsAreConstructedWhenFirstAppended) {
  Counted::made = Counted::destroyed = 0;
  {
    LazyComb<Counted> comb(3);  // teeth of 8
    for (int i = 0; i < 10; ++i) {
      Counted* c = comb.new_top();
      ASSERT_NE(c, nullptr);
      c->value = i;
    }
    EXPECT_EQ(comb.get_count(), 10u);
    EXPECT_EQ(comb.get_capacity(), 16u);  // two teeth
    EXPECT_EQ(Counted::made, 10);         // not 16
    EXPECT_EQ(comb.get_constructed(), 10u);
    EXPECT_EQ(comb[9].value, 9);
  }
  // Read after the inner scope, once the comb's destructor has run.
  EXPECT_EQ(Counted::destroyed, 10);
}

TEST(LazyCombTest, ALoweredCountReusesTheRecordsAsTheyStand) {
  Counted::made = Counted::destroyed = 0;
  LazyComb<Counted> comb(3);
  for (int i = 0; i < 5; ++i) comb.new_top()->value = i;
  comb.set_count(2);
  Counted* again = comb.new_top();
  EXPECT_EQ(again, &comb[2]);
  EXPECT_EQ(again->value, 2);  // the old record, for the caller to renew
  EXPECT_EQ(Counted::made, 5);
  EXPECT_EQ(comb.get_constructed(), 5u);
}

TEST(LazyCombTest, MinimizeDestroysTheRecordsOfTheTeethItFrees) {
  TrackedValue::reset_counts();
  const long live = TrackedValue::live();
  {
    LazyComb<TrackedValue> comb(2);  // teeth of 4
    for (int i = 0; i < 11; ++i) *comb.new_top() = TrackedValue(i);
    EXPECT_EQ(TrackedValue::live(), live + 11);
    comb.set_count(5);
    // Eleven elements fill three teeth. Five need two, so the third tooth goes with elements 8-10,
    // leaving 11 - 3 = 8 alive; 5-7 stay constructed though they lie beyond the count.
    comb.minimize();  // keeps the two teeth holding elements 0-4
    EXPECT_EQ(comb.get_capacity(), 8u);
    EXPECT_EQ(comb.get_constructed(), 8u);
    EXPECT_EQ(TrackedValue::live(), live + 8);
    EXPECT_EQ(comb[4].get(), 4);
    for (int i = 5; i < 20; ++i) *comb.new_top() = TrackedValue(i);
    EXPECT_EQ(comb[19].get(), 19);
  }
  EXPECT_EQ(TrackedValue::live(), live);
}

TEST(LazyCombTest, NewTopFailsCleanlyWhenAToothCannotBeHad) {
  LazyComb<Counted> comb(2);
  // Four elements fill the first tooth exactly, so the next new_top() has to allocate.
  for (int i = 0; i < 4; ++i) comb.new_top()->value = i;
  {
    AllocationFailureScope fail(0);
    EXPECT_EQ(comb.new_top(), nullptr);
  }
  EXPECT_EQ(comb.get_count(), 4u);
  EXPECT_EQ(comb.get_constructed(), 4u);
  ASSERT_NE(comb.new_top(), nullptr);
  EXPECT_EQ(comb.get_count(), 5u);
}

}  // namespace
