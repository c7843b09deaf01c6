// The script value heap: slots and references, free lists and the wipe of
// a table whose last value goes, host objects held by several slots, the
// conversions table, primitive_from, mutate_object and notify_death, the
// heap limits, and allocation failure in every creation and conversion.
// Every test ends with each kind's live counter equal to the references it
// still holds (none).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Foundation/Memory.h"
#include "TavoFormat/QLVInterpretHeap.h"

namespace {

// The length comes from size(), not from a terminator, so a zero byte inside the text would be
// counted like any other character.
StrDescriptor d(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

// The slotless kinds, such as undefined, are left out. These enumerators also serve as array
// indexes in fail_each_allocation, so each must stay below kSlotKinds. An initializer missing here
// would compile and silently become enumerator 0.
constexpr EInterpretRefType kKinds[kSlotKinds] = {REF_BOOLEAN, REF_NUMBER, REF_OBJECT, REF_INT32,
                                                  REF_STRING};

// A host object that counts what the heap tells it and answers get_state
// with a value of its own.
class Host : public ScriptableObject {
 public:
  // Any action other than HEAP_ATTACH is counted as a release.
  void heap_action(EHeapAction action, QLVInterpretHeap&) override {
    (action == HEAP_ATTACH ? attaches : releases)++;
  }
  // The requested kind is ignored on purpose: the answer is a number or a string whatever the
  // caller wants, so the heap has to convert the answer once more. That is how string_from gets
  // "42.5" out of this object.
  int32_t get_state(const QLVIObject&, QLVInterpretHeap& heap, QLVInterpretRef& out,
                    EInterpretRefType) const override {
    // Returns before out is written, so a caller that passes the code on must also leave its own
    // output empty. PrimitiveFrom checks both.
    if (fail) return 7;
    // The apostrophe makes the quoted and the plain form differ by more than the outer quotes.
    if (answer_string) return heap.create_string_value(d("it's"), out);
    return heap.create_number_value(42.5, out);
  }
  int attaches = 0;
  int releases = 0;
  bool fail = false;
  bool answer_string = false;
};

// Answers every read with an object value of itself: a conversion that
// never reaches a primitive.
class Loop : public ScriptableObject {
 public:
  int32_t get_state(const QLVIObject&, QLVInterpretHeap& heap, QLVInterpretRef& out,
                    EInterpretRefType) const override {
    // The const_cast is needed because get_state is const while an object value holds a pointer to
    // a mutable object.
    return heap.create_object_value(const_cast<Loop*>(this), out);
  }
};

class ScriptHeap : public ::testing::Test {
 protected:
  // Live counters at zero show that no reference leaked. Capacity at zero also shows that the wipe
  // ran for each table once its last value went.
  void TearDown() override {
    release_held();
    for (EInterpretRefType kind : kKinds) {
      EXPECT_EQ(heap.live_count(kind), 0u) << kind;
      EXPECT_EQ(heap.table_capacity(kind), 0u) << kind;
    }
  }
  // Tests whose objects live in the test body release before they end.
  void release_held() {
    // The entries stay in the vector but become empty, so the second pass from TearDown, after a
    // test has called this itself, has nothing left to release.
    for (QLVInterpretRef& ref : held) heap.remove_reference(ref);
  }
  // Ownership passes to held without duplicate_reference, so the caller must not remove its own
  // copy as well. The returned reference points into the vector and dies with the next push_back
  // that reallocates, so use it at once. Passing an empty reference and creating into the result
  // fills the stored entry, not the caller's variable.
  QLVInterpretRef& hold(QLVInterpretRef ref) {
    held.push_back(ref);
    return held.back();
  }

  QLVInterpretHeap heap;
  std::vector<QLVInterpretRef> held;
};

TEST_F(ScriptHeap, ReferencesCountAndFree) {
  QLVInterpretRef a;
  ASSERT_EQ(heap.create_int32_value(7, a), 0);
  EXPECT_EQ(a.kind(), REF_INT32);
  QLVInterpretRef b;
  heap.duplicate_reference(a, b);
  EXPECT_EQ(heap.reference_count(a), 2u);
  // live_count counts references, not slots: a and b share one slot and still add up to 2.
  EXPECT_EQ(heap.live_count(REF_INT32), 2u);
  heap.remove_reference(a);
  EXPECT_TRUE(a.is_empty());
  EXPECT_EQ(heap.live_count(REF_INT32), 1u);
  // The value is read through b after a is gone, which shows that the slot lives until its last
  // reference is removed.
  EXPECT_EQ(static_cast<SInt32Slot*>(heap.get_value(b))->value, 7);
  heap.remove_reference(b);
  EXPECT_EQ(heap.live_count(REF_INT32), 0u);

  // move_reference releases the destination's old value.
  QLVInterpretRef x, y;
  ASSERT_EQ(heap.create_boolean_value(true, x), 0);
  ASSERT_EQ(heap.create_boolean_value(false, y), 0);
  // The false value held by y goes and the true value changes hands without a new count, so two
  // live booleans become one.
  heap.move_reference(x, y);
  EXPECT_TRUE(x.is_empty());
  EXPECT_EQ(heap.live_count(REF_BOOLEAN), 1u);
  // Moving onto itself must change nothing. Releasing the destination first would drop the only
  // reference and lose the value.
  heap.move_reference(y, y);
  EXPECT_FALSE(y.is_empty());
  hold(y);

  // Kinds without a slot.
  EXPECT_EQ(heap.get_value(QLVInterpretRef::undefined()), nullptr);
  EXPECT_EQ(heap.get_value(QLVInterpretRef::word(13)), nullptr);
  // The index carries no meaning for undefined and is ignored in the comparison, while two int32
  // references with different indexes are different values.
  EXPECT_TRUE(QLVInterpretRef::undefined() == QLVInterpretRef::make(REF_UNDEFINED, 9));
  EXPECT_FALSE(QLVInterpretRef::make(REF_INT32, 1) == QLVInterpretRef::make(REF_INT32, 2));
}

TEST_F(ScriptHeap, FreeListAndWipe) {
  QLVInterpretRef s1, s2, s3;
  ASSERT_EQ(heap.create_string_value(d("one"), s1), 0);
  ASSERT_EQ(heap.create_string_value(d("two"), s2), 0);
  // The index has to be saved first, because remove_reference empties s1.
  const uint32_t first = s1.index();
  // s2 is still alive here, so the table is not wiped and the slot of "one" goes onto the free
  // list instead.
  heap.remove_reference(s1);
  EXPECT_EQ(heap.free_head(REF_STRING), static_cast<int32_t>(first));
  ASSERT_EQ(heap.create_string_value(d("three"), s3), 0);
  EXPECT_EQ(s3.index(), first);
  EXPECT_EQ(heap.get_string(s3)->text.cpp_str(), "three");
  heap.remove_reference(s2);
  heap.remove_reference(s3);
  // The last string went: the table holds no block, and the next string
  // value takes index 0.
  EXPECT_EQ(heap.table_capacity(REF_STRING), 0u);
  // The list head is signed because -1 marks an empty free list.
  EXPECT_EQ(heap.free_head(REF_STRING), -1);
  QLVInterpretRef again;
  ASSERT_EQ(heap.create_string_value(d("again"), again), 0);
  EXPECT_EQ(again.index(), 0u);
  hold(again);
  // Slots do not move while the table grows.
  QLVInterpretRef n0;
  ASSERT_EQ(heap.create_number_value(1.5, n0), 0);
  hold(n0);
  // Callers such as users of copy_value work with raw slot addresses. If growth moved the slots,
  // such an address would dangle as soon as another value was created.
  const void* slot = heap.get_value(n0);
  for (int i = 0; i < 100; ++i) {
    QLVInterpretRef more;
    ASSERT_EQ(heap.create_number_value(i, more), 0);
    hold(more);
  }
  EXPECT_EQ(heap.get_value(n0), slot);
}

TEST_F(ScriptHeap, HostObjectHeldTwiceIsReleasedOnce) {
  Host host;
  QLVInterpretRef a, b;
  ASSERT_EQ(heap.create_object_value(&host, a), 0);
  ASSERT_EQ(heap.create_object_value(&host, b), 0);
  // Attaches and releases are not paired: each created value reports an attach, but only the last
  // value to let go of the object reports a release. An object must not balance one count against
  // the other.
  EXPECT_EQ(host.attaches, 2);
  heap.remove_reference(a);
  EXPECT_EQ(host.releases, 0);
  heap.remove_reference(b);
  EXPECT_EQ(host.releases, 1);

  // A heap that goes releases each object still held once.
  Host kept;
  {
    // x and y are never removed, so the heap's destructor has to do the release. The object is
    // declared outside the block because it must outlive the heap that calls it.
    QLVInterpretHeap other;
    QLVInterpretRef x, y;
    ASSERT_EQ(other.create_object_value(&kept, x), 0);
    ASSERT_EQ(other.create_object_value(&kept, y), 0);
  }
  EXPECT_EQ(kept.releases, 1);
}

TEST_F(ScriptHeap, MutateAndNotifyDeath) {
  Host old_host, new_host;
  QLVInterpretRef a, b;
  ASSERT_EQ(heap.create_object_value(&old_host, a), 0);
  ASSERT_EQ(heap.create_object_value(&old_host, b), 0);
  // a and b sit in separate slots that point to the same object. Both are redirected, yet the new
  // object hears of one attach, not two, and the old one hears of no release at all.
  heap.mutate_object(&old_host, &new_host);
  EXPECT_EQ(heap.get_object(a)->object, &new_host);
  EXPECT_EQ(heap.get_object(b)->object, &new_host);
  EXPECT_EQ(new_host.attaches, 1);
  // After the death notice the slots hold null, so removing a and b later must not call into the
  // object. The zero release count below proves it.
  heap.notify_death(&new_host);
  EXPECT_EQ(heap.get_object(a)->object, nullptr);
  heap.remove_reference(a);
  heap.remove_reference(b);
  EXPECT_EQ(new_host.releases, 0);
  EXPECT_EQ(old_host.releases, 0);
}

TEST_F(ScriptHeap, Conversions) {
  Host host;
  QLVInterpretRef t, n, i, s, blank12, sfalse, empty, nullobj, object;
  ASSERT_EQ(heap.create_boolean_value(true, hold(t)), 0);
  ASSERT_EQ(heap.create_number_value(-2.75, hold(n)), 0);
  ASSERT_EQ(heap.create_int32_value(-12, hold(i)), 0);
  ASSERT_EQ(heap.create_string_value(d("12.5"), hold(s)), 0);
  ASSERT_EQ(heap.create_string_value(d(" 12"), hold(blank12)), 0);
  ASSERT_EQ(heap.create_string_value(d("false"), hold(sfalse)), 0);
  ASSERT_EQ(heap.create_string_value(d(""), hold(empty)), 0);
  ASSERT_EQ(heap.create_object_value(nullptr, hold(nullobj)), 0);
  ASSERT_EQ(heap.create_object_value(&host, hold(object)), 0);
  // The creations above filled the entries in held, while the local variables were copied in
  // empty. They are read back by position, so the order of the hold calls matters. These copies
  // add no count and must not be removed separately.
  t = held[0];
  n = held[1];
  i = held[2];
  s = held[3];
  blank12 = held[4];
  sfalse = held[5];
  empty = held[6];
  nullobj = held[7];
  object = held[8];
  const QLVInterpretRef undef = QLVInterpretRef::undefined();

  // bool_code and int_code are the expected return codes, and b and integer count only where the
  // code is 0. NAN in num means that a NaN is expected. For example, -2.75 becomes the integer -2,
  // cut toward zero, and the string "false" is true because it is not empty. integer_from refuses
  // each string row with code 1, even "12.5", which number_from reads as 12.5.
  struct Row {
    const char* name;
    QLVInterpretRef ref;
    int32_t bool_code;
    bool b;
    double num;
    int32_t int_code;
    int32_t integer;
    const char* text;
  } rows[] = {
      {"true", t, 0, true, 1, 0, 1, "true"},
      {"-2.75", n, 0, true, -2.75, 0, -2, "-2.75"},
      {"int -12", i, 0, true, -12, 0, -12, "-12"},
      {"'12.5'", s, 0, true, 12.5, 1, 0, "12.5"},
      {"' 12'", blank12, 0, true, 12, 1, 0, " 12"},
      {"'false'", sfalse, 0, true, NAN, 1, 0, "false"},
      {"''", empty, 0, false, 0, 1, 0, ""},
      {"null object", nullobj, 0, false, 0, 0, 0, "null"},
      {"host", object, 0, true, 42.5, 0, 42, "42.5"},
      {"undefined", undef, 26, false, NAN, 0, 0, "undefined"},
  };
  for (const Row& row : rows) {
    bool b = false;
    EXPECT_EQ(heap.boolean_from(row.ref, b), row.bool_code) << row.name;
    if (row.bool_code == 0) {
      EXPECT_EQ(b, row.b) << row.name;
    }
    double x = 0;
    EXPECT_EQ(heap.number_from(row.ref, x), 0) << row.name;
    // NaN is not equal to itself, so it needs its own check.
    if (std::isnan(row.num)) {
      EXPECT_TRUE(std::isnan(x)) << row.name;
    } else {
      EXPECT_EQ(x, row.num) << row.name;
    }
    int32_t k = 0;
    EXPECT_EQ(heap.integer_from(row.ref, k), row.int_code) << row.name;
    if (row.int_code == 0) {
      EXPECT_EQ(k, row.integer) << row.name;
    }
    StrDescriptor text;
    EXPECT_EQ(heap.string_from(row.ref, text, false), 0) << row.name;
    EXPECT_EQ(text.cpp_str(), row.text) << row.name;
  }
  // integer_from of numbers out of range or NaN.
  for (double v : {double(NAN), 3e9, -3e9, double(INFINITY)}) {
    QLVInterpretRef big;
    ASSERT_EQ(heap.create_number_value(v, big), 0);
    int32_t k = 0;
    EXPECT_EQ(heap.integer_from(big, k), 0);
    // Success is reported even though the value does not fit: 3e9 gives -2147483648, not the
    // largest int32. A plain C++ cast of such values would be undefined behaviour, so the heap has
    // to test the range first.
    EXPECT_EQ(k, std::numeric_limits<int32_t>::min()) << v;
    heap.remove_reference(big);
  }
  // The quoted form: strings and objects answering strings.
  QLVInterpretRef quote;
  ASSERT_EQ(heap.create_string_value(d("it's"), hold(quote)), 0);
  StrDescriptor quoted;
  ASSERT_EQ(heap.string_from(held.back(), quoted, true), 0);
  // The four characters of the text become seven: two outer quotes and a backslash before the
  // inner one.
  EXPECT_EQ(quoted.cpp_str(), "'it\\'s'");
  host.answer_string = true;
  ASSERT_EQ(heap.string_from(object, quoted, true), 0);
  EXPECT_EQ(quoted.cpp_str(), "'it\\'s'");
  // Quoting depends on the value being a string; an int32 comes out bare.
  ASSERT_EQ(heap.string_from(i, quoted, true), 0);
  EXPECT_EQ(quoted.cpp_str(), "-12");
  // A failing object passes its code on.
  host.fail = true;
  double x = 0;
  EXPECT_EQ(heap.number_from(object, x), 7);
  // An object answering with itself forever gives up.
  Loop loop;
  QLVInterpretRef looping;
  ASSERT_EQ(heap.create_object_value(&loop, hold(looping)), 0);
  // Each read yields a fresh object value, so the conversion needs a bound on its rounds. The
  // intermediate values must be released too, or the counters checked in TearDown would not reach
  // zero.
  EXPECT_EQ(heap.number_from(held.back(), x), 12);
  // host and loop are locals and are destroyed before TearDown runs. Releasing their values there
  // would call heap_action on dead objects.
  release_held();
}

TEST_F(ScriptHeap, CopyAndConvertInPlace) {
  QLVInterpretRef s;
  ASSERT_EQ(heap.create_string_value(d("41"), s), 0);
  QLVInterpretRef copy;
  void* slot = nullptr;
  // The source stays a string. The result is a new value, and slot points straight at it.
  ASSERT_EQ(heap.copy_value(s, REF_INT32, copy, slot), 0);
  EXPECT_EQ(static_cast<SInt32Slot*>(slot)->value, 41);
  // Converting a value held twice leaves the other holder's value alone.
  QLVInterpretRef other;
  heap.duplicate_reference(s, other);
  // s and other share one slot, so the number must go into a slot of its own and s be redirected
  // to it. Converting in the shared slot would change other as well.
  ASSERT_EQ(heap.convert_inplace(s, REF_NUMBER, &slot), 0);
  EXPECT_EQ(s.kind(), REF_NUMBER);
  EXPECT_EQ(heap.get_string(other)->text.cpp_str(), "41");
  // Held once and of the kind: nothing changes.
  const QLVInterpretRef before = s;
  ASSERT_EQ(heap.convert_inplace(s, REF_NUMBER, nullptr), 0);
  EXPECT_TRUE(s == before);
  // A failed conversion leaves the value.
  QLVInterpretRef bad;
  ASSERT_EQ(heap.create_string_value(d("x1"), bad), 0);
  // Two refusals with different codes: 1 because "x1" is not a number, 26 because nothing converts
  // to an object. Either way the caller still owns the string and has to remove it.
  EXPECT_EQ(heap.convert_inplace(bad, REF_INT32, nullptr), 1);
  EXPECT_EQ(bad.kind(), REF_STRING);
  EXPECT_EQ(heap.convert_inplace(bad, REF_OBJECT, nullptr), 26);
  for (QLVInterpretRef* r : {&s, &copy, &other, &bad}) heap.remove_reference(*r);
}

TEST_F(ScriptHeap, PrimitiveFrom) {
  Host host;
  QLVInterpretRef member;
  void* slot = nullptr;
  // create_value hands out the raw slot and the object is written into it directly. primitive_from
  // reads this object through get_state, while one made by create_object_value comes back as it
  // is.
  ASSERT_EQ(heap.create_value(REF_OBJECT, member, slot), 0);
  *static_cast<QLVIObject*>(slot) = QLVIObject(&host, 3, 0, 1);
  QLVInterpretRef out;
  ASSERT_EQ(heap.primitive_from(member, out), 0);
  EXPECT_EQ(out.kind(), REF_NUMBER);
  host.fail = true;
  QLVInterpretRef untouched;
  EXPECT_EQ(heap.primitive_from(member, untouched), 7);
  EXPECT_TRUE(untouched.is_empty());
  // The object itself stays an object.
  QLVInterpretRef whole;
  ASSERT_EQ(heap.create_object_value(&host, whole), 0);
  QLVInterpretRef same;
  ASSERT_EQ(heap.primitive_from(whole, same), 0);
  // same refers to the same slot as whole but holds a count of its own, which is why both are
  // removed below.
  EXPECT_TRUE(same == whole);
  for (QLVInterpretRef* r : {&member, &out, &whole, &same}) heap.remove_reference(*r);
  EXPECT_EQ(host.releases, 1);
}

TEST_F(ScriptHeap, LimitsStopARunawayScript) {
  // The first limit bounds the number of values, the second the bytes of text held by the heap.
  heap.set_limits(4, 1000);
  std::vector<QLVInterpretRef> ints(4);
  for (QLVInterpretRef& r : ints) ASSERT_EQ(heap.create_int32_value(1, r), 0);
  QLVInterpretRef fifth;
  // Reaching a limit gives the same code 1 as a failed allocation, so callers need only one path
  // for both.
  EXPECT_EQ(heap.create_int32_value(1, fifth), 1);
  EXPECT_TRUE(fifth.is_empty());
  heap.remove_reference(ints[0]);
  EXPECT_EQ(heap.create_int32_value(1, ints[0]), 0);  // a freed slot is reused
  for (QLVInterpretRef& r : ints) heap.remove_reference(r);

  // s = s + s: the text doubles until the limit refuses it.
  QLVInterpretRef s;
  ASSERT_EQ(heap.create_string_value(d("ab"), s), 0);
  int32_t result = 0;
  int rounds = 0;
  // Counting text length alone, 2 bytes grow to 512 in eight rounds, and the ninth asks for 1024
  // and is refused. Old and new text exist side by side until the move, so both count toward the
  // limit. The bound of 64 rounds ends the test if no limit applies.
  while (result == 0 && rounds < 64) {
    StrDescriptor doubled = heap.get_string(s)->text;
    ASSERT_TRUE(doubled.concat(heap.get_string(s)->text));
    QLVInterpretRef next;
    result = heap.create_string_value(doubled, next);
    if (result == 0) heap.move_reference(next, s);
    ++rounds;
  }
  EXPECT_EQ(result, 1);
  EXPECT_LE(heap.text_bytes(), 1000u);
  heap.remove_reference(s);
  EXPECT_EQ(heap.text_bytes(), 0u);
}

// Fails the Nth allocation of an operation, N = 0, 1, ... until it
// succeeds; every failed try must leave the output empty and the heap as it
// was.
template <typename Operation>
void fail_each_allocation(QLVInterpretHeap& heap, Operation operation) {
  for (long n = 0; n < 64; ++n) {
    uint32_t live[kSlotKinds];
    for (EInterpretRefType kind : kKinds) live[kind] = heap.live_count(kind);
    QLVInterpretRef out;
    int32_t result;
    {
      // The scope covers only the operation, so that the checks and messages after it can allocate
      // freely.
      AllocationFailureScope failure(n);
      result = operation(out);
    }
    // The first success means that every allocation the operation makes has been failed once.
    // Removing the result restores the counters for the next operation.
    if (result == 0) {
      heap.remove_reference(out);
      return;
    }
    EXPECT_EQ(result, 1) << n;
    EXPECT_TRUE(out.is_empty()) << n;
    for (EInterpretRefType kind : kKinds) EXPECT_EQ(heap.live_count(kind), live[kind]) << n;
  }
  ADD_FAILURE() << "never succeeded";
}

TEST_F(ScriptHeap, AllocationFailureInEveryCreationAndConversion) {
  Host host;
  QLVInterpretRef source;
  ASSERT_EQ(heap.create_string_value(d("123"), hold(source)), 0);
  // The text "123" converts to each kind tried below, so a failure there can only come from
  // memory. This copy borrows the reference owned by held.
  source = held.back();
  const StrDescriptor text = d("a text");
  // The helper removes its result, so the boolean, number and int32 tables start each run without
  // a block, and allocating the block is among the failures tried.
  fail_each_allocation(heap,
                       [&](QLVInterpretRef& out) { return heap.create_boolean_value(true, out); });
  fail_each_allocation(heap,
                       [&](QLVInterpretRef& out) { return heap.create_number_value(1.5, out); });
  fail_each_allocation(heap, [&](QLVInterpretRef& out) { return heap.create_int32_value(3, out); });
  fail_each_allocation(heap,
                       [&](QLVInterpretRef& out) { return heap.create_string_value(text, out); });
  fail_each_allocation(heap,
                       [&](QLVInterpretRef& out) { return heap.create_object_value(&host, out); });
  fail_each_allocation(heap, [&](QLVInterpretRef& out) { return heap.create_object(out); });
  for (EInterpretRefType kind : {REF_BOOLEAN, REF_NUMBER, REF_INT32, REF_STRING}) {
    fail_each_allocation(heap, [&](QLVInterpretRef& out) {
      void* slot = nullptr;
      return heap.copy_value(source, kind, out, slot);
    });
  }
  fail_each_allocation(heap, [&](QLVInterpretRef& out) {
    StrDescriptor number;
    // The lambda must answer 1 here itself, since number_to_string reports failure as a bool and
    // the helper expects the heap's code for lack of memory.
    if (!QLVInterpretHeap::number_to_string(0.1, number)) return 1;
    return heap.create_string_value(number, out);
  });
  // How often a failed try attaches is left open, but none may report a release: the single one
  // comes from removing the value that was finally created.
  EXPECT_GE(host.attaches, 1);
  EXPECT_EQ(host.releases, host.attaches > 0 ? 1 : 0);
}

}  // namespace
