// The scope chain, the operand stack and the execution state of the book
// script engine.
//
// QLVInterpretScopeChain: object values from the outermost scope (first
// pushed) to the innermost; names are looked up from the innermost out,
// and a name no scope knows becomes a member of the innermost scope.
//
// QLVInterpretStack: the operand stack (the top is the last element) and
// the frames, the saved execution states of the callers of script
// functions: calls never recurse on the machine stack.
//
// SQLVInterpretES: the execution state of one level (the top level, a
// function call or an eval): the compiled text and the range being run,
// this, the level's scope chain, its name and line for messages.
//
// Ownership: chains, stacks and states hold counted references into their
// heap and release them when emptied or destroyed; a state holds a count on
// its text. Failure: 1 when out of memory, 22 for too few operands. Thread
// safety: none.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/CombStorageSV.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/ScriptableObject.h"

class QLVInterpretHeap;
class QLVInterpretText;

class QLVInterpretScopeChain {
 public:
  QLVInterpretScopeChain();
  ~QLVInterpretScopeChain() { empty(); }
  QLVInterpretScopeChain(const QLVInterpretScopeChain&) = delete;
  QLVInterpretScopeChain& operator=(const QLVInterpretScopeChain&) = delete;

  void set_heap(QLVInterpretHeap* heap) { heap_ = heap; }
  QLVInterpretHeap* get_heap() const { return heap_; }
  // Appends a counted copy of the reference; global makes it the global
  // entry. 1 when out of memory.
  [[nodiscard]] int32_t push_object(const QLVInterpretRef& ref, bool global);
  // Wraps the object in a new object value and pushes it; the chain holds
  // the only count.
  [[nodiscard]] int32_t push_object(ScriptableObject* object, bool global);
  // The object of the innermost entry; null when the chain is empty.
  ScriptableObject* get_activation_object() const;
  // Looks name up from the innermost scope out (scopes answering 4 are
  // passed); a name no scope knows is created in the innermost scope. out
  // receives a new object value for the member found. 4 on an empty chain,
  // 1 when out of memory, or the first other answer of a scope.
  int32_t find_member(const SUnifiedIdentifier& name, QLVInterpretRef& out);
  // Becomes a counted copy of other (nothing when other is this chain).
  [[nodiscard]] int32_t copy(const QLVInterpretScopeChain& other);
  // Takes over other's heap, entries and global index; other is left with
  // no heap, no entries and global index -1.
  void move_from(QLVInterpretScopeChain& other);
  void empty();

  uint32_t size() const { return entries_.get_count(); }
  QLVInterpretRef entry(uint32_t i) const;
  int32_t global_index() const { return global_; }

 private:
  CombStorageSV entries_;  // of QLVInterpretRef
  int32_t global_ = -1;
  QLVInterpretHeap* heap_ = nullptr;
};

struct SQLVInterpretES {
  QLVInterpretText* text = nullptr;
  int32_t position = 0;
  uint32_t end = 0;
  int32_t argument_count = 0;
  bool keep_completion = true;
  bool constructor = false;
  QLVInterpretRef this_ref;
  QLVInterpretScopeChain scope_chain;
  uint32_t stack_depth = 0;
  uint32_t line = 0;
  StrDescriptor name;
  QLVInterpretText* text_hold = nullptr;  // one count held
  QLVInterpretHeap* heap = nullptr;

  SQLVInterpretES() = default;
  ~SQLVInterpretES() { reset(); }
  SQLVInterpretES(const SQLVInterpretES&) = delete;
  SQLVInterpretES& operator=(const SQLVInterpretES&) = delete;

  void set_heap(QLVInterpretHeap* h) {
    heap = h;
    scope_chain.set_heap(h);
  }
  // Holds text (a count taken, the old one dropped).
  void hold_text(QLVInterpretText* held);
  // Takes over other's state; other is reset to its initial values.
  void move_from(SQLVInterpretES& other);
  // Releases this, the text count, the chain and the name; initial values.
  void reset();
};

class QLVInterpretStack {
 public:
  QLVInterpretStack();
  ~QLVInterpretStack() { empty(); }
  QLVInterpretStack(const QLVInterpretStack&) = delete;
  QLVInterpretStack& operator=(const QLVInterpretStack&) = delete;

  void set_heap(QLVInterpretHeap* heap) { heap_ = heap; }
  QLVInterpretHeap* get_heap() const { return heap_; }
  // True when at least n operands are on the stack; else sets error to 22
  // unless it holds a code already.
  bool has_enough_for(uint32_t n, int32_t& error) const;
  // Moves the reference onto the top (ref becomes empty); when no room can
  // be had it is released instead and 1 given.
  [[nodiscard]] int32_t push_data_ref(QLVInterpretRef& ref);
  // Removes the top n operands; with out, out[n-1] receives the old top and
  // out[0] the deepest, each moved (what out held is released).
  void pop(QLVInterpretRef* out, uint32_t n);
  uint32_t size() const { return operands_.get_count(); }
  // Operand i from the bottom; from_top(0) is the top.
  QLVInterpretRef at(uint32_t i) const;
  QLVInterpretRef from_top(uint32_t i) const { return at(size() - 1 - i); }
  QLVInterpretRef& slot(uint32_t i);

  // Saves a state as a frame (state is left reset); 1 when no room.
  [[nodiscard]] int32_t push_function(SQLVInterpretES& state);
  // False without a frame; else releases state.argument_count + 1
  // operands, moves the top frame into state and drops the frame.
  bool pop_function(SQLVInterpretES& state);
  uint32_t frame_count() const { return frames_used_; }
  // Destroys every frame and releases every operand.
  void empty();

 private:
  CombStorageSV operands_;  // of QLVInterpretRef
  CombStorage<SQLVInterpretES> frames_;
  uint32_t frames_used_ = 0;
  QLVInterpretHeap* heap_ = nullptr;
};
