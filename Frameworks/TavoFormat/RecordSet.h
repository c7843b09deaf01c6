// RecordSet: the script face of a query: it walks a request (MSQLRequest)
// with its own request state and exposes the current entry's columns, its
// key, its anchor and a few methods by name. RecordSetField: the script
// object for one column of the entry a field was made on, with its several
// values.
//
// Members are recognised by the keyword codes of the script word table:
//   105 language  137 gramgrp  138 orth  140 format  141 Formatted()
//   142 MoveNext()  143 MovePrevious()  144 BOF  145 EOF  146 MoveFirst()
//   147 MoveLast (refused)  148 anchor  149 url  152 FindFirst(column, key)
//   153 FindNext(column, key)  154 MoveRandom()  155 Infl(rule)
//   156 Value  157 Count  158 Fields(name)
// Any other identifier names a column of the main table or a key table
// linked to it (found through the book's naming table); its member index is
// the composed column index (RecordSetFieldBase.h).
//
// Anchors: "##-pos" value "-tableid" table "-entry" entry ["-sub" tag]
// ["." value number], decimal.
//
// Both are script objects of the book-script engine (ScriptableObject.h):
// they live in a QLVInterpretHeap as object values, answer the run-time
// error codes of the interpreter (4 member unknown, 7 could not get value,
// 9 invalid type for requested action, 15 not yet implemented, 28 exception
// not handled) and read method arguments from the operand stack
// (QLVInterpretStack), the first argument deepest.
//
// Ownership: both are made by f_make (FAllocated). A record set holds a reference to its request
// and to the naming table; the heap deletes it on HEAP_RELEASE. A field keeps the record set alive
// through an object value of the heap, released when the field is deleted (on its own
// HEAP_RELEASE). Thread safety: one thread.
#pragma once

#include <cstdint>

#include "TavoFormat/KeyIndexHolder.h"
#include "TavoFormat/MSQLRequest.h"
#include "TavoFormat/RecordSetFieldBase.h"
#include "TavoFormat/ScriptableObject.h"

class EmbeddedIndex;

// Keyword codes of the members.
enum ERecordSetWord : uint32_t {
  WORD_LANGUAGE = 105,
  WORD_GRAMGRP = 137,
  WORD_ORTH = 138,
  WORD_FORMAT = 140,
  WORD_FORMATTED = 141,
  WORD_MOVE_NEXT = 142,
  WORD_MOVE_PREVIOUS = 143,
  WORD_BOF = 144,
  WORD_EOF = 145,
  WORD_MOVE_FIRST = 146,
  WORD_MOVE_LAST = 147,
  WORD_ANCHOR = 148,
  WORD_URL = 149,
  WORD_FIND_FIRST = 152,
  WORD_FIND_NEXT = 153,
  WORD_MOVE_RANDOM = 154,
  WORD_INFL = 155,
  WORD_VALUE = 156,
  WORD_COUNT = 157,
  WORD_FIELDS = 158,
};

class RecordSet : public ScriptableObject, public FAllocated {
 public:
  // Takes a reference to the request and takes over the state (positioned
  // by find or first); loads the naming table of the main table.
  RecordSet(MSQLRequest* request, MSQLRequestState& state);
  ~RecordSet() override;
  RecordSet(const RecordSet&) = delete;
  RecordSet& operator=(const RecordSet&) = delete;

  uint32_t get_position() const;
  bool get_very_short_book_name(StrDescriptor& out) const;
  bool get_database_name(StrDescriptor& out) const;
  bool get_table_name(StrDescriptor& out) const;
  // The pool text of the current entry's tag 5; false without it.
  bool column_format(StrDescriptor& out) const;

  MSQLRequest* get_request() const { return request_; }
  const MSQLRequestState& get_state_of_walk() const { return state_; }
  EmbeddedIndex* get_naming() const { return naming_; }
  EmbeddedIndex* get_main() const;
  KeyIndexHolder& holder() const { return holder_; }
  // The composed column index of a column or linked key table name;
  // false when the name resolves to nothing.
  bool resolve_column(const StrDescriptor& name, uint32_t& column) const;
  // The anchor of value of column at the record set's current entry.
  [[nodiscard]] bool make_anchor(StrDescriptor& out, uint32_t value, uint32_t column,
                                 uint32_t value_number) const;
  // The anchor of an entry's column (0xFFFFFFFF: the default anchor column,
  // tag 1, type 3, kind 2), read at entry.
  [[nodiscard]] bool entry_anchor(StrDescriptor& out, uint32_t column,
                                  const IndexState& entry) const;

  int32_t find_member(const SUnifiedIdentifier& identifier, QLVIObject& member,
                      bool create) const override;
  [[nodiscard]] int32_t execute_method(const QLVIObject& member, uint32_t count,
                                       QLVInterpretStack& stack, QLVInterpretRef& out) override;
  int32_t get_state(const QLVIObject& member, QLVInterpretHeap& heap, QLVInterpretRef& out,
                    EInterpretRefType wanted) const override;
  bool can_cast_to(ENativeScriptableObjectType type) const override { return type == NSOT_NONE; }
  void heap_action(EHeapAction action, QLVInterpretHeap& heap) override;

 private:
  MSQLRequest* request_;             // one reference
  EmbeddedIndex* naming_ = nullptr;  // one reference, or null
  MSQLRequestState state_;
  mutable KeyIndexHolder holder_;
  uint32_t word_ = 0;
};

class RecordSetField : public RecordSetFieldBase, public ScriptableObject, public FAllocated {
 public:
  // A field over the record set's main table at the entry of state; the
  // heap gets an object value holding the record set.
  RecordSetField(QLVInterpretHeap& heap, const RecordSet& record_set,
                 const MSQLRequestState& state);
  ~RecordSetField() override;
  // False when memory ran out while the field was made (it then holds no
  // record set or no entry and must be deleted).
  bool is_complete() const { return complete_; }

  void set_entry(const IndexState&) override {}
  IndexState get_entry() const override { return entry_.position; }
  void set_column(uint32_t column) { column_ = column; }
  uint32_t get_column() const { return column_; }
  // The record set the field's heap reference holds, or null.
  RecordSet* get_recordset() const;
  bool get_entry_anchor(StrDescriptor& out, uint32_t column) const;
  [[nodiscard]] bool make_entry_anchor(StrDescriptor& out, uint32_t value, uint32_t column,
                                       uint32_t value_number) const;

  int32_t find_member(const SUnifiedIdentifier& identifier, QLVIObject& member,
                      bool create) const override;
  // A field has no methods: 4.
  [[nodiscard]] int32_t execute_method(const QLVIObject&, uint32_t, QLVInterpretStack&,
                                       QLVInterpretRef&) override {
    return 4;
  }
  int32_t get_state(const QLVIObject& member, QLVInterpretHeap& heap, QLVInterpretRef& out,
                    EInterpretRefType wanted) const override;
  void heap_action(EHeapAction action, QLVInterpretHeap& heap) override;

 private:
  uint32_t column_ = 0xFFFFFFFFu;
  MSQLRequestState entry_;
  QLVInterpretRef record_set_;  // an object value holding the record set, or empty
  QLVInterpretHeap& heap_;
  bool complete_ = false;
};
