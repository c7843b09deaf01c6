// The interpreter: where the book script differs from ECMAScript (golden
// rows), the Parts' edge cases as tables, every row again paused after
// each instruction, the instruction budget and the call depth, named
// function runs and the error report through the environment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/Error.h"
#include "Foundation/Memory.h"
#include "ScriptRunSupport.h"
#include "TavoFormat/JavaScriptWords.h"
#include "TavoFormat/ScriptEnvironment.h"
#include "support/PinnedTimeZoneTest.h"

namespace {

using scripttest::d;
using scripttest::ScriptRunner;

// Script sources run through a ScriptRunner, and the text it gives back is compared with the
// expected one: "value" and the result, or "error" with the code, the function or "global text",
// the line and a member name. Two large tables go through expect_rows, which runs a source
// straight through and then paused. The later tests call the engine directly: they make the global
// object while allocations fail, run a text as a named function and report errors through fake
// classes. Budget, depth and date checks use the runner with its limits or the time zone changed.
struct Row {
  const char* source;
  const char* result;
};

// One runner serves the whole table, yet a row cannot lean on a variable of an earlier one: an
// eval row sets q to 4, and the later row q.r still expects error 7, the code for a name read
// before it has a value.
void expect_rows(const std::vector<Row>& rows) {
  ScriptRunner runner;
  for (const Row& row : rows) {
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
    // source tells which row failed.
    EXPECT_EQ(runner.run(row.source), row.result) << row.source;
    // Paused after every instruction and resumed: the same result.
    EXPECT_EQ(runner.run(row.source, true), row.result) << "paused: " << row.source;
  }
}

// Argument order and count matter for Math.max: a NaN in first place gives way to 1, a NaN in
// second place wins, and one or three arguments give error 13.
TEST(ScriptInterpreter, WhereTheLanguageDiffersFromECMAScript) {
  // For a = b = c with 1, 2, 3, the group (a = b) sets a to 2, then a takes 3 and b keeps 2, hence
  // "3,2". In the bump row the call runs although its left side is 0, so n ends at 1. Since unary
  // plus does nothing, '5' stays a string and + joins it to 1 as "51".
  expect_rows({
      // && and || evaluate both sides and give booleans.
      {"n = 0; function bump() { n++; return 1 } x = 0 && bump(); n", "value 1"},
      {"2 && 3", "value true"},
      {"0 || 'a'", "value true"},
      // a = b = c groups as (a = b) = c.
      {"a = 1; b = 2; c = 3; a = b = c; a + ',' + b", "value 3,2"},
      // Unary plus is skipped.
      {"+'5' + 1", "value 51"},
      {"undefined == 'undefined'", "value true"},
      {"x = 1; x += 2", "error 15 global text 0 "},
      {"1 | 2", "error 15 global text 0 "},
      {"a ^ b", "error 15 global text 0 "},
      {"parseInt('010')", "value 8"},
      {"parseInt('12', 0)", "value NaN"},
      {"Math.max(0 / 0, 1)", "value 1"},
      {"Math.max(1, 0 / 0)", "value NaN"},
      {"Math.min(0 / 0, 1)", "value NaN"},
      {"Math.max(1)", "error 13 global text 0 "},
      {"Math.max(1, 2, 3)", "error 13 global text 0 "},
      {"1e21", "value 1000000000000000000000"},
      {"1 === 1.0", "value false"},
      {"typeof undeclared", "value object"},
      {"typeof String", "value object"},
      {"Math.round(-2.5)", "value -2"},
      {"Math.round(0.5)", "value 1"},
      {"parseInt('1f', 37)", "value NaN"},
      // A constant read as a callee is a number, not a method.
      {"Math.PI(1)", "error 9 global text 0 "},
      {"'1,5' * 2", "value 3"},
  });
}

// A function without return answers with its last expression statement, so { 7 } gives 7, while a
// bare return after it gives undefined. A constructor's return 5 is dropped in favour of the new
// object.
TEST(ScriptInterpreter, EdgeCases) {
  // In the for row, i = 2 is skipped and i = 4 leaves the loop, so s adds 0, 1 and 3 to make 4.
  // The while row steps through 3, 6, 9 and stops at 12. Negating -2147483648 needs a result
  // beyond 32 signed bits.
  expect_rows({
      // Calls and construction.
      {"F = new Object(); new F(1)", "error 9 global text 0 "},
      {"function F() { return 5 } typeof new F()", "value object"},
      {"function F() { this.a = 1; return this } new F().a", "value 1"},
      {"function f(a, b) { return typeof b } f(1)", "value undefined"},
      {"function f(a) { return a } f(1, 2, 3)", "value 1"},
      {"function f() {} typeof f()", "value undefined"},
      {"function f() { 7 } f()", "value 7"},
      {"function f() { 7; return } typeof f()", "value undefined"},
      {"1; 2; 3", "value 3"},
      {"", "value undefined"},
      {"eval('1+2')", "value 3"},
      {"eval(5)", "value 5"},
      {"eval()", "error 10 global text 0 "},
      {"eval('var q = 4'); q", "value 4"},
      {"eval('1 +')", "error 11 global text 0 "},
      // typeof.
      {"typeof true", "value boolean"},
      {"typeof 1", "value number"},
      {"typeof 1.5", "value number"},
      {"typeof 'a'", "value string"},
      {"function f() {} typeof f", "value function"},
      {"typeof Math", "value object"},
      // Comparisons.
      {"1 !== 2", "value true"},
      {"1 !== '1'", "value true"},
      {"1 === '1'", "value false"},
      {"'2' < 10", "value true"},
      {"'abc' < 'abd'", "value true"},
      {"var u; u == u", "value true"},
      {"var u; u != u", "value false"},
      {"'b' > 'a'", "value true"},
      // Stepping and negating never change another holder.
      {"x = 1; y = x; x++; y = -y; x + ',' + y", "value 2,-1"},
      {"x = 1.5; ++x", "value 2.5"},
      {"x = 1; x++", "value 1"},
      {"-(-2147483648)", "value 2147483648"},
      {"3++", "error 5 global text 0 "},
      {"1 = 2", "error 5 global text 0 "},
      // Members, strings and numbers.
      {"o = new Object(); o.a = 2; o.b = 3; o.a * o.b", "value 6"},
      {"o = new Object(); o['k'] = 4; o.k", "value 4"},
      {"'abc'.length + 'abc'.charAt(1)", "value 3b"},
      {"s = 'x'; s.nothing", "error 4 global text 0 nothing"},
      {"s = 'x'; s.nothing()", "error 4 global text 0 nothing"},
      {"q.r", "error 7 global text 0 "},
      {"s = 'abc'; __litteralstr 1", "value abc"},
      {"__litteralstr 0", "error 24 global text 0 "},
      {"__litteralstr 9", "error 24 global text 0 "},
      {"!undefined", "error 26 global text 0 "},
      {"1 / 0", "value Infinity"},
      {"0 / 0", "value NaN"},
      {"7 % 4", "value 3"},
      {"'a' + true + 1.5", "value atrue1.5"},
      // Lines: 0 before the first line end, and in a one-line function.
      {"x = 1\ny = 2\nnothing.x", "error 7 global text 3 "},
      {"nothing.x", "error 7 global text 0 "},
      {"function f() { return 1 + nothing.x }\n\nf()", "error 7 f 0 "},
      {"function f() {\n  return nothing.x\n}\nf()", "error 7 f 2 "},
      // Loops and control flow.
      {"s = 0; for (i = 0; i < 5; i++) { if (i == 2) continue; if (i == 4) break; s = s + i } s",
       "value 4"},
      {"i = 0; do i++; while (i < 3) i", "value 3"},
      {"i = 0; while (i < 10) i = i + 3; i", "value 12"},
      {"function fact(n) { if (n < 2) return 1; return n * fact(n - 1) } fact(10)",
       "value 3628800"},
  });
}

// Allocation N fails, N = 0, 1, ... while the global object is made: a
// failure is answered, never a global object that lacks a built-in.
TEST(ScriptInterpreter, GlobalScopeThatCannotBeMadeIsReported) {
  // The engine is built before failures are injected, so they strike just the making of the global
  // object.
  QLVJavaScript engine;
  const uint32_t builtins[] = {JSW_MATH, JSW_EVAL, JSW_STRING, JSW_DATE, JSW_OBJECT};
  bool made = false;
  // N grows until a pass sees no injected failure. The limit of 400 ends the loop if that never
  // happens, and the check on made after the loop then fails.
  for (long n = 0; n < 400 && !made; ++n) {
    QLVInterpretHeap heap;
    QLVInterpretRef global;
    int32_t result = 0;
    {
      // An unchanged failure count means that allocation N was never reached, so this pass ran
      // undisturbed and is the last one.
      const long before = f_injected_failures();
      // The scope closes before the checks below, which may then allocate freely.
      AllocationFailureScope fail(n);
      result = engine.prepare_global_scope(heap, global, nullptr);
      made = f_injected_failures() == before;
    }
    // An error is acceptable just when a failure was injected; one in an undisturbed pass is a
    // test failure.
    if (result != 0) {
      EXPECT_FALSE(made);
      continue;
    }
    // Success may also come back after an injected failure. The object must then still have the
    // five listed built-ins, which catches a failure that was swallowed.
    auto* object = static_cast<QLVInterpretObject*>(heap.get_object(global)->object);
    for (uint32_t word : builtins) {
      StrDescriptor name;
      ASSERT_TRUE(f_js_word_descriptor(word, name));
      SUnifiedIdentifier id;
      id.set_name(name);
      QLVIObject member;
      // The last argument must stay false: with true, a lookup adds the missing member and this
      // check would prove nothing.
      EXPECT_EQ(object->find_member(id, member, false), 0)
          << "allocation " << n << ", word " << word;
    }
    // Members are dropped before the reference, so that one leading back to the global object
    // cannot keep it alive.
    object->empty();
    heap.remove_reference(global);
  }
  EXPECT_TRUE(made);
}

// The limits are set on the runner, so they stay in force for later runs until changed.
TEST(ScriptInterpreter, BudgetAndDepthStopRunawayScripts) {
  ScriptRunner runner;
  runner.budget = 10000;
  EXPECT_EQ(runner.run("while (1) {}"), "error 14 global text 0 ");
  // This run passes right after one that used up its budget, so the count starts anew with each
  // run.
  EXPECT_EQ(runner.run("i = 0; while (i < 100) i++; i"), "value 100");
  // A paused run keeps its caller's pause: no budget applies.
  EXPECT_EQ(runner.run("i = 0; while (i < 5000) i++; i", true), "value 5000");
  // More than 10000 slices show that the paused run went past the budget set above instead of
  // finishing below it.
  EXPECT_GT(runner.slices, 10000u);
  // The larger budget is put back so that the call depth, not the instruction count, ends the
  // recursion below.
  runner.budget = QLVJavaScript::kDefaultInstructionBudget;
  runner.depth = 50;
  EXPECT_EQ(runner.run("function f() { return f() } f()"), "error 1 f 0 ");
  // g(40) nests 41 calls, from n = 40 down to 0, which stays under the depth of 50.
  EXPECT_EQ(runner.run("function g(n) { if (n) return g(n - 1); return 'done' } g(40)"),
            "value done");
}

// The source is parsed as the body of onclick(event), so its return supplies the result: x is 20
// and x + 1 is 21.
TEST(ScriptInterpreter, NamedFunctionRun) {
  QLVJavaScript engine;
  QLVInterpretText text;
  ParseError error;
  const StrDescriptor name = d("onclick");
  const StrDescriptor parameters[] = {d("event")};
  ASSERT_TRUE(engine.parse_text(d("x = 20; return x + 1"), text, error, &name, parameters, 1));
  QLVInterpretHeap heap;
  QLVInterpretRef global;
  ASSERT_EQ(engine.prepare_global_scope(heap, global, nullptr), 0);
  QLVInterpretScopeChain chain;
  // The chain needs its heap before an object is pushed, since references mean something only
  // within a heap.
  chain.set_heap(&heap);
  ASSERT_EQ(chain.push_object(global, true), 0);
  QLVInterpretRef result;
  ASSERT_EQ(engine.execute(text, chain, heap, QLVInterpretRef(), &name, &result), 0);
  int32_t value = 0;
  ASSERT_EQ(heap.integer_from(result, value), 0);
  EXPECT_EQ(value, 21);
  // The function's member was emptied after the call.
  auto* object = static_cast<QLVInterpretObject*>(heap.get_object(global)->object);
  SUnifiedIdentifier id;
  id.set_name(name);
  QLVIObject member;
  // The name is still found without creating it, so the member itself stays; reading it gives 7,
  // as for a member that has no value.
  ASSERT_EQ(object->find_member(id, member, false), 0);
  QLVInterpretRef read;
  EXPECT_EQ(object->get_state(member, heap, read, REF_EMPTY), 7);
  // The result belongs to the caller and is released here. Then the chain lets go, the members are
  // dropped to break cycles, and the test's own reference goes last.
  heap.remove_reference(result);
  chain.empty();
  object->empty();
  heap.remove_reference(global);
}

// Records messages instead of showing them; the texts pile up in order, while flags and type keep
// those of the latest call.
class FakeBox : public IMessageBox {
 public:
  void message_box(uint32_t flags, const StrDescriptor& text, EMsgBoxType type) override {
    shown.push_back(text.cpp_str());
    last_flags = flags;
    last_type = type;
  }
  std::vector<std::string> shown;
  uint32_t last_flags = 0;
  EMsgBoxType last_type = MSGBOX_INFORMATION;
};

class FakeEnvironment : public IQLVReaderEnvironment {
 public:
  bool get_gui_string(StrDescriptor& out, uint32_t id) override {
    // 5030 supplies the pattern, where %1 takes the error text, %2 the function or "global text"
    // and %3 the line. 5031 supplies the text used for code 8.
    if (id == 5030)
      out = d("[%1] in %2 at %3");
    else if (id == 5031)
      out = d("no maths");
    else
      return false;
    return true;
  }
};

TEST(ScriptInterpreter, ErrorsAreReportedThroughTheEnvironment) {
  FakeBox box;
  FakeEnvironment environment;
  ScriptRunner runner;
  runner.engine.set_message_box(&box);
  runner.engine.set_environment(&environment);
  RuntimeErrorMsg message;
  message.code = 4;
  message.line = 3;
  message.member_name = d("foo");
  runner.engine.report_execution_error(message);
  message.code = 8;
  // The message is reused, so the member name must be cleared or it would carry over; the line
  // stays 3 for both reports.
  message.member_name.empty();
  message.function_name = d("f");
  runner.engine.report_execution_error(message);
  // Code 0 means no error: three reports leave two boxes.
  message.code = 0;
  runner.engine.report_execution_error(message);
  ASSERT_EQ(box.shown.size(), 2u);
  EXPECT_EQ(box.shown[0], "[Error: Member Unknown: foo] in global text at 3");
  EXPECT_EQ(box.shown[1], "[no maths] in f at 3");
  EXPECT_EQ(box.last_flags, 0xFFFFFFFFu);
  EXPECT_EQ(box.last_type, MSGBOX_ERROR);
  // Without an environment nothing is shown.
  runner.engine.set_environment(nullptr);
  // The code goes back to 4, since with 0 the box would stay silent even with an environment.
  message.code = 4;
  runner.engine.report_execution_error(message);
  EXPECT_EQ(box.shown.size(), 2u);
}

class ScriptInterpreterDates : public PinnedTimeZoneTest {};

TEST_F(ScriptInterpreterDates, TextsAndZones) {
  ScriptRunner runner;
  EXPECT_EQ(runner.run("new Date(0).toUTCString()"), "value Thu, 1 Jan 1970 00:00:00 UTC");
  EXPECT_EQ(runner.run("new Date(0).toString()"), "value Thu Jan 1 00:00:00 UTC+0000 1970");
  // A two-digit year counts from 1900, so 99 becomes 1999.
  EXPECT_EQ(runner.run("new Date(99, 0).getFullYear()"), "value 1999");
  EXPECT_EQ(runner.run("Date.parse('nonsense')"), "error 11 global text 0 ");
  EXPECT_EQ(runner.run("d = new Date(0); d.setTime(0 / 0); d.getDate()"), "value NaN");
  // In this POSIX notation UTC-1 lies one hour east of UTC, so midnight UTC reads 01:00. The
  // script's offset is then 60, where ECMAScript's getTimezoneOffset gives -60.
  set_zone("UTC-1");
  if (!kgConverterBuild) {
    EXPECT_EQ(runner.run("new Date(0).getTimeZoneOffset()"), "value 60");
    EXPECT_EQ(runner.run("new Date(0).toString()"), "value Thu Jan 1 01:00:00 UTC+0100 1970");
  }
}

}  // namespace
