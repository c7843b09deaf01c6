// KeyIndexHolder: the key tables one consumer reads (record sets, label
// formats), each loaded once by name through the document of a context
// index and kept in a slot. Slots are appended, never removed.
//
// SColumnId: a column of a table resolved from its name.
//
// Ownership: the holder keeps one reference to each key table and releases
// them on destruction; get_key lends the table (no reference taken).
// Thread safety: one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Foundation/StrDescriptor.h"

class EmbeddedIndex;
class Index;

// Kinds of a column (composed column index bits 16-23).
enum EColumnKind : int32_t {
  COLUMN_KIND_NONE = 0,
  COLUMN_KIND_KEY = 1,    // the entry's key
  COLUMN_KIND_TABLE = 2,  // a column of the table itself
  COLUMN_KIND_XLINK = 3,  // values are entry numbers of a key table
};

// Key pseudo-columns (SColumnId::key_marker of a key column).
constexpr int32_t kKeyColumnPlain = 138;     // the key without its indentation
constexpr int32_t kKeyColumnNumbered = 139;  // the same with its homograph mark

struct SColumnId {
  uint8_t column = 0;     // tag; the link tag of a cross-link column; 255 the key
  int32_t key_slot = -1;  // key table slot in a KeyIndexHolder; -1 none
  uint32_t type = 0;      // column type (0 text, 1 position, 3 number, 4 pair)
  int32_t kind = COLUMN_KIND_NONE;
  int32_t key_marker = 0;   // 138 or 139 for the key, else 0
  Index* target = nullptr;  // index a cross-link column reads, when given (not owned)

  // Column, type, kind and key marker (not the slot nor the target).
  bool operator==(const SColumnId& other) const {
    return column == other.column && type == other.type && kind == other.kind &&
           key_marker == other.key_marker;
  }
  bool operator!=(const SColumnId& other) const { return !(*this == other); }
};

class KeyIndexHolder {
 public:
  KeyIndexHolder() = default;
  ~KeyIndexHolder();
  KeyIndexHolder(const KeyIndexHolder&) = delete;
  KeyIndexHolder& operator=(const KeyIndexHolder&) = delete;

  // Slot of the key table called name (names compared bytewise); a table
  // not held yet is asked from the document of context as "key_table=" +
  // name and appended. -1 when there is no such table, no document, or
  // memory runs out.
  [[nodiscard]] int32_t add_named_key(EmbeddedIndex* context, const StrDescriptor& name);
  // The key table of a slot (lent); null for a slot that does not exist.
  EmbeddedIndex* get_key(uint32_t slot) const;
  uint32_t get_count() const { return tables_.get_count(); }

  // Resolves identifier as a cross-link column of the table named
  // table_name: its key table (add_named_key) and the link tag to it in the
  // naming table context. True with out filled (tag = link tag, slot, type
  // 0, kind 3) when both exist; false otherwise.
  bool get_xlink_column_id(EmbeddedIndex* context, const StrDescriptor& identifier, SColumnId& out,
                           const StrDescriptor& table_name);

 private:
  CombStorage<EmbeddedIndex*> tables_;  // one reference each
  CombStorage<StrDescriptor> names_;
};
