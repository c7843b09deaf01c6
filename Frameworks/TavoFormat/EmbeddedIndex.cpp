/*
 * Ties an index to the document and book it belongs to: it answers to object names, finds its
 * companion tables and looks names up in the naming table. Companion tables are reached by
 * building an object name and asking the document for it, so without a document they are null. The
 * naming-table questions are static and share one pattern: search the name, place a control on the
 * entry, select a tag's values, then read them in order. The inflection table is the one companion
 * kept, loaded on demand and released on close or destruction.
 */
#include "TavoFormat/EmbeddedIndex.h"

#include <optional>

#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/EBookPDBDocument.h"
#include "TavoFormat/IndexEntryControl.h"

namespace {

constexpr uint8_t kTagTableRecord = 1;
constexpr uint8_t kTagKeyTableRecord = 2;
constexpr uint8_t kTagTableLinks = 6;
constexpr uint8_t kTagKeyTableLinks = 7;
constexpr uint8_t kTagColumn = 11;

bool begins_with(const StrDescriptor& text, const char* prefix, uint32_t length) {
  return text.compare(reinterpret_cast<const unsigned char*>(prefix), length, true) == 0;
}

StrDescriptor text_of(const char* text, uint32_t length) {
  return StrDescriptor(text, length);
}

// The naming-table entry of a name, with a control placed on it.
class NamingEntry {
 public:
  // The control is created only after the search has hit, so control() may be called only when
  // found() is true; before that the optional can be empty.
  NamingEntry(Index* naming, const StrDescriptor& name) {
    IndexState state;
    if (naming == nullptr || !naming->is_open() || !naming->search(name, state, true)) return;
    control_.emplace(*naming);
    found_ = control_->is_valid() && control_->set_entry(state).ok();
  }
  bool found() const { return found_; }
  IndexEntryControl& control() { return *control_; }

 private:
  std::optional<IndexEntryControl> control_;
  bool found_ = false;
};

}  // namespace

// get_tagged_subgroup selects the values that get_next_sub then reads, so the order of the calls
// matters. The count is checked before reading, so a tag with too few values leaves the caller's
// array untouched.
bool f_read_tagged_values(IndexEntryControl& control, uint8_t tag, uint32_t* values, uint32_t n) {
  uint32_t length = 0;
  uint32_t per_element = 0;
  if (control.get_tagged_subgroup(tag, length, per_element).failed() || length == 0) return false;
  if (control.get_current_subgroup_nb_elem(length, 1) < n) return false;
  return control.get_next_sub(values, n).ok();
}

EmbeddedIndex::~EmbeddedIndex() {
  if (inflections_ != nullptr) inflections_->release();
  inflections_ = nullptr;
}

bool EmbeddedIndex::set_identification(const StrDescriptor& name) {
  // The old name goes first, so a failed copy leaves no identification rather than a stale one.
  identification_.empty();
  if (name.is_empty()) return true;
  identification_ = name;
  // A copy of its own: the name may view bytes its caller frees.
  return identification_.make_alone_or_empty();
}

// The sign tells where name lies relative to this index: with header record 120, "tableid=95"
// gives -1, "tableid=120" gives 0 and "tableid=130" gives 1.
int EmbeddedIndex::compare_ident(const StrDescriptor& name) const {
  if (begins_with(name, "tableid=", 8)) {
    StrDescriptor value;
    value.mid_of(name, 8);
    uint32_t number = 0;
    if (!value.to_integer(10, number)) return 1;
    const uint32_t id = get_object_id();
    return number < id ? -1 : (number > id ? 1 : 0);
  }
  if (begins_with(name, "table=", 6) || begins_with(name, "special_table=", 14) ||
      begins_with(name, "key_table=", 10)) {
    if (identification_.is_empty()) return 1;
    return name.compare(identification_, false);
  }
  return 1;
}

bool EmbeddedIndex::lock(const unsigned char*& data, uint32_t& size) {
  data = nullptr;
  size = 0;
  return true;
}

void EmbeddedIndex::close() {
  Index::close();
  // The pointer is cleared after the release because the destructor releases it too; a closed
  // index must not give its one reference back twice.
  if (inflections_ != nullptr) inflections_->release();
  inflections_ = nullptr;
}

EBookPDB* EmbeddedIndex::get_pdb_book() const {
  EBookDocument* document = get_document();
  return document != nullptr ? dynamic_cast<EBookPDB*>(document->get_book()) : nullptr;
}

uint16_t EmbeddedIndex::get_language() const {
  const uint16_t language = Index::get_language();
  // 0xFFFF in the header means that no language is stored. The dictionary input language is tried
  // before the book's, and an input of 0 or 0xFFFF falls through to the book.
  if (language != 0xFFFF) return language;
  EBookPDB* book = get_pdb_book();
  if (book == nullptr) return 0;
  if (is_default_lookup_index()) {
    uint16_t input = 0;
    uint16_t output = 0;
    book->get_dictionary_info(input, output);
    if (input != 0 && input != 0xFFFF) return input;
  }
  return book->get_language();
}

bool EmbeddedIndex::is_default_lookup_index() const {
  EBookPDB* book = get_pdb_book();
  if (book == nullptr || !is_open()) return false;
  const uint16_t main = book->get_default_index_id(EBookPDB::DEFAULT_INDEX_MAIN);
  return main != 0xFFFF && static_cast<uint16_t>(get_object_id()) == main;
}

EmbeddedIndex* EmbeddedIndex::load_document_index(const StrDescriptor& name) const {
  EBookDocument* document = get_document();
  if (document == nullptr) return nullptr;
  EmbeddedObject* object = document->get_object(name, nullptr);
  // The index is taken from the object before the object's reference is dropped, since that
  // release could delete it. The caller is left with the reference that s_get_as_index gave.
  EmbeddedIndex* index = EBookDocument::s_get_as_index(object);
  if (object != nullptr) object->release();
  return index;
}

EmbeddedIndex* EmbeddedIndex::load_naming_table() const {
  return load_document_index(text_of("special_table=naming", 20));
}

EmbeddedIndex* EmbeddedIndex::load_likeoptim_index() const {
  if (!is_open() || get_like_optim() == 0) return nullptr;
  // The companion index is stored right after this one's pool records.
  StrDescriptor name = text_of("tableid=", 8);
  // The header record comes first, then the entry records, then the pool records. With header
  // record 100, 5 entry records and 2 pool records, the companion is record 100 + 5 + 2 + 1 = 108.
  const uint32_t record = get_object_id() + get_nb_records() + get_pool_record_count() + 1;
  if (!name.cat_num(record, 10)) return nullptr;
  return load_document_index(name);
}

bool EmbeddedIndex::load_inflections_index() {
  // Only success is remembered: after a failed load the pointer stays null and the next call asks
  // the document again.
  if (inflections_ != nullptr) return true;
  if (!is_default_lookup_index()) return false;
  EmbeddedIndex* table = load_document_index(text_of("special_table=inflex", 20));
  // A book whose inflection table is its lookup index would hold itself.
  if (table == this) {
    table->release();
    return false;
  }
  inflections_ = table;
  return inflections_ != nullptr;
}

// ---- Naming-table questions -------------------------------------------------------

uint32_t EmbeddedIndex::s_get_named_index_id(const StrDescriptor& name, Index* naming,
                                             EIndexTableType type) {
  NamingEntry entry(naming, name);
  if (!entry.found()) return kNoIndex;
  uint32_t record = 0;
  // For INDEX_TABLE both tests run, and the key table's record is used only when the entry has no
  // tag 1 value. The other two types each skip one test.
  if (type != INDEX_KEY_TABLE && f_read_tagged_values(entry.control(), kTagTableRecord, &record, 1))
    return record;
  if (type != INDEX_TABLE_ONLY &&
      f_read_tagged_values(entry.control(), kTagKeyTableRecord, &record, 1))
    return record;
  return kNoIndex;
}

uint8_t EmbeddedIndex::s_find_column(const StrDescriptor& column, Index* naming,
                                     EDatabaseColumnType& type, uint32_t table_id) {
  NamingEntry entry(naming, column);
  if (!entry.found()) return kNoTag;
  IndexEntryControl& control = entry.control();
  uint32_t length = 0;
  uint32_t per_element = 0;
  if (control.get_tagged_subgroup(kTagColumn, length, per_element).failed() || per_element != 3)
    return kNoTag;
  const uint32_t triples = control.get_current_subgroup_nb_elem(length, 3);
  for (uint32_t i = 0; i < triples; ++i) {
    uint32_t triple[3] = {};
    if (control.get_next_sub(triple, 3).failed()) break;
    // Stored table numbers are relative while table_id is not, so the column base is added first.
    // With base 50, the triple (0, 7, 12) matches table_id 57 and gives type 0 and tag 12. Without
    // a match type is left as the caller set it.
    if (triple[1] + naming->get_column_base() == table_id) {
      type = static_cast<EDatabaseColumnType>(triple[0]);
      return static_cast<uint8_t>(triple[2]);
    }
  }
  return kNoTag;
}

uint8_t EmbeddedIndex::s_get_link_tag(const StrDescriptor& table_name, Index* naming,
                                      uint32_t other_id, bool key) {
  if (table_name.is_empty()) return kNoTag;
  NamingEntry entry(naming, table_name);
  if (!entry.found()) return kNoTag;
  IndexEntryControl& control = entry.control();
  uint32_t length = 0;
  uint32_t per_element = 0;
  if (control.get_tagged_subgroup(key ? kTagKeyTableLinks : kTagTableLinks, length, per_element)
          .failed())
    return kNoTag;
  const uint32_t pairs = control.get_current_subgroup_nb_elem(length, 2);
  for (uint32_t i = 0; i < pairs; ++i) {
    uint32_t pair[2] = {};
    if (control.get_next_sub(pair, 2).failed()) break;
    // other_id is already relative here, so no column base is added, unlike in s_find_column. The
    // pair (7, 9) gives tag 9 for other_id 7.
    if (pair[0] == other_id) return static_cast<uint8_t>(pair[1]);
  }
  return kNoTag;
}
