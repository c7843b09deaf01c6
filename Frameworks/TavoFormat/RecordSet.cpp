// RecordSet and RecordSetField: the script objects of query results
// (members and anchors in RecordSet.h), and the record sets that a
// request's list face hands to scripts.
#include "TavoFormat/RecordSet.h"

#include "Foundation/Language.h"
#include "TavoFormat/EBookPDBDocument.h"
#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/IndexEntryControl.h"
#include "TavoFormat/IndexFormat.h"
#include "TavoFormat/QLVInterpretHeap.h"
#include "TavoFormat/QLVInterpretScopeChain.h"

namespace {

// Run-time error codes of the interpreter that the members answer.
constexpr int32_t kOk = 0;
constexpr int32_t kNoMemory = 1;
constexpr int32_t kUnknownMember = 4;
constexpr int32_t kCannotGet = 7;
constexpr int32_t kInvalidType = 9;
constexpr int32_t kNotImplemented = 15;
constexpr int32_t kBadHeap = 26;
constexpr int32_t kException = 28;

constexpr uint8_t kTagFormat = 5;
constexpr uint32_t kNoColumn = 0xFFFFFFFFu;
const char kRecordSetText[] = "[Object RecordSet]";
const char kPropertyText[] = "[Object RecordSetProperty]";
const char kFieldText[] = "[Object RecordSetField]";

StrDescriptor literal(const char* text, uint32_t length) {
  return StrDescriptor(text, length);
}

uint32_t type_of(uint32_t column) {
  return (column >> 8) & 0xFF;
}

bool on_entry(const IndexState& position) {
  return !position.is_none() && position.entry >= 0;
}

int32_t undefined(QLVInterpretRef& out) {
  out = QLVInterpretRef::undefined();
  return kOk;
}

// The text of argument i of count (the first lies deepest on the stack);
// its conversion's error code.
int32_t argument_text(QLVInterpretStack& stack, uint32_t count, uint32_t i, StrDescriptor& out) {
  QLVInterpretHeap* heap = stack.get_heap();
  if (heap == nullptr) return kBadHeap;
  return heap->string_from(stack.from_top(count - 1 - i), out, false);
}

}  // namespace

// ---- Record sets ---------------------------------------------------------------------

RecordSet::RecordSet(MSQLRequest* request, MSQLRequestState& state) : request_(request) {
  if (request_ != nullptr) request_->add_ref();
  state_.move_from(state);
  if (EmbeddedIndex* main = get_main()) naming_ = main->load_naming_table();
}

RecordSet::~RecordSet() {
  if (naming_ != nullptr) naming_->release();
  if (request_ != nullptr) request_->release();
}

EmbeddedIndex* RecordSet::get_main() const {
  return request_ != nullptr ? request_->get_main_table() : nullptr;
}

uint32_t RecordSet::get_position() const {
  EmbeddedIndex* main = get_main();
  return main != nullptr ? main->make_xlink(state_.position) : kEntryBeforeFirst;
}

bool RecordSet::get_very_short_book_name(StrDescriptor& out) const {
  EmbeddedIndex* main = get_main();
  if (main == nullptr || main->get_document() == nullptr) return false;
  EBookBase* book = main->get_document()->get_book();
  if (book == nullptr) return false;
  book->get_very_short_book_title_always(out);
  return true;
}

bool RecordSet::get_database_name(StrDescriptor& out) const {
  EmbeddedIndex* main = get_main();
  if (main == nullptr || main->get_document() == nullptr) return false;
  EBookBase* book = main->get_document()->get_book();
  return book != nullptr && book->get_palmdatabase_name(out);
}

bool RecordSet::get_table_name(StrDescriptor& out) const {
  EmbeddedIndex* main = get_main();
  return main != nullptr && main->get_index_name(out).ok();
}

bool RecordSet::column_format(StrDescriptor& out) const {
  out.empty();
  EmbeddedIndex* main = get_main();
  if (main == nullptr || !on_entry(state_.position)) return false;
  IndexEntryControl control(*main);
  uint32_t length = 0, per_element = 0;
  if (!control.is_valid() || control.set_entry(state_.position).failed() ||
      control.get_tagged_subgroup(kTagFormat, length, per_element).failed())
    return false;
  if (length == 0) return true;
  uint32_t reference = 0;
  return control.get_next_sub(&reference, 1).ok() &&
         control.get_pool_string(reference, out, false).ok();
}

bool RecordSet::resolve_column(const StrDescriptor& name, uint32_t& column) const {
  EmbeddedIndex* main = get_main();
  if (naming_ == nullptr || main == nullptr) return false;
  EDatabaseColumnType type = COLUMN_STRINGS;
  const uint8_t tag = EmbeddedIndex::s_find_column(name, naming_, type, main->get_object_id());
  if (tag != EmbeddedIndex::kNoTag) {
    column = RecordSetFieldBase::compose_column_slave_index(tag, type, COLUMN_KIND_TABLE, 0);
    return true;
  }
  const int32_t slot = holder_.add_named_key(naming_, name);
  if (slot < 0) return false;
  EmbeddedIndex* key = holder_.get_key(static_cast<uint32_t>(slot));
  StrDescriptor table_name;
  if (main->get_index_name(table_name).failed()) return false;
  const uint8_t link = EmbeddedIndex::s_get_link_tag(
      table_name, naming_, key->get_object_id() - key->get_column_base(), true);
  if (link == EmbeddedIndex::kNoTag) return false;
  column = RecordSetFieldBase::compose_column_slave_index(link, 0, COLUMN_KIND_XLINK,
                                                          static_cast<uint32_t>(slot));
  return true;
}

bool RecordSet::make_anchor(StrDescriptor& out, uint32_t value, uint32_t column,
                            uint32_t value_number) const {
  EmbeddedIndex* main = get_main();
  if (main == nullptr) return false;
  out.empty();
  bool ok = out.concat(reinterpret_cast<const unsigned char*>("##-pos"), 6) &&
            out.cat_num(value, 10) &&
            out.concat(reinterpret_cast<const unsigned char*>("-tableid"), 8) &&
            out.cat_num(main->get_object_id(), 10) &&
            out.concat(reinterpret_cast<const unsigned char*>("-entry"), 6) &&
            out.cat_num(main->make_xlink(state_.position), 10);
  if (ok && column != kNoColumn)
    ok = out.concat(reinterpret_cast<const unsigned char*>("-sub"), 4) &&
         out.cat_num(column & 0xFF, 10);
  if (ok && value_number != kNoColumn)
    ok =
        out.concat(reinterpret_cast<const unsigned char*>("."), 1) && out.cat_num(value_number, 10);
  return ok;
}

bool RecordSet::entry_anchor(StrDescriptor& out, uint32_t column, const IndexState& entry) const {
  EmbeddedIndex* main = get_main();
  if (main == nullptr) return false;
  const uint32_t read = column == kNoColumn ? RecordSetFieldBase::compose_column_slave_index(
                                                  1, 3, COLUMN_KIND_TABLE, 0)
                                            : column;
  RecordSetFieldBase field(main);
  StrDescriptor text;
  uint32_t number = 0, number2 = 0;
  bool end = false;
  if (field.get_column_value(entry, read, &holder_, 0, text, number, number2, end).failed() || end)
    return false;
  return make_anchor(out, number, column, kNoColumn);
}

int32_t RecordSet::find_member(const SUnifiedIdentifier& identifier, QLVIObject& member,
                               bool) const {
  if (member.member_code != 0) return kUnknownMember;
  const uint32_t code = identifier.code;
  const bool own = member.member_index == QLVIObject::kSelf;
  switch (code) {
    case WORD_LANGUAGE:
    case WORD_GRAMGRP:
    case WORD_ORTH:
    case WORD_FORMAT:
    case WORD_FORMATTED:
    case WORD_MOVE_NEXT:
    case WORD_MOVE_PREVIOUS:
    case WORD_BOF:
    case WORD_EOF:
    case WORD_MOVE_FIRST:
    case WORD_FIND_FIRST:
    case WORD_FIND_NEXT:
    case WORD_MOVE_RANDOM:
    case WORD_INFL:
    case WORD_FIELDS:
      if (!own) return kUnknownMember;
      [[fallthrough]];
    case WORD_ANCHOR:
    case WORD_URL:
      member.object = const_cast<RecordSet*>(this);
      member.member_code = code;
      return kOk;
    case WORD_MOVE_LAST:
      return kUnknownMember;
    default:
      break;
  }
  uint32_t column = 0;
  if (!own || naming_ == nullptr || !resolve_column(identifier.name, column)) return kUnknownMember;
  member.object = const_cast<RecordSet*>(this);
  member.member_index = column;
  member.member_code = 0;
  return kOk;
}

int32_t RecordSet::get_state(const QLVIObject& member, QLVInterpretHeap& heap, QLVInterpretRef& out,
                             EInterpretRefType) const {
  EmbeddedIndex* main = get_main();
  const IndexState& position = state_.position;
  switch (member.member_code) {
    case 0: {
      if (member.member_index == QLVIObject::kSelf)
        return heap.create_string_value(literal(kRecordSetText, sizeof kRecordSetText - 1), out);
      const uint32_t type = type_of(member.member_index);
      // Off the results (BOF or EOF) a column has no value.
      if (main == nullptr || !on_entry(position)) return undefined(out);
      RecordSetFieldBase field(main);
      StrDescriptor text;
      uint32_t number = 0, number2 = 0;
      bool end = false;
      const bool failed = field
                              .get_column_value(position, member.member_index, &holder_, 0, text,
                                                number, number2, end)
                              .failed();
      if (type == 1 || type == 3 || type == 4) {
        if (failed || end) return undefined(out);
        return heap.create_string_value(literal(kPropertyText, sizeof kPropertyText - 1), out);
      }
      if (type == 0) {
        if (failed) return kException;
        if (end) return undefined(out);
        return heap.create_string_value(text, out);
      }
      return kOk;
    }
    case WORD_LANGUAGE: {
      uint32_t length = 0;
      const char* code =
          f_get_iso639_language_string(request_ != nullptr ? request_->get_language() : 0, length);
      return heap.create_string_value(code != nullptr ? literal(code, length) : StrDescriptor(),
                                      out);
    }
    case WORD_GRAMGRP:
      return undefined(out);
    case WORD_ORTH: {
      if (main == nullptr || !on_entry(position)) return kException;
      RecordSetFieldBase field(main);
      StrDescriptor text;
      if (field.get_key_text(position, kKeyColumnPlain, text).failed()) return kException;
      return heap.create_string_value(text, out);
    }
    case WORD_FORMAT: {
      StrDescriptor text;
      if (!column_format(text)) return kException;
      if (text.is_empty()) return undefined(out);
      return heap.create_string_value(text, out);
    }
    case WORD_BOF:
      return heap.create_boolean_value(position.record == -1 && position.entry == -1, out);
    case WORD_EOF:
      return heap.create_boolean_value(position.record == -1 && position.entry == -2, out);
    case WORD_ANCHOR:
    case WORD_URL: {
      StrDescriptor anchor;
      if (!entry_anchor(anchor, member.member_index, position)) return kException;
      if (member.member_code == WORD_URL) {
        StrDescriptor url;
        if (request_ == nullptr || !request_->parent_document_url(url) || !url.concat(anchor))
          return kException;
        anchor = url;
      }
      return heap.create_string_value(anchor, out);
    }
    default:
      return kCannotGet;
  }
}

int32_t RecordSet::execute_method(const QLVIObject& member, uint32_t count,
                                  QLVInterpretStack& stack, QLVInterpretRef& out) {
  if (stack.get_heap() == nullptr) return kBadHeap;
  QLVInterpretHeap& heap = *stack.get_heap();
  EmbeddedIndex* main = get_main();
  switch (member.member_code) {
    case WORD_FORMATTED: {
      if (naming_ == nullptr || main == nullptr) return kOk;
      IndexFormat format(main, naming_);
      StrDescriptor text;
      format.get_formatted_entry_text(text, state_.position, StrDescriptor());
      return heap.create_string_value(text, out);
    }
    case WORD_MOVE_NEXT:
    case WORD_MOVE_PREVIOUS:
    case WORD_MOVE_FIRST:
    case WORD_MOVE_RANDOM:
      if (count != 0) return kInvalidType;
      if (request_ == nullptr) return kOk;
      if (member.member_code == WORD_MOVE_NEXT) request_->next(state_);
      if (member.member_code == WORD_MOVE_PREVIOUS) request_->prev(state_);
      if (member.member_code == WORD_MOVE_FIRST) request_->first(state_);
      if (member.member_code == WORD_MOVE_RANDOM) request_->random(state_);
      return kOk;
    case WORD_FIND_FIRST:
    case WORD_FIND_NEXT: {
      if (count < 2) return kInvalidType;
      StrDescriptor column, key;
      int32_t error = argument_text(stack, count, 0, column);
      if (error == kOk) error = argument_text(stack, count, 1, key);
      if (error != kOk) return error;
      if (column.compare(reinterpret_cast<const unsigned char*>("orth"), 4, false) != 0)
        return kNotImplemented;
      const bool found =
          request_ != nullptr && request_->find(key, member.member_code == WORD_FIND_FIRST, state_);
      return heap.create_boolean_value(found, out);
    }
    case WORD_INFL: {
      if (count < 1) return kInvalidType;
      StrDescriptor rule;
      const int32_t error = argument_text(stack, count, 0, rule);
      if (error != kOk) return error;
      StrDescriptor text;
      if (request_ != nullptr) request_->compute_inflection(rule, text, state_);
      return heap.create_string_value(text, out);
    }
    case WORD_FIELDS: {
      if (count < 1 || naming_ == nullptr) return kInvalidType;
      StrDescriptor name;
      const int32_t error = argument_text(stack, count, 0, name);
      if (error != kOk) return error;
      uint32_t column = 0;
      if (!resolve_column(name, column)) return undefined(out);
      auto* field = f_make<RecordSetField>(heap, *this, state_).release();
      if (field == nullptr) return kNoMemory;
      if (!field->is_complete()) {
        delete field;
        return kNoMemory;
      }
      field->set_column(column);
      if (heap.create_object_value(field, out) != kOk) {
        delete field;
        return kNoMemory;
      }
      return kOk;
    }
    default:
      return kInvalidType;
  }
}

void RecordSet::heap_action(EHeapAction action, QLVInterpretHeap&) {
  if (action == HEAP_RELEASE) delete this;
}

// ---- Fields ------------------------------------------------------------------------

RecordSetField::RecordSetField(QLVInterpretHeap& heap, const RecordSet& record_set,
                               const MSQLRequestState& state)
    : RecordSetFieldBase(record_set.get_main()), heap_(heap) {
  complete_ = heap_.create_object_value(const_cast<RecordSet*>(&record_set), record_set_) == kOk &&
              entry_.copy(state);
}

RecordSetField::~RecordSetField() {
  heap_.remove_reference(record_set_);
}

RecordSet* RecordSetField::get_recordset() const {
  const QLVIObject* held = heap_.get_object(record_set_);
  return held != nullptr ? dynamic_cast<RecordSet*>(held->object) : nullptr;
}

bool RecordSetField::make_entry_anchor(StrDescriptor& out, uint32_t value, uint32_t column,
                                       uint32_t value_number) const {
  RecordSet* record_set = get_recordset();
  return record_set != nullptr && record_set->make_anchor(out, value, column, value_number);
}

bool RecordSetField::get_entry_anchor(StrDescriptor& out, uint32_t column) const {
  RecordSet* record_set = get_recordset();
  return record_set != nullptr && record_set->entry_anchor(out, column, entry_.position);
}

int32_t RecordSetField::find_member(const SUnifiedIdentifier& identifier, QLVIObject& member,
                                    bool) const {
  if (member.member_code != 0) return kUnknownMember;
  const uint32_t code = identifier.code;
  if ((code & QLVIObject::kNumericMember) != 0) {
    member.member_index = code & ~QLVIObject::kNumericMember;
    member.member_code = 0;
  } else if (code == WORD_VALUE) {
    member.member_index = 0;
    member.member_code = 0;
  } else if (code == WORD_COUNT) {
    member.member_index = QLVIObject::kSelf;
    member.member_code = WORD_COUNT;
  } else if (code == WORD_ANCHOR || code == WORD_URL) {
    if (member.member_index == QLVIObject::kSelf) return kUnknownMember;
    member.member_code = code;
  } else {
    return kUnknownMember;
  }
  member.object = const_cast<RecordSetField*>(this);
  return kOk;
}

int32_t RecordSetField::get_state(const QLVIObject& member, QLVInterpretHeap& heap,
                                  QLVInterpretRef& out, EInterpretRefType) const {
  if (member.member_index == QLVIObject::kSelf) {
    if (member.member_code == 0)
      return heap.create_string_value(literal(kFieldText, sizeof kFieldText - 1), out);
    if (member.member_code != WORD_COUNT) return kUnknownMember;
    RecordSet* record_set = get_recordset();
    const uint32_t count = record_set != nullptr && record_set->get_request() != nullptr
                               ? record_set->get_request()->column_multival_count(
                                     static_cast<uint8_t>(column_), entry_)
                               : 0;
    return heap.create_int32_value(static_cast<int32_t>(count), out);
  }
  RecordSet* record_set = get_recordset();
  StrDescriptor text;
  uint32_t number = 0, number2 = 0;
  bool end = false;
  if (get_column_value(entry_.position, column_,
                       record_set != nullptr ? &record_set->holder() : nullptr, member.member_index,
                       text, number, number2, end)
          .failed())
    return kException;
  if (end) return undefined(out);
  const uint32_t type = type_of(column_);
  if (member.member_code == 0) {
    if (type == 0) return heap.create_string_value(text, out);
    return heap.create_string_value(literal(kPropertyText, sizeof kPropertyText - 1), out);
  }
  if ((member.member_code == WORD_ANCHOR || member.member_code == WORD_URL) &&
      (type == 1 || type == 3 || type == 4)) {
    StrDescriptor anchor;
    if (!make_entry_anchor(anchor, number, column_, member.member_index)) return kException;
    if (member.member_code == WORD_URL) {
      StrDescriptor url;
      if (record_set == nullptr || !record_set->get_request()->parent_document_url(url) ||
          !url.concat(anchor))
        return kException;
      anchor = url;
    }
    return heap.create_string_value(anchor, out);
  }
  return kUnknownMember;
}

void RecordSetField::heap_action(EHeapAction action, QLVInterpretHeap&) {
  if (action == HEAP_RELEASE) delete this;
}

// ---- The list face's record sets ---------------------------------------------------------

int32_t MSQLRequest::get_recordset(leid id, QLVInterpretHeap& heap, QLVInterpretRef& out) {
  if (main_ == nullptr) return kNoMemory;
  MSQLRequestState state;
  // A state without its element array would put the record set at EOF:
  // running out of memory there is a failure, not an empty result.
  if (!allocate_state(state)) return kNoMemory;
  IndexState from = main_->follow_xlink(id.number);
  if (id.at_end) from = IndexState{-1, -2};
  if (id.at_beginning) from = IndexState{};
  find(from, state);
  auto* record_set = f_make<RecordSet>(this, state).release();
  if (record_set == nullptr) return kNoMemory;
  if (heap.create_object_value(record_set, out) != kOk) {
    delete record_set;
    return kNoMemory;
  }
  return kOk;
}
