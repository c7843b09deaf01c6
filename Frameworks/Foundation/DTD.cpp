// The DTD model (elements, entities, nesting table) and the repair of the
// open stack of a parser while it builds its tree.
#include "Foundation/DTD.h"

#include <cstring>
#include <new>

#include "Foundation/Memory.h"
#include "Foundation/XmlParser.h"

namespace {

// False when the list cannot grow.
template <typename T>
bool append(Storage_s<T>& list, const T& value) {
  const uint32_t before = list.nb_elem();
  list[before] = value;
  return list.nb_elem() != before;
}

}  // namespace

// ---- DTDEntity -----------------------------------------------------------------------

DTDEntity::DTDEntity(DTD& dtd, const char* name) : name_(name, String::ENC_ASCII7) {
  owned_ = dtd.register_entity(this);
}

void DTDEntity::add(DTDElement* element) {
  complete_ &= append(elements_, element);
}

void DTDEntity::add(DTDEntity* entity) {
  complete_ &= append(sub_entities_, entity);
}

template <typename F>
void DTDEntity::for_each_element(F&& f, uint32_t nesting) const {
  for (uint32_t i = 0; i < elements_.nb_elem(); ++i) f(elements_[i]);
  if (nesting >= kMaxNesting) return;
  for (uint32_t i = 0; i < sub_entities_.nb_elem(); ++i)
    if (sub_entities_[i]) sub_entities_[i]->for_each_element(f, nesting + 1);
}

void DTDEntity::set_implicit_parent(DTDElement* parent) {
  for_each_element(
      [parent](DTDElement* e) {
        if (e) e->implicit_parent_ = parent;
      },
      0);
}

void DTDEntity::set_not_topmost() {
  for_each_element(
      [](DTDElement* e) {
        if (e) e->topmost_ = false;
      },
      0);
}

bool DTDEntity::has_sub_element(const DTDElement* element) const {
  bool found = false;
  for_each_element([&found, element](const DTDElement* e) { found |= e == element; }, 0);
  return found;
}

void DTDEntity::populate_nesting_table(DTDCardinality* row, DTDCardinality cardinality) const {
  for_each_element(
      [row, cardinality](const DTDElement* e) {
        if (e && e->index_ >= 0 && row[e->index_] != kDtdExcluded) row[e->index_] = cardinality;
      },
      0);
}

// ---- DTDElement ----------------------------------------------------------------------

DTDElement::DTDElement(DTD& dtd, const char* name, bool implicit, bool end_optional, bool empty)
    : name_(name, String::ENC_ASCII7),
      implicit_(implicit),
      end_optional_(end_optional),
      empty_(empty) {
  // Lower-cased before it enters the name tree, as lookups lower-case the
  // name they look for: a name given in mixed case is still found.
  name_.to_lower_char();
  index_ = dtd.register_element(this);
}

// An entry that cannot be made or kept marks the element incomplete; build
// then leaves the model empty.
void DTDElement::add(DTDElement* child, DTDCardinality cardinality) {
  if (!content_.adopt(f_make<DTDSubElement>(child, nullptr, cardinality))) {
    complete_ = false;
    return;
  }
  if (implicit_ && child) child->implicit_parent_ = this;
}

void DTDElement::add(DTDEntity* child, DTDCardinality cardinality) {
  if (!content_.adopt(f_make<DTDSubElement>(nullptr, child, cardinality))) {
    complete_ = false;
    return;
  }
  if (implicit_ && child) child->set_implicit_parent(this);
}

void DTDElement::populate_nesting_table(DTDCardinality* row) const {
  for (uint32_t i = 0; i < content_.nb_elem(); ++i) {
    const DTDSubElement* entry = content_[i];
    if (entry->element) {
      const int32_t c = entry->element->index_;
      if (c >= 0 && row[c] != kDtdExcluded) row[c] = entry->cardinality;
    } else if (entry->entity) {
      entry->entity->populate_nesting_table(row, entry->cardinality);
    }
  }
}

int32_t DTDElement::get_name_id() const {
  if (name_id_ < 0) name_id_ = Error::register_name(name_, Error::PERSIST_LONG);
  return name_id_;
}

// ---- DTD: construction and build --------------------------------------------------------

namespace {

// Makes one of the two built-in elements; null (failure recorded) when it
// cannot be made or kept.
DTDElement* make_builtin(DTD& dtd, const char* name) {
  FOwned<DTDElement> element = f_make<DTDElement>(dtd, name, true, true, true);
  if (!element || element->get_index() < 0) {
    dtd.record_no_memory();
    return nullptr;
  }
  return element.release();  // owned by the DTD's element list
}

}  // namespace

DTD::DTD(bool implied_parents) : implied_parents_(implied_parents) {
  cdata_ = make_builtin(*this, "#cdata");
  pcdata_ = make_builtin(*this, "#pcdata");
}

// The lists own the elements and entities.
DTD::~DTD() {
  f_delete_array(by_index_, element_count_);
  f_delete_array(table_, static_cast<size_t>(element_count_) * element_count_);
}

// An element's index is its position in creation order, which is also its
// node in the name tree as long as every insertion succeeds.
int32_t DTD::register_element(DTDElement* element) {
  const uint32_t position = construction_.nb_elem();
  if (!construction_.keep(element)) {
    record_no_memory();
    return -1;  // not kept: the maker destroys it
  }
  const uint32_t node = names_.insert_multi(element->name_.get_buffer(), element->name_.nb_bytes());
  if (node != position) record_no_memory();
  return static_cast<int32_t>(position);
}

bool DTD::register_entity(DTDEntity* entity) {
  if (entities_.keep(entity)) return true;
  record_no_memory();
  return false;
}

bool DTD::construction_complete() const {
  if (incomplete_ || !cdata_ || !pcdata_) return false;
  for (uint32_t i = 0; i < entities_.nb_elem(); ++i) {
    const DTDEntity* e = entities_[i];
    if (!e->complete_ || e->name_.nb_bytes() == 0) return false;
  }
  for (uint32_t i = 0; i < construction_.nb_elem(); ++i) {
    const DTDElement* e = construction_[i];
    if (!e->complete_ || e->name_.nb_bytes() == 0) return false;
  }
  return true;
}

void DTD::build() {
  if (built_) return;
  built_ = true;
  if (!construction_complete()) {
    // A partial model would repair trees wrongly: it stays empty instead.
    record_no_memory();
    return;
  }
  const uint32_t count = construction_.nb_elem();
  by_index_ = f_new_array<DTDElement*>(count ? count : 1);
  table_ = f_new_array<DTDCardinality>(static_cast<size_t>(count) * count + 1);
  if (!by_index_ || !table_) {
    // Out of memory: the model stays empty (every tag is unknown).
    f_delete_array(by_index_, count ? count : 1);
    f_delete_array(table_, static_cast<size_t>(count) * count + 1);
    by_index_ = nullptr;
    table_ = nullptr;
    record_no_memory();
    return;
  }
  element_count_ = count;
  for (uint32_t i = 0; i < count; ++i) by_index_[i] = construction_[i];

  for (uint32_t i = 0; i < count; ++i) {
    const Storage_s<DTDSubElement*>& content = by_index_[i]->content_;
    for (uint32_t k = 0; k < content.nb_elem(); ++k) {
      if (content[k]->element) content[k]->element->topmost_ = false;
      if (content[k]->entity) content[k]->entity->set_not_topmost();
    }
  }
  for (uint32_t i = count; i > 0; --i) {
    if (by_index_[i - 1]->topmost_) {
      top_ = by_index_[i - 1];
      break;
    }
  }
  for (uint32_t i = 0; i < count; ++i)
    by_index_[i]->populate_nesting_table(table_ + size_t{i} * count);
  for (uint32_t i = 0; i < count; ++i)
    for (uint32_t k = 0; k < count; ++k)
      if (table_[size_t{i} * count + k] == kDtdExcluded) by_index_[k]->excludable_ = true;
}

const DTDElement* DTD::get_element_at(uint32_t index) const {
  return index < element_count_ ? by_index_[index] : nullptr;
}

DTDElement* DTD::element_at(uint32_t index) {
  return index < element_count_ ? by_index_[index] : nullptr;
}

DTDCardinality DTD::get_cell(uint32_t parent, uint32_t child) const {
  if (parent >= element_count_ || child >= element_count_) return kDtdNotAllowed;
  return table_[size_t{parent} * element_count_ + child];
}

void DTD::set_cell(uint32_t parent, uint32_t child, DTDCardinality value) {
  if (parent >= element_count_ || child >= element_count_) return;
  table_[size_t{parent} * element_count_ + child] = value;
  if (value == kDtdExcluded) by_index_[child]->excludable_ = true;
}

bool DTD::can_close(const DTDElement* open, const DTDElement*, bool) const {
  return !open || open->is_end_optional();
}

const DTDElement* DTD::get_element(const String& name) const {
  String key(name);
  if (!key.convert(String::ENC_ASCII7)) return nullptr;  // no key: an unknown element
  key.to_lower_char();
  const uint32_t node = names_.find_step(key.get_buffer(), key.nb_bytes(), names_.get_root());
  const DTDElement* element = get_element_at(node);
  // The node is the index unless an insertion failed; never answer with
  // another element than the one named.
  if (!element || element->name_.nb_bytes() != key.nb_bytes() || key.nb_bytes() == 0 ||
      std::memcmp(element->name_.get_buffer(), key.get_buffer(), key.nb_bytes()) != 0)
    return nullptr;
  return element;
}

const DTDElement* DTD::element_of(const XmlNode& node) const {
  return node.dtd_index >= 0 ? get_element_at(static_cast<uint32_t>(node.dtd_index)) : nullptr;
}
