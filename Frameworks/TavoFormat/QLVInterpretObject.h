// QLVInterpretObject: the plain script object with named members (the
// global object, function activation objects, objects made by scripts, the
// built-in Object function, and the base of some host objects), and
// QLVJavaScriptFunction, a function defined by script text.
//
// Members: member i has name i and value i; names compare byte for byte.
// A member created by a lookup starts empty (reading it gives 7) unless
// the lookup-creates-undefined flag is set (it starts undefined).
//
// Ownership: an object made by the heap (new_owned) is owned by the heap
// and deletes itself on HEAP_RELEASE; a default-constructed one lives as
// long as its owner. Member values are counted references into the bound
// heap, released by empty() and the destructor. A function object holds a
// count on its compiled text and a copy of its defining scope chain.
//
// Thread safety: none.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/CombStorageSV.h"
#include "TavoFormat/QLVInterpretScopeChain.h"
#include "TavoFormat/ScriptableObject.h"

class QLVInterpretText;

class QLVInterpretObject : public ScriptableObject, public FAllocated {
 public:
  // No heap until attached, not owned (base of the reader's classes).
  QLVInterpretObject();
  // Bound to the heap and owned by it.
  explicit QLVInterpretObject(QLVInterpretHeap& heap);
  // The script's Object function: owned, answers only its call member.
  explicit QLVInterpretObject(bool function);
  ~QLVInterpretObject() override;

  // A new heap-owned object (null when out of memory).
  static QLVInterpretObject* new_owned(QLVInterpretHeap& heap);

  int32_t get_type() const override { return TYPE_OBJECT; }
  int32_t find_member(const SUnifiedIdentifier& name, QLVIObject& member,
                      bool create) const override;
  int32_t enumerate_members(const QLVIObject& self, uint32_t index, const QLVIObject& base,
                            QLVIObject& member, StrDescriptor& name, bool flag) override;
  [[nodiscard]] int32_t execute_method(const QLVIObject& member, uint32_t count,
                                       QLVInterpretStack& stack, QLVInterpretRef& result) override;
  [[nodiscard]] int32_t set_state(const QLVIObject& member, QLVInterpretHeap& heap,
                                  const QLVInterpretRef& value) override;
  int32_t get_state(const QLVIObject& member, QLVInterpretHeap& heap, QLVInterpretRef& out,
                    EInterpretRefType wanted) const override;
  void heap_action(EHeapAction action, QLVInterpretHeap& heap) override;

  // Adds a member (value undefined). An existing name: nothing without
  // redeclare; with it a new member of that name is appended and the old
  // one's name emptied. False for an empty name or when out of memory.
  [[nodiscard]] bool add_variable(const StrDescriptor& name, bool redeclare);
  // Releases every member value and destroys the names.
  void empty();

  uint32_t member_count() const { return values_.get_count(); }
  const StrDescriptor& member_name(uint32_t i) const { return names_[i]; }
  QLVInterpretRef member_value(uint32_t i) const;

  void set_lookup_creates_undefined(bool on) { lookup_creates_undefined_ = on; }
  void set_activation(bool on) { activation_ = on; }
  bool is_activation() const { return activation_; }
  bool is_function() const { return function_; }
  QLVInterpretHeap* get_heap() const { return heap_; }

 private:
  CombStorage<StrDescriptor> names_;
  CombStorageSV values_;  // of QLVInterpretRef
  bool lookup_creates_undefined_ = false;
  bool function_ = false;
  bool activation_ = false;
  QLVInterpretHeap* heap_ = nullptr;
  bool owned_ = false;
};

class QLVJavaScriptFunction : public ScriptableObject, public FAllocated {
 public:
  QLVJavaScriptFunction() = default;
  ~QLVJavaScriptFunction() override;

  int32_t get_type() const override { return TYPE_FUNCTION; }
  // Takes a count on text (dropping the old one), keeps entry and name and
  // copies the chain (each entry counted). 1 when out of memory.
  [[nodiscard]] int32_t set_function_definition(QLVInterpretText* text, uint32_t entry,
                                                const QLVInterpretScopeChain& chain,
                                                const StrDescriptor& name);
  // 1 without a text; else the state runs the function's range.
  int32_t get_instruction_list(SQLVInterpretES& state) const;
  // 1 without a text; else builds the call's chain (see
  // QLVInterpretText::prepare_scope_chain).
  [[nodiscard]] int32_t prepare_scope_chain(QLVInterpretStack& stack, uint32_t argument_count,
                                            QLVInterpretScopeChain& chain) const;
  int32_t find_member(const SUnifiedIdentifier& name, QLVIObject& member,
                      bool create) const override;
  int32_t get_state(const QLVIObject& member, QLVInterpretHeap& heap, QLVInterpretRef& out,
                    EInterpretRefType wanted) const override;
  void heap_action(EHeapAction action, QLVInterpretHeap& heap) override;

  const StrDescriptor& get_name() const { return name_; }
  uint32_t get_entry() const { return entry_; }

 private:
  StrDescriptor name_;
  QLVInterpretText* text_ = nullptr;  // one count held
  uint32_t entry_ = 0;
  QLVInterpretScopeChain chain_;
};
