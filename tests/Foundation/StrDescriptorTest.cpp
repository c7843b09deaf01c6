// StrDescriptor: sharing and copy on write, slices, byte reading and byte
// editing, running out of memory, and reference counts under threads.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/Memory.h"
#include "Foundation/StrDescriptor.h"

namespace {

// Passes an explicit length, so test strings may contain zero bytes.
StrDescriptor D(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

// An empty descriptor has null data, which must not reach the std::string constructor; the length
// is tested first.
std::string S(const StrDescriptor& d) {
  return d.get_length() ? std::string(reinterpret_cast<const char*>(d.get_data()), d.get_length())
                        : std::string();
}

const unsigned char* U(const char* s) {
  return reinterpret_cast<const unsigned char*>(s);
}

// ---- Construction and copy on write ---------------------------------------------------

TEST(StrDescriptor, ConstructionCopiesIntoExactBlocks) {
  StrDescriptor none;
  EXPECT_EQ(none.get_data(), nullptr);
  EXPECT_EQ(none.get_block(), nullptr);

  StrDescriptor text(U("hello"));
  EXPECT_EQ(S(text), "hello");
  EXPECT_EQ(text.get_capacity(), 5u);
  EXPECT_TRUE(text.is_sole_owner());

  // An empty string, a null pointer and a zero length all lead to the same state without a block,
  // so emptiness can be tested by the block alone.
  EXPECT_EQ(StrDescriptor(U("")).get_block(), nullptr);
  EXPECT_EQ(StrDescriptor(static_cast<const unsigned char*>(nullptr)).get_block(), nullptr);
  EXPECT_EQ(StrDescriptor("abc", 0).get_block(), nullptr);

  EXPECT_EQ(StrDescriptor::get_length(U("abc\0def")), 3u);
  EXPECT_EQ(StrDescriptor::get_length(static_cast<const unsigned char*>(nullptr)), 0u);
  // The 16-bit form counts units, not bytes, and stops at the first zero unit: 'a' and 0x20AC make
  // 2.
  const unsigned short units[] = {'a', 0x20AC, 0, 'b'};
  EXPECT_EQ(StrDescriptor::get_length(units), 2u);
}

TEST(StrDescriptor, CopiesShareUntilOneIsModified) {
  StrDescriptor b = D("text");
  StrDescriptor a;
  // Assignment shares the block and raises its count to 2 without copying bytes.
  a = b;
  EXPECT_EQ(a.get_block(), b.get_block());
  EXPECT_EQ(b.get_reference_count(), 2);

  a = a;  // self-assignment keeps everything
  EXPECT_EQ(b.get_reference_count(), 2);

  // An empty operand changes nothing, not even the sharing.
  EXPECT_TRUE(a.concat(U("x"), 0));
  EXPECT_TRUE(a.concat(StrDescriptor()));
  EXPECT_EQ(a.get_block(), b.get_block());

  // The first real change separates the two: a gets its own block and b's count falls back to 1.
  ASSERT_TRUE(a.concat(U("!"), 1));
  EXPECT_EQ(S(a), "text!");
  EXPECT_EQ(S(b), "text");
  EXPECT_NE(a.get_block(), b.get_block());
  EXPECT_EQ(a.get_capacity(), 5u);  // exactly the new length
  EXPECT_EQ(a.get_reference_count(), 1);
  EXPECT_EQ(b.get_reference_count(), 1);

  StrDescriptor moved(std::move(a));
  EXPECT_EQ(S(moved), "text!");
  // Moving hands the block over, so the source is left empty and the count does not rise.
  EXPECT_EQ(a.get_block(), nullptr);
}

TEST(StrDescriptor, AttachedBytesAreCopiedBeforeAnyChange) {
  char caller[] = "borrowed";
  StrDescriptor d;
  // Attaching copies nothing and owns nothing, so the capacity is 0 and the array must outlive the
  // descriptor while it is attached. Reporting no sole ownership is what makes the next change
  // copy first.
  ASSERT_TRUE(d.attach(U(caller), 8));
  EXPECT_EQ(d.get_data(), U(caller));
  EXPECT_FALSE(d.is_sole_owner());
  EXPECT_EQ(d.get_capacity(), 0u);

  // The limit of 10 is above the two matches, so both are replaced, in the new copy and not in the
  // caller's array.
  ASSERT_TRUE(d.replace_chars('o', '0', 10));
  EXPECT_EQ(S(d), "b0rr0wed");
  EXPECT_STREQ(caller, "borrowed");
  EXPECT_TRUE(d.is_sole_owner());
}

TEST(StrDescriptor, InsureAllocatable) {
  StrDescriptor empty;
  // Asking for no room on an empty descriptor succeeds without creating a block.
  ASSERT_TRUE(empty.insure_allocatable(0));
  EXPECT_EQ(empty.get_block(), nullptr);

  StrDescriptor d = D("abcdef");
  d.mid_of(d, 2, 2);  // "cd" at offset 2 of a 6-byte block
  const unsigned char* before = d.get_data();
  ASSERT_TRUE(d.insure_allocatable(4));  // offset 2 + 4 fits in 6
  EXPECT_EQ(d.get_data(), before);
  ASSERT_TRUE(d.insure_allocatable(5));  // does not: new bytes, offset 0
  EXPECT_EQ(d.get_offset(), 0u);
  EXPECT_EQ(d.get_capacity(), 5u);
  EXPECT_EQ(S(d), "cd");

  StrDescriptor shared = d;
  ASSERT_TRUE(d.make_alone_or_empty());
  // Only the bytes in view are copied when the sharing ends, so the capacity drops from 5 to 2.
  EXPECT_NE(d.get_block(), shared.get_block());
  EXPECT_EQ(d.get_capacity(), 2u);
}

TEST(StrDescriptor, GetRangeWritesIntoOwnRoom) {
  StrDescriptor d = D("ab");
  StrDescriptor shared = d;
  unsigned char* out = nullptr;
  // Start 1 and count 3 keep byte 0 and extend the length to 4; the caller then fills the three
  // bytes through out.
  ASSERT_TRUE(d.get_range(out, 1, 3));
  std::memcpy(out, "XYZ", 3);
  EXPECT_EQ(S(d), "aXYZ");
  EXPECT_EQ(S(shared), "ab");

  // An empty range succeeds but gives a null pointer, so out must not be written through.
  ASSERT_TRUE(d.get_range(out, 0, 0));
  EXPECT_EQ(out, nullptr);

  // Without reserved room the fast form still makes its own copy first.
  StrDescriptor other = d;
  ASSERT_TRUE(d.get_range_fast(out, 0, 1));
  *out = 'Q';
  EXPECT_EQ(S(d), "QXYZ");
  EXPECT_EQ(S(other), "aXYZ");

  ASSERT_TRUE(d.insure_allocatable(10));
  const unsigned char* room = d.get_data();
  // Bytes 4 to 9 fit in the 10 reserved, so the address stays the same while the length grows from
  // 4 to 10.
  ASSERT_TRUE(d.get_range_fast(out, 4, 6));
  EXPECT_EQ(out, room + 4);
  EXPECT_EQ(d.get_length(), 10u);

  // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits and would look like a short range; it is refused
  // and the length stays 10.
  EXPECT_FALSE(d.get_range(out, 0xFFFFFFF0u, 0x20));  // end past 32 bits
  EXPECT_EQ(d.get_length(), 10u);
}

// ---- Slices ------------------------------------------------------------------------------

TEST(StrDescriptor, SlicesShareAndAllocateNothing) {
  StrDescriptor d = D("0123456789");
  StrDescriptor s;
  {
    // With the first allocation set to fail, a slice that tried to allocate could not give the
    // right text.
    AllocationFailureScope no_memory(0);
    s.mid_of(d, 2, 3);
    EXPECT_EQ(S(s), "234");
    s.mid_of(d, 7);
    EXPECT_EQ(S(s), "789");
    s.right_of(d, 4);
    EXPECT_EQ(S(s), "6789");
    // The end is passed before the start: this takes bytes 1 up to but not including 5.
    s.slice_of(d, 5, 1);
    EXPECT_EQ(S(s), "1234");
    s.mid_of(s, 1, 2);  // a slice of itself
    EXPECT_EQ(S(s), "23");
    // Offsets count from the start of the block: 1 for "1234" plus 1 for the inner slice.
    EXPECT_EQ(s.get_offset(), 2u);
  }
  EXPECT_EQ(s.get_block(), d.get_block());
  EXPECT_EQ(d.get_reference_count(), 2);

  // A slice of no bytes drops its reference instead of pointing at nothing, so the count goes back
  // to 1.
  s.mid_of(d, 3, 0);
  EXPECT_EQ(s.get_block(), nullptr);
  EXPECT_EQ(s.get_data(), nullptr);
  EXPECT_EQ(d.get_reference_count(), 1);

  // A slice keeps the bytes alive after the descriptor it came from.
  auto whole = std::make_unique<StrDescriptor>(D("survivor"));
  s.mid_of(*whole, 0, 3);
  whole.reset();
  EXPECT_EQ(S(s), "sur");
}

TEST(StrDescriptor, SlicesAreCutToTheView) {
  StrDescriptor d = D("abcdef");
  StrDescriptor view;
  // Bytes exist on both sides of this view in the same block, so a cut made against the block
  // instead of the view would show as extra letters.
  view.mid_of(d, 1, 3);  // "bcd"
  StrDescriptor s;
  s.mid_of(view, 2, 100);
  EXPECT_EQ(S(s), "d");
  // The start lies past the end. Adding the count 2 would wrap to 1, so the sum alone cannot be
  // used to check the range.
  s.mid_of(view, 0xFFFFFFFFu, 2);
  EXPECT_EQ(s.get_block(), nullptr);
  s.mid_of(view, 5);
  EXPECT_EQ(s.get_length(), 0u);
  s.right_of(view, 50);
  // A count larger than the view gives the whole view, not the "a" in front of it.
  EXPECT_EQ(S(s), "bcd");
  s.slice_of(view, 0xFFFFFFFFu, 1);
  EXPECT_EQ(S(s), "cd");
}

TEST(StrDescriptor, Trim) {
  StrDescriptor d = D("\t x \r\n");
  StrDescriptor left = d, right = d;
  d.trim(true, true);
  EXPECT_EQ(S(d), "x");
  left.trim(true, false);
  EXPECT_EQ(S(left), "x \r\n");
  right.trim(false, true);
  EXPECT_EQ(S(right), "\t x");

  // Trimming a string of blanks alone leaves nothing, so the block is released as well.
  StrDescriptor blanks = D(" \t\r\n ");
  blanks.trim(true, true);
  EXPECT_EQ(blanks.get_block(), nullptr);

  // Vertical tab and form feed count as blanks for isspace, but they stay here.
  StrDescriptor other = D("\vx\f");  // only the four blanks are trimmed
  other.trim(true, true);
  EXPECT_EQ(S(other), "\vx\f");
}

// ---- Reading -----------------------------------------------------------------------------

TEST(StrDescriptor, Compare) {
  struct Case {
    std::string left, right;
    // The prefix form ignores what the left side has beyond the right, so "abc" against "ab" gives
    // 0. It is one-sided: "ab" against "abc" still gives -1.
    int plain, prefix;
  } cases[] = {
      {"abc", "ab", 1, 0},    {"ab", "abc", -1, -1},    {"abc", "abc", 0, 0}, {"abd", "abc", 1, 1},
      {"abc", "abd", -1, -1}, {"", "", 0, 0},           {"", "a", -1, -1},    {"a", "", 1, 0},
      {"\xFF", "\x01", 1, 1}, {"\x01", "\xFF", -1, -1},
  };
  for (const Case& c : cases) {
    StrDescriptor left = D(c.left), right = D(c.right);
    // The results are compared with exactly -1, 0 and 1, so a raw byte difference would not pass.
    EXPECT_EQ(left.compare(right, false), c.plain) << c.left << " / " << c.right;
    EXPECT_EQ(left.compare(right, true), c.prefix) << c.left << " / " << c.right;
    EXPECT_EQ(left.compare(U(c.right.c_str()), static_cast<uint32_t>(c.right.size()), false),
              c.plain);
  }
  // A range at the same address is decided by the lengths.
  StrDescriptor d = D("same"), head;
  head.mid_of(d, 0, 2);
  EXPECT_EQ(d.compare(head, false), 1);
  EXPECT_EQ(d.compare(head, true), 0);
  EXPECT_EQ(head.compare(d, true), -1);
  EXPECT_TRUE(D("x") == D("x"));
}

TEST(StrDescriptor, LocateAndCount) {
  StrDescriptor whole = D("xa.b.c.");
  StrDescriptor d;
  d.mid_of(whole, 1, 5);  // "a.b.c": bytes outside the view never count
  uint32_t pos = 99;
  EXPECT_TRUE(d.locate('.', pos, 0, StrDescriptor::kToEnd));
  EXPECT_EQ(pos, 1u);
  // The end is exclusive and the position counts from the start of the view, not from the given
  // start.
  EXPECT_TRUE(d.locate('.', pos, 2, 5));
  EXPECT_EQ(pos, 3u);
  // A failed search must leave pos alone. The three misses are a range without the character, a
  // character outside the view, and a start behind the end.
  pos = 99;
  EXPECT_FALSE(d.locate('.', pos, 4, 100));
  EXPECT_FALSE(d.locate('x', pos, 0, StrDescriptor::kToEnd));
  EXPECT_FALSE(d.locate('a', pos, 3, 1));
  EXPECT_EQ(pos, 99u);

  EXPECT_EQ(d.locate_or_end('c', 0, StrDescriptor::kToEnd), 4u);
  EXPECT_EQ(d.locate_or_end('z', 0, StrDescriptor::kToEnd), 5u);
  // When nothing is found the result is the end of the searched range, cut to the length: 3 for an
  // end of 3, but 5 for an end of 1000.
  EXPECT_EQ(d.locate_or_end('z', 0, 3), 3u);
  EXPECT_EQ(d.locate_or_end('z', 0, 1000), 5u);

  EXPECT_EQ(d.count_character('.', 0, StrDescriptor::kToEnd), 2u);
  EXPECT_EQ(d.count_character('.', 2, 4), 1u);
  // A range whose end lies before its start counts as empty and not as an error.
  EXPECT_EQ(d.count_character('.', 4, 2), 0u);
  EXPECT_EQ(d.count_character('.', 0, 0xFFFFFFF0u), 2u);
}

TEST(StrDescriptor, FindSubstring) {
  StrDescriptor abab = D("abab");
  EXPECT_EQ(abab.find_substring(D("ba"), 0), 1u);
  // The length, here 4, stands for not found, so callers compare the result with the length.
  EXPECT_EQ(abab.find_substring(D("bx"), 0), 4u);
  EXPECT_EQ(abab.find_substring(D("abc"), 2), 4u);  // cut off by the end
  EXPECT_EQ(abab.find_substring(D("ab"), 1), 2u);
  EXPECT_EQ(abab.find_substring(D("abab"), 0), 0u);
  EXPECT_EQ(abab.find_substring(D("ab"), 4), 4u);
  EXPECT_EQ(abab.find_substring(D("ab"), 0xFFFFFFFFu), 4u);
  // An empty pattern matches at the start. The 0 in the next check means the opposite: it is the
  // length of the empty text, so nothing was found.
  EXPECT_EQ(abab.find_substring(StrDescriptor(), 0), 0u);
  EXPECT_EQ(StrDescriptor().find_substring(D("a"), 0), 0u);

  StrDescriptor whole = D("aaXab"), view;
  view.mid_of(whole, 0, 4);  // "aaXa": the "ab" after it is outside
  EXPECT_EQ(view.find_substring(D("ab"), 0), 4u);
}

TEST(StrDescriptor, ToIntegerUnsigned) {
  // A digit must be below the base, so "0" is valid even in base 1 and nothing is in base 0. "zz"
  // in base 36 is 35 * 36 + 35 = 1295. Signs and blanks are refused, and the two too large numbers
  // must be caught although 32-bit arithmetic would wrap.
  struct Case {
    const char* text;
    uint32_t base;
    bool ok;
    uint32_t value;
  } cases[] = {
      {"4294967295", 10, true, 4294967295u},
      {"4294967296", 10, false, 0},
      {"99999999999", 10, false, 0},
      {"12a", 10, false, 0},
      {"ff", 16, true, 255},
      {"FF", 16, true, 255},
      {"g", 16, false, 0},
      {"zz", 36, true, 35 * 36 + 35},
      {"101", 2, true, 5},
      {"2", 2, false, 0},
      {"0", 1, true, 0},
      {"-1", 10, false, 0},
      {"+9", 10, false, 0},
      {" 1", 10, false, 0},
      {"1", 0, false, 0},
      {"\xB1", 1000, false, 0},
  };
  for (const Case& c : cases) {
    uint32_t value = 12345;
    EXPECT_EQ(D(c.text).to_integer(c.base, value), c.ok) << c.text;
    // On bad text the output keeps its 12345, unlike the empty descriptor below, which also fails
    // but sets 0.
    EXPECT_EQ(value, c.ok ? c.value : 12345u) << c.text;
  }
  uint32_t value = 7;
  EXPECT_FALSE(StrDescriptor().to_integer(10, value));
  EXPECT_EQ(value, 0u);

  // Only the view is read, not the digits after it.
  StrDescriptor whole = D("1234"), view;
  view.mid_of(whole, 0, 2);
  ASSERT_TRUE(view.to_integer(10, value));
  EXPECT_EQ(value, 12u);
}

TEST(StrDescriptor, ToIntegerSigned) {
  // Blanks may stand between sign and digits but not before the sign or after the digits. The
  // magnitude is limited to INT_MAX for both signs, so -2147483648 is refused although an int can
  // hold it.
  struct Case {
    const char* text;
    bool ok;
    int value;
  } cases[] = {
      {"+ 12", true, 12},
      {"-7", true, -7},
      {"- \t\r\n7", true, -7},
      {"42", true, 42},
      {"2147483647", true, INT_MAX},
      {"2147483648", false, 0},
      {"-2147483647", true, -INT_MAX},
      {"-2147483648", false, 0},
      {"-", false, 0},
      {"+  ", false, 0},
      {"--1", false, 0},
      {"-1x", false, 0},
      {" -1", false, 0},
      {"1 ", false, 0},
  };
  for (const Case& c : cases) {
    int value = 12345;
    EXPECT_EQ(D(c.text).to_integer(10, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 12345) << c.text;
  }
  int value = 0;
  ASSERT_TRUE(D("-ff").to_integer(16, value));
  EXPECT_EQ(value, -255);
  EXPECT_FALSE(D("1").to_integer(0, value));
}

TEST(StrDescriptor, StoreTo) {
  StrDescriptor abcd = D("abcd");
  // With termination the zero takes one place of the size: 4 leaves room for "abc" and the zero,
  // and the call reports false because "d" was lost. Size 0 writes nothing, not even the zero.
  struct Case {
    uint32_t size;
    bool terminate, ok;
    std::string written;  // including a terminating zero
  } cases[] = {
      {5, true, true, std::string("abcd\0", 5)},
      {4, true, false, std::string("abc\0", 4)},
      {1, true, false, std::string("\0", 1)},
      {0, true, false, ""},
      {4, false, true, "abcd"},
      {3, false, false, "abc"},
      {0, false, false, ""},
  };
  for (const Case& c : cases) {
    unsigned char bytes[8];
    unsigned short units[8];
    // The '#' fill shows how far the call wrote. Both arrays hold 8, more than the longest result
    // of 5, so the element after the result can be read.
    std::memset(bytes, '#', sizeof bytes);
    for (unsigned short& u : units) u = '#';
    EXPECT_EQ(abcd.store_to(bytes, c.size, c.terminate), c.ok) << c.size;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), c.written.size()), c.written);
    EXPECT_EQ(bytes[c.written.size()], '#') << "nothing written past the result";
    EXPECT_EQ(abcd.store_to(units, c.size, c.terminate), c.ok) << c.size;
    for (std::size_t i = 0; i < c.written.size(); ++i)
      EXPECT_EQ(units[i], static_cast<unsigned char>(c.written[i]));
    EXPECT_EQ(units[c.written.size()], '#');
  }
  unsigned short units[2];
  ASSERT_TRUE(D("\xE9").store_to(units, 2, true));  // widened, not decoded
  EXPECT_EQ(units[0], 0xE9);
  // Storing nothing into no room succeeds, because nothing was cut.
  unsigned char none[1] = {'#'};
  EXPECT_TRUE(StrDescriptor().store_to(none, 0, false));
}

TEST(StrDescriptor, CopyToNewTchar) {
  FBuffer<char> terminated = D("ab").copy_to_new_tchar(true);
  EXPECT_STREQ(terminated.get(), "ab");
  // Without the terminator the buffer must be read with an explicit length, as the next line does.
  FBuffer<char> raw = D("xyz").copy_to_new_tchar(false);
  EXPECT_EQ(std::string(raw.get(), 3), "xyz");
  // An empty descriptor still gives a buffer holding just the zero, so null is left to mean a
  // failed allocation.
  FBuffer<char> empty = StrDescriptor().copy_to_new_tchar(true);
  EXPECT_STREQ(empty.get(), "");
  // The block comes from f_alloc: a refused allocation gives no copy.
  const StrDescriptor ab = D("ab");
  AllocationFailureScope fail(0);
  EXPECT_EQ(ab.copy_to_new_tchar(true), nullptr);
}

// ---- Modifying ---------------------------------------------------------------------------

TEST(StrDescriptor, ConcatForms) {
  StrDescriptor d;
  ASSERT_TRUE(d.concat(U("ab"), 2));
  ASSERT_TRUE(d.concat(D("cd")));
  // This form takes a start and a count within the other descriptor, here "12". The next two calls
  // are cut to "3" and to nothing, and an empty range still succeeds.
  ASSERT_TRUE(d.concat(D("0123"), 1, 2));
  ASSERT_TRUE(d.concat(D("0123"), 3, 100));  // cut to the other's view
  ASSERT_TRUE(d.concat(D("0123"), 9, 1));
  ASSERT_TRUE(d.concat('-', 3));
  ASSERT_TRUE(d.concat('-', 0));
  EXPECT_EQ(S(d), "abcd123---");
}

TEST(StrDescriptor, ConcatAndInsertOfOwnBytes) {
  StrDescriptor d = D("abc");
  ASSERT_TRUE(d.concat(d));
  EXPECT_EQ(S(d), "abcabc");
  // The source points into the descriptor's own block, so those bytes have to remain readable
  // until they are copied, even if the text moves to a larger block.
  ASSERT_TRUE(d.concat(d.get_data() + 1, 2));
  EXPECT_EQ(S(d), "abcabcbc");
  // The first three bytes go in at position 1: "a", then "abc", then the remaining "bcabcbc".
  ASSERT_TRUE(d.insert(d.get_data(), 3, 1));
  EXPECT_EQ(S(d), "aabcbcabcbc");

  // The same with room to spare, where the bytes would move in place.
  StrDescriptor r = D("xyz");
  ASSERT_TRUE(r.insure_allocatable(64));
  ASSERT_TRUE(r.concat(r));
  // Making room at position 0 shifts the very bytes being inserted. From "xyzxyz" the source is
  // "yzxy"; reading it after the shift without adjusting would pick up other bytes.
  ASSERT_TRUE(r.insert(r.get_data() + 1, 4, 0));
  EXPECT_EQ(S(r), "yzxyxyzxyz");
}

TEST(StrDescriptor, Insert) {
  StrDescriptor d = D("ad");
  StrDescriptor shared = d;
  // The arguments are bytes, count and position. The block is shared, so the other descriptor must
  // still read "ad".
  ASSERT_TRUE(d.insert(U("bc"), 2, 1));
  EXPECT_EQ(S(d), "abcd");
  EXPECT_EQ(S(shared), "ad");
  ASSERT_TRUE(d.insert(U(">"), 1, 0));
  ASSERT_TRUE(d.insert(U("<"), 1, 5));
  ASSERT_TRUE(d.insert(U("!"), 1, 1000));  // past the end: appended
  EXPECT_EQ(S(d), ">abcd<!");
}

TEST(StrDescriptor, RemoveNarrowsOrMoves) {
  StrDescriptor d = D("0123456789");
  StrDescriptor shared = d;
  {
    AllocationFailureScope no_memory(0);  // narrowing allocates nothing
    // Only 2 bytes follow position 8, so the count of 5 is cut to 2. Removing at either end just
    // narrows the view and leaves the block shared.
    ASSERT_TRUE(d.remove(8, 5));
    ASSERT_TRUE(d.remove(0, 2));
  }
  EXPECT_EQ(S(d), "234567");
  EXPECT_EQ(d.get_block(), shared.get_block());

  ASSERT_TRUE(d.remove(2, 2));  // shared: a new block of the remaining bytes
  EXPECT_EQ(S(d), "2367");
  EXPECT_EQ(d.get_capacity(), 4u);
  EXPECT_EQ(S(shared), "0123456789");

  const unsigned char* in_place = d.get_data();
  ASSERT_TRUE(d.remove(1, 1));  // sole owner: moved in place
  EXPECT_EQ(S(d), "267");
  EXPECT_EQ(d.get_data(), in_place);

  // Removing at the end position or removing no bytes succeeds and changes nothing.
  ASSERT_TRUE(d.remove(3, 1));
  ASSERT_TRUE(d.remove(1, 0));
  EXPECT_EQ(S(d), "267");
  // Removing every byte releases the block too, instead of keeping an empty view of it.
  ASSERT_TRUE(d.remove(0, 3));
  EXPECT_EQ(d.get_block(), nullptr);
}

TEST(StrDescriptor, RemoveAndReplaceChars) {
  StrDescriptor d = D("a-b-c-");
  StrDescriptor shared = d;
  ASSERT_TRUE(d.remove_chars('-'));
  EXPECT_EQ(S(d), "abc");
  // The new block is sized for the 3 bytes that remain, not for the 6 that were there.
  EXPECT_EQ(d.get_capacity(), 3u);
  EXPECT_EQ(S(shared), "a-b-c-");
  ASSERT_TRUE(shared.remove_chars('-'));  // now sole owner: in place
  EXPECT_EQ(S(shared), "abc");
  ASSERT_TRUE(shared.remove_chars('z'));
  EXPECT_EQ(S(shared), "abc");
  StrDescriptor dashes = D("---");
  ASSERT_TRUE(dashes.remove_chars('-'));
  EXPECT_EQ(dashes.get_block(), nullptr);

  StrDescriptor r = D("a.b.c.d");
  StrDescriptor original = r;
  // The last argument limits the replacements, counted from the left, so the third dot stays.
  ASSERT_TRUE(r.replace_chars('.', '/', 2));
  EXPECT_EQ(S(r), "a/b/c.d");
  EXPECT_EQ(S(original), "a.b.c.d");
  ASSERT_TRUE(r.replace_chars('.', '/', 0));
  ASSERT_TRUE(r.replace_chars('/', '/', 9));
  EXPECT_EQ(S(r), "a/b/c.d");
  ASSERT_TRUE(r.replace_chars('.', '/', 100));
  EXPECT_EQ(S(r), "a/b/c/d");
}

TEST(StrDescriptor, Numbers) {
  // Digits above 9 are upper case. The largest value in base 2 needs 32 digits, the longest text a
  // 32-bit number can give. Starting from "#" shows that the number is appended.
  struct Case {
    uint32_t value, base;
    const char* text;
  } cases[] = {
      {0, 10, "0"},  {255, 16, "FF"}, {4294967295u, 10, "4294967295"},
      {5, 2, "101"}, {35, 36, "Z"},   {4294967295u, 2, "11111111111111111111111111111111"},
  };
  for (const Case& c : cases) {
    StrDescriptor d = D("#");
    ASSERT_TRUE(d.cat_num(c.value, c.base));
    EXPECT_EQ(S(d), std::string("#") + c.text);
  }
  StrDescriptor d;
  // Bases outside 2 to 36 are refused; both limits themselves appear in the table above.
  EXPECT_FALSE(d.cat_num(1, 1));
  EXPECT_FALSE(d.cat_num(1, 37));
  ASSERT_TRUE(d.cat_signed_num(-42));
  ASSERT_TRUE(d.cat_signed_num(0));
  // INT_MIN has no positive counterpart in an int, so simply negating it before conversion would
  // overflow.
  ASSERT_TRUE(d.cat_signed_num(INT_MIN));
  ASSERT_TRUE(d.cat_signed_num(INT_MAX));
  EXPECT_EQ(S(d), "-420-21474836482147483647");

  StrDescriptor hex;
  // Each value gives exactly two upper-case digits, so 10 becomes "0A" and 0 becomes "00". 256
  // would need three and is refused with the text unchanged.
  for (uint32_t v : {10u, 0u, 255u, 16u}) ASSERT_TRUE(hex.md5_cat_num(v));
  EXPECT_EQ(S(hex), "0A00FF10");
  EXPECT_FALSE(hex.md5_cat_num(256));
  EXPECT_EQ(S(hex), "0A00FF10");
}

// ---- Running out of memory ---------------------------------------------------------------

// Runs op with the Nth allocation failing, N = 0, 1, ... until it succeeds,
// on a sole-owned and on a shared descriptor; every failure must leave the
// descriptor as it was.
template <typename Op>
void expect_unchanged_on_failure(const std::string& start, Op op, const std::string& expected) {
  for (bool shared : {false, true}) {
    for (long n = 0;; ++n) {
      StrDescriptor d = D(start);
      StrDescriptor witness;
      // The second reference makes the block shared, so op has to copy before it writes. Without
      // it op may work in place and can succeed at N = 0.
      if (shared) witness = d;
      const DescriptorBlock* block = d.get_block();
      bool ok;
      {
        // Only op runs with the failure armed; building the descriptor and reading it back must
        // not use up the count.
        AllocationFailureScope fail(n);
        ok = op(d);
      }
      if (ok) {
        EXPECT_EQ(S(d), expected);
        break;
      }
      EXPECT_EQ(S(d), start) << "failure " << n;
      // Equal text is not enough: the same block pointer shows that the descriptor was not moved
      // to another copy.
      EXPECT_EQ(d.get_block(), block) << "failure " << n;
      // Stops the loop if op fails for a reason other than memory, which more allocations would
      // never cure.
      ASSERT_LT(n, 20) << "never succeeds";
    }
  }
}

TEST(StrDescriptor, AllocationFailureKeepsTheDescriptor) {
  const std::string start = "abcdef";
  expect_unchanged_on_failure(
      start, [](StrDescriptor& d) { return d.concat(U("gh"), 2); }, "abcdefgh");
  expect_unchanged_on_failure(
      start, [](StrDescriptor& d) { return d.insert(U("X"), 1, 3); }, "abcXdef");
  expect_unchanged_on_failure(
      start, [](StrDescriptor& d) { return d.remove(2, 2); }, "abef");
  expect_unchanged_on_failure(
      start, [](StrDescriptor& d) { return d.remove_chars('c'); }, "abdef");
  expect_unchanged_on_failure(
      start, [](StrDescriptor& d) { return d.replace_chars('a', 'A', 1); }, "Abcdef");
  expect_unchanged_on_failure(
      start, [](StrDescriptor& d) { return d.insure_allocatable(100); }, "abcdef");
  expect_unchanged_on_failure(
      start, [](StrDescriptor& d) { return d.cat_num(7, 10); }, "abcdef7");
}

TEST(StrDescriptor, FailuresThatEmpty) {
  StrDescriptor d = D("shared");
  StrDescriptor other = d;
  {
    AllocationFailureScope fail(0);
    // Unlike the operations above, a failure here does not keep the old state: d gives up its
    // reference and ends empty, while other still holds the text.
    EXPECT_FALSE(d.make_alone_or_empty());
  }
  EXPECT_EQ(d.get_block(), nullptr);
  EXPECT_EQ(S(other), "shared");

  StrDescriptor failed_copy;
  {
    AllocationFailureScope fail(1);  // the block record after the bytes
    failed_copy = StrDescriptor(U("bytes"));
  }
  EXPECT_EQ(failed_copy.get_block(), nullptr);
}

// ---- Threads -------------------------------------------------------------------------------

TEST(StrDescriptor, SharedBlocksAcrossThreads) {
  const std::string text = "shared between threads";
  StrDescriptor original = D(text);
  constexpr int kThreads = 8;
  constexpr int kRounds = 2000;
  std::vector<std::thread> threads;
  // Each thread writes only its own element and the main thread reads after the joins, so the
  // counters need no lock.
  std::vector<int> mismatches(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    // The index t is captured by value because the loop changes it while earlier threads are still
    // running.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        StrDescriptor copy = original;
        StrDescriptor slice;
        // "shared " has 7 characters, so 7 bytes from position 7 are "between".
        slice.mid_of(copy, 7, 7);
        StrDescriptor mine = slice;
        // The block is held by original, copy, slice and mine at once, so this append must create
        // a new block; writing in place would damage the text for the other threads.
        mine.concat(static_cast<unsigned char>('a' + t), 1);  // copy on write
        if (S(slice) != "between" || S(mine) != "between" + std::string(1, 'a' + t))
          ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0);
  // A lost update of the count would leave it different from 1 once all the copies are gone.
  EXPECT_EQ(original.get_reference_count(), 1);
  EXPECT_EQ(S(original), text);
}

TEST(StrDescriptor, LastReferenceReleasedInAnyThread) {
  // Each block is shared by several threads that drop their references at
  // the same time; exactly one of them frees it (the sanitizer build
  // reports a double free or a leak otherwise).
  constexpr int kThreads = 6;
  constexpr int kBlocks = 256;
  for (int round = 0; round < 20; ++round) {
    // copies[t][b]: thread t's reference to block b.
    std::vector<std::vector<StrDescriptor>> copies(kThreads);
    for (int b = 0; b < kBlocks; ++b) {
      // This descriptor ends with the loop body, so each block is then held by the 6 thread copies
      // alone and the last of them must free it.
      StrDescriptor block = D("block " + std::to_string(b));
      for (int t = 0; t < kThreads; ++t) copies[t].push_back(block);
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&copies, t] {
        // The threads go through the blocks in the same order, so they tend to release the same
        // block at nearly the same time.
        for (StrDescriptor& d : copies[t]) d.empty();
      });
    for (std::thread& thread : threads) thread.join();
  }
}

}  // namespace
