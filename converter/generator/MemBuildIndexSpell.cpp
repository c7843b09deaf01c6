// MemBuildIndex spell and wildcard lookup: the sub-index of letter, pair,
// position and phonetic keys that the index fills from its own labels when
// it is written, and the phonetic tables of its header record.
//
// Keys of the sub-index (8-bit index: one byte per letter; Unicode index:
// two bytes, big-endian, per letter):
//   letter                 the letter                     tag 37 = label | tag 1 = 1
//   pair                   two consecutive letters        tag 37 = label | tag 1 = 1
//   letter from the start  letter "aaa" 100+position      tag 39 = label | tag 2 = 1
//   letter from the end    letter "bbb" 100+position      tag 39 = label | tag 2 = 1
//   phonetic key           up to 4 bytes of a key         tag 38 = label
// Tags 37-39 are links into the index, written as its entry numbers; tags
// 1 and 2 mark the keys of the index's whole alphabet.
#include <algorithm>
#include <cstring>

#include "Foundation/Phonetizer.h"
#include "Unicode/QLVUnicode.h"
#include "converter/generator/MemBuildIndex.h"
#include "converter/generator/PhoneticTables.h"

namespace {

// Each constant is the tag number plus 256, as 37 + 256 = 293. The has_tag calls in
// add_alphabet_keys take the plain number, so both forms have to change together.
constexpr uint32_t kLetterTag = 293;     // 37, one value
constexpr uint32_t kPhoneticTag = 294;   // 38
constexpr uint32_t kPositionTag = 295;   // 39
constexpr uint32_t kLetterMark = 257;    // 1
constexpr uint32_t kPositionMark = 258;  // 2
// Size of the letter arrays. In a longer label the rest gets no keys, and positions from the end
// count from the last letter kept.
constexpr uint32_t kMaxLetters = 255;
constexpr uint32_t kMaxPhoneticWord = 15;
constexpr uint32_t kPhoneticRoom = 2040;

// A key of n letters, each one byte or two (big-endian).
uint32_t make_key(uint8_t* out, const uint32_t* letters, uint32_t n, bool wide) {
  // The largest key used here, five wide letters, takes 10 of the 16 bytes in the callers'
  // buffers. A narrow T at start position 3 gives 54 61 61 61 67, the last byte being 100 + 3.
  uint32_t length = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (wide) out[length++] = static_cast<uint8_t>(letters[i] >> 8);
    out[length++] = static_cast<uint8_t>(letters[i]);
  }
  return length;
}

}  // namespace

// True means failure, as in the key methods below. An index that is not of the ordinary kind is
// refused without an error being set.
bool MemBuildIndex::set_spell_and_wild(bool wild, bool spell, uint32_t p1, uint32_t p2) {
  if (kind_ != kKindOrdinary) return true;
  // Once there are entries, neither the spell setting nor the presence of the sub-index may
  // change. Adding wild to a spell request still passes, because the sub-index exists already.
  if (get_count() != 0 && (spell != spell_ || (spell || wild) != (spell_index_ != nullptr))) {
    set_error(kErrIndexSpellWildInconsistent, p1, p2);
    return true;
  }
  if (!spell_index_ && (spell || wild)) spell_index_ = std::make_unique<MemBuildIndex>();
  if (spell && !spell_) {
    spell_ = true;
    load_spell_tables(language_);
  }
  return false;
}

void MemBuildIndex::load_spell_tables(int32_t language) {
  // The low ten bits are the primary language: 1033 (0x409) and 2057 (0x809) both give 9.
  uint32_t primary = static_cast<uint32_t>(language) & 0x3FF;
  const SPhoneticLanguage* chosen = nullptr;
  for (const SPhoneticLanguage& l : kgPhoneticLanguages)
    if (l.primary == primary) chosen = &l;
  // Other languages fall back to the rules of primary 9. The table has to contain that entry,
  // because chosen is dereferenced below.
  if (!chosen) {
    set_warning(kWarnIndexSpellLanguage);
    for (const SPhoneticLanguage& l : kgPhoneticLanguages)
      if (l.primary == 9) chosen = &l;
  }
  spl1_ = kgPhoneticLetters;
  spl2_ = kgPhoneticClasses;
  spl3_ = chosen->rules;
  spl3_length_ = chosen->rule_bytes;
  spl4_ = chosen->level2;
  spl5_ = chosen->level3;
  // First rule of each pattern letter; the walk stops at a rule that does
  // not parse.
  std::memset(spl6_, 0xFF, sizeof spl6_);
  uint32_t offset = 0;
  // A rule is a digit for the total text length, then four fields, each a length digit and its
  // text, so it takes total + 5 bytes. In 31x1K01S the total is 3, the size 8, and the second
  // field, K, is the pattern.
  while (offset < spl3_length_) {
    const uint8_t* r = spl3_ + offset;
    if (r[0] < '0' || r[0] > '9') break;
    const uint32_t total = r[0] - '0';
    if (offset + total + 5 > spl3_length_) break;
    uint32_t at = 1, sum = 0, pattern_at = 0, pattern_length = 0;
    bool valid = true;
    for (int field = 0; field < 4; ++field) {
      if (r[at] < '0' || r[at] > '9') {
        valid = false;
        break;
      }
      const uint32_t n = r[at] - '0';
      if (field == 1) {
        pattern_at = at + 1;
        pattern_length = n;
      }
      sum += n;
      at += 1 + n;
      // Checked before the next length digit is read, which keeps at inside the total + 5 bytes
      // tested above.
      if (sum > total) {
        valid = false;
        break;
      }
    }
    if (!valid || sum != total) break;
    if (pattern_length != 0) {
      const uint8_t first = r[pattern_at];
      // Offsets are big-endian and 0xFFFF means none yet. Since offsets rise, the first rule of a
      // letter stays.
      const uint32_t current = (uint32_t{spl6_[2 * first]} << 8) | spl6_[2 * first + 1];
      if (offset < current) {
        spl6_[2 * first] = static_cast<uint8_t>(offset >> 8);
        spl6_[2 * first + 1] = static_cast<uint8_t>(offset);
      }
    }
    offset += total + 5;
  }
}

// Both arrays need kMaxLetters places. Letters of weight 0 are left out and take no position: if
// the hyphen is ignored, the second o of co-op is letter 3. A unit without an ordinal, or a byte
// when there is no sort table, keeps its own code and is marked unordered.
uint32_t MemBuildIndex::label_letters(const uint8_t* label, uint32_t length, uint32_t* letters,
                                      bool* ordered) const {
  uint32_t n = 0;
  if (unicode_) {
    for (uint32_t i = 0; i + 1 < length && n < kMaxLetters; i += 2) {
      const uint32_t unit = (uint32_t{label[i]} << 8) | label[i + 1];
      if (unit < ordinal_count_) {
        const uint32_t rank = get_ordinal_rank(unit);
        if (rank == 0) continue;
        letters[n] = rank;
        ordered[n++] = true;
      } else {
        letters[n] = unit;
        ordered[n++] = false;
      }
    }
    return n;
  }
  for (uint32_t i = 0; i < length && n < kMaxLetters; ++i) {
    if (sort_table_) {
      const uint8_t weight = sort_table_[label[i]];
      if (weight == 0) continue;
      letters[n] = weight;
      ordered[n++] = true;
    } else {
      letters[n] = label[i];
      ordered[n++] = false;
    }
  }
  return n;
}

// A negative node stands for the alphabet: the key gets a mark of value 1 instead of a link to a
// label.
bool MemBuildIndex::add_wild_key(const uint8_t* key, uint32_t length, int32_t node,
                                 bool position_key) {
  MemBuildIndex& sub = *spell_index_;
  int32_t entry = -1;
  if (sub.add_entry(key, length, false, nullptr, 0, entry)) return true;
  const uint32_t value = node >= 0 ? static_cast<uint32_t>(node) : 1;
  const uint32_t tag = node >= 0 ? (position_key ? kPositionTag : kLetterTag)
                                 : (position_key ? kPositionMark : kLetterMark);
  return sub.set_tag_value(entry, &value, tag);
}

// With letters as their own weights, CAT gives the keys C, A, T, CA and AT, start positions 2 (A)
// and 3 (T), and end positions 1 (T), 2 (A) and 3 (C). Unordered letters get no pair or position
// keys.
bool MemBuildIndex::add_wild_keys(const uint8_t* label, uint32_t length, uint32_t node) {
  uint32_t letters[kMaxLetters];
  bool ordered[kMaxLetters];
  const uint32_t n = label_letters(label, length, letters, ordered);
  if (unicode_ && one_byte_) spell_index_->set_one_byte(true);
  const bool wide = unicode_;
  uint8_t key[16];
  const int32_t value = static_cast<int32_t>(node);
  for (uint32_t i = 0; i < n; ++i)
    if (add_wild_key(key, make_key(key, letters + i, 1, wide), value, false)) return true;
  for (uint32_t i = 0; i + 1 < n; ++i)
    if (ordered[i] && ordered[i + 1] &&
        add_wild_key(key, make_key(key, letters + i, 2, wide), value, false))
      return true;
  // Start position 1 is left out here and in add_alphabet_keys; the two ranges have to agree.
  for (uint32_t position = 2; position <= 5 && position <= n; ++position) {
    if (!ordered[position - 1]) continue;
    const uint32_t parts[5] = {letters[position - 1], 'a', 'a', 'a', 100 + position};
    if (add_wild_key(key, make_key(key, parts, 5, wide), value, true)) return true;
  }
  for (uint32_t position = 1; position <= 5 && position <= n; ++position) {
    if (!ordered[n - position]) continue;
    const uint32_t parts[5] = {letters[n - position], 'b', 'b', 'b', 100 + position};
    if (add_wild_key(key, make_key(key, parts, 5, wide), value, true)) return true;
  }
  return false;
}

bool MemBuildIndex::add_spell_keys(const uint8_t* label, uint32_t length, uint32_t node) {
  uint8_t word[kMaxLetters];
  uint32_t word_length = 0;
  if (unicode_) {
    for (uint32_t i = 0; i + 1 < length && word_length < kMaxLetters; i += 2) {
      const uint32_t unit = (uint32_t{label[i]} << 8) | label[i + 1];
      // An ordinal is turned back into its character and then into the low byte of its sort
      // weight, to fit the 256-entry tables. Units without an ordinal become 0.
      word[word_length++] =
          unit < ordinal_count_
              ? static_cast<uint8_t>(QLVUnicode::sortorder(get_ordinal_char(unit)))
              : 0;
    }
    if (one_byte_) spell_index_->set_one_byte(true);
  } else {
    word_length = std::min(length, kMaxLetters);
    if (word_length) std::memcpy(word, label, word_length);
  }
  // A word with fewer than three letters that spl1_ knows gets no phonetic key, which is not a
  // failure.
  uint32_t letters = 0;
  for (uint32_t i = 0; i < word_length; ++i) letters += spl1_[word[i]] != 0;
  if (letters <= 2) return false;
  // Built for the first label that needs it and kept for later ones. The adjusted offsets go into
  // a copy, so spl6_ keeps its 0xFFFF entries.
  if (!phonetizer_) {
    // The phonetizer takes every first-rule offset as a rule; letters
    // without rules (0xFFFF) are given the first one, whose pattern cannot
    // match them.
    for (uint32_t i = 0; i < 512; i += 2) {
      const bool none = spl6_[i] == 0xFF && spl6_[i + 1] == 0xFF;
      phonetizer_spl6_[i] = none ? 0 : spl6_[i];
      phonetizer_spl6_[i + 1] = none ? 0 : spl6_[i + 1];
    }
    Phonetizer::SParameters p;
    p.lowest_class = 65;
    p.highest_class = 90;
    p.boundary = 36;
    p.max_level2_length = 4;
    phonetizer_ = std::make_unique<Phonetizer>();
    if (!phonetizer_->load(spl1_, spl2_, spl4_, spl5_, spl3_, spl3_length_, phonetizer_spl6_, p)) {
      phonetizer_.reset();
      set_error(kErrIndexInternal);
      return true;
    }
  }
  const Phonetizer& phonetizer = *phonetizer_;
  uint8_t keys[kPhoneticRoom];
  bool overflow = false;
  const uint32_t count = phonetizer.phonetize(word, std::min(word_length, kMaxPhoneticWord), keys,
                                              kPhoneticRoom, 3, &overflow);
  // Too many keys cost this label its phonetic entries, but the fill goes on with the next label.
  if (overflow) {
    String text;
    text.copy(word, word_length, String::ENC_WESTERN);
    const int id = register_name(text, PERSIST_SHORT);
    set_warning(kWarnIndexNotPhonetized, id >= 0 ? static_cast<uint32_t>(id) : kNoValue);
    return false;
  }
  uint32_t at = 0;
  const uint32_t value = node;
  for (uint32_t k = 0; k < count && at < kPhoneticRoom; ++k) {
    // Keys are packed as a length byte and that many bytes: 02 4B 54 01 53 holds KT and S.
    const uint32_t key_length = keys[at];
    if (at + 1 + key_length > kPhoneticRoom) break;
    const uint8_t* key = keys + at + 1;
    at += 1 + key_length;
    // Longer keys that agree in their first 4 bytes fall together.
    const uint32_t used = std::min<uint32_t>(key_length, 4);
    uint8_t converted[kMaxLabelBytes];
    uint32_t converted_length = used;
    if (unicode_) {
      // The key is written with the ordinals of this index, not those of the sub-index.
      // converted_length goes in as room and comes back as length; a full ordinal table stops the
      // fill.
      converted_length = sizeof converted;
      bool full = false;
      to_ordinals(key, used, converted, converted_length, full);
      if (full) {
        set_error(kErrIndexInternal);
        return true;
      }
    } else {
      std::memcpy(converted, key, used);
    }
    int32_t entry = -1;
    if (spell_index_->add_entry(converted, converted_length, false, &value, kPhoneticTag, entry))
      return true;
  }
  return false;
}

// For n distinct weights this tries n letters, n squared pairs and 9n positions, five from the end
// and four from the start: 30 weights make 30 + 900 + 270 = 1200 keys.
bool MemBuildIndex::add_alphabet_keys() {
  uint32_t alphabet[kMaxOrdinals];
  uint32_t n = 0;
  if (unicode_) {
    for (uint32_t i = 0; i < ordinal_count_; ++i) {
      const uint32_t rank = get_ordinal_rank(i);
      if (rank != 0) alphabet[n++] = rank;
    }
  } else if (sort_table_) {
    for (uint32_t b = 0; b < 256; ++b)
      if (sort_table_[b] != 0) alphabet[n++] = sort_table_[b];
  } else {
    return false;
  }
  // Characters can share a weight, which has to count once; unique removes only neighbours, hence
  // the sort.
  std::sort(alphabet, alphabet + n);
  n = static_cast<uint32_t>(std::unique(alphabet, alphabet + n) - alphabet);
  MemBuildIndex& sub = *spell_index_;
  const bool wide = unicode_;
  uint8_t key[16];
  const auto add = [&](const uint32_t* parts, uint32_t count, bool position_key) {
    const uint32_t length = make_key(key, parts, count, wide);
    // A key that already has a link or mark is left alone. One found without either, such as a
    // phonetic key of the same bytes, still gets its mark.
    const uint32_t found = sub.find_step(key, length, sub.get_root());
    if (found != kNoNode) {
      const int32_t entry = static_cast<int32_t>(found);
      if (sub.has_tag(entry, position_key ? 39 : 37) || sub.has_tag(entry, position_key ? 2 : 1))
        return false;
    }
    return add_wild_key(key, length, -1, position_key);
  };
  for (uint32_t i = 0; i < n; ++i)
    if (add(alphabet + i, 1, false)) return true;
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t j = 0; j < n; ++j) {
      const uint32_t pair[2] = {alphabet[i], alphabet[j]};
      if (add(pair, 2, false)) return true;
    }
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t position = 1; position <= 5; ++position) {
      const uint32_t end[5] = {alphabet[i], 'b', 'b', 'b', 100 + position};
      if (add(end, 5, true)) return true;
      if (position < 2) continue;
      const uint32_t start[5] = {alphabet[i], 'a', 'a', 'a', 100 + position};
      if (add(start, 5, true)) return true;
    }
  return false;
}

// spell_index_ has to exist. With spell_ set, labels give phonetic keys in place of letter, pair
// and position keys.
bool MemBuildIndex::fill_spell_index() {
  const uint32_t count = get_count();
  for (uint32_t node = 0; node < count; ++node) {
    uint32_t length = 0;
    const uint8_t* label = get_string(node, length);
    const bool failed =
        spell_ ? add_spell_keys(label, length, node) : add_wild_keys(label, length, node);
    if (failed) return true;
  }
  // Has to follow the labels, because it marks just those keys that no label has linked.
  if (add_alphabet_keys()) return true;
  MemBuildIndex& sub = *spell_index_;
  // Comes last: until here the links hold node numbers, so a link added afterwards would stay
  // unresolved.
  return sub.resolve_foreign_links(kLetterTag, *this, true, true, true) ||
         sub.resolve_foreign_links(kPositionTag, *this, true, true, true) ||
         sub.resolve_foreign_links(kPhoneticTag, *this, true, true, false);
}
