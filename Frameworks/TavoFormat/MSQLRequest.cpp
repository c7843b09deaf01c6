// MSQLRequest: building a request, negation, questions and key lists, the
// evaluation of its elements (leaves through the step functions, OR as a
// merge, AND as a leapfrog) and the walks over it.
#include "TavoFormat/MSQLRequest.h"

#include <algorithm>
#include <cstring>

#include "Foundation/Memory.h"
#include "System/RandomNumberGenerator.h"
#include "TavoFormat/EBookPDBDocument.h"
#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/IndexEntryControl.h"
#include "TavoFormat/IndexingTools.h"
#include "Unicode/CodePages.h"

namespace {

// The low two bits tell step_or which operand gave the last answer. Walking forward, 1 is the left
// operand and 2 the right; walking backward the two are swapped. 0 means that both stood on the
// answer, or that nothing was stepped yet, so both must move next.
constexpr uint32_t kSideMask = 3;
constexpr uint32_t kSideBackward = 4;
// Marks that step_or has run since the last reset. Without it a first PREV on a fresh state would
// look like a change of direction, as the backward bit is still clear.
constexpr uint32_t kSideStepped = 8;
constexpr uint8_t kTagGrammarIds = 42;
// Deepest sub-request an evaluation follows.
constexpr uint32_t kMaxDepth = 4096;

// Relies on the enumeration: every kind from MSQL_IN_TABLE to MSQL_NOTHING is an operand without
// operands of its own, and the operators lie outside that range. A new leaf kind has to go inside
// it, with its negation beside it, because distribute_not depends on the pairs.
bool is_leaf(MSQLRequestOperation kind) {
  return kind >= MSQL_IN_TABLE && kind <= MSQL_NOTHING;
}

bool is_none(uint32_t n) {
  return n == kEntryBeforeFirst || n == kEntryAfterLast;
}

}  // namespace

// ---- Elements and states -------------------------------------------------------------

void MSQLRequestElem::unlock() {
  // A locked_record of -1 means that no lock is held, which makes repeated calls harmless. The
  // list fields are dropped together with the lock because the list bytes are used only while
  // their record is held.
  if (locked_record >= 0 && operand != nullptr)
    operand->unlock_entry(static_cast<uint32_t>(locked_record));
  locked_record = -1;
  list_data = nullptr;
  list_length = 0;
}

void MSQLRequestElem::empty() {
  // The lock is given back through the operand, so this has to come before the operand's reference
  // is released.
  unlock();
  if (operand != nullptr) operand->release();
  operand = nullptr;
}

// Brings the element back to a neutral leaf without operand, patterns or question. The property
// tag 0xFFFFFFFF stands for no tag, the value that push_property_is_null_operand refuses.
void MSQLRequestElem::clear() {
  empty();
  kind = MSQL_EVERYTHING;
  pattern.reset();
  letters.reset();
  question = 0;
  property_tag = 0xFFFFFFFFu;
}

// Holds the record of the entry so that the list bytes at data stay usable after the call. The
// caller unlocks first: a record number already held here would be overwritten and its lock never
// returned. On failure the list fields are left as they were.
Outcome MSQLRequestElem::lock(const IndexState& entry, const uint8_t* data, uint32_t length) {
  if (operand == nullptr) return Outcome::failure();
  const int32_t record = operand->lock_entry(entry);
  if (record < 0) return Outcome::failure();
  locked_record = record;
  list_data = data;
  list_length = length;
  return Outcome::success();
}

MSQLRequestState::~MSQLRequestState() {
  f_delete_array(elements, count);
}

// Old elements are dropped before the new ones are made, so a failure leaves an empty state with
// count 0. A count of zero succeeds with a null array, which is why callers test the request's
// length as well as the pointer.
bool MSQLRequestState::allocate(uint32_t n) {
  f_delete_array(elements, count);
  elements = nullptr;
  count = 0;
  if (n == 0) return true;
  elements = f_new_array<SElemState>(n);
  if (elements == nullptr) return false;
  count = n;
  return true;
}

bool MSQLRequestState::copy(const MSQLRequestState& other) {
  if (&other == this) return true;
  // The array is reused when the sizes agree. If a new one cannot be had, this state is left
  // without elements and its position is not changed.
  if (count != other.count && !allocate(other.count)) return false;
  for (uint32_t i = 0; i < count; ++i) elements[i] = other.elements[i];
  position = other.position;
  return true;
}

// Takes over the other state's array without copying, so it cannot fail. The other state keeps its
// position but has no elements, and a walk has to reset it before use.
void MSQLRequestState::move_from(MSQLRequestState& other) {
  if (&other == this) return;
  f_delete_array(elements, count);
  elements = other.elements;
  count = other.count;
  position = other.position;
  other.elements = nullptr;
  other.count = 0;
}

// ---- Building ----------------------------------------------------------------------------

MSQLRequest::MSQLRequest() {
  RandomNumberGenerator generator;
  random_seed_ = generator.next_number();
}

MSQLRequest::~MSQLRequest() {
  // Elements go first, since they hold locks and references on their own tables. The control is
  // built on the main table and therefore has to go before the table's reference does.
  for (uint32_t i = 0; i < elements_.get_count(); ++i) elements_[i].empty();
  control_.reset();
  if (likeoptim_ != nullptr) likeoptim_->release();
  if (main_ != nullptr) main_->release();
}

void MSQLRequest::set_main_table(EmbeddedIndex* table) {
  control_.reset();
  // The new reference is taken before the old one is given up, so that setting the same table
  // again cannot destroy it in between. The control is tied to one table and is rebuilt for the
  // new one; with a null table there is none, and evaluation then answers none.
  if (table != nullptr) table->add_ref();
  if (main_ != nullptr) main_->release();
  main_ = table;
  if (main_ != nullptr) control_ = std::make_unique<IndexEntryControl>(*main_);
}

// Elements are stored in postfix order: operands first, then their operator. The returned pointer
// is null when storage runs out, which out_of_memory_ also records.
MSQLRequestElem* MSQLRequest::append(MSQLRequestOperation kind) {
  MSQLRequestElem* element = elements_.new_top();
  if (element == nullptr) {
    out_of_memory_ = true;
    return nullptr;
  }
  element->clear();
  element->kind = kind;
  return element;
}

void MSQLRequest::remove_last() {
  const uint32_t n = elements_.get_count();
  if (n == 0) return;
  // Clearing before truncating gives back the element's lock and its operand reference. The push
  // methods use this to undo an append when a later step fails.
  elements_[n - 1].clear();
  elements_.truncate(n - 1);
}

// Gives the number of elements in the sub-request that ends at i, which is how an operator finds
// its left operand: the right one ends at i - 1, the left one at i - 1 minus the right one's
// length.
uint32_t MSQLRequest::subreq_len(uint32_t i) const {
  // Iterative: the lengths of the operands of binary elements add up.
  uint32_t length = 0;
  uint32_t pending = 1;  // sub-requests still to measure, ending at i
  int64_t at = i;
  // Each element settles one pending sub-request, and a binary operator opens two more. For A, B,
  // AND, C, OR measured at index 4, pending after each element is 2, 1, 2, 1, 0 and the length
  // comes to 5.
  while (pending > 0 && at >= 0) {
    const MSQLRequestOperation kind = elements_[static_cast<uint32_t>(at)].kind;
    --pending;
    if (kind == MSQL_BULLET_ONLY) {
      if (length == 0) return 0;
    } else {
      ++length;
      if (!is_leaf(kind)) pending += 2;
    }
    --at;
  }
  return length;
}

// Negates in place by De Morgan's rule: AND and OR change places and each leaf becomes its
// opposite, so no element is added and all lengths stay valid. A LIKE, B EQU, AND turns into A
// NOT_LIKE, B NOT_EQU, OR.
void MSQLRequest::distribute_not(uint32_t i) {
  // An explicit stack of sub-requests to negate.
  CombStorage<uint32_t> todo;
  if (todo.push(i) == CombTable::kNoIndex) return;
  while (todo.get_count() > 0) {
    const uint32_t at = todo[todo.get_count() - 1];
    todo.truncate(todo.get_count() - 1);
    MSQLRequestElem& element = elements_[at];
    if (is_leaf(element.kind)) {
      // Leaf kinds come in pairs counted from MSQL_IN_TABLE: an even offset goes one up, an odd
      // one goes one down. Offset 0 becomes 1 and 1 becomes 0, so negating twice gives the first
      // kind back.
      const int32_t k = element.kind;
      element.kind =
          static_cast<MSQLRequestOperation>((k - MSQL_IN_TABLE) % 2 == 0 ? k + 1 : k - 1);
      continue;
    }
    if (element.kind != MSQL_OR && element.kind != MSQL_AND) continue;
    element.kind = element.kind == MSQL_OR ? MSQL_AND : MSQL_OR;
    // An operator at index 0 has nothing before it, and at - 1 would wrap around.
    if (at == 0) continue;
    const uint32_t right = at - 1;
    const uint32_t right_length = subreq_len(right);
    todo.push(right);
    // The left operand ends just before the right one. With the operator at 4 and a right operand
    // of length 1, it ends at 2. The test keeps the unsigned subtraction from wrapping when no
    // left operand was pushed.
    if (at >= 1 + right_length) todo.push(at - 1 - right_length);
  }
}

Outcome MSQLRequest::push_operator(MSQLRequestOperation operation) {
  // NOT adds no element: it rewrites the sub-request that ends at the top. It must therefore be
  // pushed after its operand, and on an empty request it does nothing and succeeds.
  if (operation == MSQL_NOT) {
    if (elements_.get_count() > 0) distribute_not(elements_.get_count() - 1);
    return Outcome::success();
  }
  if (append(operation) == nullptr) return Outcome::failure();
  if (operation == MSQL_AND_BULLET || operation == MSQL_BULLET_ONLY) has_bullet_ = true;
  return Outcome::success();
}

Outcome MSQLRequest::push_primarykey_operand_everything(bool negated) {
  return Outcome::failure_if(append(negated ? MSQL_NOTHING : MSQL_EVERYTHING) == nullptr);
}

Outcome MSQLRequest::push_primarykey_operand_equ(const uint8_t* bytes, uint32_t length,
                                                 bool negated) {
  if (main_ == nullptr) return Outcome::failure();
  MSQLRequestElem* element = append(negated ? MSQL_NOT_EQU : MSQL_EQU);
  if (element == nullptr) return Outcome::failure();
  // The element is appended before its pattern is filled in, so a failure has to take it off
  // again; otherwise a leaf without a pattern would stay in the request.
  if (element->pattern.set_equals_str(bytes, length).failed()) {
    out_of_memory_ = true;
    remove_last();
    return Outcome::failure();
  }
  return Outcome::success();
}

Outcome MSQLRequest::push_primarykey_operand_anagram(const uint8_t* bytes, uint32_t length,
                                                     bool negated, uint32_t max_unused,
                                                     uint32_t jokers) {
  if (main_ == nullptr) return Outcome::failure();
  MSQLRequestElem* element = append(negated ? MSQL_NOT_ANAGRAM : MSQL_ANAGRAM);
  if (element == nullptr) return Outcome::failure();
  const SSortorderParams& p = main_->get_header().get_sort_params();
  // Keys use two-byte units only with Unicode keys that have no byte weights, and then the length
  // in bytes is halved to count characters. The weight table follows the same choice: ordt1 with
  // unicode_count entries, or ordt with 256. A missing table is passed with size 0.
  const bool wide = p.unicode_keys && !p.byte_weights;
  const uint8_t* table = p.unicode_keys ? p.ordt1 : p.ordt;
  const uint32_t size = p.unicode_keys ? (p.ordt1 ? p.unicode_count : 0) : (p.ordt ? 256 : 0);
  if (element->letters
          .set_anagram_pattern(bytes, wide ? length / 2 : length, max_unused, jokers, table, size,
                               wide)
          .failed()) {
    out_of_memory_ = true;
    remove_last();
    return Outcome::failure();
  }
  return Outcome::success();
}

Outcome MSQLRequest::push_primarykey_operand_like(const uint8_t* bytes, uint32_t length,
                                                  bool negated, uint16_t any_one,
                                                  uint16_t any_sequence, bool optimise) {
  if (main_ == nullptr) return Outcome::failure();
  MSQLRequestElem* element = append(negated ? MSQL_NOT_LIKE : MSQL_LIKE);
  if (element == nullptr) return Outcome::failure();
  const SSortorderParams& p = main_->get_header().get_sort_params();
  const bool wide = p.unicode_keys && !p.byte_weights;
  const uint8_t* table = p.unicode_keys ? p.ordt1 : p.ordt;
  const uint32_t size = p.unicode_keys ? (p.ordt1 ? p.unicode_count : 0) : (p.ordt ? 256 : 0);
  if (element->pattern
          .set_like_pattern(bytes, wide ? length / 2 : length, any_one, any_sequence, table, size,
                            wide)
          .failed()) {
    out_of_memory_ = true;
    remove_last();
    return Outcome::failure();
  }
  // The fragment table is loaded at the first LIKE that needs it and kept for later ones until the
  // request is destroyed.
  if (main_->get_like_optim() != 0 && likeoptim_ == nullptr) {
    likeoptim_ = main_->load_likeoptim_index();
    if (likeoptim_ == nullptr) return Outcome::failure();  // the LIKE element stays
  }
  // Fragment lists name entries that contain a fragment, so they can narrow a LIKE but not its
  // negation, whose answers are mostly outside such lists.
  if (negated || likeoptim_ == nullptr) return Outcome::success();
  const uint32_t at = elements_.get_count() - 1;
  // The pattern is passed by reference to a method that may append elements. That method finishes
  // reading the pattern before its first push, and this order has to be kept in case growing the
  // storage moves the elements.
  const bool failed = optimise_like_operand(likeoptim_, elements_[at].pattern, optimise, any_one);
  // With optimise set, a pattern that is not selective enough is refused. One prefix character and
  // no fragment list score 1, below the required 2; nothing has been pushed at that point, so the
  // last element is the LIKE itself.
  if (failed && optimise) remove_last();
  return Outcome::failure_if(failed);
}

// Turns query text into the form in which the table stores its keys, then hands it to the push
// method of its kind. The order matters: the anagram syntax is taken off while the text is still
// UTF-8, then comes the code page, then the key encoding or the ligatures.
Outcome MSQLRequest::push_primarykey_operand(const StrDescriptor& text,
                                             MSQLRequestOperation operation, bool optimise) {
  if (main_ == nullptr) return Outcome::failure();
  const bool anagram = operation == MSQL_ANAGRAM || operation == MSQL_NOT_ANAGRAM;
  const bool like = operation == MSQL_LIKE || operation == MSQL_NOT_LIKE;
  const bool equ = operation == MSQL_EQU || operation == MSQL_NOT_EQU;
  if (!anagram && !like && !equ) return Outcome::failure();
  const bool negated =
      operation == MSQL_NOT_ANAGRAM || operation == MSQL_NOT_LIKE || operation == MSQL_NOT_EQU;
  StrDescriptor letters = text;
  uint32_t max_unused = 0, jokers = 0;
  if (anagram) {
    uint32_t percent = 0;
    if (text.locate('%', percent, 0, StrDescriptor::kToEnd)) {
      StrDescriptor number;
      number.mid_of(text, percent + 1);
      if (!number.to_integer(10, max_unused)) return Outcome::failure();
      letters.mid_of(text, 0, percent);
    }
    jokers = letters.count_character('?', 0, StrDescriptor::kToEnd);
    if (jokers != 0 && !letters.remove_chars('?')) return Outcome::failure();
  }
  // The text in the table's code page.
  const uint32_t code_page = main_->get_code_page();
  StrDescriptor converted;
  if (!letters.is_empty()) {
    unsigned char* out = nullptr;
    uint32_t room = 2 * letters.get_length();
    if (!converted.get_range(out, 0, room)) return Outcome::failure();
    // A table whose code page is neither 65002 nor 65001 is handled as 1252.
    const uint32_t target = code_page == 65002 ? 65002 : (code_page == 65001 ? 65001 : 1252);
    if (f_convert_from_utf8(letters.get_data(), letters.get_length(), static_cast<int32_t>(target),
                            out, room))
      return Outcome::failure();
    converted.mid_of(converted, 0, room);
  }
  const SSortorderParams& p = main_->get_header().get_sort_params();
  uint16_t any_one = '_', any_sequence = '%';
  StrDescriptor key_form;
  bool lossy = false;
  if (p.unicode_keys) {
    uint32_t room = 0;
    // The first call has no output buffer and is made to learn the size; the second one writes the
    // key form.
    Index::s_convert_to_unicode_index_enc_internal(converted.get_data(), converted.get_length(),
                                                   65002, nullptr, room, p, nullptr);
    unsigned char* out = nullptr;
    if (room != 0 && !key_form.get_range(out, 0, room)) return Outcome::failure();
    uint32_t written = room;
    lossy = Index::s_convert_to_unicode_index_enc_internal(
        converted.get_data(), converted.get_length(), 65002, out, written, p, nullptr);
    // The wildcards go through the same table as the text, because the pattern is compared in key
    // units and a plain '_' or '%' would not be recognised there.
    const int32_t one = IndexingTools::s_find_unicode_index_char('_', p.ordt2, p.unicode_count);
    const int32_t seq = IndexingTools::s_find_unicode_index_char('%', p.ordt2, p.unicode_count);
    if ((like && (one < 0 || seq < 0))) lossy = true;
    any_one = static_cast<uint16_t>(one < 0 ? 0xFFFF : one);
    any_sequence = static_cast<uint16_t>(seq < 0 ? 0xFFFE : seq);
  } else if (main_->get_header().get_ligatures() != nullptr &&
             main_->get_header().get_ligature_count() > 0 && !converted.is_empty()) {
    unsigned char* out = nullptr;
    uint32_t room = 2 * converted.get_length();
    if (!key_form.get_range(out, 0, room)) return Outcome::failure();
    IndexingTools::convert_index_enc(
        converted.get_data(), converted.get_length(), out, room,
        main_->get_header().get_ligatures(),
        static_cast<uint32_t>(main_->get_header().get_ligature_count()), true);
    key_form.mid_of(key_form, 0, room);
  } else {
    key_form = converted;
  }
  // Text that cannot be put into key form can equal no entry. The plain condition therefore
  // becomes MSQL_NOTHING and the negated one MSQL_EVERYTHING, hence the inverted flag. Anagrams go
  // on with the letters that were converted.
  if (lossy && !anagram) return push_primarykey_operand_everything(!negated);
  if (like)
    return push_primarykey_operand_like(key_form.get_data(), key_form.get_length(), negated,
                                        any_one, any_sequence, optimise);
  if (anagram)
    return push_primarykey_operand_anagram(key_form.get_data(), key_form.get_length(), negated,
                                           max_unused, jokers);
  return push_primarykey_operand_equ(key_form.get_data(), key_form.get_length(), negated);
}

Outcome MSQLRequest::push_tab_opearand(EmbeddedIndex* table, bool negated) {
  if (table == nullptr) return Outcome::failure();
  MSQLRequestElem* element = append(negated ? MSQL_NOT_IN_TABLE : MSQL_IN_TABLE);
  if (element == nullptr) return Outcome::failure();
  // The element holds its own reference to the table, given back by empty().
  table->add_ref();
  element->operand = table;
  return Outcome::success();
}

// Points a key-list element at the entry numbers stored under one key. The former list is let go
// first, so after a failure the element has no list rather than the old one.
Outcome MSQLRequest::set_key_state(MSQLRequestElem& element, const IndexState& key_entry,
                                   uint32_t link_tag) {
  element.unlock();
  // A key that was not found is a valid answer: the list stays empty, so MSQL_KEY_LIST matches
  // nothing.
  if (key_entry.is_none()) return Outcome::success();
  if (element.operand == nullptr) return Outcome::failure();
  IndexEntryControl control(*element.operand);
  uint32_t length = 0, per_element = 0;
  if (!control.is_valid() || control.set_entry(key_entry).failed() ||
      control.get_tagged_subgroup(static_cast<uint8_t>(link_tag), length, per_element).failed() ||
      per_element != 1)
    return Outcome::failure();
  // The control's current tag data: read its first byte's address.
  const uint8_t* data = nullptr;
  if (length != 0) {
    uint32_t unused = 0;
    if (control.get_sub_internal(&unused, 1, false).failed()) return Outcome::failure();
    data = control.get_current_data();
  }
  // The data pointer has to outlive the local control, so the record is locked before this method
  // returns. An empty subgroup is locked too, with a null pointer and length 0.
  return element.lock(key_entry, data, length);
}

Outcome MSQLRequest::push_key_operand(EmbeddedIndex* key_index, const IndexState& entry,
                                      uint32_t link_tag, bool negated) {
  if (key_index == nullptr) return Outcome::failure();
  MSQLRequestElem* element = append(negated ? MSQL_NOT_KEY_LIST : MSQL_KEY_LIST);
  if (element == nullptr) return Outcome::failure();
  key_index->add_ref();
  element->operand = key_index;
  // On failure remove_last also gives back the reference taken just above.
  if (set_key_state(*element, entry, link_tag).failed()) {
    remove_last();
    return Outcome::failure();
  }
  return Outcome::success();
}

Outcome MSQLRequest::push_question_key_operand(EmbeddedIndex* key_index, bool negated) {
  if (key_index == nullptr) return Outcome::failure();
  MSQLRequestElem* element = append(negated ? MSQL_NOT_KEY_LIST : MSQL_KEY_LIST);
  if (element == nullptr) return Outcome::failure();
  key_index->add_ref();
  element->operand = key_index;
  // A question is a key list whose key is supplied later by answer_question. Until then it has no
  // list and behaves like an empty one.
  element->question = 1;
  return Outcome::success();
}

Outcome MSQLRequest::push_property_is_null_operand(uint32_t tag, bool negated) {
  if (tag == 0xFFFFFFFFu) return Outcome::failure();
  MSQLRequestElem* element = append(negated ? MSQL_IS_NOT_NULL : MSQL_IS_NULL);
  if (element == nullptr) return Outcome::failure();
  element->property_tag = tag;
  return Outcome::success();
}

// ---- Questions ------------------------------------------------------------------------

uint32_t MSQLRequest::nb_questions() const {
  uint32_t n = 0;
  for (uint32_t i = 0; i < elements_.get_count(); ++i) n += elements_[i].question ? 1 : 0;
  return n;
}

// Questions are numbered from 0 in element order, and other elements are not counted: in LIKE,
// question, AND, question, AND, number 1 is the element at index 3. The table is returned without
// a new reference.
EmbeddedIndex* MSQLRequest::get_question(uint32_t n) const {
  for (uint32_t i = 0; i < elements_.get_count(); ++i) {
    if (!elements_[i].question) continue;
    if (n-- == 0) return elements_[i].operand;
  }
  return nullptr;
}

Outcome MSQLRequest::answer_question(uint32_t n, const IndexState& key_entry,
                                     MSQLRequestState& state) {
  for (uint32_t i = 0; i < elements_.get_count(); ++i) {
    MSQLRequestElem& element = elements_[i];
    // The short circuit matters: n is counted down at question elements alone, so it reaches 0
    // exactly at the wanted one.
    if (!element.question || n-- != 0) continue;
    if (state.elements == nullptr || i >= state.count) return Outcome::success();
    const uint32_t tag = element.operand != nullptr && main_ != nullptr
                             ? element.operand->get_key_link(main_->get_object_id())
                             : 0xFFFFFFFFu;
    // The list is kept in the element, so every state of this request sees the new answer; the
    // state itself records just that the question was answered. The link tag is the one under
    // which the key table refers to this main table.
    if (set_key_state(element, key_entry, tag).failed()) return Outcome::failure();
    state.elements[i].answered = 1;
    return Outcome::success();
  }
  return Outcome::failure();
}

void MSQLRequest::cancel_question(uint32_t n, MSQLRequestState& state) {
  for (uint32_t i = 0; i < elements_.get_count(); ++i) {
    MSQLRequestElem& element = elements_[i];
    if (!element.question || n-- != 0) continue;
    if (state.elements == nullptr || i >= state.count) return;
    // Without its list the element matches nothing again, or excludes nothing if it is negated.
    element.unlock();
    state.elements[i].answered = 0;
    return;
  }
}

// ---- Evaluation ---------------------------------------------------------------------------

uint32_t MSQLRequest::total_entries() const {
  return main_ != nullptr ? main_->get_total_entries() : 0;
}

// Orders entry numbers with the two markers at the ends: before-first is below every entry and
// after-last above. The before-first marker needs its own tests because an unsigned number cannot
// sort below entry 0.
bool MSQLRequest::entry_greater(uint32_t a, uint32_t b) {
  if (a == b) return false;
  if (a == kEntryAfterLast || b == kEntryBeforeFirst) return true;
  if (b == kEntryAfterLast || a == kEntryBeforeFirst) return false;
  return a > b;
}

uint32_t MSQLRequest::entry_max(uint32_t a, uint32_t b) {
  if (a == kEntryBeforeFirst) return b;
  if (b == kEntryBeforeFirst) return a;
  return a > b ? a : b;
}

uint32_t MSQLRequest::entry_min(uint32_t a, uint32_t b) {
  if (a == kEntryBeforeFirst || b == kEntryBeforeFirst) return kEntryBeforeFirst;
  return a < b ? a : b;
}

// Moves one leaf by one step and stores where it stands. A FIND gives the first match from target
// on; NEXT and PREV go on from es.current. For key lists es.inner is the place within the list, so
// that a step need not read it from its start.
uint32_t MSQLRequest::step_leaf(MSQLRequestState& state, uint32_t i, EMSQLOPType step, bool& yield,
                                uint32_t target) {
  MSQLRequestElem& element = elements_[i];
  MSQLRequestState::SElemState& es = state.elements[i];
  if (step == MSQL_FIND) es.current = target;
  Index* main = main_;
  const uint32_t n = total_entries();
  uint32_t answer = f_msql_none(step);
  switch (element.kind) {
    case MSQL_IN_TABLE:
    case MSQL_NOT_IN_TABLE:
      answer = element.kind == MSQL_IN_TABLE
                   ? control_->rq_step_or_find_in(es.current, main, element.operand, step)
                   : control_->rq_step_or_find_not_in(es.current, main, element.operand, step);
      break;
    // A list that is missing or empty answers none for the step at once and does not touch
    // es.inner.
    case MSQL_KEY_LIST: {
      if (element.list_data == nullptr || element.list_length == 0) {
        answer = f_msql_none(step);
      } else if (step == MSQL_FIND) {
        es.inner = IndexEntryControl::rq_find(target, es.inner, element.list_data,
                                              element.list_length, es.current);
        answer = es.current;
      } else if (step == MSQL_NEXT) {
        es.inner = IndexEntryControl::rq_next(es.inner, element.list_data, element.list_length,
                                              es.current);
        answer = es.current;
      } else {
        es.inner = IndexEntryControl::rq_prev(es.inner, element.list_data, element.list_length,
                                              es.current);
        answer = es.current;
      }
      es.current = answer;
      return answer;  // list numbers not below N are returned as they are
    }
    case MSQL_NOT_KEY_LIST:
      if (step == MSQL_FIND) {
        // The complement of a list has no end of its own, so the number of entries is passed to
        // bound it.
        answer = IndexEntryControl::rq_find_not(target, es.inner, es.current, element.list_data,
                                                element.list_length, n);
      } else if (step == MSQL_NEXT) {
        answer = IndexEntryControl::rq_next_not(es.inner, es.current, element.list_data,
                                                element.list_length, n);
      } else {
        answer = IndexEntryControl::rq_prev_not(es.inner, es.current, element.list_data,
                                                element.list_length, n);
      }
      break;
    case MSQL_LIKE:
    case MSQL_NOT_LIKE:
      answer = control_->rq_step_or_find_like(es.current, main, element.pattern, step,
                                              element.kind == MSQL_NOT_LIKE, yield);
      break;
    case MSQL_ANAGRAM:
    case MSQL_NOT_ANAGRAM:
      answer = control_->rq_step_or_find_anagram(es.current, main, element.letters, step,
                                                 element.kind == MSQL_NOT_ANAGRAM, yield);
      break;
    case MSQL_IS_NULL:
    case MSQL_IS_NOT_NULL:
      answer = control_->rq_step_or_find_isnull(es.current, main, element.property_tag, step,
                                                element.kind == MSQL_IS_NOT_NULL, yield);
      break;
    case MSQL_EQU:
    case MSQL_NOT_EQU:
      answer = control_->rq_step_or_find_equ(es.current, main, element.pattern, step,
                                             element.kind == MSQL_NOT_EQU);
      break;
    case MSQL_EVERYTHING: {
      IndexState at;
      uint32_t number = es.current;
      // When the limit case applies, number already holds the answer; otherwise the position set
      // in at is turned back into an entry number.
      answer = control_->rq_limit_case_in_primary(number, main, at, step) ? number
                                                                          : main->make_xlink(at);
      break;
    }
    default:
      answer = f_msql_none(step);
      break;
  }
  // A number past the table's last entry counts as no match. The key-list case returns earlier, so
  // step_or and step_and repeat this test on their results.
  if (!is_none(answer) && answer >= n) answer = f_msql_none(step);
  es.current = answer;
  return answer;
}

// Merges two ascending sequences. With right {3, 9} and left {5}, a FIND from 0 reads 3 and 5 and
// answers 3. The next step moves the right one alone to 9 and answers 5, then the left one runs
// out and 9 follows.
uint32_t MSQLRequest::step_or(MSQLRequestState& state, uint32_t i, EMSQLOPType step,
                              uint32_t target) {
  const uint32_t right = i - 1;
  const uint32_t left = right - subreq_len(right);
  MSQLRequestState::SElemState& es = state.elements[i];
  const bool backward = step == MSQL_PREV;
  const uint32_t side = es.side & kSideMask;
  // A step in the other direction than the last one moves both operands, so
  // that the last answer is not given again.
  const bool reversal = step != MSQL_FIND && (es.side & kSideStepped) != 0 &&
                        ((es.side & kSideBackward) != 0) != backward;
  // Only the operand that gave the last answer has to move; the other one already stands on a
  // candidate that was not returned yet. After a tie both move, or the shared number would come
  // out twice.
  const bool step_right = step == MSQL_FIND || reversal || side == 0 || (side == 2 && !backward) ||
                          (side == 1 && backward);
  const bool step_left = step == MSQL_FIND || reversal || side == 0 || (side == 1 && !backward) ||
                         (side == 2 && backward);
  // Operands may not stop early here: the number reached by an early stop is not a match, and the
  // merge would take it for one.
  bool no_yield = false;
  const uint32_t r = step_right ? internal_step_or_find(state, right, step, no_yield, target)
                                : state.elements[right].current;
  no_yield = false;
  const uint32_t l = step_left ? internal_step_or_find(state, left, step, no_yield, target)
                               : state.elements[left].current;
  uint32_t answer;
  if (!backward) {
    answer = std::min(r, l);  // -2 is above every entry number
    // Before-first does not sort as the lowest number, so an operand that stands on it is left out
    // of the minimum by hand.
    if (r == kEntryBeforeFirst) answer = l;
    if (l == kEntryBeforeFirst) answer = r;
  } else {
    const bool r_none = is_none(r), l_none = is_none(l);
    answer = r_none ? (l_none ? kEntryBeforeFirst : l) : (l_none ? r : std::max(r, l));
  }
  uint32_t marker = side;
  // Key-list numbers arrive unchecked, so the bound is tested here. When there is no answer the
  // side marker keeps its last value.
  if (!is_none(answer) && answer < total_entries()) {
    if (r == l) {
      marker = 0;
    } else if (answer == r) {
      marker = backward ? 1 : 2;
    } else {
      marker = backward ? 2 : 1;
    }
  } else {
    answer = f_msql_none(step);
  }
  es.side = marker | kSideStepped | (backward ? kSideBackward : 0);
  return answer;
}

// Finds numbers that both operands share by letting each jump to the other's position. With right
// {2, 7, 9} and left {4, 9}, a FIND from 0 goes 2, 4, 7, 9, 9 and answers 9. The cheaper or rarer
// condition is best pushed last, since the right operand leads.
uint32_t MSQLRequest::step_and(MSQLRequestState& state, uint32_t i, EMSQLOPType step, bool& yield,
                               uint32_t target) {
  const uint32_t right = i - 1;
  const uint32_t left = right - subreq_len(right);
  const bool backward = step == MSQL_PREV;
  uint32_t r, l;
  bool l_yielded = false;
  // The right operand drives; when it stops early itself, so does the AND.
  auto drive = [&](EMSQLOPType kind, uint32_t from, uint32_t& out) {
    // On entry yield says whether the caller accepts an early stop; a callee that stops early
    // clears it. The number returned is then how far the search got, not a match, and the caller
    // has to go on behind it.
    bool own = yield;
    out = internal_step_or_find(state, right, kind, own, from);
    if (yield && !own) {
      yield = false;
      return true;
    }
    return false;
  };
  if (step == MSQL_FIND) {
    if (drive(MSQL_FIND, target, r)) return r;
    bool ly = true;
    // The left search starts where the right one stands, but not below the target, nor at the
    // before-first marker.
    const uint32_t from =
        (r == kEntryBeforeFirst || (target != kEntryBeforeFirst && r < target)) ? target : r;
    l = internal_step_or_find(state, left, MSQL_FIND, ly, from);
    l_yielded = !ly;
  } else {
    if (drive(step, target, r)) return r;
    // On NEXT and PREV just the right operand moves at first; the left one is compared from where
    // the last step left it.
    l = state.elements[left].current;
  }
  uint32_t guard = 0;
  // Equal numbers do not end the loop when the left operand stopped early, because its number has
  // not matched.
  while ((r != l || l_yielded) && ++guard < 0x7FFFFFFF) {
    if (!backward) {
      if (entry_lower(r, l) || r == l) {
        // An early stop at l means that l itself failed, so the right operand goes on from l + 1.
        // If l is a real match, the right one has to be tried at l too.
        const uint32_t from = l_yielded ? l + 1 : l;
        l_yielded = false;
        if (drive(MSQL_FIND, from, r)) return r;
      } else {
        bool ly = true;
        l = internal_step_or_find(state, left, MSQL_FIND, ly, r);
        l_yielded = !ly;
      }
    } else {
      bool unused = false;
      // There is no backward search, so the operand standing on the greater number takes single
      // steps back. This can be much slower than the jumps of the forward direction.
      if (entry_greater(r, l) || r == l) {
        r = internal_step_or_find(state, right, MSQL_PREV, unused, target);
      } else {
        l = internal_step_or_find(state, left, MSQL_PREV, unused, target);
      }
      l_yielded = false;
    }
    // Once either operand runs out, no common number can follow. Both are set to the same marker,
    // which also ends the loop.
    if (is_none(r)) l = r;
    if (is_none(r) || is_none(l)) {
      l_yielded = false;
      if (is_none(l)) r = l;
    }
  }
  // The markers copied above exist only in local variables, and the next step reads the left
  // position from the state, so both are written back.
  state.elements[left].current = l;
  state.elements[right].current = r;
  return (!is_none(r) && r < total_entries()) ? r : f_msql_none(step);
}

// Evaluates the sub-request that ends at i by recursion through step_or and step_and. Each
// evaluated element leaves its answer in the state, and the operators read it there when an
// operand does not have to move.
uint32_t MSQLRequest::internal_step_or_find(MSQLRequestState& state, uint32_t i, EMSQLOPType step,
                                            bool& yield, uint32_t target) {
  if (state.elements == nullptr || i >= state.count || i >= elements_.get_count() ||
      main_ == nullptr || !control_)
    return f_msql_none(step);
  const MSQLRequestOperation kind = elements_[i].kind;
  uint32_t answer;
  if (is_leaf(kind)) {
    answer = step_leaf(state, i, step, yield, target);
  } else if (i == 0) {
    answer = f_msql_none(step);
  } else if (kind == MSQL_OR) {
    answer = step_or(state, i, step, target);
  } else if (kind == MSQL_AND) {
    answer = step_and(state, i, step, yield, target);
  } else if (kind == MSQL_AND_BULLET) {
    // With the bullet ignored the left operand alone decides, and the right one is neither
    // evaluated nor moved.
    if (ignore_bullet_) {
      const uint32_t left = i - 1 - subreq_len(i - 1);
      answer = internal_step_or_find(state, left, step, yield, target);
    } else {
      answer = step_and(state, i, step, yield, target);
    }
  } else if (kind == MSQL_BULLET_ONLY) {
    answer = ignore_bullet_ ? 0 : internal_step_or_find(state, i - 1, step, yield, target);
  } else {
    answer = f_msql_none(step);
  }
  state.elements[i].current = answer;
  return answer;
}

// ---- Walking ------------------------------------------------------------------------------

bool MSQLRequest::walks_everything() const {
  const uint32_t n = elements_.get_count();
  return n == 0 || (elements_[n - 1].kind == MSQL_BULLET_ONLY && ignore_bullet_);
}

// Puts every element back to its start and fits the state to the request's present length. If the
// memory is missing, the position is {-1, -2}, the end, and the elements are absent.
void MSQLRequest::reset_request(MSQLRequestState& state) {
  const uint32_t n = elements_.get_count();
  if (state.count != n || (n != 0 && state.elements == nullptr)) {
    if (!state.allocate(n)) {
      state.position = IndexState{-1, -2};
      return;
    }
  }
  // The answered flags are kept on purpose of the reuse: find() resets the state at each call, and
  // answers given before must still show afterwards.
  for (uint32_t i = 0; i < state.count; ++i) {
    state.elements[i].inner = 0;
    state.elements[i].current = 0;
    state.elements[i].side = 0;
  }
  state.position = IndexState{1, 0};
}

bool MSQLRequest::allocate_state(MSQLRequestState& state) {
  reset_request(state);
  return elements_.get_count() == 0 || state.elements != nullptr;
}

// Turns an answer into a table position. The end is {-1, -2} and the place before the first entry
// is a default IndexState. On a forward walk both markers mean the end, so callers have one value
// to test.
IndexState MSQLRequest::position_of(uint32_t number, bool forward) const {
  if (number == kEntryAfterLast) return IndexState{-1, -2};
  if (number == kEntryBeforeFirst) return forward ? IndexState{-1, -2} : IndexState{};
  return main_->follow_xlink(number);
}

// Gives the first match at or after from, and is the call that prepares a state for next() and
// prev(). When everything is walked, from is taken as it is, without a check.
IndexState MSQLRequest::find(const IndexState& from, MSQLRequestState& state) {
  if (walks_everything()) {
    reset_request(state);
    state.position = from;
    return from;
  }
  reset_request(state);
  if (state.elements == nullptr || main_ == nullptr) {
    state.position = IndexState{-1, -2};
    return state.position;
  }
  bool yield = false;
  const uint32_t answer = internal_step_or_find(state, elements_.get_count() - 1, MSQL_FIND, yield,
                                                main_->make_xlink(from));
  state.position = position_of(answer, true);
  return state.position;
}

IndexState MSQLRequest::next(MSQLRequestState& state) {
  if (walks_everything()) {
    if (main_ == nullptr || main_->canonize(state.position, 1) != 0)
      state.position = IndexState{-1, -2};
    return state.position;
  }
  bool yield = false;
  const uint32_t answer =
      internal_step_or_find(state, elements_.get_count() - 1, MSQL_NEXT, yield, 0);
  state.position = position_of(answer, true);
  return state.position;
}

IndexState MSQLRequest::prev(MSQLRequestState& state) {
  if (walks_everything()) {
    if (main_ == nullptr || main_->canonize(state.position, -1) != 0) state.position = IndexState{};
    return state.position;
  }
  bool yield = false;
  const uint32_t answer =
      internal_step_or_find(state, elements_.get_count() - 1, MSQL_PREV, yield, 0);
  state.position = answer == kEntryBeforeFirst ? IndexState{} : position_of(answer, false);
  return state.position;
}

// Draws an entry and takes the first match from there on. Matches after long gaps come up more
// often: with 100 entries and matches at 10 and 90, the draws 11 to 90 all give 90. The drawn
// number becomes the seed of the next call.
IndexState MSQLRequest::random(MSQLRequestState& state) {
  const uint32_t n = total_entries();
  if (n == 0) {
    state.position = IndexState{-1, -2};
    return state.position;
  }
  RandomNumberGenerator generator;
  generator.init_seed(random_seed_);
  const uint32_t x = generator.next_number() % n;
  random_seed_ = x;
  const IndexState found = find(main_->follow_xlink(x), state);
  // A draw behind the last match finds the end, so the walk falls back to first().
  if (found.record == -1 && found.entry == -2) return first(state);
  return found;
}

// Looks up a key among the matches. Several entries can share one text: call with first set, then
// with first clear and the same state to get the others, until the result is false.
bool MSQLRequest::find(const StrDescriptor& key, bool first, MSQLRequestState& state) {
  if (main_ == nullptr || total_entries() == 0) {
    state.position = IndexState{-1, -2};
    return false;
  }
  bool searched = false;
  if (!first && !state.position.is_none()) {
    StrDescriptor text;
    // An entry that cannot be read reads as empty text: the key is then
    // searched afresh.
    static_cast<void>(main_->get_entry_text(state.position, text, false));
    const int c = text.compare(key, false);
    // Entries are in key order, so a position already beyond the key cannot lead to another entry
    // with that text.
    if (c > 0) {
      state.position = IndexState{-1, -2};
      return false;
    }
    if (c == 0) {
      next(state);
      searched = true;
    }
  }
  if (!searched) {
    IndexState found;
    if (!main_->search(key, found, false)) {
      state.position = IndexState{-1, -2};
      return false;
    }
    // The table search does not know the request's conditions. This moves on to the first matching
    // entry, which may carry a different text, so the text is compared once more below.
    find(found, state);
  }
  if (state.position.is_none()) return false;
  StrDescriptor text;
  if (main_->get_entry_text(state.position, text, false).failed() ||
      text.compare(key, false) != 0) {
    state.position = IndexState{-1, -2};
    return false;
  }
  return true;
}

// ---- Entry data ------------------------------------------------------------------------------

bool MSQLRequest::column_orth(StrDescriptor& out, const MSQLRequestState& state) {
  if (main_ == nullptr || state.position.is_none()) return false;
  return main_->get_entry_text(state.position, out, false).ok();
}

void MSQLRequest::compute_inflection(const StrDescriptor& rule, StrDescriptor& out,
                                     const MSQLRequestState& state) {
  out.empty();
  if (main_ == nullptr || state.position.is_none() || rule.is_empty() || !control_) return;
  // The walks use the same control and may have left it on another entry, so it is set to the
  // state's position before anything is read.
  if (control_->set_entry(state.position).failed()) return;
  uint32_t length = 0, per_element = 0;
  if (control_->get_tagged_subgroup(kTagGrammarIds, length, per_element).failed() || length == 0)
    return;
  const uint32_t count = control_->get_current_subgroup_nb_elem(length, 1);
  CombStorage<uint32_t> ids;
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t v = 0;
    if (control_->get_next_sub(&v, 1).failed() || ids.push(v) == CombTable::kNoIndex) break;
  }
  for (uint32_t k = 0; k < ids.get_count(); ++k) {
    // The entry's ids are tried in stored order against the rule; 0xFFFFFFFF means that there is
    // no such inflection for an id, and it is skipped.
    const uint32_t number = main_->find_inflection(ids[k], rule.get_data(), rule.get_length());
    if (number != 0xFFFFFFFFu) main_->inflect(state.position, number, out);
  }
}

uint32_t MSQLRequest::column_multival_count(uint8_t tag, const MSQLRequestState& state) {
  if (main_ == nullptr || state.position.is_none() || tag == 255 || !control_) return 0;
  IndexState base = state.position;
  if (control_->set_entry(base).failed()) return 0;
  // If the entry refers to a base entry, the values are counted there, and the control has to be
  // moved before the subgroup is read.
  if (control_->follow_to_base_orth(base) && control_->set_entry(base).failed()) return 0;
  uint32_t length = 0, per_element = 0;
  if (control_->get_tagged_subgroup(tag, length, per_element).failed() || length == 0) return 0;
  return control_->get_current_subgroup_nb_elem(length, 1);
}

uint16_t MSQLRequest::get_language() const {
  return main_ != nullptr ? main_->get_language() : 0;
}

EBookDocument* MSQLRequest::parent_document() const {
  if (main_ == nullptr || main_->get_document() == nullptr) return nullptr;
  // The caller receives a reference of its own and has to release it.
  main_->get_document()->add_ref();
  return main_->get_document();
}

bool MSQLRequest::parent_document_url(StrDescriptor& out) const {
  if (main_ == nullptr || main_->get_document() == nullptr) return false;
  return main_->get_document()->get_identification().get_url(out, true);
}

// ---- List face ---------------------------------------------------------------------------------

namespace {

IndexState position_of_leid(const Index* main, const leid& id) {
  if (id.at_end) return IndexState{-1, -2};
  if (id.at_beginning) return IndexState{};
  return main->follow_xlink(id.number);
}

leid leid_of(const Index* main, const IndexState& position) {
  leid id;
  // The number is filled in for the end markers as well, so an id built here agrees with one
  // rebuilt by unserialize_id.
  id.number = main->make_xlink(position);
  id.at_end = id.number == kEntryAfterLast;
  id.at_beginning = id.number == kEntryBeforeFirst;
  return id;
}

}  // namespace

// The list methods keep no walk between calls: each one builds a state, finds the entry of the id
// again and steps once. A long walk is cheaper with one state kept by the caller. An id at either
// end is returned unchanged.
leid MSQLRequest::prev(leid id) {
  if (id.at_end || id.at_beginning || main_ == nullptr) return id;
  MSQLRequestState state;
  find(main_->follow_xlink(id.number), state);
  return leid_of(main_, prev(state));
}

leid MSQLRequest::next(leid id) {
  if (id.at_end || main_ == nullptr) return id;
  MSQLRequestState state;
  // From the beginning the first match is the answer itself, so there is no further step; a next()
  // here would skip it.
  if (id.at_beginning) return leid_of(main_, find(main_->follow_xlink(0), state));
  // The id should name a matching entry. With matches 4 and 9, id 4 leads to 9, but id 5 is first
  // moved to 9 and then stepped past it.
  find(main_->follow_xlink(id.number), state);
  return leid_of(main_, next(state));
}

void MSQLRequest::get_text(leid id, StrDescriptor& out) {
  if (main_ == nullptr) return;
  MSQLRequestState state;
  const IndexState found = find(position_of_leid(main_, id), state);
  StrDescriptor text;
  // The text is read into a local first, so out keeps its content when there is no match or the
  // read fails.
  if (!found.is_none() && main_->get_entry_text(found, text, false).ok()) out = text;
}

// The two end flags are folded into the marker numbers, so one integer carries the whole id and
// unserialize_id can restore the flags from it.
uint32_t MSQLRequest::serialize_id(leid id) {
  if (id.at_end) return kEntryAfterLast;
  if (id.at_beginning) return kEntryBeforeFirst;
  return id.number;
}

leid MSQLRequest::unserialize_id(uint32_t number) {
  leid id;
  id.number = number;
  id.at_end = number == kEntryAfterLast;
  id.at_beginning = number == kEntryBeforeFirst;
  return id;
}
