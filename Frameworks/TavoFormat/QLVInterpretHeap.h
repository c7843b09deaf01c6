// QLVInterpretHeap: the value store of one book-script environment.
//
// Every value a script computes or a host hands to a script lives in one of
// five typed tables (boolean, number, object, int32, string; blocks of 32,
// 16, 8, 16 and 16 slots); everything else holds values through
// QLVInterpretRef words (ScriptableObject.h). A slot starts with its
// reference count; a free slot's count word holds the next free slot of its
// table (-1 ends the list). Slots never move while further values are
// created: a slot address stays valid until that slot is freed or its table
// is wiped.
//
// Invariants: every reference of kinds 0-4 counts once in its slot's count
// and once in its kind's live counter; an object slot's object pointer is
// null in every free slot; when a kind's live counter falls to 0 its whole
// table is freed and its free list emptied.
//
// Objects: a new object slot holding an object sends it HEAP_ATTACH; when
// the last object slot holding an object is freed (or the heap is
// destroyed) the object gets one HEAP_RELEASE. There is no collector:
// values that refer to each other in a cycle stay until the heap goes.
//
// Limits: the heap refuses (result 1, as when memory runs out) a value
// past the value limit of its kind, and string values whose live texts
// would pass the text limit, so that a runaway script (s = s + s) stops with
// an error instead of exhausting the machine. set_limits changes both.
//
// Failure: operations return a run-time error code (0 success; 1 out of
// memory or over a limit, or a text that is not an integer for
// integer_from; 7 an object that gives no value; 12 a conversion that does
// not come to an end; 26 a conversion the heap cannot make). A failed
// creation leaves the output empty and the heap unchanged; a failed
// conversion leaves the converted value unchanged. Output references must
// be empty on entry unless an operation says otherwise.
//
// Thread safety: none; one thread uses a heap (and everything holding
// references into it) at a time.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/CombStorageSV.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/ScriptableObject.h"

struct SBooleanSlot {
  uint32_t count;
  uint8_t value;
};
struct SNumberSlot {
  uint32_t count;
  double value;
};
struct SInt32Slot {
  uint32_t count;
  int32_t value;
};
struct QLVIString {
  uint32_t count = 0;
  StrDescriptor text;
  uint32_t accounted = 0;  // bytes counted against the text limit
};

class QLVInterpretHeap {
 public:
  // Values of one kind alive at once.
  static constexpr uint32_t kDefaultValueLimit = 1u << 22;
  // Bytes of the texts of all live string values.
  static constexpr uint64_t kDefaultTextLimit = uint64_t{64} << 20;
  // Object values a conversion follows before it gives up (12).
  static constexpr uint32_t kMaxConversionDepth = 8;

  QLVInterpretHeap();
  // Each object still held gets one HEAP_RELEASE, then the tables go.
  ~QLVInterpretHeap();
  QLVInterpretHeap(const QLVInterpretHeap&) = delete;
  QLVInterpretHeap& operator=(const QLVInterpretHeap&) = delete;

  void set_limits(uint32_t values_per_kind, uint64_t text_bytes);
  // Whether live texts may grow by bytes more.
  bool text_fits(uint64_t bytes) const { return text_bytes_ + bytes <= text_limit_; }

  // ---- Creation ------------------------------------------------------------------
  [[nodiscard]] int32_t create_boolean_value(bool value, QLVInterpretRef& out);
  [[nodiscard]] int32_t create_number_value(double value, QLVInterpretRef& out);
  [[nodiscard]] int32_t create_int32_value(int32_t value, QLVInterpretRef& out);
  // Holds a shared copy of the text.
  [[nodiscard]] int32_t create_string_value(const StrDescriptor& text, QLVInterpretRef& out);
  // {object, itself}; a non-null object receives HEAP_ATTACH.
  [[nodiscard]] int32_t create_object_value(ScriptableObject* object, QLVInterpretRef& out);
  // A new plain script object owned by the heap, in a new object slot.
  [[nodiscard]] int32_t create_object(QLVInterpretRef& out);
  // A new slot of kind initialised (false, +0, {null, itself}, 0, empty
  // text); its address in slot.
  [[nodiscard]] int32_t create_value(EInterpretRefType kind, QLVInterpretRef& out, void*& slot);
  // The slot of a reference of kinds 0-4; null for the other kinds.
  void* get_value(const QLVInterpretRef& ref) const;
  QLVIObject* get_object(const QLVInterpretRef& ref) const;
  QLVIString* get_string(const QLVInterpretRef& ref) const;

  // ---- References --------------------------------------------------------------
  void duplicate_reference(const QLVInterpretRef& src, QLVInterpretRef& dst);
  // Nothing when src and dst are the same variable; else dst's value is
  // released, dst takes src, src becomes empty.
  void move_reference(QLVInterpretRef& src, QLVInterpretRef& dst);
  // Releases ref's value (freeing the slot at count 0); ref becomes empty.
  void remove_reference(QLVInterpretRef& ref);

  // ---- Conversions -------------------------------------------------------------
  [[nodiscard]] int32_t copy_value(const QLVInterpretRef& src, EInterpretRefType kind,
                                   QLVInterpretRef& dst, void*& slot);
  [[nodiscard]] int32_t convert_inplace(QLVInterpretRef& ref, EInterpretRefType kind, void** slot);
  [[nodiscard]] int32_t convert(EInterpretRefType from, const void* from_slot, EInterpretRefType to,
                                void* to_slot);
  [[nodiscard]] int32_t boolean_from(const QLVInterpretRef& ref, bool& out);
  [[nodiscard]] int32_t number_from(const QLVInterpretRef& ref, double& out);
  [[nodiscard]] int32_t integer_from(const QLVInterpretRef& ref, int32_t& out);
  [[nodiscard]] int32_t string_from(const QLVInterpretRef& ref, StrDescriptor& out, bool quoted);
  [[nodiscard]] int32_t boolean_from(EInterpretRefType kind, const void* slot, bool& out);
  [[nodiscard]] int32_t number_from(EInterpretRefType kind, const void* slot, double& out);
  [[nodiscard]] int32_t integer_from(EInterpretRefType kind, const void* slot, int32_t& out);
  [[nodiscard]] int32_t string_from(EInterpretRefType kind, const void* slot, StrDescriptor& out,
                                    bool quoted);
  // out (released first) becomes a counted copy of ref, a member reference
  // replaced by the member's value; on failure out is untouched.
  [[nodiscard]] int32_t primitive_from(const QLVInterpretRef& ref, QLVInterpretRef& out);

  // The script text of a number: 15 significant digits, "NaN", "Infinity",
  // the plain form for exponents -6 to 21, else d.ddde[-]N. False when out
  // of memory.
  [[nodiscard]] static bool number_to_string(double value, StrDescriptor& out);
  // The script number of a text: blanks trimmed, an optional sign, "," read
  // as ".", the real-number reader; NaN when it refuses. Always 0.
  static int32_t parse_string_to_number(const StrDescriptor& text, double& out);

  // Every object slot holding old holds now instead (now gets one attach if
  // any did and it is not null).
  void mutate_object(ScriptableObject* old, ScriptableObject* now);
  // Every object slot holding the object gets a null object (the object is
  // not called).
  void notify_death(ScriptableObject* object);

  // ---- Inspection (tests, diagnostics) -----------------------------------------
  uint32_t live_count(EInterpretRefType kind) const { return live_[kind]; }
  int32_t free_head(EInterpretRefType kind) const { return free_[kind]; }
  uint32_t table_count(EInterpretRefType kind) const;
  uint32_t table_capacity(EInterpretRefType kind) const;
  uint64_t text_bytes() const { return text_bytes_; }
  // The count of a reference's slot (0 for kinds without a slot).
  uint32_t reference_count(const QLVInterpretRef& ref) const;

 private:
  // Takes a free slot or appends one; counts it live. Null when the table
  // cannot grow or the kind is at its limit.
  void* find_empty_or_create(EInterpretRefType kind, uint32_t& index);
  void* slot_at(EInterpretRefType kind, uint32_t index) const;
  void wipe(EInterpretRefType kind);
  // True when an object slot other than except holds object.
  bool is_held(const ScriptableObject* object, const void* except) const;
  // Counts a string slot's new text against the limit; false (nothing
  // counted) when it does not fit.
  [[nodiscard]] bool account_text(QLVIString& slot);
  int32_t object_state(const void* slot, EInterpretRefType wanted, QLVInterpretRef& answer);

  CombStorageSV tables_[4];  // kinds 0-3
  CombStorage<QLVIString> strings_;
  int32_t free_[kSlotKinds] = {-1, -1, -1, -1, -1};
  uint32_t live_[kSlotKinds] = {};
  StrDescriptor constants_;
  uint32_t value_limit_ = kDefaultValueLimit;
  uint64_t text_limit_ = kDefaultTextLimit;
  uint64_t text_bytes_ = 0;
  uint32_t depth_ = 0;  // nested object conversions
};
