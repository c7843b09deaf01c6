// NCXIterator and NCXNavNode: the table-of-contents walk (tags and layout in
// NCXIterator.h).
#include "TavoFormat/NCXIterator.h"

#include "TavoFormat/EBookPDB.h"
#include "TavoFormat/IndexEntryControl.h"

namespace {

constexpr uint8_t kTagColumn = 11;
constexpr uint8_t kNoTag = 255;

// The single value of tag of the control's selected entry.
bool single_value(IndexEntryControl& control, uint8_t tag, uint32_t& value) {
  uint32_t length = 0, per_element = 0;
  if (control.get_tagged_subgroup(tag, length, per_element).failed() || length == 0 ||
      per_element != 1 || control.get_current_subgroup_nb_elem(length, 1) != 1)
    return false;
  return control.get_next_sub(&value, 1).ok();
}

}  // namespace

// ---- Node -------------------------------------------------------------------------

NCXNavNode::NCXNavNode() = default;
NCXNavNode::~NCXNavNode() = default;

bool NCXNavNode::setTocLine(Index* ncx) {
  control_.reset();
  if (ncx == nullptr) return false;
  control_ = std::make_unique<IndexEntryControl>(*ncx);
  object_id_ = ncx->get_object_id();
  return true;
}

bool NCXNavNode::setNamingTable(Index* naming) {
  naming_ = naming;
  return naming != nullptr;
}

bool NCXNavNode::setPosition(const IndexState& position) {
  position_ = position;
  return control_ && control_->is_valid() && control_->set_entry(position).ok();
}

bool NCXNavNode::read_single(uint8_t tag, uint32_t& value) {
  // Another control on the same index may have moved its current record.
  if (!control_ || !control_->is_valid() || control_->set_entry(position_).failed()) return false;
  return single_value(*control_, tag, value);
}

bool NCXNavNode::getTaggedValue(EIndexEntryTag tag, uint32_t& value) {
  return read_single(tag, value);
}

bool NCXNavNode::getTaggedValue(EIndexEntryTag tag, StrDescriptor& text) {
  text.empty();
  uint32_t reference = 0;
  return read_single(tag, reference) && control_->get_pool_string(reference, text, false).ok();
}

void NCXNavNode::getTitle(StrDescriptor& out) {
  getTaggedValue(NCX_TAG_TITLE, out);
}

void NCXNavNode::getNodeClass(StrDescriptor& out) {
  getTaggedValue(NCX_TAG_CLASS, out);
}

int32_t NCXNavNode::getPosition() {
  uint32_t value = 0;
  return read_single(NCX_TAG_POSITION, value) ? static_cast<int32_t>(value) : -1;
}

int32_t NCXNavNode::getDepthLevel() {
  uint32_t value = 0;
  return read_single(NCX_TAG_DEPTH, value) ? static_cast<int32_t>(value) : -1;
}

uint8_t NCXNavNode::getTagColumn(const StrDescriptor& name, EDatabaseColumnType& type) {
  if (naming_ == nullptr || !naming_->is_open()) return kNoTag;
  IndexState state;
  if (!naming_->search(name, state, true)) return kNoTag;
  IndexEntryControl control(*naming_);
  uint32_t length = 0, per_element = 0;
  if (!control.is_valid() || control.set_entry(state).failed() ||
      control.get_tagged_subgroup(kTagColumn, length, per_element).failed() || per_element != 3)
    return kNoTag;
  const uint32_t triples = control.get_current_subgroup_nb_elem(length, 3);
  uint8_t tag = kNoTag;
  for (uint32_t i = 0; i < triples; ++i) {
    uint32_t triple[3] = {};
    if (control.get_next_sub(triple, 3).failed()) break;
    if (triple[1] + naming_->get_column_base() == object_id_) {
      type = static_cast<EDatabaseColumnType>(triple[0]);
      tag = static_cast<uint8_t>(triple[2]);
    }
  }
  return tag;
}

void NCXNavNode::getNodeTagStr(const StrDescriptor& name, StrDescriptor& out) {
  out.empty();
  EDatabaseColumnType type = COLUMN_STRINGS;
  const uint8_t tag = getTagColumn(name, type);
  if (tag == kNoTag || type != COLUMN_STRINGS) return;
  getTaggedValue(static_cast<EIndexEntryTag>(tag), out);
}

int32_t NCXNavNode::getNodeTagInt(const StrDescriptor& name) {
  EDatabaseColumnType type = COLUMN_STRINGS;
  const uint8_t tag = getTagColumn(name, type);
  uint32_t value = 0;
  if (tag == kNoTag || type == COLUMN_STRINGS || !read_single(tag, value)) return -1;
  return static_cast<int32_t>(value);
}

// ---- Iterator -----------------------------------------------------------------------

NCXIterator* NCXIterator::Build(EBookPDB* book, int32_t table_count, bool primary,
                                int32_t secondary_table) {
  if (book == nullptr || (secondary_table == -1 && !primary)) return nullptr;
  NCXIterator* iterator = f_make<NCXIterator>(book, table_count, primary).release();
  if (iterator == nullptr) return nullptr;
  if (!iterator->InitIndexes() || (!primary && !iterator->SetSecondaryTable(secondary_table))) {
    delete iterator;
    return nullptr;
  }
  return iterator;
}

NCXIterator* NCXIterator::Build(EBookPDB* book, uint32_t position) {
  if (book == nullptr) return nullptr;
  NCXIterator* iterator = f_make<NCXIterator>(book, 0, true).release();
  if (iterator == nullptr) return nullptr;
  if (!iterator->InitIndexes() || !iterator->jumpToPosition(position)) {
    delete iterator;
    return nullptr;
  }
  return iterator;
}

NCXIterator::NCXIterator(EBookPDB* book, int32_t table_count, bool primary)
    : book_(book), primary_(primary), table_count_(table_count) {}

NCXIterator::~NCXIterator() {
  control_.reset();
  node_.setTocLine(nullptr);
}

bool NCXIterator::InitIndexes() {
  ncx_ = std::make_unique<Index>();
  naming_ = std::make_unique<Index>();
  uint16_t record = 0;
  if (!book_->load_default_index(EBookPDB::DEFAULT_INDEX_TOC, record, *ncx_)) return false;
  node_.setTocLine(ncx_.get());
  control_ = std::make_unique<IndexEntryControl>(*ncx_);
  if (book_->load_default_index(EBookPDB::DEFAULT_INDEX_NAMING, record, *naming_))
    node_.setNamingTable(naming_.get());
  if (!primary_) return true;
  position_ = IndexState{1, 0};
  sibling_index_ = 0;
  sibling_count_ = getRootCount();
  return !hasParent();
}

bool NCXIterator::read_link(const IndexState& position, uint8_t tag, uint32_t& value) {
  if (!control_ || !control_->is_valid() || control_->set_entry(position).failed()) return false;
  return single_value(*control_, tag, value);
}

bool NCXIterator::follow(uint8_t tag) {
  uint32_t value = 0;
  if (!read_link(position_, tag, value)) return false;
  const IndexState next = ncx_->follow_xlink(value);
  if (next.is_none()) return false;
  position_ = next;
  return true;
}

int32_t NCXIterator::getRootCount() {
  if (root_count_ >= 0) return root_count_;
  const IndexState first{1, 0};
  uint32_t value = 0;
  if (read_link(first, NCX_TAG_FIRST_CHILD, value)) {
    root_count_ = static_cast<int32_t>(value);
    return root_count_;
  }
  int32_t count = 1;
  IndexState at = first;
  while (ncx_->canonize(at, 1) == 0 && read_link(at, NCX_TAG_DEPTH, value) && value == 0) ++count;
  root_count_ = count;
  return root_count_;
}

int32_t NCXIterator::getChildCount(const IndexState& position) {
  uint32_t first = 0, last = 0;
  if (!read_link(position, NCX_TAG_FIRST_CHILD, first) ||
      !read_link(position, NCX_TAG_LAST_CHILD, last) || last < first)
    return 0;
  return static_cast<int32_t>(last - first + 1);
}

int32_t NCXIterator::getSiblingCurIdx() {
  const uint32_t here = ncx_->get_absolute_entry_number(position_);
  uint32_t parent = 0;
  if (read_link(position_, NCX_TAG_PARENT, parent)) {
    uint32_t first = 0;
    if (!read_link(ncx_->follow_xlink(parent), NCX_TAG_FIRST_CHILD, first)) return 0;
    return static_cast<int32_t>(here - first);
  }
  // The top-level points are the first entries of the index.
  if (primary_ && root_count_ >= 0 && here < static_cast<uint32_t>(root_count_))
    return static_cast<int32_t>(here);
  uint32_t depth = 0;
  if (!read_link(position_, NCX_TAG_DEPTH, depth)) return 0;
  int32_t count = 0;
  IndexState at = position_;
  uint32_t other = 0;
  while (ncx_->canonize(at, -1) == 0 && read_link(at, NCX_TAG_DEPTH, other) && other == depth)
    ++count;
  return count;
}

int32_t NCXIterator::sibling_count_here() {
  uint32_t parent = 0;
  if (read_link(position_, NCX_TAG_PARENT, parent))
    return getChildCount(ncx_->follow_xlink(parent));
  return getRootCount();
}

bool NCXIterator::SetSecondaryTable(int32_t table) {
  IndexState state;
  ncx_->search(StrDescriptor("|", 1), state, false);
  if (state.is_none()) return false;
  StrDescriptor text;
  if (ncx_->get_entry_text(state, text, false).failed() || text.is_empty() ||
      text.get_data()[0] != '|')
    return false;
  if (table > 0 && ncx_->canonize(state, table) != 0) return false;
  position_ = state;
  if (ncx_->get_entry_text(state, text, false).failed() || text.is_empty() ||
      text.get_data()[0] != '|' || hasParent())
    return false;
  root_count_ = 1;
  sibling_count_ = 1;
  sibling_index_ = 0;
  return true;
}

bool NCXIterator::jumpToPosition(uint32_t position) {
  IndexState state;
  if (!book_->get_current_entry(static_cast<int32_t>(position), ncx_.get(), state)) return false;
  position_ = state;
  getRootCount();
  sibling_index_ = getSiblingCurIdx();
  sibling_count_ = sibling_count_here();
  return true;
}

bool NCXIterator::hasParent() {
  uint32_t value = 0;
  return read_link(position_, NCX_TAG_PARENT, value);
}

bool NCXIterator::hasChild() {
  uint32_t value = 0;
  return read_link(position_, NCX_TAG_FIRST_CHILD, value);
}

bool NCXIterator::moveToFirstChild() {
  const int32_t children = getChildCount(position_);
  if (children == 0 || !follow(NCX_TAG_FIRST_CHILD)) return false;
  sibling_index_ = 0;
  sibling_count_ = children;
  return true;
}

bool NCXIterator::moveToParent() {
  if (!follow(NCX_TAG_PARENT)) return false;
  sibling_count_ = sibling_count_here();
  sibling_index_ = getSiblingCurIdx();
  return true;
}

bool NCXIterator::moveToSiblingIndex(int32_t n) {
  // Asking for the sibling count (or more) does not move: a failure.
  if (n < 0 || n >= sibling_count_) return false;
  IndexState state = position_;
  if (ncx_->canonize(state, n - sibling_index_) != 0) return false;
  position_ = state;
  sibling_index_ = n;
  return true;
}

bool NCXIterator::moveToNextSibling() {
  if (!primary_ && !hasParent()) return false;
  if (sibling_index_ + 1 >= sibling_count_) return false;
  return moveToSiblingIndex(sibling_index_ + 1);
}

bool NCXIterator::moveToPreviousSibling() {
  if (!primary_ && !hasParent()) return false;
  if (sibling_index_ == 0) return false;
  return moveToSiblingIndex(sibling_index_ - 1);
}

bool NCXIterator::moveToFirstSibling() {
  if (hasParent()) {
    const IndexState kept = position_;
    if (!follow(NCX_TAG_PARENT) || !follow(NCX_TAG_FIRST_CHILD)) {
      position_ = kept;
      return false;
    }
    sibling_index_ = 0;
    return true;
  }
  if (!primary_) return false;
  position_ = IndexState{1, 0};
  sibling_index_ = 0;
  return true;
}

bool NCXIterator::moveToLastSibling() {
  if (hasParent()) {
    const IndexState kept = position_;
    if (!follow(NCX_TAG_PARENT) || !follow(NCX_TAG_LAST_CHILD)) {
      position_ = kept;
      return false;
    }
    sibling_index_ = sibling_count_ - 1;
    return true;
  }
  if (!primary_) return false;
  return moveToSiblingIndex(sibling_count_ - 1);
}

ITreeNavNode& NCXIterator::getItem() {
  node_.setPosition(position_);
  return node_;
}
