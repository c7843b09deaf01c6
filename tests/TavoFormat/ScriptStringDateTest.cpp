// The built-in String and Date objects, called through execute_method as
// the interpreter calls them: String members on instances and the
// constructor; Date construction, getters, setters, texts, parse and UTC
// under a pinned time zone (UTC, and one hour east).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Foundation/Error.h"
#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVInterpretScopeChain.h"
#include "TavoFormat/QLVJavaScriptDate.h"
#include "TavoFormat/QLVJavaScriptString.h"
#include "support/PinnedTimeZoneTest.h"

namespace {

// Drives the built-in String and Date objects by numeric member code and compares each outcome as
// text. A shared harness owns a heap and a stack: it turns typed arguments into heap references,
// pushes them, calls execute_method, pops them and describes the result. The tests are mostly
// tables of code, arguments and expected text. The Date rows run in order against one object, so a
// setter row changes what later rows read. Date tests use a fixture that pins the time zone, and
// they release each instance through the holder reference that keeps it.
StrDescriptor d(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

// An argument: a string, an int32, a number or undefined.
struct Arg {
  enum Kind { TEXT, INT, NUMBER, UNDEFINED } kind;
  std::string text;
  // Carries both INT and NUMBER values. A double holds every int32 exactly, so the cast back when
  // the argument is pushed loses nothing.
  double number = 0;
  static Arg s(const std::string& t) { return {TEXT, t, 0}; }
  static Arg i(int v) { return {INT, "", static_cast<double>(v)}; }
  static Arg n(double v) { return {NUMBER, "", v}; }
  static Arg u() { return {UNDEFINED, "", 0}; }
};

class Calls {
 public:
  Calls() { stack.set_heap(&heap); }

  // Calls member code of object with the arguments; the result's text (or
  // "error N").
  std::string call(ScriptableObject& object, uint32_t code, const std::vector<Arg>& args) {
    // Arguments are pushed left to right, so the last one ends on top of the stack.
    for (const Arg& a : args) {
      QLVInterpretRef r;
      switch (a.kind) {
        case Arg::TEXT:
          EXPECT_EQ(heap.create_string_value(d(a.text), r), 0);
          break;
        case Arg::INT:
          EXPECT_EQ(heap.create_int32_value(static_cast<int32_t>(a.number), r), 0);
          break;
        case Arg::NUMBER:
          EXPECT_EQ(heap.create_number_value(a.number, r), 0);
          break;
        case Arg::UNDEFINED:
          // Undefined is a ready-made reference, so nothing is created in the heap for it.
          r = QLVInterpretRef::undefined();
          break;
      }
      EXPECT_EQ(stack.push_data_ref(r), 0);
    }
    QLVInterpretRef result;
    const uint32_t count = static_cast<uint32_t>(args.size());
    const int32_t r = object.execute_method(QLVIObject(&object, QLVIObject::kSelf, code, 0), count,
                                            stack, result);
    // Popped before the outcome is looked at, so a failing call leaves the stack as deep as a
    // successful one and the next row starts level.
    stack.pop(nullptr, count);
    if (r != 0) {
      // The result is released on the error path too, in case the member set it before failing.
      heap.remove_reference(result);
      return "error " + std::to_string(r);
    }
    // A member that succeeds without a value, such as setter 229, reads as "(none)". That keeps it
    // apart from a member that returns an empty string, which reads as "".
    if (result.is_empty()) return "(none)";
    std::string text = describe(result);
    heap.remove_reference(result);
    return text;
  }
  std::string describe(const QLVInterpretRef& value) {
    StrDescriptor out;
    if (heap.string_from(value, out, false) != 0) return "?";
    return out.cpp_str();
  }

  // Declared before the stack that points to it, so the stack is destroyed first.
  QLVInterpretHeap heap;
  QLVInterpretStack stack;
};

TEST(ScriptString, InstanceMembers) {
  Calls c;
  QLVJavaScriptString abc(d("abc"));
  QLVJavaScriptString abcabc(d("abcabc"));
  QLVJavaScriptString abcdef(d("abcdef"));
  QLVJavaScriptString aaa(d("aaa"));
  // Six bytes but five characters: the two bytes C3 A9 are one position. Index 1 therefore gives
  // code 233 (0xE9) for 188 and both bytes again for 187.
  QLVJavaScriptString wide(d("h\xC3\xA9llo"));
  // The rows pin the edge cases. 191 counts a negative start from the end (-2 in "abcdef" is 4,
  // giving "ef") and does not swap its bounds, so (4, 1) is empty. 193 swaps them to (1, 4),
  // giving "bcd", and clamps -3 to 0.
  struct Row {
    QLVJavaScriptString* object;
    uint32_t code;
    std::vector<Arg> args;
    // For 190, a start of 3 in "abcabc" finds the last "c" at or before 3, which is 2, while NaN
    // searches from the end. For 114, the third argument is the number of replacements: one when
    // absent, all when 0.
    const char* result;
  } rows[] = {
      {&abc, 187, {Arg::i(5)}, ""},
      {&abc, 187, {Arg::i(-1)}, ""},
      {&abc, 187, {Arg::i(1)}, "b"},
      {&abc, 187, {}, "a"},
      {&abc, 188, {Arg::i(5)}, "NaN"},
      {&abc, 188, {Arg::i(0)}, "97"},
      {&abcabc, 190, {Arg::s("c")}, "5"},
      {&abcabc, 190, {Arg::s("c"), Arg::i(3)}, "2"},
      {&abcabc, 190, {Arg::s("c"), Arg::n(NAN)}, "5"},
      {&abc, 190, {Arg::s("")}, "2"},
      {&abc, 189, {Arg::s("")}, "0"},
      {&abc, 189, {Arg::s(""), Arg::i(3)}, "-1"},
      {&abcabc, 189, {Arg::s("c"), Arg::i(3)}, "5"},
      {&abc, 189, {Arg::s("z")}, "-1"},
      {&abc, 189, {}, "error 1"},
      {&abcdef, 191, {Arg::i(-2)}, "ef"},
      {&abcdef, 191, {Arg::i(1), Arg::u()}, "bcdef"},
      {&abcdef, 191, {Arg::i(4), Arg::i(1)}, ""},
      {&abc, 191, {}, "abc"},
      {&abc, 191, {Arg::i(0), Arg::i(1), Arg::i(2)}, "error 1"},
      {&abcdef, 193, {Arg::i(4), Arg::i(1)}, "bcd"},
      {&abcdef, 193, {Arg::i(-3), Arg::i(2)}, "ab"},
      {&aaa, 114, {Arg::s("a"), Arg::s("b")}, "baa"},
      {&aaa, 114, {Arg::s("a"), Arg::s("b"), Arg::i(2)}, "bba"},
      {&aaa, 114, {Arg::s("a"), Arg::s("b"), Arg::i(0)}, "bbb"},
      {&aaa, 114, {Arg::s("a")}, "error 1"},
      {&aaa, 192, {Arg::s(",")}, "error 1"},
      {&abc, 186, {}, "abc"},
      {&abc, 196, {}, "ABC"},
      {&wide, 188, {Arg::i(1)}, "233"},
      {&wide, 187, {Arg::i(1)}, "\xC3\xA9"},
      {&wide, 195, {}, "h\xC3\xA9llo"},
      {&abc, 242, {}, "error 1"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(c.call(*row.object, row.code, row.args), row.result)
        << row.object->get_text().cpp_str() << " code " << row.code;
  // length is a property, counted in UTF-16 units.
  QLVInterpretRef length;
  // The length is read through get_state, not execute_method; 283 is the code of "length".
  ASSERT_EQ(wide.get_state(QLVIObject(&wide, QLVIObject::kSelf, 283, 0), c.heap, length, REF_EMPTY),
            0);
  EXPECT_EQ(c.describe(length), "5");
  c.heap.remove_reference(length);
}

TEST(ScriptString, Constructor) {
  Calls c;
  QLVJavaScriptString constructor;
  EXPECT_EQ(c.call(constructor, 197, {Arg::i(72), Arg::i(105)}), "Hi");
  // Only the low 16 bits of a character code count: 0x10048 becomes 0x0048, "H".
  EXPECT_EQ(c.call(constructor, 197, {Arg::i(0x10048)}), "H");
  // Code 0 is the plain call, which converts its argument to a string value. JSW_CALL below makes
  // an object instead.
  EXPECT_EQ(c.call(constructor, 0, {Arg::i(5)}), "5");
  EXPECT_EQ(c.call(constructor, 0, {}), "");
  // new String(5): an instance whose length is 1.
  QLVInterpretRef five;
  ASSERT_EQ(c.heap.create_int32_value(5, five), 0);
  ASSERT_EQ(c.stack.push_data_ref(five), 0);
  QLVInterpretRef made;
  ASSERT_EQ(constructor.execute_method(QLVIObject(&constructor, QLVIObject::kSelf, JSW_CALL, 0), 1,
                                       c.stack, made),
            0);
  c.stack.pop(nullptr, 1);
  // The pointer belongs to the object held by made, so it is used only until made is released.
  QLVIObject* instance = c.heap.get_object(made);
  ASSERT_NE(instance, nullptr);
  SUnifiedIdentifier length_name;
  length_name.set_code(JSW_LENGTH);
  QLVIObject length_member;
  // find_member fills in the member that get_state then reads, the two steps the interpreter needs
  // for a property.
  ASSERT_EQ(instance->object->find_member(length_name, length_member, false), 0);
  QLVInterpretRef length;
  ASSERT_EQ(instance->object->get_state(length_member, c.heap, length, REF_EMPTY), 0);
  EXPECT_EQ(c.describe(length), "1");
  c.heap.remove_reference(length);
  c.heap.remove_reference(made);
  // Instance members are not on the constructor and the reverse.
  QLVIObject member;
  SUnifiedIdentifier char_at;
  char_at.set_code(187);
  // 4 is the answer for a name the object does not have; 187 works on the instances above.
  EXPECT_EQ(constructor.find_member(char_at, member, false), 4);
}

class ScriptDate : public PinnedTimeZoneTest {
 protected:
  // new Date(args...) as an instance.
  QLVJavaScriptDate* construct(const std::vector<Arg>& args, QLVInterpretRef& holder) {
    // Pass only text, int or number arguments: an UNDEFINED one would take the last branch and
    // arrive as the number 0.
    for (const Arg& a : args) {
      QLVInterpretRef r;
      if (a.kind == Arg::TEXT)
        EXPECT_EQ(c.heap.create_string_value(d(a.text), r), 0);
      else if (a.kind == Arg::INT)
        EXPECT_EQ(c.heap.create_int32_value(static_cast<int32_t>(a.number), r), 0);
      else
        EXPECT_EQ(c.heap.create_number_value(a.number, r), 0);
      EXPECT_EQ(c.stack.push_data_ref(r), 0);
    }
    const uint32_t n = static_cast<uint32_t>(args.size());
    const int32_t r = constructor.execute_method(
        QLVIObject(&constructor, QLVIObject::kSelf, JSW_CALL, 0), n, c.stack, holder);
    c.stack.pop(nullptr, n);
    // Null means the construction failed. Otherwise holder keeps the instance alive, and the
    // returned pointer is good until the caller removes that reference.
    if (r != 0) return nullptr;
    return static_cast<QLVJavaScriptDate*>(c.heap.get_object(holder)->object);
  }

  Calls c;
  QLVJavaScriptDate constructor;
};

TEST_F(ScriptDate, InUtc) {
  QLVInterpretRef holder;
  // Year 99 is read as 1999 and month 0 as January, so this is midnight on 1 January 1999, a
  // Friday (day 5).
  QLVJavaScriptDate* date = construct({Arg::i(99), Arg::i(0)}, holder);
  ASSERT_NE(date, nullptr);
  // Row order matters. 229 sets the day to 15 and the next row reads it back; 227 then sets 25
  // December 1905 from year 5 and month 11. The calls refused with 13 must leave that date alone,
  // as the text from 199 shows. The NaN given to 226 makes the date invalid, so rows that need a
  // valid date have to come before it.
  struct Row {
    uint32_t code;
    std::vector<Arg> args;
    const char* result;
  } rows[] = {
      {207, {}, "1999"},
      {208, {}, "0"},
      {209, {}, "1"},
      {210, {}, "0"},
      {214, {}, "5"},
      {206, {}, "915148800000"},
      {244, {}, "915148800000"},
      {223, {}, "0"},
      {207, {Arg::i(1)}, "error 13"},
      {205, {}, "error 9"},
      {242, {Arg::s("x")}, "error 9"},
      {229, {Arg::i(15)}, "(none)"},
      {209, {}, "15"},
      {227, {Arg::i(5), Arg::i(11), Arg::i(25)}, "(none)"},
      {207, {}, "1905"},
      {208, {}, "11"},
      {229, {}, "error 13"},
      {225, {Arg::i(1)}, "error 13"},
      {228, {Arg::i(1), Arg::i(2), Arg::i(3)}, "error 13"},
      {199, {}, "Mon, 25 Dec 1905 00:00:00 UTC"},
      {226, {Arg::n(NAN)}, "(none)"},
      {207, {}, "NaN"},
      {186, {}, "NaN"},
  };
  for (const Row& row : rows) EXPECT_EQ(c.call(*date, row.code, row.args), row.result) << row.code;
  c.heap.remove_reference(holder);

  QLVJavaScriptDate* epoch = construct({Arg::i(0)}, holder);
  ASSERT_NE(epoch, nullptr);
  EXPECT_EQ(c.call(*epoch, 222, {}), "4");
  EXPECT_EQ(c.call(*epoch, 199, {}), "Thu, 1 Jan 1970 00:00:00 UTC");
  c.heap.remove_reference(holder);

  // The constructor's own members.
  EXPECT_EQ(c.call(constructor, 243, {Arg::i(2000), Arg::i(0), Arg::i(2)}), "946771200000");
  EXPECT_EQ(c.call(constructor, 243, {Arg::i(2000)}), "error 13");
  EXPECT_EQ(c.call(constructor, 242, {Arg::s("Thu, 1 Jan 1970 00:00:01 UTC")}), "1000");
  EXPECT_EQ(c.call(constructor, 242, {Arg::s("not a date")}), "error 11");
  // No argument: 13, nothing above the stack is read.
  EXPECT_EQ(c.call(constructor, 242, {}), "error 13");
  // Text that cannot be parsed makes the construction fail instead of giving an invalid date.
  EXPECT_EQ(construct({Arg::s("garbage")}, holder), nullptr);
  QLVInterpretRef ignored;
  // Eight arguments are announced but none pushed, so the refusal has to come from the count
  // alone.
  EXPECT_EQ(constructor.execute_method(QLVIObject(&constructor, QLVIObject::kSelf, JSW_CALL, 0), 8,
                                       c.stack, ignored),
            13);
}

TEST_F(ScriptDate, OneHourEast) {
  // The sign in a POSIX zone string counts westward, so "UTC-1" is one hour east and prints as
  // UTC+0100.
  set_zone("UTC-1");
  QLVInterpretRef holder;
  QLVJavaScriptDate* epoch = construct({Arg::i(0)}, holder);
  ASSERT_NE(epoch, nullptr);
  if (kgConverterBuild) {
    // The converter's build has no local time: local means UTC.
    EXPECT_EQ(c.call(*epoch, 223, {}), "0");
  } else {
    // The offset is in minutes and positive to the east.
    EXPECT_EQ(c.call(*epoch, 223, {}), "60");
    // The same instant, read as local hour 1 by 210 and as UTC hour 0 by 218.
    EXPECT_EQ(c.call(*epoch, 210, {}), "1");
    EXPECT_EQ(c.call(*epoch, 218, {}), "0");
    EXPECT_EQ(c.call(*epoch, 186, {}), "Thu Jan 1 01:00:00 UTC+0100 1970");
    EXPECT_EQ(c.call(*epoch, 203, {}), "01:00:00 UTC+0100");
    EXPECT_EQ(c.call(*epoch, 199, {}), "Thu, 1 Jan 1970 00:00:00 UTC");
  }
  c.heap.remove_reference(holder);
  // The fields given are local time, so they read back unchanged. Had they been taken as UTC, the
  // hour would be 1 here.
  QLVJavaScriptDate* local = construct({Arg::i(99), Arg::i(0)}, holder);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(c.call(*local, 207, {}), "1999");
  EXPECT_EQ(c.call(*local, 209, {}), "1");
  EXPECT_EQ(c.call(*local, 210, {}), "0");
  c.heap.remove_reference(holder);
}

}  // namespace
