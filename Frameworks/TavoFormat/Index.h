// The index interface that the container reader and the book documents use:
// Index (one INDX record and its entries), IndexState (the place of an
// entry) and IndexEntryControl (a reader of an entry's tagged values).
//
// The implementation here is the minimal one the book reader needs until
// the index reader lands: open checks that the record exists and starts
// with "INDX"; it knows no entries, so lookups answer "not found".
//
// Ownership: an open Index keeps its record locked until it is closed or
// destroyed; the database must outlive it.
//
// Thread safety: none; an index is used by one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/StrDescriptor.h"

class PalmDatabase;
class PalmRecord;

// The place of one entry: index record number, entry number in that record.
// (-1, -1) is no entry; (-1, -2) the second "none" of follow_xlink.
struct IndexState {
  int32_t record = -1;
  int32_t entry = -1;

  bool is_none() const { return record == -1; }
  bool operator==(const IndexState& other) const {
    return record == other.record && entry == other.entry;
  }
};

class Index {
 public:
  Index() = default;
  // Closes the index: its record unlocked and released, its tables freed.
  virtual ~Index();
  Index(const Index&) = delete;
  Index& operator=(const Index&) = delete;

  // Gets and locks the INDX record at record_number and attaches it; the
  // object id becomes that record number. 0 on success; 1 (record released
  // again) without database, for a missing record or one that is not an
  // index header.
  int open(PalmDatabase* database, uint16_t record_number);
  void close();

  // Record base: added to every record number the index holds.
  void set_record_base(uint16_t base) { record_base_ = base; }
  uint16_t get_record_base() const { return record_base_; }
  uint16_t get_object_id() const { return object_id_; }
  bool is_open() const { return record_ != nullptr; }

  // Looks key up as UTF-8 text; true with state naming the entry found.
  bool search(const StrDescriptor& key, IndexState& state, bool exact);
  // The entry of a cross-link number: 0xFFFFFFFF gives (-1, -1), 0xFFFFFFFE
  // or an unresolved link (-1, -2).
  IndexState follow_xlink(uint32_t link);
  bool get_entry_text(const IndexState& state, StrDescriptor& text, bool flag);
  // The out text is emptied and becomes the pool string; length 0 gives an
  // empty text and false.
  bool get_pool_string(uint32_t offset, uint32_t length, StrDescriptor& text, bool flag);

  // Replaces the key-link table by n empty pairs (no table when it cannot
  // be allocated); set_key_link stores pair i (nothing without a table or
  // for i out of range).
  void set_key_linking_nb(uint32_t n);
  void set_key_link(uint32_t i, uint16_t record, uint32_t value);
  uint32_t get_key_linking_nb() const { return key_link_count_; }
  bool get_key_link(uint32_t i, uint16_t& record, uint32_t& value) const;

 private:
  friend class IndexEntryControl;

  struct SKeyLink {
    uint16_t record = 0;
    uint32_t value = 0;
  };

  PalmDatabase* database_ = nullptr;
  PalmRecord* record_ = nullptr;  // the INDX record, locked while open
  uint16_t object_id_ = 0xFFFF;
  uint16_t record_base_ = 0;
  SKeyLink* key_links_ = nullptr;  // f_alloc'd, key_link_count_ pairs
  uint32_t key_link_count_ = 0;
};

// Reads the tagged values of one entry of an index.
class IndexEntryControl {
 public:
  explicit IndexEntryControl(const Index& index) : index_(&index) {}

  // True when the control has an index whose current record is set.
  bool is_valid() const;
  // 0 when the entry exists and the control is before its first tag; 1
  // otherwise.
  int set_entry(const IndexState& state);
  // The next tag number of the entry, 255 when none is left.
  uint8_t get_next_subgroup(uint32_t& byte_length, uint32_t& values_per_element);
  // 0 when the entry has the tag (the control is at its values), 1 when not
  // (both outs 0).
  int get_tagged_subgroup(uint8_t tag, uint32_t& byte_length, uint32_t& values_per_element);
  // 0 when n integers were read from the current tag's values; 1 when no
  // value is left or there is no entry.
  int get_next_sub(uint32_t* values, uint32_t n);
  // Number of elements of the current tag; 0 without current data.
  uint32_t get_current_subgroup_nb_elem(uint32_t byte_length, uint32_t values_per_element) const;

 private:
  const Index* index_;
  bool has_entry_ = false;
};
