// Script timers on a fake clock (argument counts, refusal, clearTimeout on
// an interval, failing timers, a second clock) and the Math object called
// directly (constants as members, argument counts, random).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "System/QLVClock.h"
#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVInterpretScopeChain.h"
#include "TavoFormat/QLVJavaScriptClock.h"
#include "TavoFormat/QLVJavaScriptMath.h"
#include "TavoFormat/ScriptEnvironment.h"

namespace {

StrDescriptor d(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

// A clock whose timers are made at will and fired by the test.
class FakeClock : public QLVClock {
 public:
  // While this is true no timer can be created, which a script sees as code 14 from setTimeout.
  bool refuse = false;

 protected:
  bool actual_create(SEventInfo&) override { return !refuse; }
  // There is no system timer to stop, so marking the event as done is all that a kill amounts to
  // here.
  bool actual_kill(SEventInfo& e) override {
    e.done = true;
    return true;
  }
};

// Stands in for the book's script runner. The code is recorded before the result is chosen, so
// failing code shows up in ran as well. Any text containing "fail" fails: "fail()" and "fail
// again" do, "once()" does not.
class FakeScripting : public EBookScripting {
 public:
  bool execute(ScriptableObject*, const StrDescriptor& code, const QLVPoint&,
               StrDescriptor*) override {
    ran.push_back(code.cpp_str());
    return code.cpp_str().find("fail") == std::string::npos;
  }
  std::vector<std::string> ran;
};

// The stack needs its heap before an argument can be pushed, and the timers need a clock and a
// script runner before a call can succeed, so SetUp binds both ahead of each test.
class ScriptTimers : public ::testing::Test {
 protected:
  void SetUp() override {
    stack.set_heap(&heap);
    timers.setup(&clock, &scripting);
  }
  void TearDown() override {
    timers.reset_all();
    stack.empty();
  }
  // Calls a timer function; the result's id or -1, and the code.
  int32_t call(uint32_t word, const std::vector<std::string>& args, int32_t& id) {
    // An argument beginning with "#" becomes an integer and anything else a string: "#10" is the
    // number 10, "soon" stays text.
    for (const std::string& a : args) {
      QLVInterpretRef r;
      if (!a.empty() && a[0] == '#')
        EXPECT_EQ(heap.create_int32_value(std::stoi(a.substr(1)), r), 0);
      else
        EXPECT_EQ(heap.create_string_value(d(a), r), 0);
      EXPECT_EQ(stack.push_data_ref(r), 0);
    }
    QLVInterpretRef result;
    const int32_t r = timers.execute_method(QLVIObject(&timers, QLVIObject::kSelf, word, 0),
                                            static_cast<uint32_t>(args.size()), stack, result);
    // execute_method leaves the arguments on the stack. They are popped whatever code came back,
    // so a refused call leaves nothing behind for the next one.
    stack.pop(nullptr, static_cast<uint32_t>(args.size()));
    // The id stays -1 when the call gave no integer, as after an error.
    id = -1;
    if (result.kind() == REF_INT32) {
      EXPECT_EQ(heap.integer_from(result, id), 0);
    }
    heap.remove_reference(result);
    return r;
  }

  // Members are destroyed in reverse order, so the heap has to come first to outlive the stack
  // that refers to it.
  QLVInterpretHeap heap;
  QLVInterpretStack stack;
  FakeClock clock;
  FakeScripting scripting;
  QLVJavaScriptClock timers;
};

TEST_F(ScriptTimers, ArgumentCountsAndRefusal) {
  int32_t id = 0;
  // setTimeout with one argument, clearTimeout with none and setInterval with three all give 13.
  EXPECT_EQ(call(JSW_SET_TIMEOUT, {"x()"}, id), 13);
  EXPECT_EQ(call(JSW_CLEAR_TIMEOUT, {}, id), 13);
  EXPECT_EQ(call(JSW_SET_INTERVAL, {"a", "#1", "#2"}, id), 13);
  clock.refuse = true;
  EXPECT_EQ(call(JSW_SET_TIMEOUT, {"x()", "#10"}, id), 14);
  // A refused timer must not leave an entry behind.
  EXPECT_EQ(timers.timer_count(), 0u);
  clock.refuse = false;
  EXPECT_EQ(call(JSW_SET_TIMEOUT, {"x()", "soon"}, id), 1);  // the delay is no integer
  EXPECT_EQ(call(30, {"x"}, id), 9);
  QLVInterpretRef result;
  // This handle does not carry kSelf, and the object below was never given a clock. Both calls
  // pass no arguments but give 25, not 13, so these checks come before the argument count.
  EXPECT_EQ(timers.execute_method(QLVIObject(&timers, 0, JSW_SET_TIMEOUT, 0), 0, stack, result),
            25);
  QLVJavaScriptClock unbound;
  EXPECT_EQ(unbound.execute_method(QLVIObject(&unbound, QLVIObject::kSelf, JSW_SET_TIMEOUT, 0), 0,
                                   stack, result),
            25);
  SUnifiedIdentifier name;
  name.set_name(d("setInterval"));
  QLVIObject member;
  EXPECT_EQ(timers.find_member(name, member, false), 0);
  EXPECT_EQ(member.member_code, JSW_SET_INTERVAL);
  // Names match by case: the capital O makes this an unknown member, code 4. The handle is reset
  // first so that nothing of the lookup above remains in it.
  name.set_name(d("setTimeOut"));
  member = QLVIObject();
  EXPECT_EQ(timers.find_member(name, member, false), 4);
}

TEST_F(ScriptTimers, FiringAndClearing) {
  int32_t once = 0, every = 0, failing = 0;
  ASSERT_EQ(call(JSW_SET_TIMEOUT, {"once()", "#5"}, once), 0);
  ASSERT_EQ(call(JSW_SET_INTERVAL, {"every()", "#5"}, every), 0);
  ASSERT_EQ(call(JSW_SET_INTERVAL, {"fail()", "#5"}, failing), 0);
  EXPECT_EQ(timers.timer_count(), 3u);
  // clearTimeout with the id of an interval leaves the interval running.
  int32_t ignored = 0;
  EXPECT_EQ(call(JSW_CLEAR_TIMEOUT, {"#" + std::to_string(every)}, ignored), 0);
  EXPECT_EQ(timers.timer_count(), 3u);
  // The id handed to the script is also the clock's event id, so the test can fire a timer with
  // the value that the call returned.
  clock.event(static_cast<uint32_t>(once));
  clock.event(static_cast<uint32_t>(every));
  clock.event(static_cast<uint32_t>(every));
  clock.event(static_cast<uint32_t>(failing));
  EXPECT_EQ(scripting.ran, (std::vector<std::string>{"once()", "every()", "every()", "fail()"}));
  // The one-shot and the failing interval are gone.
  ASSERT_EQ(timers.timer_count(), 1u);
  // Of three timers only the interval that succeeds remains: the one-shot ends after its run, and
  // the failing interval is dropped at its first failure and not tried again.
  EXPECT_EQ(timers.timer(0).id, static_cast<uint32_t>(every));
  EXPECT_EQ(call(JSW_CLEAR_INTERVAL, {"#" + std::to_string(every)}, ignored), 0);
  EXPECT_EQ(timers.timer_count(), 0u);
  // A one-shot whose code fails is removed too.
  ASSERT_EQ(call(JSW_SET_TIMEOUT, {"fail again", "#1"}, once), 0);
  clock.event(static_cast<uint32_t>(once));
  EXPECT_EQ(timers.timer_count(), 0u);
}

// Giving the timers another clock cancels what was pending on the first one. Both sides are
// checked: the timer list is empty, and the old clock holds no events that could still run script
// code.
TEST_F(ScriptTimers, ASecondClockCancelsThePendingTimers) {
  int32_t id = 0;
  ASSERT_EQ(call(JSW_SET_TIMEOUT, {"a()", "#5"}, id), 0);
  ASSERT_EQ(call(JSW_SET_INTERVAL, {"b()", "#5"}, id), 0);
  FakeClock second;
  timers.setup(&second, &scripting);
  EXPECT_EQ(timers.timer_count(), 0u);
  EXPECT_EQ(clock.get_event_count(), 0u);
  clock.event(0);
  EXPECT_TRUE(scripting.ran.empty());
}

TEST(ScriptMath, CalledDirectly) {
  QLVInterpretHeap heap;
  QLVInterpretStack stack;
  stack.set_heap(&heap);
  QLVJavaScriptMath math;
  SUnifiedIdentifier pi;
  pi.set_name(d("PI"));
  QLVIObject member;
  // A constant is found like any other member and then read with get_state. The same handle is
  // used further down as if it were a method.
  ASSERT_EQ(math.find_member(pi, member, false), 0);
  QLVInterpretRef value;
  ASSERT_EQ(math.get_state(member, heap, value, REF_EMPTY), 0);
  double x = 0;
  ASSERT_EQ(heap.number_from(value, x), 0);
  EXPECT_EQ(x, 3.141592653589793);
  heap.remove_reference(value);
  // PI called as a method: 9 with an argument, 13 without.
  QLVInterpretRef one;
  EXPECT_EQ(heap.create_int32_value(1, one), 0);
  EXPECT_EQ(stack.push_data_ref(one), 0);
  QLVInterpretRef result;
  EXPECT_EQ(math.execute_method(member, 1, stack, result), 9);
  // No argument is read when the count is 0, so the operand pushed above does no harm; it stays on
  // the stack for the next check and is popped after it.
  EXPECT_EQ(math.execute_method(member, 0, stack, result), 13);
  // Too few operands on the stack for the count given.
  EXPECT_EQ(math.execute_method(math.handle(181), 2, stack, result), 22);
  stack.pop(nullptr, 1);
  // Global functions are not found through the Math object.
  SUnifiedIdentifier parse_int;
  parse_int.set_name(d("parseInt"));
  member = QLVIObject();
  EXPECT_EQ(math.find_member(parse_int, member, false), 4);
  // random never reaches 1.
  math.seed(7);
  // The fixed seed makes the 2000 draws the same in each run, so a failure can be repeated. Each
  // result is released before the next draw, as every call hands back a reference that the caller
  // owns.
  for (int i = 0; i < 2000; ++i) {
    ASSERT_EQ(math.execute_method(math.handle(185), 0, stack, result), 0);
    ASSERT_EQ(heap.number_from(result, x), 0);
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 1);
    heap.remove_reference(result);
  }
}

}  // namespace
