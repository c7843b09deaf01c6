// Script values as references, member references, and the interface of
// every object a book script can see.
//
// QLVInterpretRef is one 32-bit word: bits 0-3 the kind, bits 4-31 the slot
// index in that kind's table of the heap (QLVInterpretHeap.h). Kinds 0-4
// have slots and are reference-counted; a word reference (6) carries a word
// code in the index bits; undefined (7) and empty (15, the word 0xFFFFFFFF)
// carry nothing. Two references are equal when their kinds are equal and
// either the kind has no index (7, 15) or the indexes are equal.
//
// QLVIObject names an object or one member of it: the object (may be null),
// the member index (kSelf: the object itself), the member code (a word code
// of a built-in member, 0 for none; a code with bit 31 set is a numeric
// member) and the variable flag. An object slot of the heap is laid out as a
// QLVIObject whose header word is the slot's count; assigning a QLVIObject
// copies the four fields and leaves the header alone.
//
// ScriptableObject: the virtual operations every object answers, with the
// answers of the base class (run-time error codes of the interpreter: 0
// success, 1 out of memory, 4 member unknown, 6 could not set, 7 could not
// get, 9 invalid type ...).
//
// Thread safety: none; one thread uses a heap and its objects at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Foundation/Memory.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/JavaScriptWords.h"

class QLVInterpretHeap;
class QLVInterpretStack;

enum EInterpretRefType : uint32_t {
  REF_BOOLEAN = 0,
  REF_NUMBER = 1,
  REF_OBJECT = 2,
  REF_INT32 = 3,
  REF_STRING = 4,
  REF_WORD = 6,
  REF_UNDEFINED = 7,
  REF_EMPTY = 15,
};

// Kinds that have a slot in the heap.
inline constexpr uint32_t kSlotKinds = 5;

class QLVInterpretRef {
 public:
  static constexpr uint32_t kEmptyWord = 0xFFFFFFFFu;

  QLVInterpretRef() = default;
  static QLVInterpretRef make(EInterpretRefType kind, uint32_t index) {
    return QLVInterpretRef((index << 4) | kind);
  }
  static QLVInterpretRef undefined() { return QLVInterpretRef(REF_UNDEFINED); }
  static QLVInterpretRef word(uint32_t code) { return make(REF_WORD, code); }
  static QLVInterpretRef from_word(uint32_t raw) { return QLVInterpretRef(raw); }

  EInterpretRefType kind() const { return static_cast<EInterpretRefType>(word_ & 0xF); }
  uint32_t index() const { return word_ >> 4; }
  uint32_t raw() const { return word_; }
  bool is_empty() const { return word_ == kEmptyWord; }
  bool has_slot() const { return kind() < kSlotKinds; }
  // Forgets the value without releasing it (for references moved away).
  void clear() { word_ = kEmptyWord; }

  bool operator==(const QLVInterpretRef& other) const {
    if (kind() != other.kind()) return false;
    return kind() == REF_UNDEFINED || kind() == REF_EMPTY || index() == other.index();
  }

 private:
  explicit QLVInterpretRef(uint32_t raw) : word_(raw) {}
  uint32_t word_ = kEmptyWord;
};

class ScriptableObject;

struct QLVIObject {
  static constexpr uint32_t kSelf = 0xFFFFFFFFu;
  static constexpr uint32_t kNumericMember = 0x80000000u;

  uint32_t header = 0;  // the slot's count inside the heap; nothing outside
  ScriptableObject* object = nullptr;
  uint32_t member_index = kSelf;
  uint32_t member_code = 0;
  uint8_t variable = 0;

  QLVIObject() = default;
  QLVIObject(ScriptableObject* o, uint32_t index, uint32_t code, uint8_t is_variable)
      : object(o), member_index(index), member_code(code), variable(is_variable) {}
  QLVIObject(const QLVIObject& other) { *this = other; }
  QLVIObject& operator=(const QLVIObject& other) {
    object = other.object;
    member_index = other.member_index;
    member_code = other.member_code;
    variable = other.variable;
    return *this;
  }
  // Names a member rather than the object itself.
  bool is_member() const { return member_index != kSelf || member_code != 0; }
};

// Native kinds that can_cast_to asks about (host objects define more).
enum ENativeScriptableObjectType : int32_t {
  NSOT_NONE = 0,
};

enum EHeapAction : int32_t {
  HEAP_ATTACH = 0,
  HEAP_RELEASE = 1,
};

class ScriptableObject {
 public:
  enum EObjectType : int32_t {
    TYPE_HOST = 0,
    TYPE_FUNCTION = 1,  // QLVJavaScriptFunction
    TYPE_OBJECT = 2,    // QLVInterpretObject
  };

  ScriptableObject() = default;
  ScriptableObject(const ScriptableObject&) = delete;
  ScriptableObject& operator=(const ScriptableObject&) = delete;
  virtual ~ScriptableObject() = default;

  virtual int32_t get_type() const { return TYPE_HOST; }
  // Finds the member of that name; create asks to add a missing variable.
  virtual int32_t find_member(const SUnifiedIdentifier& name, QLVIObject& member,
                              bool create) const;
  // The index-th member and its name.
  virtual int32_t enumerate_members(const QLVIObject& self, uint32_t index, const QLVIObject& base,
                                    QLVIObject& member, StrDescriptor& name, bool flag);
  // Calls the member with the top count operands as arguments (first
  // argument deepest); leaves them on the stack.
  [[nodiscard]] virtual int32_t execute_method(const QLVIObject& member, uint32_t count,
                                               QLVInterpretStack& stack, QLVInterpretRef& result);
  [[nodiscard]] virtual int32_t set_state(const QLVIObject& member, QLVInterpretHeap& heap,
                                          const QLVInterpretRef& value);
  // Reads a member (or, for the object itself, its primitive value) into
  // out, preferably of the wanted kind (REF_EMPTY: no preference).
  virtual int32_t get_state(const QLVIObject& member, QLVInterpretHeap& heap, QLVInterpretRef& out,
                            EInterpretRefType wanted) const;
  virtual bool can_cast_to(ENativeScriptableObjectType type) const;
  // HEAP_ATTACH each time a new object slot starts to hold the object;
  // HEAP_RELEASE once, when the last one is freed or the heap goes.
  virtual void heap_action(EHeapAction action, QLVInterpretHeap& heap);
};
