// Inflection searches of DictionarySearch: version 1 (word endings with
// their replacement endings) and version 2 (edit rules as the keys of the
// inflection index, applied with Inflex).
#include <algorithm>
#include <cstring>

#include "TavoFormat/DictionarySearch.h"
#include "TavoFormat/IndexEntryControl.h"

namespace {

// Tags 25, 40 and 42 are read from entries of the main index, tags 7, 11, 24 and 27 from entries
// of the inflection index.
constexpr uint8_t kTagBase = 25;
constexpr uint8_t kTagV1Unconditional = 7;
constexpr uint8_t kTagV1Grammar = 11;
constexpr uint8_t kTagV1Groups = 24;
constexpr uint8_t kTagV2Identifiers = 27;
constexpr uint8_t kTagGrammarGroups = 40;
constexpr uint8_t kTagGrammarIds = 42;
constexpr uint32_t kV2Prefixes = 23;
constexpr uint32_t kV2KeepRest = 28;
constexpr uint32_t kV1MaxCandidate = 255;

// Every value of tag of the control's entry; false when the tag is absent
// or empty, or memory runs out.
bool read_values(IndexEntryControl& control, uint8_t tag, CombStorage<uint32_t>& values) {
  values.empty();
  uint32_t length = 0, per_element = 0;
  if (control.get_tagged_subgroup(tag, length, per_element).failed() || length == 0) return false;
  const uint32_t count = control.get_current_subgroup_nb_elem(length, 1);
  if (!values.extends_to(count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t value = 0;
    // A failed read ends the list early but keeps the values already read, so the result can be
    // shorter than count.
    if (control.get_next_sub(&value, 1).failed()) break;
    values.push(value);
  }
  return values.get_count() > 0;
}

bool has_tag(IndexEntryControl& control, uint8_t tag) {
  uint32_t length = 0, per_element = 0;
  return control.get_tagged_subgroup(tag, length, per_element).ok() && length > 0;
}

// Both lists ascending: one value in common.
bool share_a_value(const CombStorage<uint32_t>& a, const CombStorage<uint32_t>& b) {
  // j never moves back, which is why both lists must be ascending. With a = {3, 8} and b = {5, 8},
  // 3 leaves j on 5, then 8 moves it on to the match.
  uint32_t j = 0;
  for (uint32_t i = 0; i < a.get_count(); ++i) {
    while (j < b.get_count() && b[j] < a[i]) ++j;
    if (j < b.get_count() && b[j] == a[i]) return true;
  }
  return false;
}

}  // namespace

// Tells the version from the tags of the entry at {1, 0}: tag 7 or 11 gives 1, tag 27 gives 2, and
// 0 means no usable rules. It repositions inflection_control_, so a caller can't rely on that
// control's entry afterwards.
uint32_t DictionarySearch::getInflectionVersion() {
  if (inflection_ == nullptr || !inflection_control_ || !inflection_control_->is_valid()) return 0;
  if (inflection_control_->set_entry(IndexState{1, 0}).failed()) return 0;
  if (has_tag(*inflection_control_, kTagV1Unconditional) ||
      has_tag(*inflection_control_, kTagV1Grammar))
    return 1;
  return has_tag(*inflection_control_, kTagV2Identifiers) ? 2 : 0;
}

// The buffers must not overlap, since target is filled from the front while source is read from
// the back.
void DictionarySearch::revmemcopy(const uint8_t* source, uint8_t* target, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) target[i] = source[length - 1 - i];
}

// Builds the start of a rule key that ignores the last k bytes of the text: byte 10 + k, byte 2,
// then the rest reversed. For "making" with k = 2 and capacity 30 it writes 12, 2, "ikam" and sets
// used to 6. The minimum of 3 keeps at least one text byte after the two control bytes.
Outcome DictionarySearch::setup_infl_prefix(uint32_t k, uint8_t* out, uint32_t capacity,
                                            const uint8_t* text, uint32_t length, uint32_t& used,
                                            uint32_t& minimum) {
  used = 0;
  minimum = 3;
  if (k >= length || capacity < 2) return Outcome::failure();
  out[0] = static_cast<uint8_t>(10 + k);
  out[1] = 2;
  const uint32_t n = std::min(length - k, capacity - 2);
  revmemcopy(text, out + 2, n);
  used = 2 + n;
  return Outcome::success();
}

// Compares every pair, so neither list needs an order. An entry without tag 40 matches nothing,
// and so does a count of 0. It moves main_control_ to main_entry.
bool DictionarySearch::checkGrammarGroup(const IndexState& main_entry, const uint32_t* groups,
                                         uint32_t count) {
  if (!main_control_ || main_control_->set_entry(main_entry).failed()) return false;
  CombStorage<uint32_t> own;
  if (!read_values(*main_control_, kTagGrammarGroups, own)) return false;
  for (uint32_t i = 0; i < own.get_count(); ++i) {
    for (uint32_t g = 0; g < count; ++g) {
      if (own[i] == groups[g]) return true;
    }
  }
  return false;
}

// ---- Version 2 -------------------------------------------------------------------

bool DictionarySearch::try_use_inflection_rule_v2(const uint8_t* text, uint32_t length,
                                                  CombStorage<IndexState>& base_forms,
                                                  const IndexState& rule_entry,
                                                  uint32_t code_page) {
  if (!inflection_control_ || inflection_control_->set_entry(rule_entry).failed()) return false;
  CombStorage<uint32_t> rule_ids;
  if (!read_values(*inflection_control_, kTagV2Identifiers, rule_ids)) return false;
  uint32_t rule_length = 0;
  const uint8_t* stored = inflection_->get_entry_string(rule_entry, rule_length);
  // The upper bound keeps the copy below within the rule buffer.
  if (stored == nullptr || rule_length == 0 || rule_length > Index::kScratchSize) return false;
  uint8_t rule[Index::kScratchSize];
  std::memcpy(rule, stored, rule_length);
  uint32_t result_length = 0;
  const uint8_t* applied =
      rules_.apply(false, text, length, rule, rule_length, result_length, true);
  if (applied == nullptr || result_length == 0) return false;
  IndexState state;
  if (!main_->search(applied, result_length, state, false, code_page, true, false, false, 0))
    return false;
  // Several entries can have the same key, so each equal one is tried until one passes the
  // identifier test.
  do {
    if (main_control_->set_entry(state).failed()) break;
    CombStorage<uint32_t> entry_ids;
    if (read_values(*main_control_, kTagGrammarIds, entry_ids) &&
        share_a_value(entry_ids, rule_ids)) {
      // The link is followed on a copy, as state must stay on the matched entry for the loop to
      // step on from it.
      IndexState base = state;
      main_control_->follow_link(base, kTagBase);
      f_add_unique_state(base_forms, base);
      return true;
    }
  } while (main_->next_prev_equal_entry(state, true).ok());
  return false;
}

// Tries the rules whose keys begin with the first n bytes of prefix, for n from longest down to
// shortest. A hit does not stop the search, so shorter matches add their base forms too.
bool DictionarySearch::search_prefix_rules(const uint8_t* text, uint32_t length,
                                           const uint8_t* prefix, uint32_t longest,
                                           uint32_t shortest, CombStorage<IndexState>& base_forms,
                                           uint32_t code_page) {
  bool found = false;
  const uint32_t rules_code_page = inflection_->get_code_page();
  // The n > 0 test ends the loop if shortest is 0; n is unsigned, so n >= shortest alone would
  // then always hold.
  for (uint32_t n = longest; n >= shortest && n > 0; --n) {
    IndexState state;
    // The return value is ignored: the state decides whether there is a starting entry, and the
    // memcmp below whether its key really begins with the prefix.
    inflection_->search(prefix, n, state, false, rules_code_page, true, true, false, 0);
    if (state.is_none()) continue;
    for (;;) {
      uint32_t key_length = 0;
      const uint8_t* key = inflection_->get_entry_string(state, key_length);
      if (key == nullptr || key_length < n || std::memcmp(key, prefix, n) != 0) break;
      // Above the shortest length, a key fits only if it ends after n bytes or goes on with a
      // control character. Otherwise its next byte is more text to match, which this n has not
      // compared. At the shortest length every key with the prefix is tried.
      const bool fits = n == shortest || key_length == n || isInflectionCtrlChar(key[n]);
      if (fits && try_use_inflection_rule_v2(text, length, base_forms, state, code_page))
        found = true;
      if (inflection_->canonize(state, 1) != 0) break;
    }
  }
  return found;
}

// Runs the rule search once for each form a key can start with. Passes 0 and 2 use byte 2 with the
// reversed text and byte 1 with the text as it is; passes 1, 3 and 4 use the single bytes 3, 4 and
// 10. Passes 5 to 13 drop 1 to 9 final bytes, and passes 14 to 22 use bytes 11 to 19 followed by
// 3.
bool DictionarySearch::search_inflected_v2(const uint8_t* text, uint32_t length,
                                           CombStorage<IndexState>& base_forms,
                                           uint32_t code_page) {
  if (inflection_ == nullptr || main_ == nullptr || text == nullptr) return false;
  // An index without sort weights has no notion of ignorable characters:
  // every character is significant there.
  const SSortorderParams& params = main_->get_header().get_sort_params();
  uint32_t significant = length;
  if (params.ordt != nullptr || params.unicode_keys)
    significant = std::min(length, main_->significative_len(text, length, code_page));
  const uint32_t m = std::min(significant, kMaxV2Prefix);
  bool found = false;
  uint8_t prefix[2 + kMaxV2Prefix];
  for (uint32_t p = 0; p < kV2Prefixes; ++p) {
    uint32_t longest = 1, shortest = 1;
    if (p == 0 || p == 2) {
      if (m == 0) continue;
      prefix[0] = p == 0 ? 2 : 1;
      if (p == 0) {
        // Reversing turns endings into key prefixes: for "sing" the lengths 5 down to 2 stand for
        // the endings "sing", "ing", "ng" and "g".
        revmemcopy(text, prefix + 1, m);
      } else {
        std::memcpy(prefix + 1, text, m);
      }
      longest = m + 1;
      shortest = 2;
    } else if (p == 1 || p == 3 || p == 4) {
      prefix[0] = p == 1 ? 3 : (p == 3 ? 4 : 10);
    } else if (p <= 13) {
      const uint32_t k = p - 4;
      // At least one byte must remain after k are dropped.
      if (significant < k + 1) continue;
      uint32_t used = 0;
      if (setup_infl_prefix(k, prefix, 2 + kV2KeepRest, text, significant, used, shortest).failed())
        continue;
      longest = used;
    } else {
      const uint32_t k = p - 13;
      prefix[0] = static_cast<uint8_t>(10 + k);
      prefix[1] = 3;
      longest = shortest = 2;
    }
    if (search_prefix_rules(text, significant, prefix, longest, shortest, base_forms, code_page))
      found = true;
  }
  return found;
}

// ---- Version 1 -------------------------------------------------------------------

bool DictionarySearch::search_inflected_v1(const uint8_t* text, uint32_t length,
                                           CombStorage<IndexState>& base_forms,
                                           uint32_t code_page) {
  if (inflection_ == nullptr || main_ == nullptr || text == nullptr || !inflection_control_ ||
      !inflection_control2_)
    return false;
  const SSortorderParams& params = main_->get_header().get_sort_params();
  uint32_t significant = length;
  if (params.ordt != nullptr || params.unicode_keys)
    significant = std::min(length, main_->significative_len(text, length, code_page));
  // The part before the ending has at least two bytes, so shorter texts can't be split.
  if (significant <= 2) return false;
  const uint32_t m = std::min(significant, Index::kScratchSize);
  const uint32_t before = base_forms.get_count();
  const uint32_t rules_code_page = inflection_->get_code_page();
  uint8_t candidate[kV1MaxCandidate];
  CombStorage<uint32_t> groups;
  for (uint32_t s = 2; s <= m; ++s) {
    IndexState ending;
    if (!inflection_->search(text + s, m - s, ending, false, rules_code_page, true, false, false,
                             0))
      continue;
    // Two controls stand on the same entry because tag 24 is read in parallel with the triples,
    // and each control keeps its own reading position.
    if (inflection_control_->set_entry(ending).failed() ||
        inflection_control2_->set_entry(ending).failed())
      continue;
    uint32_t groups_length = 0, groups_per = 0;
    const bool has_groups =
        inflection_control2_->get_tagged_subgroup(kTagV1Groups, groups_length, groups_per).ok() &&
        groups_length > 0;
    for (uint8_t tag : {kTagV1Unconditional, kTagV1Grammar}) {
      uint32_t length_bytes = 0, per_element = 0;
      if (inflection_control_->get_tagged_subgroup(tag, length_bytes, per_element).failed())
        continue;
      const uint32_t triples = inflection_control_->get_current_subgroup_nb_elem(length_bytes, 3);
      for (uint32_t t = 0; t < triples; ++t) {
        // A triple holds the replacement's length, its place in the string pool and, for tag 11,
        // how many values of tag 24 belong to it.
        uint32_t triple[3] = {};
        if (inflection_control_->get_next_sub(triple, 3).failed()) break;
        groups.empty();
        // The grammar groups of a tag-11 replacement are read in any case,
        // so that tag 24 stays in step with tag 11.
        if (tag == kTagV1Grammar && has_groups) {
          for (uint32_t g = 0; g < triple[2]; ++g) {
            uint32_t group = 0;
            if (inflection_control2_->get_next_sub(&group, 1).failed()) break;
            groups.push(group);
          }
        }
        const uint32_t e = triple[0];
        // The sum is made in 64 bits because a huge e would wrap: s = 2 and e = 0xFFFFFFFE give 0
        // in 32 bits and would pass the size check for candidate. This skip must stay after the
        // group reading above.
        if (uint64_t{s} + e > kV1MaxCandidate || s + e == 0) continue;
        uint32_t pool_length = 0;
        const uint8_t* replacement =
            inflection_->string_and_length_from_pool(triple[1], pool_length);
        if (e > 0 && (replacement == nullptr || pool_length < e)) continue;
        std::memcpy(candidate, text, s);
        if (e > 0) std::memcpy(candidate + s, replacement, e);
        IndexState state;
        if (!main_->search(candidate, s + e, state, false, code_page, true, false, false, 0))
          continue;
        uint32_t group_values[256];
        // Groups beyond 256 are read but not compared.
        const uint32_t group_count = std::min<uint32_t>(groups.get_count(), 256);
        for (uint32_t g = 0; g < group_count; ++g) group_values[g] = groups[g];
        do {
          IndexState base = state;
          // An entry with a base link is itself an inflected form and is passed over, where
          // version 2 follows the link instead. Tag 7 replacements need no further test; those of
          // tag 11 must share a grammar group with the entry.
          const bool headword = !main_control_->follow_link(base, kTagBase);
          if (headword &&
              (tag == kTagV1Unconditional || checkGrammarGroup(state, group_values, group_count)))
            f_add_unique_state(base_forms, state);
        } while (main_->next_prev_equal_entry(state, true).ok());
      }
    }
  }
  return base_forms.get_count() > before;
}
