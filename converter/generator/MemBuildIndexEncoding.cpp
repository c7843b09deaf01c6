// MemBuildIndex label encodings: the conversion of a label into the form
// the reader compares (bytes with ligatures split, or 16-bit ordinals),
// the ordinal tables, and the four compare functions of the label tree.
//
// The conversion of a Unicode label mirrors the reader's conversion of a
// search key (Index::s_convert_to_unicode_index_enc_internal): the same
// long-vowel, ligature and Hangul rules, so that every label written is
// found again by a search for its text.
#include <algorithm>
#include <cstring>

#include "Foundation/Sorting.h"
#include "TavoFormat/IndexSortOrder.h"
#include "TavoFormat/IndexingTools.h"
#include "Unicode/QLVUnicode.h"
#include "converter/generator/MemBuildIndex.h"

namespace {

uint32_t read_be16(const uint8_t* at) {
  return (uint32_t{at[0]} << 8) | at[1];
}
void write_be16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value >> 8);
  at[1] = static_cast<uint8_t>(value);
}

// Covers the jamo, the compatibility jamo and the syllables. to_ordinals stores these characters
// as their own codes instead of giving them ordinals.
bool is_hangul(uint32_t c) {
  return (c >= 0x1100 && c <= 0x11F9) || (c >= 0x3131 && c <= 0x318E) ||
         (c >= 0xAC00 && c <= 0xD7A3);
}

// After a common prefix the shorter string comes first; 0 means identical bytes.
int8_t bytewise(const unsigned char* a, uint32_t al, const unsigned char* b, uint32_t bl) {
  const uint32_t common = std::min(al, bl);
  for (uint32_t i = 0; i < common; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return al == bl ? 0 : (al < bl ? -1 : 1);
}

int compare_weights(const void* a, const void* b, void*) {
  const uint16_t x = *static_cast<const uint16_t*>(a);
  const uint16_t y = *static_cast<const uint16_t*>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

// ---- Compare functions -----------------------------------------------------------------

int8_t MemBuildIndex::compare_sortorder8(const unsigned char* a, uint32_t al,
                                         const unsigned char* b, uint32_t bl, void* context) {
  const MemBuildIndex* index = static_cast<const MemBuildIndex*>(context);
  return static_cast<int8_t>(
      f_sortorder_string_compare_t<uint8_t>(a, al, b, bl, index->sort_table_, 256, 0));
}

// Labels of equal weight but different bytes get a fixed order here instead of 0, so they stay
// distinct.
int8_t MemBuildIndex::compare_sortorder8_exact(const unsigned char* a, uint32_t al,
                                               const unsigned char* b, uint32_t bl, void* context) {
  const int8_t result = compare_sortorder8(a, al, b, bl, context);
  return result != 0 ? result : bytewise(a, al, b, bl);
}

// The order of f_sortorder_string_compare_t over 16-bit units with the
// rank table, written out for speed (it orders every label insertion): a
// unit below the ordinal count weighs its rank, another one its sort weight
// when it is ordered, else itself; units of weight 0 are skipped; the first
// differing weight decides, an ordinal before any other unit.
int8_t MemBuildIndex::compare_sortorder16(const unsigned char* a, uint32_t al,
                                          const unsigned char* b, uint32_t bl, void* context) {
  const MemBuildIndex* index = static_cast<const MemBuildIndex*>(context);
  const uint32_t n = index->ordinal_count_;
  const uint16_t* ranks = index->rank_native_;
  const auto weight = [n, ranks](uint32_t code) -> uint32_t {
    if (code < n) return ranks[code];
    return QLVUnicode::is_ordered(code) ? QLVUnicode::sortorder(code) : code;
  };
  const uint32_t ac = al / 2, bc = bl / 2;
  uint32_t i = 0, j = 0;
  uint32_t wa = 0, wb = 0, ca = 0, cb = 0;
  const auto next = [&weight](const unsigned char* s, uint32_t count, uint32_t& at, uint32_t& code,
                              uint32_t& w) {
    // at is left behind the unit returned, so the next call continues there. Trailing units of
    // weight 0 count as the end of the label.
    while (at < count) {
      code = (uint32_t{s[2 * at]} << 8) | s[2 * at + 1];
      ++at;
      w = weight(code);
      if (w != 0) return true;
    }
    return false;
  };
  for (;;) {
    const bool has_a = next(a, ac, i, ca, wa);
    const bool has_b = next(b, bc, j, cb, wb);
    // Skipped units leave no trace: weights 5, 0, 7 against 5, 7 end together and give 0. A label
    // that runs out first sorts first.
    if (!has_a) return has_b ? -1 : 0;
    if (!has_b) return 1;
    // The ordinal test applies after the weights differ, so an ordinal of rank 90 precedes a
    // non-ordinal unit of weight 40, while equal weights pass as equal.
    if (wa != wb) {
      const bool a_in = ca < n, b_in = cb < n;
      if (a_in != b_in) return a_in ? -1 : 1;
      return wa < wb ? -1 : 1;
    }
  }
}

int8_t MemBuildIndex::compare_sortorder16_exact(const unsigned char* a, uint32_t al,
                                                const unsigned char* b, uint32_t bl,
                                                void* context) {
  const int8_t result = compare_sortorder16(a, al, b, bl, context);
  return result != 0 ? result : bytewise(a, al, b, bl);
}

// ---- Label conversion ---------------------------------------------------------------------

bool MemBuildIndex::convert_label(const uint8_t* label, uint32_t length, uint32_t& out_length) {
  // The result goes to label_buffer_, which the next conversion overwrites. The return value is
  // false on each path; a shortened label shows as a warning and a full ordinal table through
  // set_error.
  out_length = 0;
  if (unicode_) {
    uint32_t capacity = kMaxLabelBytes;
    bool overflow = false;
    if (to_ordinals(label, length, label_buffer_, capacity, overflow))
      set_warning(kWarnIndexUnicodeLabelTooLong);
    if (overflow) set_error(kErrIndexOrdinalOverflow);
    out_length = capacity;
    return false;
  }
  if (length > kMaxLabelBytes - 1) set_warning(kWarnIndexLabelTooLong);
  // label[cut] is the first byte dropped. With cut at 10 and the character C3 A9 at bytes 9 and
  // 10, label[10] is a continuation byte, so cut moves back to 9.
  uint32_t cut = std::min(length, kMaxLabelBytes);
  // UTF-8 labels are cut at a character boundary.
  if (code_page_ == 65001 && cut < length)
    while (cut > 0 && (label[cut] & 0xC0) == 0x80) --cut;
  if (ligatures_ && ligature_count_ != 0) {
    uint32_t room = kMaxLabelBytes;
    IndexingTools::convert_index_enc(label, cut, label_buffer_, room, ligatures_, ligature_count_,
                                     true);
    out_length = room;
  } else {
    if (cut) std::memcpy(label_buffer_, label, cut);
    out_length = cut;
  }
  return false;
}

// Writes big-endian 16-bit units. capacity is the room in bytes on entry and the bytes written on
// return; true means the label was not converted to its end. New ordered characters are added to
// the ordinal table, so a conversion can change the index.
bool MemBuildIndex::to_ordinals(const uint8_t* label, uint32_t length, uint8_t* out,
                                uint32_t& capacity, bool& overflow) {
  const uint32_t room = capacity;
  uint32_t written = 0;
  bool cut = false;
  uint32_t previous = 0;
  uint32_t position = 0;
  if (!label) length = 0;
  while (position < length && !cut) {
    // ASCII: its own single unit, no ligature, no long vowel, ordered.
    const uint32_t byte = label[position];
    // The subtraction wraps for byte 0, so the test holds for 1 to 0x7F and a zero byte takes the
    // general path.
    if (byte - 1u < 0x7Fu) {
      ++position;
      if (room - written < 2) {
        cut = true;
        break;
      }
      // ordinal_of_ holds the ordinal plus one, with 0 for absent, hence the minus one.
      const int32_t found =
          ordinal_of_ ? static_cast<int32_t>(ordinal_of_[byte]) - 1 : find_ordinal(byte);
      write_be16(out + written,
                 found >= 0 ? static_cast<uint32_t>(found) : add_ordinal(byte, overflow));
      written += 2;
      previous = byte;
      continue;
    }
    uint32_t c = 0;
    const std::size_t used = QLVUnicode::read_char_utf8(label + position, length - position, c);
    if (used == 0) break;
    position += static_cast<uint32_t>(used);
    if (c == 0) continue;
    uint16_t units[2];
    const uint32_t unit_count = QLVUnicode::write_char_utf16(c, units);
    for (uint32_t u = 0; u < unit_count && !cut; ++u) {
      uint32_t unit = units[u];
      if (QLVUnicode::kana_vowel(previous) != 0)
        unit = QLVUnicode::kana_from_long_vowel_mark(unit, previous, true);
      // Keeps the unit as it was read, not the kana that may have replaced it, so the next test
      // looks at the source text.
      previous = units[u];
      uint32_t letters[2];
      const int letter_count = QLVUnicode::unligature(unit, letters, true);
      for (int l = 0; l < letter_count; ++l) {
        // Room is tested per letter: with 2 bytes left, a ligature of two letters writes its first
        // one and is then cut.
        if (room - written < 2) {
          cut = true;
          break;
        }
        const uint32_t f = letters[l];
        uint32_t stored = f;
        // Hangul and characters without a sort order keep their own code, which may need both
        // bytes, so the index stops being one-byte.
        if (QLVUnicode::is_ordered(f) && !is_hangul(f)) {
          const int32_t found = find_ordinal(f);
          stored = found >= 0 ? static_cast<uint32_t>(found) : add_ordinal(f, overflow);
        } else {
          one_byte_ = false;
        }
        write_be16(out + written, stored);
        written += 2;
      }
    }
  }
  // Characters left unread also count as a cut.
  if (!cut && position < length) cut = position < length;
  capacity = written;
  return cut;
}

int32_t MemBuildIndex::find_ordinal(uint32_t c) {
  if (c > 0xFFFF) return IndexingTools::s_find_unicode_index_char(c, chars_, ordinal_count_);
  // Built once from the existing ordinals; from then on put_ordinal has to keep it current, or
  // characters would be added twice.
  if (!ordinal_of_) {
    ordinal_of_ = std::make_unique<uint16_t[]>(0x10000);
    // The first of equal characters is the one a search finds.
    for (uint32_t i = ordinal_count_; i-- > 0;)
      ordinal_of_[read_be16(chars_ + 2 * i)] = static_cast<uint16_t>(i + 1);
  }
  return static_cast<int32_t>(ordinal_of_[c]) - 1;
}

// Keeps chars_ and ranks_ (big-endian), rank_native_ (the same rank in host order) and the lookup
// in step. The caller raises ordinal_count_ afterwards. An occupied lookup slot stays, so the
// first of equal characters is still the one found.
void MemBuildIndex::put_ordinal(uint32_t i, uint32_t c, uint32_t weight) {
  write_be16(chars_ + 2 * i, c);
  write_be16(ranks_ + 2 * i, weight);
  rank_native_[i] = static_cast<uint16_t>(weight);
  if (ordinal_of_ && c <= 0xFFFF && ordinal_of_[c] == 0)
    ordinal_of_[c] = static_cast<uint16_t>(i + 1);
}

// Gives c the next ordinal, or returns c itself and sets overflow when the table is full. The
// result is fixed before the fills below append more, so it stays the ordinal of c.
uint32_t MemBuildIndex::add_ordinal(uint32_t c, bool& overflow) {
  uint32_t result = c;
  if (ordinal_count_ < kMaxOrdinals) {
    put_ordinal(ordinal_count_, c, QLVUnicode::sortorder(c));
    result = ordinal_count_++;
  } else {
    overflow = true;
  }
  const auto add_missing = [this, &overflow](uint32_t ch) {
    if (find_ordinal(ch) >= 0) return;
    if (ordinal_count_ >= kMaxOrdinals) {
      overflow = true;
      return;
    }
    put_ordinal(ordinal_count_, ch, QLVUnicode::sortorder(ch));
    ++ordinal_count_;
  };
  // The first Latin character brings in A to Z and the sort weights of 0 to 255, taken as
  // characters; the first kana does the same with the weights of 3000 to 30FF. Several characters
  // can share a weight, so add_missing looks each one up first.
  if (!latin_filled_ && QLVUnicode::is_latin(c)) {
    latin_filled_ = true;
    for (uint32_t i = 0; i < 256; ++i) add_missing(QLVUnicode::sortorder(i));
    for (uint32_t ch = 'A'; ch <= 'Z'; ++ch) add_missing(ch);
  } else if (!kana_filled_ && QLVUnicode::is_kana(c)) {
    kana_filled_ = true;
    for (uint32_t i = 0x3000; i <= 0x30FF; ++i) add_missing(QLVUnicode::sortorder(i));
  }
  if (ordinal_count_ >= 256) one_byte_ = false;
  return result;
}

void MemBuildIndex::sort_ordinal_tables() {
  if (ordinals_sorted_ || !unicode_) return;
  // Set before the work, so a second call does nothing. An ordinal added later would carry a sort
  // weight among positions.
  ordinals_sorted_ = true;
  uint16_t weights[kMaxOrdinals];
  for (uint32_t i = 0; i < ordinal_count_; ++i)
    weights[i] = static_cast<uint16_t>(read_be16(ranks_ + 2 * i));
  if (!quick_sort(weights, ordinal_count_, sizeof(uint16_t), compare_weights, nullptr)) {
    set_error(kErrIndexStorageMemory);  // ranks from unsorted weights would be wrong
    return;
  }
  // Replaces each weight by its position among the sorted weights, which keeps the order. For 70,
  // 0, 65, 70 the 65 ends below both 70s, which share a position.
  for (uint32_t i = 0; i < ordinal_count_; ++i) {
    const uint16_t weight = static_cast<uint16_t>(read_be16(ranks_ + 2 * i));
    // Weight 0 has to stay 0, because compare_sortorder16 and label_letters skip units by it.
    if (weight == 0) continue;
    unsigned position = 0;
    binary_search(position, &weight, weights, ordinal_count_, sizeof(uint16_t), compare_weights,
                  nullptr);
    write_be16(ranks_ + 2 * i, position);
    rank_native_[i] = static_cast<uint16_t>(position);
  }
}

// An ordinal out of range yields 0, the same as a character that sorting ignores.
uint32_t MemBuildIndex::get_ordinal_rank(uint32_t i) const {
  return i < ordinal_count_ ? read_be16(ranks_ + 2 * i) : 0;
}

uint32_t MemBuildIndex::get_ordinal_char(uint32_t i) const {
  return i < ordinal_count_ ? read_be16(chars_ + 2 * i) : 0;
}
