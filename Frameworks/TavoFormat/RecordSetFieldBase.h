// RecordSetFieldBase: reads value n of a column of a table entry (text or
// numbers), following the entry to its base form, following cross-links
// into key tables, and giving the entry's key in two display forms.
//
// Composed column index (compose_column_slave_index), one 32-bit value:
//   bits   meaning
//   0-7    tag of the column's values in the entry
//   8-15   column type: 0 text (pool string, or a key table's key for a
//          cross-link), 1 book position relative to the entry's base
//          position (first value of tag 1), 3 number, 4 pair of numbers;
//          other types read nothing
//   16-23  column kind (EColumnKind): 1 key, 2 column, 3 cross-link
//   24-31  slot of the key table in a KeyIndexHolder (kind 3)
// 0xFFFFFFFF stands for no column (the object itself).
//
// Key pseudo-columns: 138 is the entry's key text without its first indent
// bytes (indent = first value of tag 3, 0 when absent); 139 is the same
// followed by the homograph mark of bits 5-8 of the first value of tag 4:
// 0 none, 1 to 3 the superscript digits one to three (U+00B9, U+00B2,
// U+00B3, written as UTF-8), any other n " (" n ")".
//
// The reader keeps the selected entry and its tag walk between calls, so
// reading values 0, 1, 2 ... of one column costs one decode each; it
// notices when someone else moved the table's current record and selects
// the entry again.
//
// Ownership: holds one reference to an embedded table (the Index* form
// borrows the index, which must outlive the reader). Thread safety: one
// thread at a time; reading moves the table's current data record.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/Outcome.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/Index.h"
#include "TavoFormat/KeyIndexHolder.h"

class EmbeddedIndex;
class IndexEntryControl;

class RecordSetFieldBase {
 public:
  static constexpr uint32_t kNoColumn = 0xFFFFFFFFu;
  static uint32_t compose_column_slave_index(uint8_t tag, uint32_t type, uint32_t kind,
                                             uint32_t slot) {
    return tag | (type & 0xFF) << 8 | (kind & 0xFF) << 16 | (slot & 0xFF) << 24;
  }

  explicit RecordSetFieldBase(const Index* index);
  // Takes a reference to the table (released on destruction).
  explicit RecordSetFieldBase(EmbeddedIndex* index);
  virtual ~RecordSetFieldBase();
  RecordSetFieldBase(const RecordSetFieldBase&) = delete;
  RecordSetFieldBase& operator=(const RecordSetFieldBase&) = delete;

  // The entry whose values are read by the entry-less forms.
  virtual void set_entry(const IndexState& state) { entry_ = state; }
  // That entry; the value reader replaces it by the base form it read.
  virtual IndexState get_entry() const { return entry_; }
  Index* get_table() const { return index_; }
  EmbeddedIndex* get_embedded_table() const { return embedded_; }
  // Forgets every position (-1/-1) and number (-1).
  void reset();

  // Value value_number of column at entry (target: the index a type-0
  // cross-link column reads its keys from, or null). On success text or
  // number/number2 are set by the column type, or end is set when the
  // column has no such value. Fails with no entry, no valid table, an entry
  // that cannot be selected, a pool string that cannot be read, a type-1
  // column on an entry without tag 1.
  Outcome get_column_value(const IndexState& entry, uint32_t column, Index* target,
                           uint32_t value_number, StrDescriptor& text, uint32_t& number,
                           uint32_t& number2, bool& end) const;
  // The same; a kind-3 type-0 column whose slot exists in holder reads the
  // keys of that key table.
  Outcome get_column_value(const IndexState& entry, uint32_t column, const KeyIndexHolder* holder,
                           uint32_t value_number, StrDescriptor& text, uint32_t& number,
                           uint32_t& number2, bool& end) const;
  // Value 0 at get_entry().
  Outcome get_column_value(uint32_t column, const KeyIndexHolder* holder, StrDescriptor& text,
                           uint32_t& number, uint32_t& number2, bool& end) const;
  // A resolved column at get_entry(); text is emptied first. Key columns
  // (kind 1, marker 138 or 139) read the key pseudo-columns.
  Outcome get_column_value(const SColumnId& column, uint32_t value_number, StrDescriptor& text,
                           uint32_t& number, uint32_t& number2, const KeyIndexHolder* holder,
                           bool& end) const;

  // First values of tags 3 and 4 of get_entry() (left unchanged when
  // absent); fails when the entry cannot be selected.
  Outcome get_indent_style_attributes(uint32_t& indent, uint32_t& style) const;
  // Removes the first indent bytes; fails when the text cannot be changed.
  Outcome apply_indent(StrDescriptor& text) const;
  // apply_indent, then the homograph mark.
  Outcome apply_indent_and_numbered(StrDescriptor& text) const;
  // The key pseudo-column marker (138 or 139) of the entry as text; fails
  // when the key cannot be read or changed.
  Outcome get_key_text(const IndexState& entry, int32_t marker, StrDescriptor& text) const;

 private:
  EmbeddedIndex* embedded_ = nullptr;  // one reference held, or null
  Index* index_ = nullptr;
  std::unique_ptr<IndexEntryControl> value_cursor_;
  std::unique_ptr<IndexEntryControl> style_cursor_;
  mutable IndexState entry_;
  mutable IndexState selected_;
  mutable IndexState requested_;
  mutable uint32_t last_value_number_ = 0xFFFFFFFFu;
  mutable uint32_t base_position_ = 0xFFFFFFFFu;
  mutable bool base_position_read_ = false;
  mutable uint32_t per_element_ = 0xFFFFFFFFu;
  mutable uint32_t last_column_ = kNoColumn;
};
