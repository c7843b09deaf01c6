// The heap's tables, creation and release (conversions are in
// QLVInterpretHeapConvert.cpp).
#include "TavoFormat/QLVInterpretHeap.h"

#include <cstring>

#include "TavoFormat/QLVInterpretObject.h"

namespace {

// Slots per block of the tables of kinds 0-3, as shifts.
constexpr uint8_t kTableShift[4] = {5, 4, 3, 4};
constexpr uint8_t kStringShift = 4;
// This table and kTableShift are both indexed by the kind value, so their entries must stay in the
// order of kinds 0 to 3.
constexpr uint32_t kSlotSize[4] = {sizeof(SBooleanSlot), sizeof(SNumberSlot), sizeof(QLVIObject),
                                   sizeof(SInt32Slot)};

const unsigned char kConstants[] = "truefalseundefinednull0NaNInfinity";

}  // namespace

QLVInterpretHeap::QLVInterpretHeap() : strings_(kStringShift) {
  for (uint32_t k = 0; k < 4; ++k) tables_[k].setup(kSlotSize[k], kTableShift[k]);
  constants_.attach(kConstants, sizeof kConstants - 1);
}

QLVInterpretHeap::~QLVInterpretHeap() {
  // Each object still held is cleared from every slot, then released once;
  // an object that deletes itself may release further values meanwhile.
  CombStorageSV& objects = tables_[REF_OBJECT];
  for (uint32_t i = 0; i < objects.get_count(); ++i) {
    ScriptableObject* object = static_cast<QLVIObject*>(objects[i])->object;
    if (!object) continue;
    // An earlier slot holding this object would have been handled in its own round, so the sweep
    // can start at i.
    for (uint32_t j = i; j < objects.get_count(); ++j) {
      QLVIObject* slot = static_cast<QLVIObject*>(objects[j]);
      if (slot->object == object) slot->object = nullptr;
    }
    // This call may release other references and even wipe the table, which is why the loops read
    // the count anew each round. The object's slots are null by now, so a nested release of one of
    // them does not call it again.
    object->heap_action(HEAP_RELEASE, *this);
  }
}

// Affects later creations only: values already beyond a lowered limit stay.
void QLVInterpretHeap::set_limits(uint32_t values_per_kind, uint64_t text_bytes) {
  value_limit_ = values_per_kind;
  text_limit_ = text_bytes;
}

// Free slots are included: this is the size of the table, not the number of values in use.
uint32_t QLVInterpretHeap::table_count(EInterpretRefType kind) const {
  if (kind == REF_STRING) return strings_.get_count();
  return kind < 4 ? tables_[kind].get_count() : 0;
}

uint32_t QLVInterpretHeap::table_capacity(EInterpretRefType kind) const {
  if (kind == REF_STRING) return strings_.get_capacity();
  return kind < 4 ? tables_[kind].get_capacity() : 0;
}

// Only the index range is checked. A freed slot still in its table yields an address as well, so a
// reference must not be used after its release.
void* QLVInterpretHeap::slot_at(EInterpretRefType kind, uint32_t index) const {
  if (kind == REF_STRING) {
    if (index >= strings_.get_count()) return nullptr;
    return const_cast<QLVIString*>(&strings_[index]);
  }
  if (kind >= 4 || index >= tables_[kind].get_count()) return nullptr;
  return const_cast<void*>(tables_[kind][index]);
}

void* QLVInterpretHeap::get_value(const QLVInterpretRef& ref) const {
  return ref.has_slot() ? slot_at(ref.kind(), ref.index()) : nullptr;
}

QLVIObject* QLVInterpretHeap::get_object(const QLVInterpretRef& ref) const {
  return ref.kind() == REF_OBJECT ? static_cast<QLVIObject*>(get_value(ref)) : nullptr;
}

QLVIString* QLVInterpretHeap::get_string(const QLVInterpretRef& ref) const {
  return ref.kind() == REF_STRING ? static_cast<QLVIString*>(get_value(ref)) : nullptr;
}

uint32_t QLVInterpretHeap::reference_count(const QLVInterpretRef& ref) const {
  const void* slot = get_value(ref);
  return slot ? *static_cast<const uint32_t*>(slot) : 0;
}

// ---- Allocation -------------------------------------------------------------------

void* QLVInterpretHeap::find_empty_or_create(EInterpretRefType kind, uint32_t& index) {
  void* slot = nullptr;
  if (free_[kind] >= 0) {
    index = static_cast<uint32_t>(free_[kind]);
    if (kind == REF_STRING) {
      // Element access raises the used count to cover the index.
      slot = &strings_[index];
    } else {
      slot = tables_[kind][index];
    }
    // The link has to be read before the switch below overwrites it with count 1. If slot 5 was
    // freed and then slot 2, the head is 2 and slot 2 holds 5; taking slot 2 makes 5 the head.
    free_[kind] = static_cast<int32_t>(*static_cast<uint32_t*>(slot));
  } else {
    // The free list is empty here, so every slot of the table is in use and its size equals the
    // number of values held.
    if (table_count(kind) >= value_limit_) return nullptr;
    index = table_count(kind);
    if (kind == REF_STRING) {
      QLVIString* s = strings_.new_top();
      if (s) s->text.empty();
      slot = s;
    } else {
      slot = tables_[kind].new_top();
    }
    if (!slot) return nullptr;
  }
  switch (kind) {
    case REF_BOOLEAN:
      *static_cast<SBooleanSlot*>(slot) = SBooleanSlot{1, 0};
      break;
    case REF_NUMBER:
      *static_cast<SNumberSlot*>(slot) = SNumberSlot{1, 0.0};
      break;
    case REF_OBJECT: {
      QLVIObject* o = static_cast<QLVIObject*>(slot);
      *o = QLVIObject();
      o->header = 1;
      break;
    }
    case REF_INT32:
      *static_cast<SInt32Slot*>(slot) = SInt32Slot{1, 0};
      break;
    default: {
      // The text is not reset here: a new slot had it emptied above, a reused one when it was
      // freed.
      QLVIString* s = static_cast<QLVIString*>(slot);
      s->count = 1;
      s->accounted = 0;
      break;
    }
  }
  // Counts references, not slots: a number shared by three references adds 3 to its kind's counter
  // but fills one slot.
  ++live_[kind];
  return slot;
}

int32_t QLVInterpretHeap::create_value(EInterpretRefType kind, QLVInterpretRef& out, void*& slot) {
  slot = nullptr;
  if (kind >= kSlotKinds) return 26;
  uint32_t index = 0;
  slot = find_empty_or_create(kind, index);
  if (!slot) return 1;
  out = QLVInterpretRef::make(kind, index);
  return 0;
}

int32_t QLVInterpretHeap::create_boolean_value(bool value, QLVInterpretRef& out) {
  void* slot = nullptr;
  const int32_t r = create_value(REF_BOOLEAN, out, slot);
  if (r == 0) static_cast<SBooleanSlot*>(slot)->value = value ? 1 : 0;
  return r;
}

int32_t QLVInterpretHeap::create_number_value(double value, QLVInterpretRef& out) {
  void* slot = nullptr;
  const int32_t r = create_value(REF_NUMBER, out, slot);
  if (r == 0) static_cast<SNumberSlot*>(slot)->value = value;
  return r;
}

int32_t QLVInterpretHeap::create_int32_value(int32_t value, QLVInterpretRef& out) {
  void* slot = nullptr;
  const int32_t r = create_value(REF_INT32, out, slot);
  if (r == 0) static_cast<SInt32Slot*>(slot)->value = value;
  return r;
}

bool QLVInterpretHeap::account_text(QLVIString& slot) {
  const uint32_t length = slot.text.get_length();
  if (!text_fits(length)) return false;
  // Nothing is subtracted for an earlier text, so the slot's accounted must be 0 on entry. The
  // amount is kept in the slot so that its release takes off exactly what was added.
  text_bytes_ += length;
  slot.accounted = length;
  return true;
}

int32_t QLVInterpretHeap::create_string_value(const StrDescriptor& text, QLVInterpretRef& out) {
  // Asked before a slot is taken, so that a text over the limit needs no undoing.
  if (!text_fits(text.get_length())) return 1;
  void* slot = nullptr;
  const int32_t r = create_value(REF_STRING, out, slot);
  if (r != 0) return r;
  QLVIString* s = static_cast<QLVIString*>(slot);
  s->text = text;
  (void)account_text(*s);  // fits: text_fits was asked above
  return 0;
}

int32_t QLVInterpretHeap::create_object_value(ScriptableObject* object, QLVInterpretRef& out) {
  void* slot = nullptr;
  const int32_t r = create_value(REF_OBJECT, out, slot);
  if (r != 0) return r;
  static_cast<QLVIObject*>(slot)->object = object;
  // The slot already holds the object when it is called. Each new slot for the same object sends
  // another attach, while the release comes once, after the last slot; an object must not expect
  // the two to pair up.
  if (object) object->heap_action(HEAP_ATTACH, *this);
  return 0;
}

int32_t QLVInterpretHeap::create_object(QLVInterpretRef& out) {
  QLVInterpretObject* object = QLVInterpretObject::new_owned(*this);
  if (!object) return 1;
  const int32_t r = create_object_value(object, out);
  // Creation fails only before the object is put in a slot or attached, so it still belongs to
  // this function.
  if (r != 0) delete object;
  return r;
}

// ---- References -------------------------------------------------------------------

void QLVInterpretHeap::duplicate_reference(const QLVInterpretRef& src, QLVInterpretRef& dst) {
  // The old value of dst is overwritten without being released. Kinds without a slot need no
  // counting, so copying the word is enough for them.
  dst = src;
  void* slot = get_value(src);
  if (!slot) return;
  ++*static_cast<uint32_t*>(slot);
  ++live_[src.kind()];
}

void QLVInterpretHeap::move_reference(QLVInterpretRef& src, QLVInterpretRef& dst) {
  // Without this test the release below would drop the value that is about to be moved. A move
  // leaves the counters of the moved value alone, since one reference replaces another.
  if (&src == &dst) return;
  remove_reference(dst);
  dst = src;
  src.clear();
}

bool QLVInterpretHeap::is_held(const ScriptableObject* object, const void* except) const {
  const CombStorageSV& objects = tables_[REF_OBJECT];
  for (uint32_t i = 0; i < objects.get_count(); ++i) {
    const QLVIObject* slot = static_cast<const QLVIObject*>(objects[i]);
    if (slot != except && slot->object == object) return true;
  }
  return false;
}

void QLVInterpretHeap::wipe(EInterpretRefType kind) {
  if (kind == REF_STRING) {
    strings_.empty();
    // The last string released does not subtract its own bytes; this reset does it.
    text_bytes_ = 0;
  } else {
    tables_[kind].empty();
  }
  // The old list would lead to indexes that no longer exist.
  free_[kind] = -1;
}

void QLVInterpretHeap::remove_reference(QLVInterpretRef& ref) {
  // The reference may live inside an object that the release deletes: it
  // is emptied first.
  const QLVInterpretRef value = ref;
  ref.clear();
  void* slot = get_value(value);
  if (!slot) return;
  const EInterpretRefType kind = value.kind();
  uint32_t& count = *static_cast<uint32_t*>(slot);
  --count;
  --live_[kind];
  if (count != 0) return;
  ScriptableObject* object = nullptr;
  if (kind == REF_OBJECT) {
    QLVIObject* o = static_cast<QLVIObject*>(slot);
    object = o->object;
    // Cleared before is_held runs, so that this slot does not count as a holder; the local copy
    // outlives the slot if the table is wiped.
    o->object = nullptr;
  }
  // The slot is put back before the object hears of it, so that whatever
  // the object releases meanwhile finds the heap consistent.
  if (live_[kind] > 0) {
    if (kind == REF_STRING) {
      QLVIString* s = static_cast<QLVIString*>(slot);
      text_bytes_ -= s->accounted;
      s->accounted = 0;
      s->text.empty();
    }
    // The count word now serves as the link to the next free slot. The end mark -1 is stored as
    // 0xFFFFFFFF and turns back into -1 when the slot is taken again.
    count = static_cast<uint32_t>(free_[kind]);
    free_[kind] = static_cast<int32_t>(value.index());
  } else {
    wipe(kind);
  }
  if (object && !is_held(object, nullptr)) object->heap_action(HEAP_RELEASE, *this);
}

// ---- Objects ------------------------------------------------------------------------

void QLVInterpretHeap::mutate_object(ScriptableObject* old, ScriptableObject* now) {
  bool any = false;
  CombStorageSV& objects = tables_[REF_OBJECT];
  for (uint32_t i = 0; i < objects.get_count(); ++i) {
    QLVIObject* slot = static_cast<QLVIObject*>(objects[i]);
    // Free slots and empty object values hold null, so without the test of old a null argument
    // would put now into all of them. The old object gets no release from here.
    if (slot->object == old && old) {
      slot->object = now;
      any = true;
    }
  }
  if (any && now) now->heap_action(HEAP_ATTACH, *this);
}

void QLVInterpretHeap::notify_death(ScriptableObject* object) {
  if (!object) return;
  CombStorageSV& objects = tables_[REF_OBJECT];
  for (uint32_t i = 0; i < objects.get_count(); ++i) {
    QLVIObject* slot = static_cast<QLVIObject*>(objects[i]);
    // The slot and its count stay, so references to it remain valid and give a null object. Their
    // later release finds null and does not call the dead object.
    if (slot->object == object) slot->object = nullptr;
  }
}
