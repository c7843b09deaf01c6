// Spelling correction over a dictionary index: candidates from one-edit
// variants of the word (deletions and swaps by exact key searches,
// substitutions and insertions by LIKE patterns with the any-one wildcard),
// then entries that share a level-2 phonetic key with the word (key lists of
// the like-optimisation table under tag 38; every entry without it), ranked
// by the phonetizer's likeness and cut off relative to the perfect score
// and to the best candidate.
#include <algorithm>
#include <cstring>

#include "Foundation/Phonetizer.h"
#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/MSQLRequest.h"
#include "Unicode/CodePages.h"
#include "Unicode/QLVUnicode.h"

namespace {

constexpr uint32_t kSequences = 4;
constexpr uint32_t kLevel2Capacity = 16;
constexpr uint32_t kPhoneticLink = 38;
constexpr uint8_t kAnyOne = '_';
constexpr uint8_t kAnySequence = '%';

// The word's phoneme sequences and the work of one correction.
struct Speller {
  EmbeddedIndex& index;
  const Phonetizer& phonetizer;
  CombStorage<RankedIndexState>& results;
  uint32_t max_results;
  bool skip_duplicates;
  CombStorage<Phoneme> word_phonemes;
  CombStorage<uint32_t> word_counts;
  uint32_t lowest = 0;
  int32_t perfect = 0;
  int32_t penalty = 0;

  // The largest likeness between the word and the entry's key; -1 when the
  // key cannot be phonetized.
  int32_t likeness_of(const uint8_t* key, uint32_t length) {
    CombStorage<Phoneme> phonemes;
    CombStorage<uint32_t> counts;
    if (phonetizer.full_phonetize(key, length, phonemes, counts, kSequences)) return -1;
    int32_t best = 0;
    uint32_t a_first = 0;
    for (uint32_t a = 0; a < word_counts.get_count(); ++a) {
      uint32_t b_first = 0;
      for (uint32_t b = 0; b < counts.get_count(); ++b) {
        best = std::max(best, phonetizer.likeness(word_phonemes, a_first, word_counts[a], phonemes,
                                                  b_first, counts[b]));
        b_first += counts[b];
      }
      a_first += word_counts[a];
    }
    return best;
  }

  // Ranks the entry at state with at least base; false when out of memory.
  bool rank(const IndexState& state, int32_t base) {
    uint32_t length = 0;
    const uint8_t* key = index.get_entry_string(state, length);
    if (key == nullptr) return true;
    uint8_t copy[Index::kScratchSize];
    length = std::min(length, Index::kScratchSize);
    std::memcpy(copy, key, length);
    const int32_t like = likeness_of(copy, length);
    RankedIndexState candidate;
    candidate.state = state;
    candidate.rank = static_cast<uint32_t>(std::max(base, std::max(like, 0)));
    return index.insert_ranked_result(candidate, results, max_results, lowest).ok();
  }

  bool same_key(const IndexState& a, const IndexState& b) {
    uint32_t la = 0, lb = 0;
    const uint8_t* ka = index.get_entry_string(a, la);
    if (ka == nullptr) return false;
    uint8_t copy[Index::kScratchSize];
    la = std::min(la, Index::kScratchSize);
    std::memcpy(copy, ka, la);
    const uint8_t* kb = index.get_entry_string(b, lb);
    return kb != nullptr && la == lb && std::memcmp(copy, kb, la) == 0;
  }

  // Ranks every entry of the run of keys sort-equal to variant; false when
  // out of memory.
  bool rank_run(const uint8_t* variant, uint32_t length, int32_t base) {
    IndexState state;
    if (!index.search(variant, length, state, false, index.get_code_page(), true, true, false, 0))
      return true;
    IndexState previous;
    do {
      if (!(skip_duplicates && !previous.is_none() && same_key(previous, state)) &&
          !rank(state, base))
        return false;
      previous = state;
    } while (index.next_prev_equal_entry(state, true).ok());
    return true;
  }
};

// Deletions (base T - P) and swaps of neighbours (base T).
bool spell_insertion_inversion(Speller& s, const uint8_t* word, uint32_t length) {
  uint8_t variant[Index::kScratchSize];
  for (uint32_t d = 0; d < length; ++d) {
    std::memcpy(variant, word, d);
    std::memcpy(variant + d, word + d + 1, length - d - 1);
    if (!s.rank_run(variant, length - 1, s.perfect - s.penalty)) return false;
    if (d + 1 < length) {
      std::memcpy(variant, word, length);
      std::swap(variant[d], variant[d + 1]);
      if (!s.rank_run(variant, length, s.perfect)) return false;
    }
  }
  return true;
}

// Substitutions and missing letters as an OR tree of LIKE patterns.
bool spell_omission_substitution(Speller& s, const uint8_t* word, uint32_t length) {
  MSQLRequest* request = new MSQLRequest();
  request->set_main_table(&s.index);
  uint8_t pattern[Index::kScratchSize + 1];
  uint32_t pushed = 0, operands = 0;
  bool ok = true;
  for (uint32_t k = 0; k <= 2 * length && ok; ++k) {
    const uint32_t p = k / 2;
    uint32_t n = 0;
    if (k % 2 == 1) {
      std::memcpy(pattern, word, length);
      pattern[p] = kAnyOne;
      n = length;
    } else {
      std::memcpy(pattern, word, p);
      pattern[p] = kAnyOne;
      std::memcpy(pattern + p + 1, word + p, length - p);
      n = length + 1;
    }
    const uint32_t before = request->get_length();
    const bool failed =
        request->push_primarykey_operand_like(pattern, n, false, kAnyOne, kAnySequence, true)
            .failed();
    if (request->is_out_of_memory()) {
      ok = false;
      break;
    }
    if (request->get_length() == before) continue;  // not narrowed: dropped
    if (failed) {
      ok = false;
      break;
    }
    ++pushed;
    ++operands;
    for (uint32_t j = pushed; (j & 1) == 0 && ok; j >>= 1) {
      ok = request->push_operator(MSQL_OR).ok();
      --operands;
    }
  }
  while (ok && operands > 1) {
    ok = request->push_operator(MSQL_OR).ok();
    --operands;
  }
  if (ok && pushed > 0) {
    MSQLRequestState state;
    ok = request->allocate_state(state);
    const uint8_t* table = s.phonetizer.normalisation_table();
    const uint32_t word_significant = Index::s_signi_subpart_length(word, length, table);
    IndexState previous;
    for (IndexState at = request->first(state); !at.is_none() && ok; at = request->next(state)) {
      if (s.skip_duplicates && !previous.is_none() && s.same_key(previous, at)) continue;
      previous = at;
      uint32_t key_length = 0;
      const uint8_t* key = s.index.get_entry_string(at, key_length);
      const uint32_t entry_significant = Index::s_signi_subpart_length(key, key_length, table);
      ok = s.rank(at, word_significant < entry_significant ? s.perfect : s.perfect - s.penalty);
    }
  }
  request->release();
  return ok;
}

}  // namespace

Outcome EmbeddedIndex::insert_ranked_result(RankedIndexState candidate,
                                            CombStorage<RankedIndexState>& results,
                                            uint32_t max_results, uint32_t& lowest) {
  uint32_t count = results.get_count();
  if (max_results == 0 || (count >= max_results && candidate.rank <= lowest))
    return Outcome::success();
  // A result with the same key bytes gives way, with its better rank and
  // smaller number.
  uint32_t length = 0;
  const uint8_t* key = get_entry_string(candidate.state, length);
  uint8_t copy[kScratchSize];
  length = std::min(length, kScratchSize);
  if (key != nullptr) std::memcpy(copy, key, length);
  uint32_t replaced = count;
  for (uint32_t i = 0; i < count && key != nullptr; ++i) {
    uint32_t other_length = 0;
    const uint8_t* other = get_entry_string(results[i].state, other_length);
    if (other != nullptr && other_length == length && std::memcmp(other, copy, length) == 0) {
      replaced = i;
      if (make_xlink(results[i].state) < make_xlink(candidate.state))
        candidate.state = results[i].state;
      candidate.rank = std::max(candidate.rank, results[i].rank);
      break;
    }
  }
  if (replaced < count) {
    for (uint32_t i = replaced; i + 1 < count; ++i) results[i] = results[i + 1];
    results.truncate(count - 1);
    --count;
  }
  uint32_t place = 0;
  while (place < count && results[place].rank > candidate.rank) ++place;
  if (count < max_results) {
    if (results.push(candidate) == CombTable::kNoIndex) return Outcome::failure();
    ++count;
  } else if (place >= count) {
    lowest = count ? results[count - 1].rank : 0;
    return Outcome::success();
  }
  for (uint32_t i = count - 1; i > place; --i) results[i] = results[i - 1];
  results[place] = candidate;
  lowest = results[count - 1].rank;
  return Outcome::success();
}

Outcome EmbeddedIndex::spell_correct(const uint8_t* word, uint32_t length,
                                     CombStorage<RankedIndexState>& results, uint32_t max_results,
                                     bool skip_duplicate_keys) {
  results.empty();
  Phonetizer phonetizer;
  if (!is_open() || get_header().load_phonetizer(phonetizer).failed()) return Outcome::failure();
  if (word == nullptr || length == 0) return Outcome::success();
  // The word in the index's key form (single bytes of sort weights for a
  // Unicode index).
  uint8_t key[kScratchSize];
  uint32_t key_length = 0;
  const SSortorderParams& p = get_header().get_sort_params();
  if (p.unicode_keys) {
    uint8_t codes[kScratchSize];
    uint32_t room = sizeof codes;
    s_convert_to_unicode_index_enc_internal(word, length, 1252, codes, room, p, nullptr);
    room = std::min<uint32_t>(room, sizeof codes);
    const uint32_t width = p.byte_weights ? 1 : 2;
    for (uint32_t i = 0; i + width <= room; i += width) {
      const uint32_t c = width == 1 ? codes[i] : (uint32_t{codes[i]} << 8) | codes[i + 1];
      uint32_t mapped = 0;
      if (c < p.unicode_count && p.ordt2 != nullptr)
        mapped = QLVUnicode::sortorder((uint32_t{p.ordt2[2 * c]} << 8) | p.ordt2[2 * c + 1]);
      key[key_length++] = static_cast<uint8_t>(mapped);
    }
  } else if (get_header().get_ligatures() != nullptr && get_header().get_ligature_count() > 0) {
    key_length = sizeof key;
    convert_index_enc(word, length, key, key_length, get_header().get_ligatures(),
                      static_cast<uint32_t>(get_header().get_ligature_count()), true);
  } else {
    key_length = std::min(length, kScratchSize);
    std::memcpy(key, word, key_length);
  }
  if (key_length == 0) return Outcome::success();

  Speller s{*this, phonetizer, results, max_results, skip_duplicate_keys, {}, {}};
  const Phonetizer::SParameters& params = phonetizer.parameters();
  if (phonetizer.full_phonetize(key, key_length, s.word_phonemes, s.word_counts, kSequences))
    return Outcome::failure();
  for (uint32_t q = 0; q < s.word_counts.get_count(); ++q)
    s.perfect =
        std::max<int32_t>(s.perfect, params.same_source * static_cast<int32_t>(s.word_counts[q]));
  s.penalty = params.normalised_source;

  // Out of memory in the edit stages is a failure, never a partial success.
  if (!spell_insertion_inversion(s, key, key_length) ||
      !spell_omission_substitution(s, key, key_length))
    return Outcome::failure();

  // Phonetic stage.
  MSQLRequest* request = new MSQLRequest();
  request->set_main_table(this);
  bool failed = false;
  bool walk = true;
  if (get_like_optim() != 0 && params.max_level2_length != 0) {
    EmbeddedIndex* likeoptim = load_likeoptim_index();
    if (likeoptim == nullptr) {
      request->release();
      return Outcome::failure();
    }
    uint32_t pushed = 0;
    uint32_t first = 0;
    for (uint32_t q = 0; q < s.word_counts.get_count() && !failed; ++q) {
      uint8_t level2[kLevel2Capacity];
      uint32_t level2_length = 0;
      phonetizer.compute_L2_phonetic(level2, sizeof level2, level2_length, s.word_phonemes, first,
                                     s.word_counts[q]);
      first += s.word_counts[q];
      IndexState entry;
      const bool found =
          p.unicode_keys
              ? likeoptim->search(level2, level2_length, entry, false, 1252, true, false, false, 0)
              : likeoptim->search(level2, level2_length, entry, false, likeoptim->get_code_page(),
                                  true, true, false, 0);
      if (!found) continue;
      failed = request->push_key_operand(likeoptim, entry, kPhoneticLink, false).failed() ||
               (pushed > 0 && request->push_operator(MSQL_OR).failed());
      ++pushed;
    }
    likeoptim->release();
    walk = pushed > 0;
  }
  if (!failed && walk) {
    MSQLRequestState state;
    failed = !request->allocate_state(state);
    IndexState previous;
    for (IndexState at = request->first(state); !at.is_none() && !failed;
         at = request->next(state)) {
      if (skip_duplicate_keys && !previous.is_none() && s.same_key(previous, at)) continue;
      previous = at;
      uint32_t length_at = 0;
      const uint8_t* entry_key = get_entry_string(at, length_at);
      if (entry_key == nullptr) continue;
      uint8_t copy[kScratchSize];
      length_at = std::min(length_at, kScratchSize);
      std::memcpy(copy, entry_key, length_at);
      const int32_t like = s.likeness_of(copy, length_at);
      if (like < 0) {
        failed = true;
        break;
      }
      RankedIndexState candidate{at, static_cast<uint32_t>(like)};
      failed = insert_ranked_result(candidate, results, max_results, s.lowest).failed();
    }
  }
  request->release();
  if (failed) return Outcome::failure();

  // Cut-off.
  if (results.get_count() > 0) {
    const int64_t a = (100 - int64_t{params.cutoff_perfect}) * s.perfect / 100;
    const int64_t b = (100 - int64_t{params.cutoff_first}) * int64_t{results[0].rank} / 100;
    const int64_t limit = std::max(a, b);
    uint32_t keep = results.get_count();
    while (keep > 0 && int64_t{results[keep - 1].rank} < limit) --keep;
    results.truncate(keep);
  }
  return Outcome::success();
}

Outcome EmbeddedIndex::spell_correct(const uint16_t* units, uint32_t count,
                                     CombStorage<RankedIndexState>& results, uint32_t max_results,
                                     bool skip_duplicate_keys) {
  if (units == nullptr || count == 0) {
    // No word, no candidates: the previous word's must not stay behind.
    results.empty();
    return Outcome::success();
  }
  if (count > kScratchSize) count = kScratchSize;
  uint8_t word[2 * kScratchSize];
  uint32_t room = 2 * count;
  bool lost = false;
  if (f_convert_from_unicode(units, 2 * count, 1252, word, room, lost)) return Outcome::failure();
  return spell_correct(word, room, results, max_results, skip_duplicate_keys);
}

Outcome EmbeddedIndex::spell_correct(const StrDescriptor& word,
                                     CombStorage<RankedIndexState>& results, uint32_t max_results,
                                     bool skip_duplicate_keys) {
  if (word.is_empty()) {
    results.empty();
    return Outcome::success();
  }
  StrDescriptor western;
  unsigned char* out = nullptr;
  uint32_t room = word.get_length();
  if (!western.get_range(out, 0, room)) return Outcome::failure();
  if (f_convert_from_utf8(word.get_data(), word.get_length(), 1252, out, room))
    return Outcome::failure();
  return spell_correct(out, room, results, max_results, skip_duplicate_keys);
}
