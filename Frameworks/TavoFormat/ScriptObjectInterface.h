// The narrow face of the book-script engine that index record sets need:
// script values as counted 32-bit references into a heap, the member
// reference a script object is asked about, the operand stack of a method
// call, and ScriptableObject, the interface of every object a script can
// see. The script engine supplies the heap and the stack; record sets
// (RecordSet.h) implement ScriptableObject.
//
// QLVInterpretRef: bits 0-3 the kind (EInterpretRefType), bits 4-31 the slot
// index in that kind's table; 0xFFFFFFFF is the empty reference; kinds 6, 7
// and 15 have no slot.
//
// Results of every operation are run-time error codes: 0 success, 1 failure
// (out of memory), 4 member unknown, 6 cannot set, 7 could not get value,
// 9 invalid type for requested action, 15 not yet implemented, 28 exception
// not handled.
//
// Thread safety: one thread at a time, as the heap.
#pragma once

#include <cstdint>

#include "Foundation/StrDescriptor.h"

// Kept apart from the script engine's own declarations of the same names
// until the record sets use the engine.
namespace record_script {

using QLVInterpretRef = uint32_t;

enum EInterpretRefType : uint32_t {
  IRT_BOOLEAN = 0,
  IRT_NUMBER = 1,
  IRT_OBJECT = 2,
  IRT_INT32 = 3,
  IRT_STRING = 4,
  IRT_WORD = 6,
  IRT_UNDEFINED = 7,
  IRT_EMPTY = 15,
};

constexpr QLVInterpretRef kEmptyReference = 0xFFFFFFFFu;
constexpr QLVInterpretRef kUndefinedReference = IRT_UNDEFINED;

inline EInterpretRefType f_reference_kind(QLVInterpretRef reference) {
  return static_cast<EInterpretRefType>(reference & 0xF);
}

// Run-time error codes used by host objects.
enum EScriptError : int32_t {
  SCRIPT_OK = 0,
  SCRIPT_FAILURE = 1,
  SCRIPT_UNKNOWN_MEMBER = 4,
  SCRIPT_CANNOT_SET = 6,
  SCRIPT_CANNOT_GET = 7,
  SCRIPT_INVALID_TYPE = 9,
  SCRIPT_NOT_IMPLEMENTED = 15,
  SCRIPT_EXCEPTION = 28,
};

enum EHeapAction : int32_t {
  HEAP_ATTACH = 0,
  HEAP_RELEASE = 1,
};

class ScriptableObject;

// A member name: its text and its keyword code (a numeric member comes as
// the number with bit 31 set and an empty name).
struct SUnifiedIdentifier {
  static constexpr uint32_t kNumeric = 0x80000000u;
  StrDescriptor name;
  uint32_t code = 0;
};

// A reference to an object or to one of its members.
struct QLVIObject {
  static constexpr uint32_t kSelf = 0xFFFFFFFFu;
  uint32_t header = 0;
  ScriptableObject* object = nullptr;
  uint32_t member_index = kSelf;
  uint32_t member_code = 0;
  uint8_t variable = 0;
};

// The script heap, as host objects use it. Creation writes a new counted
// reference into out (which must be empty).
class QLVInterpretHeap {
 public:
  virtual ~QLVInterpretHeap() = default;
  virtual int32_t create_boolean_value(bool value, QLVInterpretRef& out) = 0;
  virtual int32_t create_int32_value(int32_t value, QLVInterpretRef& out) = 0;
  virtual int32_t create_string_value(const StrDescriptor& text, QLVInterpretRef& out) = 0;
  // A new object slot holding object (which receives HEAP_ATTACH).
  virtual int32_t create_object_value(ScriptableObject* object, QLVInterpretRef& out) = 0;
  // Releases the reference (the object of the last slot holding it
  // receives HEAP_RELEASE) and empties it.
  virtual int32_t remove_reference(QLVInterpretRef& reference) = 0;
  // The object of an object slot; null for other values or a null object.
  virtual ScriptableObject* get_object(QLVInterpretRef reference) const = 0;
  // The text of a value (unquoted or quoted).
  virtual int32_t string_from(QLVInterpretRef reference, StrDescriptor& out, bool quoted) = 0;
};

// The operand stack of a method call: depth 0 is the top; the first of n
// arguments lies at depth n - 1.
class QLVInterpretStack {
 public:
  virtual ~QLVInterpretStack() = default;
  virtual QLVInterpretRef peek(uint32_t depth) const = 0;
  virtual QLVInterpretHeap& get_heap() = 0;
};

class ScriptableObject {
 public:
  virtual ~ScriptableObject() = default;
  // 0 host object, 1 script function, 2 plain script object.
  virtual uint32_t get_type() const { return 0; }
  virtual int32_t find_member(const SUnifiedIdentifier&, QLVIObject&, bool) const {
    return SCRIPT_UNKNOWN_MEMBER;
  }
  virtual int32_t enumerate_members(const QLVIObject&, uint32_t, QLVIObject&, QLVIObject&,
                                    StrDescriptor&, bool) {
    return SCRIPT_UNKNOWN_MEMBER;
  }
  virtual int32_t execute_method(QLVIObject&, uint32_t, QLVInterpretStack&, QLVInterpretRef&) {
    return SCRIPT_INVALID_TYPE;
  }
  virtual int32_t set_state(QLVIObject&, QLVInterpretHeap&, QLVInterpretRef) {
    return SCRIPT_CANNOT_SET;
  }
  virtual int32_t get_state(const QLVIObject&, QLVInterpretHeap&, QLVInterpretRef&,
                            EInterpretRefType) const {
    return SCRIPT_CANNOT_GET;
  }
  virtual bool can_cast_to(uint32_t) const { return false; }
  virtual void heap_action(EHeapAction, QLVInterpretHeap&) {}
};

}  // namespace record_script

using namespace record_script;  // NOLINT: stand-in names for the record sets
