// IndexCollection: the indexes of one build and the numbers that tie them
// together. Tag codes are handed out per row in four classes:
//   back-reference  row: key index     first 293 (tag 37)   no limit
//   foreign key     row: named index   first 309 (tag 53)   last tag 68 (23001)
//   property        row: named index   first 325 (tag 69)   last tag 100 (23002)
//   ext-subentry    row: named index   first 613 (tag 101)  last tag 108 (23003)
// A new code is one more than the highest of its class in its row.
#include "converter/generator/IndexCollection.h"

#include <algorithm>
#include <cstring>

#include "converter/generator/ExtSubentrySolver.h"
#include "converter/generator/InflectionsBuilder.h"
#include "converter/generator/MemBuildIndex.h"

namespace {

// The first values are whole tag codes, the last values bare tag numbers. 293 is 1 * 256 + 37, one
// value per group; 613 is 2 * 256 + 101, two values per group, which resolve_ext_subentries fills
// with a start and a length.
constexpr int32_t kFirstBackReference = 293;
constexpr int32_t kFirstForeignKey = 309;
constexpr uint32_t kLastForeignKey = 68;
constexpr int32_t kFirstProperty = 325;
constexpr uint32_t kLastProperty = 100;
constexpr int32_t kFirstExtSubentry = 613;
constexpr uint32_t kLastExtSubentry = 108;
constexpr int32_t kScriptableKind = 4;
// The order is that of the slots of builtin_.
const char* const kBuiltinNames[5] = {"$NCX", "$FRAG", "$SKEL", "$LOCATION_MAP", "$GUIDE"};

uint32_t find(const StrBinTree& tree, const uint8_t* name, uint32_t length) {
  return tree.find_step(name, length, tree.get_root());
}

}  // namespace

IndexCollection::IndexCollection(uint32_t code_page, uint16_t language)
    : code_page_(code_page),
      language_(language),
      naming_(std::make_unique<MemBuildIndex>(code_page)),
      inflections_(std::make_unique<InflectionsBuilder>(code_page)),
      external_anchors_(std::make_unique<MemBuildIndex>(code_page)),
      forms_(std::make_unique<MemBuildIndex>(code_page)),
      anchors_(std::make_unique<MemBuildIndex>(code_page)),
      reserved_(std::make_unique<MemBuildIndex>(code_page)),
      solver_(std::make_unique<ExtSubentrySolver>()) {}

// Defined here because the header only forward-declares the classes held by unique_ptr, and
// deleting them needs their full definitions.
IndexCollection::~IndexCollection() = default;

// A negative highest means that the row has no code of the class yet. The limit is compared with
// the low byte alone: after 324 (tag 68) a foreign key would get 325, whose low byte 69 is above
// 68, so the result is -1. A limit of 0xFFFFFFFF refuses nothing.
int32_t IndexCollection::next_code(int32_t highest, int32_t first, uint32_t last) {
  const int32_t code = highest < 0 ? first : highest + 1;
  return static_cast<uint32_t>(code & 0xFF) > last ? -1 : code;
}

// ---- Numbering ----------------------------------------------------------------------------

int32_t IndexCollection::append_named(std::unique_ptr<MemBuildIndex> index, const uint8_t* name,
                                      uint32_t length) {
  const uint32_t position = static_cast<uint32_t>(named_.size());
  const uint32_t node = index_names_.insert(name, length);
  // The number of the name in the tree must equal the position in named_, since get_index returns
  // the one as the other. A name already in the tree yields its old number, which differs from the
  // new position, and the index is dropped.
  if (node == StrBinTree::kNoNode || node != position) return -1;
  named_.push_back(std::move(index));
  // Every row of these two tables has one cell per named index. Other methods index the rows by
  // index number, so the new cells must be added together with the index. foreign_keys_ is left
  // out because get_foreign_key_tag grows it when called.
  for (std::vector<int32_t>& row : back_references_) row.push_back(-1);
  for (std::vector<SColDesc>& row : properties_) row.push_back(SColDesc{});
  return static_cast<int32_t>(position);
}

int32_t IndexCollection::get_index(const uint8_t* name, uint32_t length) {
  const uint32_t found = find(index_names_, name, length);
  if (found != StrBinTree::kNoNode) return static_cast<int32_t>(found);
  auto index = std::make_unique<MemBuildIndex>(code_page_, language_);
  index->set_name(name, length);
  return append_named(std::move(index), name, length);
}

// Unlike get_index, this does not look the name up first: a second call with the same name returns
// -1. The getters below therefore keep the number in builtin_.
int32_t IndexCollection::add_builtin_index(const uint8_t* name, uint32_t length) {
  return append_named(std::make_unique<MemBuildIndex>(code_page_), name, length);
}

int32_t IndexCollection::get_key_index(const uint8_t* name, uint32_t length, int32_t index,
                                       uint32_t& tag) {
  // Set first, so that every failure below leaves the "no tag" value in tag.
  tag = 0xFFFFFFFFu;
  uint32_t key = find(key_names_, name, length);
  if (key == StrBinTree::kNoNode) {
    auto builder = std::make_unique<MemBuildIndex>(code_page_, language_);
    builder->set_name(name, length);
    key = key_names_.insert(name, length);
    if (key == StrBinTree::kNoNode || key != keys_.size()) return -1;
    keys_.push_back(std::move(builder));
    // The new row gets a cell for each named index that exists now; append_named adds the cells
    // for later ones.
    back_references_.emplace_back(named_.size(), -1);
    if (back_references_.size() != keys_.size()) return -1;
  }
  std::vector<int32_t>& row = back_references_[key];
  if (row.size() != named_.size()) return -1;
  if (index < 0 || static_cast<size_t>(index) >= row.size()) return -1;
  // Codes follow the order of first use within the key's row, not the index numbers. If a key is
  // used by index 2 and then by index 0, the row goes from -1, -1, 293 to 294, -1, 293. A later
  // call for the same pair returns the code it already has.
  if (row[index] < 0) {
    const int32_t highest = *std::max_element(row.begin(), row.end());
    row[index] = next_code(highest, kFirstBackReference, 0xFFFFFFFFu);
  }
  tag = static_cast<uint32_t>(row[index]);
  return static_cast<int32_t>(key);
}

uint32_t IndexCollection::get_foreign_key_tag(int32_t a, int32_t b) {
  // The table is brought up to the present number of named and key indexes on each call, since
  // nothing else grows it. Sizes only go up, new cells start at -1, and codes already given stay
  // in place.
  foreign_keys_.resize(std::max(foreign_keys_.size(), named_.size()));
  for (std::vector<int32_t>& row : foreign_keys_)
    row.resize(std::max(row.size(), keys_.size()), -1);
  // Unknown numbers return -1 without a message; only running out of tags raises an error.
  if (a < 0 || b < 0 || static_cast<size_t>(a) >= foreign_keys_.size() ||
      static_cast<size_t>(b) >= keys_.size())
    return 0xFFFFFFFFu;
  std::vector<int32_t>& row = foreign_keys_[a];
  if (row[b] >= 0) return static_cast<uint32_t>(row[b]);
  // Codes run from 309 to 324 in each row, so one named index can refer to 16 key indexes. The
  // cell stays at -1 when the 17th is refused.
  const int32_t code =
      next_code(*std::max_element(row.begin(), row.end()), kFirstForeignKey, kLastForeignKey);
  if (code < 0) {
    set_error(kErrForeignKeyLimit);
    return 0xFFFFFFFFu;
  }
  row[b] = code;
  return static_cast<uint32_t>(code);
}

// A property is a row and a named index a cell in it, so the same property name can have different
// tags and kinds in different indexes. tag and property are written only on success, and errors
// are returned for the caller to raise.
int32_t IndexCollection::get_column_tag(const uint8_t* name, uint32_t length, int32_t index,
                                        int32_t kind, uint32_t& tag, int32_t& property) {
  uint32_t p = find(property_names_, name, length);
  if (p == StrBinTree::kNoNode) {
    p = property_names_.insert(name, length);
    if (p == StrBinTree::kNoNode || p != properties_.size()) return kErrIndexUnknown;
    properties_.emplace_back(named_.size());
  }
  if (properties_.size() != property_names_.get_count()) return kErrIndexUnknown;
  std::vector<SColDesc>& row = properties_[p];
  if (index < 0 || static_cast<size_t>(index) >= row.size()) return kErrIndexUnknown;
  SColDesc& desc = row[index];
  if (desc.tag < 0) {
    // The highest code of the class over every property of this index.
    const bool scriptable = kind == kScriptableKind;
    int32_t highest = -1;
    // Kind 4 is numbered apart from all other kinds. If one index gets columns of kinds 0, 1, 4
    // and 3 in that order, their codes are 325, 326, 613 and 327. Reading other[index] relies on
    // all rows having the same width.
    for (const std::vector<SColDesc>& other : properties_) {
      const SColDesc& d = other[index];
      if (d.tag >= 0 && (d.kind == kScriptableKind) == scriptable)
        highest = std::max(highest, d.tag);
    }
    const int32_t code = scriptable ? next_code(highest, kFirstExtSubentry, kLastExtSubentry)
                                    : next_code(highest, kFirstProperty, kLastProperty);
    if (code < 0) return scriptable ? kErrExtSubentryLimit : kErrPropertyLimit;
    desc.tag = code;
  }
  // The first use fixes the kind of the column, and a later request with another kind is refused.
  // When the tags run out the method has already returned, so the cell keeps neither tag nor kind.
  if (desc.kind == -1) {
    desc.kind = kind;
  } else if (desc.kind != kind) {
    return kErrPropertyTypeMismatch;
  }
  tag = static_cast<uint32_t>(desc.tag);
  property = static_cast<int32_t>(p);
  return 0;
}

// The pointer leads into a vector: adding a property or a named index can move the cells, so it
// must not be kept across such calls.
const SColDesc* IndexCollection::get_column(uint32_t p, uint32_t i) const {
  if (p >= properties_.size() || i >= properties_[p].size()) return nullptr;
  return &properties_[p][i];
}

int32_t IndexCollection::get_ncx_index() {
  // The number is kept after the first success. A failure leaves -1 in the slot, so the next call
  // tries again. The length passed must match the bytes of the name.
  if (builtin_[0] < 0) builtin_[0] = add_builtin_index(reinterpret_cast<const uint8_t*>("$NCX"), 4);
  return builtin_[0];
}

int32_t IndexCollection::get_fragment_index() {
  if (builtin_[1] < 0)
    builtin_[1] = add_builtin_index(reinterpret_cast<const uint8_t*>("$FRAG"), 5);
  return builtin_[1];
}

int32_t IndexCollection::get_skeleton_index() {
  if (builtin_[2] < 0)
    builtin_[2] = add_builtin_index(reinterpret_cast<const uint8_t*>("$SKEL"), 5);
  return builtin_[2];
}

int32_t IndexCollection::get_location_map_index() {
  if (builtin_[3] < 0) {
    const char* name = kBuiltinNames[3];
    builtin_[3] = add_builtin_index(reinterpret_cast<const uint8_t*>(name),
                                    static_cast<uint32_t>(std::strlen(name)));
  }
  return builtin_[3];
}

int32_t IndexCollection::get_guide_index() {
  if (builtin_[4] < 0)
    builtin_[4] = add_builtin_index(reinterpret_cast<const uint8_t*>("$GUIDE"), 6);
  return builtin_[4];
}

// The builders are held by pointer, so the address returned stays valid when more indexes are
// added.
MemBuildIndex* IndexCollection::get_named_index(int32_t n) {
  return n >= 0 && static_cast<size_t>(n) < named_.size() ? named_[n].get() : nullptr;
}

MemBuildIndex* IndexCollection::get_key_index_builder(int32_t n) {
  return n >= 0 && static_cast<size_t>(n) < keys_.size() ? keys_[n].get() : nullptr;
}

MemBuildIndex& IndexCollection::get_forms_index() {
  return *forms_;
}

// ---- Sub-entries, keys and positions --------------------------------------------------------

int32_t IndexCollection::add_ext_subentry_name(const uint8_t* name, uint32_t length) {
  const uint32_t node = ext_names_.insert(name, length);
  return node == StrBinTree::kNoNode ? -1 : static_cast<int32_t>(node);
}

ExtSubentrySolver& IndexCollection::get_ext_subentry_solver() {
  return *solver_;
}

void IndexCollection::add_exclude_keys(const String& list, StrBinTree& words) {
  // UTF-16 lists are read unit by unit (machine order), others byte by byte.
  const uint32_t width = list.get_encoding() == String::ENC_UTF16 ? 2 : 1;
  const uint8_t* bytes = list.to_bytes();
  // Rounded down to whole units: a UTF-16 list of 7 bytes is read as 6. Without bytes the length
  // is 0 and the loop makes one pass that adds nothing.
  const uint32_t length = bytes ? list.nb_bytes() / width * width : 0;
  const auto unit_at = [&](const uint8_t* at) -> uint32_t {
    if (width == 1) return *at;
    uint16_t unit;
    // Copied rather than read through a uint16_t pointer, as the bytes need not be aligned for
    // one.
    std::memcpy(&unit, at, 2);
    return unit;
  };
  const auto is_blank = [](uint32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::vector<uint8_t> word;
  uint32_t start = 0;
  // A comma is taken as appended after the last item.
  for (uint32_t at = 0; at <= length; at += width) {
    // The end of the list acts as a comma. From " The , AN," come "the" and "an"; the item after
    // the last comma is empty and is skipped below.
    if (at < length && unit_at(bytes + at) != ',') continue;
    uint32_t first = start, last = at;
    while (first < last && is_blank(unit_at(bytes + first))) first += width;
    while (last > first && is_blank(unit_at(bytes + last - width))) last -= width;
    word.assign(bytes + first, bytes + last);
    for (uint32_t k = 0; k < word.size(); k += width) {
      const uint32_t c = unit_at(word.data() + k);
      // Only A to Z are lowered; accented and other letters keep their case.
      if (c < 'A' || c > 'Z') continue;
      if (width == 1) {
        word[k] = static_cast<uint8_t>(c + 0x20);
      } else {
        const uint16_t lower = static_cast<uint16_t>(c + 0x20);
        std::memcpy(word.data() + k, &lower, 2);
      }
    }
    // The word is stored in the encoding of the list, so a lookup must use bytes of that same
    // encoding to match.
    if (!word.empty()) words.insert(word.data(), static_cast<uint32_t>(word.size()));
    start = at + width;
  }
}

StrBinTree& IndexCollection::get_excluded_key_words() {
  return excluded_words_;
}
StrBinTree& IndexCollection::get_compound_key_words() {
  return compound_words_;
}

bool IndexCollection::add_position_info(const SIndexPosInfo& info) {
  if (info.length == 0) return false;
  if (positions_.push(info) != CombTable::kNoIndex) return false;
  // The list could not grow: the write fails rather than lose the range.
  set_error(kErrIndexStorageMemory);
  return true;
}

// Each reference is handled on its own: an error marks the result and the loop goes on, so one run
// reports the problems of all references. An id that was never defined gives a warning only and
// does not make the result true.
bool IndexCollection::resolve_ext_subentries() {
  bool failed = false;
  for (uint32_t n = 0; n < solver_->get_node_count(); ++n) {
    const ExtSubentrySolverNode& node = solver_->get_solver_node(n);
    for (uint32_t r = 0; r < node.references.get_count(); ++r) {
      const SExtSubentryRef& ref = node.references[r];
      // Tested inside the reference loop, so the warning comes once per reference, and an
      // undefined id without references gives none.
      if (!node.defined) {
        uint32_t length = 0;
        const uint8_t* id = solver_->get_string(n, length);
        String text;
        text.copy(id, length, static_cast<String::EEncoding>(code_page_));
        const int name = register_name(text, PERSIST_SHORT);
        // When the name cannot be registered, the warning is still raised, without a name.
        set_warning(kWarnExtendsUnknown, name >= 0 ? static_cast<uint32_t>(name) : kNoValue);
        continue;
      }
      uint32_t name_length = 0;
      const uint8_t* name = ext_names_.get_string(static_cast<uint32_t>(ref.name), name_length);
      const int32_t kind = ref.scriptable ? kScriptableKind : 3;
      uint32_t tag = 0;
      int32_t property = -1;
      const int32_t code = name ? get_column_tag(name, name_length, node.index, kind, tag, property)
                                : kErrIndexUnknown;
      // get_column_tag only returns its code, so the message is raised here.
      if (code != 0) {
        set_error(code);
        failed = true;
        continue;
      }
      MemBuildIndex* index = get_named_index(node.index);
      // Kind 3 stores a single value, in line with its code from the property class, and records
      // no text range.
      if (kind == 3) {
        const uint32_t value = static_cast<uint32_t>(ref.start);
        if (!index || index->set_tag_value(node.entry, &value, tag)) {
          set_error(kErrIndexInternal);
          failed = true;
        }
        continue;
      }
      // -1 marks a length that was not set; it must be caught before the cast below turns it into
      // a huge unsigned number.
      if (ref.length == -1) {
        set_error(kErrIndexInternal);
        failed = true;
        continue;
      }
      // Two values, as the second byte of codes from 613 on demands: a start of 100 and a length
      // of 20 are stored as 100, 20.
      const uint32_t values[2] = {static_cast<uint32_t>(ref.start),
                                  static_cast<uint32_t>(ref.length)};
      if (!index || index->set_tag_value(node.entry, values, tag)) {
        set_error(kErrIndexInternal);
        failed = true;
        continue;
      }
      // The same range is also kept as a position info, tied to the entry being extended. An empty
      // range keeps its tag but gets no position info.
      if (ref.length != 0 &&
          add_position_info(SIndexPosInfo{ref.start, ref.length, node.index, node.entry})) {
        set_error(kErrIndexInternal);
        failed = true;
      }
    }
  }
  return failed;
}

// ---- Queries ------------------------------------------------------------------------------

uint32_t IndexCollection::get_code_page() const {
  return code_page_;
}

bool IndexCollection::has_unicode_indexes() const {
  return (code_page_ == 65001 || code_page_ == 65002) && (!named_.empty() || !keys_.empty());
}

// The order decides which code is seen when several are set: key indexes come first, then named
// indexes, the member indexes with the inflection rules among them, and the collection's own
// warning last.
int32_t IndexCollection::first_warning() {
  for (const auto& k : keys_)
    if (const int32_t w = k->last_error_code()) return w;
  for (const auto& n : named_)
    if (const int32_t w = n->last_error_code()) return w;
  for (MemBuildIndex* m : {naming_.get()})
    if (const int32_t w = m->last_error_code()) return w;
  if (const int32_t w = inflections_->get_warning()) return w;
  for (MemBuildIndex* m : {external_anchors_.get(), forms_.get(), anchors_.get(), reserved_.get()})
    if (const int32_t w = m->last_error_code()) return w;
  return get_warning();
}
