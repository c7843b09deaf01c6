// Script objects, scope chains, the operand stack and execution states:
// lookups that create members, redeclaration, the Object function, function
// objects and the call's scope chain, pop order, frames, and states moved.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/Memory.h"
#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVInterpretObject.h"
#include "TavoFormat/QLVInterpretScopeChain.h"
#include "TavoFormat/QLVInterpretText.h"
#include "TavoFormat/QLVJavaScript.h"
#include "TavoFormat/QLVJavaScriptString.h"

namespace {

// Objects, scope chains, the operand stack and saved call states are driven by hand on one heap,
// the way the interpreter would use them. The tests follow references as they pass between these
// parts: a push on the stack gives a reference away, a pop into an array hands it back, and a
// chain holds its own. A test must release what it still owns, because the fixture's teardown
// expects the heap to have no live values. Several tests check error codes: 4 for an unknown
// member and 7 for one read before it has a value.
StrDescriptor d(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}

SUnifiedIdentifier id(const std::string& name) {
  SUnifiedIdentifier i;
  i.set_name(d(name));
  return i;
}

// Chain and stack get the heap before each test and are emptied after it; a reference forgotten by
// a test then shows up as a live count above 0.
class ScriptObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    chain.set_heap(&heap);
    stack.set_heap(&heap);
  }
  void TearDown() override {
    chain.empty();
    stack.empty();
    for (EInterpretRefType kind : {REF_BOOLEAN, REF_NUMBER, REF_OBJECT, REF_INT32, REF_STRING})
      EXPECT_EQ(heap.live_count(kind), 0u) << kind;
  }
  // A new heap object pushed on the chain; its object.
  QLVInterpretObject* push_scope(bool global) {
    QLVInterpretRef value;
    EXPECT_EQ(heap.create_object(value), 0);
    QLVInterpretObject* object = static_cast<QLVInterpretObject*>(heap.get_object(value)->object);
    EXPECT_EQ(chain.push_object(value, global), 0);
    // The chain has its own reference by now, so this one is dropped. The returned pointer is
    // borrowed and stays valid while something else, normally the chain, holds the object.
    heap.remove_reference(value);
    return object;
  }
  // The stack takes over the reference, so a caller must not remove it afterwards. A failed ASSERT
  // leaves this helper but not the calling test.
  void push(QLVInterpretRef value) { ASSERT_EQ(stack.push_data_ref(value), 0); }

  // Declared first, the heap is destroyed last, after the chain and stack that refer to it.
  QLVInterpretHeap heap;
  QLVInterpretScopeChain chain;
  QLVInterpretStack stack;
};

TEST_F(ScriptObjects, UnknownNameBecomesAMemberOfTheInnermostScope) {
  QLVInterpretObject* global = push_scope(true);
  QLVInterpretObject* activation = push_scope(false);
  activation->set_activation(true);
  QLVInterpretRef found;
  // Neither scope knows the name, so the lookup succeeds by adding it to the activation object;
  // the global object stays empty.
  ASSERT_EQ(chain.find_member(id("fresh"), found), 0);
  EXPECT_EQ(activation->member_count(), 1u);
  EXPECT_EQ(global->member_count(), 0u);
  const QLVIObject* member = heap.get_object(found);
  EXPECT_EQ(member->object, activation);
  // Read before any assignment: 7; with the flag: undefined.
  QLVInterpretRef value;
  EXPECT_EQ(member->object->get_state(*member, heap, value, REF_EMPTY), 7);
  heap.remove_reference(found);
  // With this flag, a member made by a lookup starts as undefined, so reading it succeeds where
  // the earlier read gave 7.
  global->set_lookup_creates_undefined(true);
  QLVIObject created;
  ASSERT_EQ(global->find_member(id("loose"), created, true), 0);
  ASSERT_EQ(global->get_state(created, heap, value, REF_EMPTY), 0);
  EXPECT_EQ(value.kind(), REF_UNDEFINED);
  // A name an outer scope knows is found there.
  QLVInterpretRef outer;
  // The search reaches the global object before anything is created, so the activation object gets
  // no second "loose".
  ASSERT_EQ(chain.find_member(id("loose"), outer), 0);
  EXPECT_EQ(heap.get_object(outer)->object, global);
  heap.remove_reference(outer);
  // An empty chain knows nothing.
  QLVInterpretScopeChain empty;
  empty.set_heap(&heap);
  // Without a scope there is nowhere to create the member, hence code 4.
  EXPECT_EQ(empty.find_member(id("x"), outer), 4);
}

// The second argument of add_variable decides what a repeated name does: false keeps the existing
// member, true adds another that hides it.
TEST_F(ScriptObjects, MembersAndRedeclaration) {
  QLVInterpretObject* object = push_scope(false);
  ASSERT_TRUE(object->add_variable(d("x"), false));
  QLVIObject x;
  ASSERT_EQ(object->find_member(id("x"), x, false), 0);
  QLVInterpretRef five;
  ASSERT_EQ(heap.create_int32_value(5, five), 0);
  ASSERT_EQ(object->set_state(x, heap, five), 0);
  heap.remove_reference(five);
  // Redeclaring x succeeds but adds nothing, so the count stays at 1.
  EXPECT_TRUE(object->add_variable(d("x"), false));
  EXPECT_EQ(object->member_count(), 1u);
  ASSERT_TRUE(object->add_variable(d("x"), true));
  EXPECT_EQ(object->member_count(), 2u);
  QLVIObject again;
  ASSERT_EQ(object->find_member(id("x"), again, false), 0);
  // Two members are now called x, and the lookup gives the newer one at index 1. It reads as
  // undefined, not as the 5 stored in the first.
  EXPECT_EQ(again.member_index, 1u);
  QLVInterpretRef value;
  ASSERT_EQ(object->get_state(again, heap, value, REF_EMPTY), 0);
  EXPECT_EQ(value.kind(), REF_UNDEFINED);
  EXPECT_FALSE(object->add_variable(StrDescriptor(), false));
  // A member handle, a code, or the object itself are refused.
  QLVIObject itself(object, QLVIObject::kSelf, 0, 0);
  EXPECT_EQ(object->get_state(itself, heap, value, REF_EMPTY), 25);
  EXPECT_EQ(object->set_state(QLVIObject(object, 0, 7, 1), heap, value), 25);
  // This lookup worked at the top while x was blank. Now x already names a member, and the same
  // call answers 4.
  EXPECT_EQ(object->find_member(id("x"), x, false), 4);
  StrDescriptor name;
  QLVIObject enumerated;
  // Positions count from 0, so 1 is the second x, and 2 is past the end of the two members.
  ASSERT_EQ(object->enumerate_members(itself, 1, itself, enumerated, name, false), 0);
  EXPECT_EQ(name.cpp_str(), "x");
  EXPECT_EQ(object->enumerate_members(itself, 2, itself, enumerated, name, false), 4);
}

TEST_F(ScriptObjects, ObjectFunction) {
  // The raw pointer passes to the heap value behind holder; removing that reference at the end
  // lets the function object go.
  QLVInterpretObject* function = f_make<QLVInterpretObject>(true).release();
  QLVInterpretRef holder;
  ASSERT_EQ(heap.create_object_value(function, holder), 0);
  QLVIObject call;
  // The function object offers its call under a code, not a name, and an ordinary name is not
  // created on it.
  ASSERT_EQ(function->find_member(id("anything"), call, false), 4);
  SUnifiedIdentifier call_id;
  call_id.set_code(JSW_CALL);
  ASSERT_EQ(function->find_member(call_id, call, false), 0);

  // execute_method leaves its arguments on the stack, so the helper pops them, which also releases
  // them. A reference passed as argument is therefore used up by the call.
  auto run = [&](QLVInterpretRef argument, bool with, QLVInterpretRef& result) {
    if (with) push(argument);
    const int32_t r = function->execute_method(call, with ? 1 : 0, stack, result);
    stack.pop(nullptr, with ? 1 : 0);
    return r;
  };
  QLVInterpretRef result;
  ASSERT_EQ(run({}, false, result), 0);
  EXPECT_EQ(heap.get_object(result)->object->get_type(), ScriptableObject::TYPE_OBJECT);
  heap.remove_reference(result);

  QLVInterpretRef text;
  ASSERT_EQ(heap.create_string_value(d("abc"), text), 0);
  ASSERT_EQ(run(text, true, result), 0);
  const auto* string = dynamic_cast<QLVJavaScriptString*>(heap.get_object(result)->object);
  ASSERT_NE(string, nullptr);
  EXPECT_EQ(string->get_text().cpp_str(), "abc");

  QLVInterpretRef same;
  // The call uses up its argument, so a duplicate is passed; result must survive for the
  // comparison with back.
  heap.duplicate_reference(result, same);
  QLVInterpretRef back;
  ASSERT_EQ(run(same, true, back), 0);
  // An object passed in comes back as the same object, not wrapped again as the string was.
  EXPECT_TRUE(back == result);
  heap.remove_reference(back);
  heap.remove_reference(result);

  QLVInterpretRef number;
  ASSERT_EQ(heap.create_number_value(5.5, number), 0);
  // A number cannot be turned into an object here: the answer is 15 and the result stays empty.
  EXPECT_EQ(run(number, true, result), 15);
  EXPECT_TRUE(result.is_empty());
  QLVInterpretRef a, b;
  ASSERT_EQ(heap.create_int32_value(1, a), 0);
  ASSERT_EQ(heap.create_int32_value(2, b), 0);
  push(a);
  push(b);
  // More than one argument gives 13. The two values are still on the stack and must be popped.
  EXPECT_EQ(function->execute_method(call, 2, stack, result), 13);
  stack.pop(nullptr, 2);
  heap.remove_reference(holder);
}

TEST_F(ScriptObjects, StackPopOrderAndFrames) {
  for (int32_t v : {1, 2, 3}) {
    QLVInterpretRef r;
    ASSERT_EQ(heap.create_int32_value(v, r), 0);
    push(r);
  }
  int32_t error = 0;
  EXPECT_TRUE(stack.has_enough_for(3, error));
  // Three values cannot serve four operands, and the reason is left in error as 22.
  EXPECT_FALSE(stack.has_enough_for(4, error));
  EXPECT_EQ(error, 22);
  QLVInterpretRef out[3];
  // The array keeps push order, so out[2] is the former top of the stack. The popped references
  // now belong to the test.
  stack.pop(out, 3);
  EXPECT_EQ(static_cast<SInt32Slot*>(heap.get_value(out[2]))->value, 3);
  EXPECT_EQ(static_cast<SInt32Slot*>(heap.get_value(out[0]))->value, 1);
  for (QLVInterpretRef& r : out) heap.remove_reference(r);

  // A frame saves a state; popping it back drops the callee and arguments.
  SQLVInterpretES caller;
  caller.set_heap(&heap);
  caller.name = d("caller");
  caller.line = 7;
  ASSERT_EQ(heap.create_object(caller.this_ref), 0);
  // Saving moves the state into the frame: this_ref and name are empty afterwards, so the
  // reference has one owner and is not released twice.
  ASSERT_EQ(stack.push_function(caller), 0);
  EXPECT_TRUE(caller.this_ref.is_empty());
  EXPECT_TRUE(caller.name.is_empty());
  QLVInterpretRef callee, argument;
  ASSERT_EQ(heap.create_int32_value(0, callee), 0);
  ASSERT_EQ(heap.create_int32_value(1, argument), 0);
  push(callee);
  push(argument);
  SQLVInterpretES callee_state;
  callee_state.set_heap(&heap);
  // The count tells pop_function how many arguments lie above the callee. With 1 it drops two
  // values, then restores the caller's state from the frame below them.
  callee_state.argument_count = 1;
  ASSERT_TRUE(stack.pop_function(callee_state));
  EXPECT_EQ(stack.size(), 0u);
  EXPECT_EQ(callee_state.name.cpp_str(), "caller");
  EXPECT_EQ(callee_state.line, 7u);
  // With no frame left, the call answers false.
  EXPECT_FALSE(stack.pop_function(callee_state));
  // The restored state owns the caller's this_ref again, so it must be reset before teardown
  // counts live objects.
  callee_state.reset();
}

TEST_F(ScriptObjects, ChainCopyAndStateMove) {
  push_scope(true);
  push_scope(false);
  // Copying a chain onto itself must change nothing; emptying the target first would lose both
  // scopes.
  EXPECT_EQ(chain.copy(chain), 0);
  EXPECT_EQ(chain.size(), 2u);
  EXPECT_EQ(chain.global_index(), 0);
  SQLVInterpretES from;
  from.set_heap(&heap);
  ASSERT_EQ(from.scope_chain.copy(chain), 0);
  SQLVInterpretES to;
  // A move empties the source and puts its global index back to -1, so it no longer names a scope
  // it does not have.
  to.move_from(from);
  EXPECT_EQ(to.scope_chain.size(), 2u);
  EXPECT_EQ(to.scope_chain.global_index(), 0);
  EXPECT_EQ(from.scope_chain.size(), 0u);
  EXPECT_EQ(from.scope_chain.global_index(), -1);
  EXPECT_TRUE(from.keep_completion);
  EXPECT_FALSE(from.constructor);
  to.reset();
}

// Follows a function from parsing through its object to the scope chain of one call.
TEST_F(ScriptObjects, FunctionCallChain) {
  QLVInterpretText* text = QLVInterpretText::create();
  ASSERT_NE(text, nullptr);
  text->add_ref();
  ParseError error;
  QLVJavaScript engine;
  ASSERT_TRUE(engine.parse_text(d("function f(a, b) { var v; } var top"), *text, error, nullptr));
  QLVInterpretObject* global = push_scope(true);
  // Filling the global object turns declarations into members, here f at index 0 and top at 1. The
  // variable v belongs to f and does not appear.
  ASSERT_EQ(text->fill_activation_object(global, chain, heap), 0);
  ASSERT_EQ(global->member_count(), 2u);
  EXPECT_EQ(global->member_name(0).cpp_str(), "f");
  EXPECT_EQ(global->member_name(1).cpp_str(), "top");
  // This reference is borrowed from the member, so it is not removed later.
  QLVInterpretRef f = global->member_value(0);
  auto* function = dynamic_cast<QLVJavaScriptFunction*>(heap.get_object(f)->object);
  ASSERT_NE(function, nullptr);
  // One reference is the test's own, the other is held by the function object, which needs the
  // text to run.
  EXPECT_EQ(text->get_reference_count(), 2u);

  // A call with three arguments: two bound, the third dropped.
  for (int32_t v : {10, 20, 30}) {
    QLVInterpretRef r;
    ASSERT_EQ(heap.create_int32_value(v, r), 0);
    push(r);
  }
  QLVInterpretScopeChain call;
  // The call chain is the function's own chain plus a new activation object, hence size 2.
  // Parameters come first and take the arguments in order, so b gets 20; the local v follows and
  // starts undefined.
  ASSERT_EQ(function->prepare_scope_chain(stack, 3, call), 0);
  EXPECT_EQ(call.size(), 2u);
  auto* activation = static_cast<QLVInterpretObject*>(call.get_activation_object());
  ASSERT_TRUE(activation->is_activation());
  ASSERT_EQ(activation->member_count(), 3u);  // a, b, v
  EXPECT_EQ(activation->member_name(1).cpp_str(), "b");
  EXPECT_EQ(static_cast<SInt32Slot*>(heap.get_value(activation->member_value(1)))->value, 20);
  EXPECT_EQ(activation->member_value(2).kind(), REF_UNDEFINED);
  SQLVInterpretES state;
  state.set_heap(&heap);
  ASSERT_EQ(function->get_instruction_list(state), 0);
  // The state receives the range of instructions of function 0 in the text, which is f.
  EXPECT_EQ(state.end, text->function(0).end);
  state.reset();
  call.empty();
  // Binding did not take the arguments off the stack, so the caller drops all three.
  stack.pop(nullptr, 3);
  // The function's chain holds the global object that holds the function:
  // a cycle, which the heap keeps until it goes unless broken.
  global->empty();
  // The test's own reference goes after the global object has been emptied, and with it the
  // function object that also held the text.
  text->release();
}

}  // namespace
