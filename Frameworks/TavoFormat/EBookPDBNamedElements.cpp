// Named elements of a book (the guide, the title, and the elements that the
// book's default indexes name) and the opening of the book's indexes.
//
// Lookups by name open the default index that holds the kind of element
// into a temporary Index, search the name (exact) and read the entry's
// tagged values:
//
//   element type  default index          key        tags read
//   0 anchor      3                      name       1: position
//                                        ("#" skipped)
//   4, 5 index    7 (naming)             name       1 (type 4) or 2 (type 5):
//                                                   index record - record base;
//                                                   6: pairs (table - record
//                                                   base, end)
//   7 range       5                      "{" + name 8: start, length; 4: flow
//   8 typed       8 (embedded objects)   name       69: kind; 5: flow;
//     range                                         70: extra; 101: start,
//                                                   length
//
// Values come from the book's records: positions that do not fit a text
// position, and ranges that would end past one, are refused.
#include <cstring>
#include <optional>

#include "Foundation/PalmDatabase.h"
#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/Index.h"
#include "TavoFormat/IndexEntryControl.h"

namespace {

constexpr uint8_t kTagAnchorPosition = 1;
constexpr uint8_t kTagTableRecord = 1;
constexpr uint8_t kTagKeyTableRecord = 2;
constexpr uint8_t kTagTableLinks = 6;
constexpr uint8_t kTagRangeFlow = 4;
constexpr uint8_t kTagRange = 8;
constexpr uint8_t kTagObjectKind = 69;
constexpr uint8_t kTagObjectFlow = 5;
constexpr uint8_t kTagObjectExtra = 70;
constexpr uint8_t kTagObjectRange = 101;
// Kinds below this one are text held in a flow of the book.
constexpr uint32_t kFirstObjectKind = 32;
// Longest database name used as a title.
constexpr uint32_t kDatabaseNameLength = 32;

// A text range [start, start + length) as positions; false when it does not
// fit.
bool to_range(uint32_t start, uint32_t length, int32_t& position, int32_t& end) {
  const uint64_t last = uint64_t{start} + length;
  if (last > static_cast<uint64_t>(INT32_MAX)) return false;
  position = static_cast<int32_t>(start);
  end = static_cast<int32_t>(last);
  return true;
}

// One entry of a default index of the book, found by its key, with a
// control placed on it.
class DefaultIndexEntry {
 public:
  DefaultIndexEntry(EBookPDB& book, int32_t type, const StrDescriptor& key) {
    uint16_t record = 0;
    IndexState state;
    if (!book.load_default_index(type, record, index_) || !index_.search(key, state, true)) return;
    control_.emplace(index_);
    found_ = control_->is_valid() && control_->set_entry(state).ok();
  }

  bool found() const { return found_; }
  IndexEntryControl& control() { return *control_; }
  bool read(uint8_t tag, uint32_t* values, uint32_t n) {
    return found_ && f_read_tagged_values(*control_, tag, values, n);
  }

 private:
  Index index_;
  std::optional<IndexEntryControl> control_;
  bool found_ = false;
};

}  // namespace

// ---- Guide and title ------------------------------------------------------------

void EBookPDB::parse_guide() {
  guide_parsed_ = true;  // once per opening, even when the markup cannot be read
  named_elements_.empty();
  const bool want_title = full_title_.is_empty();
  StrDescriptor title;
  parse_oeb_header(named_elements_, want_title ? &title : nullptr,
                   language_ == 0 ? &language_ : nullptr,
                   !has_non_crossables() && !has_default_index(0));
  // The header markup is read in the output encoding (UTF-8).
  if (want_title && !title.is_empty())
    full_title_.copy(title.get_data(), title.get_length(), String::ENC_UTF8);
  if (full_title_.is_empty() && version_ <= 2 && database_) {
    const char* name = database_->GetDatabaseName();
    if (name)
      full_title_.copy(name, static_cast<uint32_t>(strnlen(name, kDatabaseNameLength)), encoding_);
  }
}

uint16_t EBookPDB::get_language() {
  if ((language_ & 0x3FF) == 0 && !guide_parsed_) parse_guide();
  return language_;
}

// ---- Named elements by number ------------------------------------------------------

bool EBookPDB::can_enumerate_named_elements(ENamedElementType type) {
  return type == NE_GUIDE || type == NE_TITLE;
}

int32_t EBookPDB::named_elements_count(ENamedElementType type) {
  switch (type) {
    case NE_GUIDE:
      if (!guide_parsed_) parse_guide();
      return static_cast<int32_t>(named_elements_.get_count());
    case NE_TITLE:
      if (version_ <= 2 && !guide_parsed_) parse_guide();
      return full_title_.is_empty() ? 0 : 1;
    case NE_INDEX:
      return -1;
    default:
      return 0;
  }
}

bool EBookPDB::get_named_element(uint32_t number, ENamedElementType type, SNamedElement& element) {
  if (type == NE_INDEX) return false;
  if (type == NE_TITLE && number == 0 && version_ >= 3) {
    if (full_title_.is_empty()) {
      String title;
      if (!get_book_title_from_pdb(database_, title)) return false;
      full_title_.move_from(title);
    }
  } else {
    if (!guide_parsed_) parse_guide();
    if (type == NE_GUIDE) {
      if (number >= named_elements_.get_count()) return false;
      element = named_elements_[number];
      return true;
    }
    if (type != NE_TITLE || number != 0 || full_title_.is_empty()) return false;
  }
  element.type = NE_TITLE;
  element.name = StrDescriptor("Title", 5);
  element.position = 0;
  element.link.empty();
  element.target.empty();
  if (!full_title_.is_empty() && !element.target.copy(full_title_)) return false;
  return true;
}

// ---- Named elements by name -----------------------------------------------------------

bool EBookPDB::get_named_element(const unsigned char* name, uint32_t length, ENamedElementType type,
                                 SNamedElement& element, int32_t extra) {
  switch (type) {
    case NE_ANCHOR:
      return get_anchor_element(name, length, element);
    case NE_INDEX:
    case NE_INDEX_BY_KEY:
      return get_index_element(name, length, type, element, extra);
    case NE_RANGE:
      return get_range_element(name, length, element);
    case NE_TYPED_RANGE:
      return get_typed_range_element(name, length, element);
    default:
      return EBookBase::get_named_element(name, length, type, element, extra);
  }
}

bool EBookPDB::get_anchor_element(const unsigned char* name, uint32_t length,
                                  SNamedElement& element) {
  if (length != 0 && name[0] == '#') {
    ++name;
    --length;
  }
  DefaultIndexEntry entry(*this, DEFAULT_INDEX_ANCHORS, StrDescriptor(name, length));
  uint32_t position = 0;
  if (!entry.read(kTagAnchorPosition, &position, 1) || position > INT32_MAX) return false;
  element.type = NE_ANCHOR;
  element.position = static_cast<int32_t>(position);
  return true;
}

bool EBookPDB::get_index_element(const unsigned char* name, uint32_t length, ENamedElementType type,
                                 SNamedElement& element, int32_t extra) {
  DefaultIndexEntry entry(*this, DEFAULT_INDEX_NAMING, StrDescriptor(name, length));
  if (!entry.found()) {
    // The empty name stands for the book's main index.
    if (length != 0 || extra != -1 || !has_default_index(DEFAULT_INDEX_MAIN)) return false;
    element.type = NE_INDEX;
    element.position = default_indexes_[DEFAULT_INDEX_MAIN];
    return true;
  }
  const uint16_t base = default_indexes_[DEFAULT_INDEX_RECORD_BASE];
  uint32_t record = 0;
  if (!entry.read(type == NE_INDEX ? kTagTableRecord : kTagKeyTableRecord, &record, 1))
    return false;
  element.type = type;
  element.position = static_cast<uint16_t>(record + base);
  if (extra == -1) return true;
  // The link from this table to the table whose record is extra.
  IndexEntryControl& control = entry.control();
  uint32_t bytes = 0;
  uint32_t per_element = 0;
  if (control.get_tagged_subgroup(kTagTableLinks, bytes, per_element).failed()) return false;
  const uint32_t wanted = static_cast<uint32_t>(extra) - base;
  const uint32_t pairs = control.get_current_subgroup_nb_elem(bytes, 2);
  for (uint32_t i = 0; i < pairs; ++i) {
    uint32_t pair[2] = {};
    if (control.get_next_sub(pair, 2).failed()) break;
    if (pair[0] == wanted) {
      element.end = static_cast<int32_t>(pair[1]);
      return true;
    }
  }
  return false;
}

bool EBookPDB::get_range_element(const unsigned char* name, uint32_t length,
                                 SNamedElement& element) {
  StrDescriptor key("{", 1);
  if (!key.concat(name, length)) return false;
  DefaultIndexEntry entry(*this, DEFAULT_INDEX_FORMS, key);
  uint32_t range[2] = {};
  int32_t position = 0;
  int32_t end = 0;
  if (!entry.read(kTagRange, range, 2) || !to_range(range[0], range[1], position, end))
    return false;
  uint32_t flow = 0;
  if (!entry.read(kTagRangeFlow, &flow, 1)) flow = 0;
  element.type = NE_RANGE;
  element.position = position;
  element.end = end;
  element.flow = static_cast<int32_t>(flow);
  return true;
}

bool EBookPDB::get_typed_range_element(const unsigned char* name, uint32_t length,
                                       SNamedElement& element) {
  DefaultIndexEntry entry(*this, DEFAULT_INDEX_EMBEDDED_TEXT, StrDescriptor(name, length));
  uint32_t kind = 0;
  if (!entry.read(kTagObjectKind, &kind, 1)) return false;
  uint32_t flow = 0;
  uint32_t further = 0;
  if (!entry.read(kTagObjectFlow, &flow, 1)) flow = 0;
  if (!entry.read(kTagObjectExtra, &further, 1)) further = 0;
  uint32_t range[2] = {};
  int32_t position = 0;
  int32_t end = 0;
  if (entry.read(kTagObjectRange, range, 2)) {
    if (!to_range(range[0], range[1], position, end)) return false;
  } else if (kind < kFirstObjectKind) {
    // Text without a range: the whole of its flow.
    BookRange whole;
    if (!get_flow_range(flow, whole) || whole.end < whole.start) return false;
    end = whole.end - whole.start;
  }
  element.type = NE_TYPED_RANGE;
  element.kind = static_cast<int32_t>(kind);
  element.flow = static_cast<int32_t>(flow);
  element.extra = static_cast<int32_t>(further);
  element.position = position;
  element.end = end;
  return true;
}

// ---- Indexes ------------------------------------------------------------------------------

uint16_t EBookPDB::get_default_index_id(int32_t type) const {
  return type >= 0 && type <= DEFAULT_INDEX_RECORD_BASE ? default_indexes_[type] : 0xFFFF;
}

bool EBookPDB::load_default_index(int32_t type, uint16_t& record, Index& index) {
  record = get_default_index_id(type);
  if (record == 0xFFFF) return false;
  if (!load_num_index(record, index)) {
    record = 0xFFFF;
    return false;
  }
  return true;
}

// Every index of the book counts its record numbers, and the naming index
// its table numbers, from the book's record base.
bool EBookPDB::load_num_index(uint16_t record, Index& index) {
  if (index.open(database_, record).failed()) return false;
  const uint16_t base = default_indexes_[DEFAULT_INDEX_RECORD_BASE];
  index.set_record_base(base);
  index.set_column_base(base);
  return true;
}

bool EBookPDB::load_named_index(const StrDescriptor& name, int32_t table_type, Index& index) {
  if (table_type < 0 || table_type > 2) return false;
  DefaultIndexEntry entry(*this, DEFAULT_INDEX_NAMING, name);
  uint32_t relative = 0;
  bool key_table = table_type == 2;
  bool found = !key_table && entry.read(kTagTableRecord, &relative, 1);
  if (!found && table_type != 1) {
    found = entry.read(kTagKeyTableRecord, &relative, 1);
    key_table = true;
  }
  const uint16_t base = default_indexes_[DEFAULT_INDEX_RECORD_BASE];
  if (!found || !load_num_index(static_cast<uint16_t>(relative + base), index)) return false;
  if (!key_table) return true;
  // A key table learns which tag of each linked table lists its entries.
  IndexEntryControl& control = entry.control();
  uint32_t bytes = 0;
  uint32_t per_element = 0;
  const uint32_t pairs = control.get_tagged_subgroup(kTagTableLinks, bytes, per_element).failed()
                             ? 0
                             : control.get_current_subgroup_nb_elem(bytes, 2);
  index.set_key_linking_nb(pairs);
  for (uint32_t i = 0; i < pairs && i < index.get_key_linking_nb(); ++i) {
    uint32_t pair[2] = {};
    if (control.get_next_sub(pair, 2).failed()) break;
    index.set_key_link(i, static_cast<uint16_t>(base + pair[0]), pair[1]);
  }
  return true;
}
