// MSQLRequest: a compiled index query over one table of a book (the main
// table, an EmbeddedIndex): a postfix sequence of elements, leaves (a
// condition on the main table's entries) and operators over the one or two
// sub-requests before them. Walking it yields the entries that satisfy the
// condition one at a time in key order (find, next, prev); nothing is
// materialised: each step walks the indexes again from the positions kept
// in a request state (MSQLRequestState), so several walkers may walk one
// request at once.
//
// Entry numbers are cross-link numbers of the main table; 0xFFFFFFFF
// (kEntryBeforeFirst) is before the first entry, 0xFFFFFFFE
// (kEntryAfterLast) after the last; positions as IndexState are -1/-1
// (BOF) and -1/-2 (EOF).
//
// Element state words (per element): 0 inner position (byte offset in a key
// list), 1 current entry number, 2 side marker of an OR (bits 0-1) with its
// last direction (bit 2 backward, bit 3 stepped), 3 answered flag of a
// question.
//
// Failure: push operations and answering a question answer an Outcome; a
// failed push leaves the request as it was unless said otherwise. Walking
// never fails (an exhausted or unreadable operand answers none).
//
// Ownership: reference counted (ListableObject); the request holds one
// reference to its main table, its like-optimisation table and each operand
// table, and keeps data records of key tables locked while their lists are
// in use. Thread safety: one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/CombStorage.h"
#include "Foundation/Outcome.h"
#include "Foundation/StrDescriptor.h"
#include "TavoFormat/Index.h"
#include "TavoFormat/IndexGlob.h"
#include "TavoFormat/IndexQueryTypes.h"
#include "TavoFormat/ListableObject.h"

class EBookDocument;
class EmbeddedIndex;
class IndexEntryControl;

struct MSQLRequestElem {
  MSQLRequestOperation kind = MSQL_EVERYTHING;
  const uint8_t* list_data = nullptr;  // coded entry list of a key-list element
  uint32_t list_length = 0;
  IndexGlob pattern;                    // LIKE pattern, or EQU text
  EmbeddedIndex* operand = nullptr;     // IN table, key index (one reference)
  IndexAnagram letters;                 // ANAGRAM letter set
  uint8_t question = 0;                 // 1: a question operand
  int32_t locked_record = -1;           // Index::lock_entry handle of the list
  uint32_t property_tag = 0xFFFFFFFFu;  // IS NULL tag

  MSQLRequestElem() = default;
  ~MSQLRequestElem() { empty(); }
  MSQLRequestElem(const MSQLRequestElem&) = delete;
  MSQLRequestElem& operator=(const MSQLRequestElem&) = delete;

  // Unlocks the list record, forgets the list and releases the operand.
  void empty();
  // The same, keeping the operand.
  void unlock();
  // Locks the record of an entry of the operand table and keeps the list;
  // fails without an operand or when the lock fails.
  Outcome lock(const IndexState& entry, const uint8_t* data, uint32_t length);
  // Back to a freshly constructed element.
  void clear();
};

class MSQLRequestState {
 public:
  struct SElemState {
    uint32_t inner = 0;
    uint32_t current = 0;
    uint32_t side = 0;
    uint32_t answered = 0;
  };

  MSQLRequestState() = default;
  ~MSQLRequestState();
  MSQLRequestState(const MSQLRequestState&) = delete;
  MSQLRequestState& operator=(const MSQLRequestState&) = delete;

  // Becomes a copy of other; false when out of memory.
  [[nodiscard]] bool copy(const MSQLRequestState& other);
  // Takes other's position and array, leaving it without one.
  void move_from(MSQLRequestState& other);
  // A new array of n element states (all 0); false when out of memory.
  [[nodiscard]] bool allocate(uint32_t n);

  IndexState position;
  SElemState* elements = nullptr;  // f_new_array, count entries
  uint32_t count = 0;
};

class MSQLRequest : public ListableObject {
 public:
  // A candidate slot of the LIKE optimisation.
  struct SNuplet {
    uint32_t count = 0xFFFFFFFFu;  // empty
    IndexState state;              // the fragment's entry in the like-optimisation table
    uint32_t link_tag = 0;
  };

  MSQLRequest();

  // ---- Building -------------------------------------------------------------------
  // The main table (a reference is taken; the previous one released).
  void set_main_table(EmbeddedIndex* table);
  EmbeddedIndex* get_main_table() const { return main_; }
  EmbeddedIndex* get_likeoptim_table() const { return likeoptim_; }
  uint32_t get_length() const { return elements_.get_count(); }
  const MSQLRequestElem& get_element(uint32_t i) const { return elements_[i]; }

  Outcome push_operator(MSQLRequestOperation operation);
  Outcome push_primarykey_operand(const StrDescriptor& text, MSQLRequestOperation operation,
                                  bool optimise);
  Outcome push_primarykey_operand_equ(const uint8_t* bytes, uint32_t length, bool negated);
  Outcome push_primarykey_operand_like(const uint8_t* bytes, uint32_t length, bool negated,
                                       uint16_t any_one, uint16_t any_sequence, bool optimise);
  Outcome push_primarykey_operand_anagram(const uint8_t* bytes, uint32_t length, bool negated,
                                          uint32_t max_unused, uint32_t jokers);
  Outcome push_primarykey_operand_everything(bool negated);
  Outcome push_tab_opearand(EmbeddedIndex* table, bool negated);
  Outcome push_key_operand(EmbeddedIndex* key_index, const IndexState& entry, uint32_t link_tag,
                           bool negated);
  Outcome push_question_key_operand(EmbeddedIndex* key_index, bool negated);
  Outcome push_property_is_null_operand(uint32_t tag, bool negated);

  // ---- Questions --------------------------------------------------------------------
  uint32_t nb_questions() const;
  // The key index of question n (lent), or null.
  EmbeddedIndex* get_question(uint32_t n) const;
  Outcome answer_question(uint32_t n, const IndexState& key_entry, MSQLRequestState& state);
  void cancel_question(uint32_t n, MSQLRequestState& state);

  // ---- Walking ------------------------------------------------------------------------
  [[nodiscard]] bool allocate_state(MSQLRequestState& state);
  void reset_request(MSQLRequestState& state);
  IndexState find(const IndexState& from, MSQLRequestState& state);
  IndexState first(MSQLRequestState& state) { return find(IndexState{1, 0}, state); }
  IndexState next(MSQLRequestState& state);
  IndexState prev(MSQLRequestState& state);
  IndexState random(MSQLRequestState& state);
  // FindFirst (first) / FindNext of record sets; true when the state ends
  // on an entry whose text equals key.
  bool find(const StrDescriptor& key, bool first, MSQLRequestState& state);

  // A push failed because memory ran out (sticky); tells such a failure
  // from a refused one (a pattern the LIKE optimisation cannot narrow).
  bool is_out_of_memory() const { return out_of_memory_; }

  void set_ignore_bullet(bool ignore) { ignore_bullet_ = ignore; }
  bool get_ignore_bullet() const { return ignore_bullet_; }
  bool has_bullet() const { return has_bullet_; }

  // ---- Entry data of the current position ----------------------------------------------
  bool column_orth(StrDescriptor& out, const MSQLRequestState& state);
  void compute_inflection(const StrDescriptor& rule, StrDescriptor& out,
                          const MSQLRequestState& state);
  uint32_t column_multival_count(uint8_t tag, const MSQLRequestState& state);
  uint16_t get_language() const;
  // The document of the main table (a new reference), or null.
  EBookDocument* parent_document() const;
  bool parent_document_url(StrDescriptor& out) const;

  // ---- List face -------------------------------------------------------------------------
  leid prev(leid id) override;
  leid next(leid id) override;
  void get_text(leid id, StrDescriptor& out) override;
  void get_formatted(leid id, StrDescriptor& out) override { get_text(id, out); }
  void get_style(leid, ListElementStyle& out) override { out = ListElementStyle{}; }
  int32_t get_icon(leid) override { return -1; }
  void get_vignette(leid, StrDescriptor& out) override { out.empty(); }
  uint32_t serialize_id(leid id) override;
  leid unserialize_id(uint32_t number) override;
  int32_t get_recordset(leid id, QLVInterpretHeap& heap, QLVInterpretRef& out) override;

  // ---- Entry numbers ---------------------------------------------------------------------
  static bool entry_greater(uint32_t a, uint32_t b);
  static bool entry_lower(uint32_t a, uint32_t b) { return entry_greater(b, a); }
  static uint32_t entry_max(uint32_t a, uint32_t b);
  static uint32_t entry_min(uint32_t a, uint32_t b);

  // ---- LIKE optimisation (MSQLLikeOptimisation.cpp) --------------------------------------
  bool optimise_like_operand(EmbeddedIndex* likeoptim, const IndexGlob& pattern, bool selective,
                             uint16_t any_one);
  bool add_optim(const uint8_t* key, uint32_t length, IndexEntryControl& control, SNuplet* slots,
                 uint32_t slot_count, EmbeddedIndex* likeoptim);
  // The selectivity score of the last optimisation (literal prefix, slots).
  uint32_t subreq_len(uint32_t i) const;

 protected:
  ~MSQLRequest() override;

 private:
  friend class MSQLRequestTestAccess;
  MSQLRequestElem* append(MSQLRequestOperation kind);
  void remove_last();
  void distribute_not(uint32_t i);
  bool walks_everything() const;
  Outcome set_key_state(MSQLRequestElem& element, const IndexState& key_entry, uint32_t link_tag);
  uint32_t internal_step_or_find(MSQLRequestState& state, uint32_t i, EMSQLOPType step, bool& yield,
                                 uint32_t target);
  uint32_t step_leaf(MSQLRequestState& state, uint32_t i, EMSQLOPType step, bool& yield,
                     uint32_t target);
  uint32_t step_or(MSQLRequestState& state, uint32_t i, EMSQLOPType step, uint32_t target);
  uint32_t step_and(MSQLRequestState& state, uint32_t i, EMSQLOPType step, bool& yield,
                    uint32_t target);
  uint32_t total_entries() const;
  IndexState position_of(uint32_t number, bool forward) const;
  bool optimize_segment(const uint8_t* codes, uint32_t count, uint32_t width, uint16_t any_one,
                        const uint8_t* table, uint32_t table_size, IndexEntryControl& control,
                        SNuplet* slots, EmbeddedIndex* likeoptim, uint32_t prefix_chars,
                        bool first_segment, bool last_segment);

  CombStorage<MSQLRequestElem> elements_;
  EmbeddedIndex* main_ = nullptr;               // one reference
  EmbeddedIndex* likeoptim_ = nullptr;          // one reference
  std::unique_ptr<IndexEntryControl> control_;  // on the main table
  bool ignore_bullet_ = true;
  bool has_bullet_ = false;
  bool out_of_memory_ = false;
  uint32_t random_seed_ = 0;
};
