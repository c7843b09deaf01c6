// Key search of an index: sort-order comparison of keys, the search key's
// conversion into the index's key form, the two-level binary search, the
// walk over sort-equal entries, wildcard matching of entries and the
// significant length of a key.
//
// Key forms. Keys are stored in the index's key form:
//   single-byte index   bytes of the index's code page, with the LIGT pairs
//                       replaced by their index pairs when the index has a
//                       LIGT table; compared through the ORDT weights, or
//                       bytewise without them
//   Unicode index       (code page 65002) index codes: positions in ORDT2,
//                       one byte each with 1-byte weights, else big-endian
//                       16-bit; compared through the ORDT1 weights
// A search key of any supported code page is brought into that form in the
// index's scratch buffer (kScratchSize bytes; longer results are cut to it
// at a character boundary).
#include <algorithm>
#include <cstring>
#include <functional>

#include "Foundation/Memory.h"
#include "TavoFormat/Index.h"
#include "TavoFormat/IndexGlob.h"
#include "TavoFormat/IndexingTools.h"
#include "Unicode/CodePages.h"
#include "Unicode/QLVUnicode.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kCodePageWestern = 1252;
constexpr uint32_t kCodePageUtf8 = 65001;
constexpr uint32_t kCodePageUtf16 = 65002;

// Room for a few bytes: a buffer on the stack when it is enough, else one
// from f_alloc (freed with the object).
class TempBytes {
 public:
  TempBytes() = default;
  TempBytes(const TempBytes&) = delete;
  TempBytes& operator=(const TempBytes&) = delete;
  ~TempBytes() { f_free(heap_); }

  // Room for n bytes; null when memory runs out. Earlier room is dropped.
  uint8_t* reserve(uint32_t n) {
    if (n <= sizeof(stack_)) return stack_;
    f_free(heap_);
    heap_ = static_cast<uint8_t*>(f_alloc(n));
    return heap_;
  }

 private:
  uint8_t stack_[Index::kScratchSize];
  uint8_t* heap_ = nullptr;
};

// Bytewise comparison of lhs with the first min(limit, rhs_length) bytes of
// rhs (all of rhs for limit 0).
int bytewise_compare(const uint8_t* lhs, uint32_t lhs_length, const uint8_t* rhs,
                     uint32_t rhs_length, uint32_t limit) {
  if (limit != 0) rhs_length = std::min(rhs_length, limit);
  const uint32_t common = std::min(lhs_length, rhs_length);
  for (uint32_t i = 0; i < common; ++i) {
    if (lhs[i] != rhs[i]) return lhs[i] < rhs[i] ? -1 : 1;
  }
  if (lhs_length == rhs_length) return 0;
  return lhs_length < rhs_length ? -1 : 1;
}

bool bytes_identical(const uint8_t* a, uint32_t a_length, const uint8_t* b, uint32_t b_length) {
  if (a_length != b_length) return false;
  return a_length == 0 || std::memcmp(a, b, a_length) == 0;
}

// Length of the longest prefix of bytes[0..length) that ends at a character
// boundary of code_page and holds at most limit bytes.
uint32_t cut_at_character(const uint8_t* bytes, uint32_t length, uint32_t code_page,
                          uint32_t limit) {
  const MbcsLeadByte lead(code_page);
  uint32_t position = 0;
  while (position < length) {
    const uint32_t next = std::min(position + 1 + lead.trailing_count(bytes[position]), length);
    if (next > limit) break;
    position = next;
  }
  return position;
}

// Converts key (of code page from) for a search: UTF-8 and UTF-16 keys into
// code page to, 1252 keys into UTF-8. room: on input the room of out, on
// output the bytes written or, on a size answer, the bytes needed. True on
// failure or size answer.
bool convert_key(const uint8_t* key, uint32_t length, uint32_t from, uint32_t to, uint8_t* out,
                 uint32_t& room) {
  switch (from) {
    case kCodePageUtf8:
      return f_convert_from_utf8(key, length, static_cast<int32_t>(to), out, room);
    case kCodePageUtf16: {
      bool lost = false;
      return f_convert_from_unicode(key, length, static_cast<int32_t>(to), out, room, lost);
    }
    case kCodePageWestern:
      return f_convert_to_utf8(key, length, static_cast<int32_t>(kCodePageWestern), out, room);
    default:
      room = 0;
      return true;
  }
}

// convert_key into out (kScratchSize bytes); a longer result is converted
// whole into a temporary buffer and its first kScratchSize bytes, cut at a
// character boundary, are kept. True on failure.
bool convert_key_bounded(const uint8_t* key, uint32_t length, uint32_t from, uint32_t to,
                         uint8_t* out, uint32_t& out_length) {
  const uint32_t target = from == kCodePageWestern ? kCodePageUtf8 : to;
  uint32_t room = Index::kScratchSize;
  if (!convert_key(key, length, from, to, out, room)) {
    out_length = room;
    return false;
  }
  if (room <= Index::kScratchSize) return true;  // not a size answer: a real failure
  TempBytes temp;
  uint8_t* whole = temp.reserve(room);
  if (!whole || convert_key(key, length, from, to, whole, room)) return true;
  out_length = cut_at_character(whole, room, target, Index::kScratchSize);
  std::memcpy(out, whole, out_length);
  return false;
}

// convert_key into a buffer of the key's length, grown to the size asked
// when that is not enough. True on failure.
bool convert_key_whole(const uint8_t* key, uint32_t length, uint32_t from, uint32_t to,
                       TempBytes& temp, const uint8_t*& out, uint32_t& out_length) {
  uint32_t room = length;
  uint8_t* buffer = temp.reserve(room);
  if (!buffer) return true;
  if (convert_key(key, length, from, to, buffer, room)) {
    if (room <= length) return true;
    buffer = temp.reserve(room);
    if (!buffer || convert_key(key, length, from, to, buffer, room)) return true;
  }
  out = buffer;
  out_length = room;
  return false;
}

// A search key in the index's key form.
struct SearchKey {
  const uint8_t* bytes = nullptr;
  uint32_t length = 0;
  bool lossy = false;  // a character had no index code
};

// Uses the key as given. Keys that fit are copied into the scratch buffer,
// so that they stay valid when the search changes the current record.
void take_key_as_given(const uint8_t* key, uint32_t length, uint8_t* scratch, SearchKey& out) {
  out.length = length;
  if (length > Index::kScratchSize) {
    out.bytes = key;
    return;
  }
  if (length != 0) std::memmove(scratch, key, length);
  out.bytes = scratch;
}

// Brings a search key into the index's key form (see the file comment).
// True when the search must fail.
bool convert_search_key(const IndexRecord& header, uint8_t* scratch, const uint8_t* key,
                        uint32_t length, uint32_t code_page, bool raw, SearchKey& out) {
  const SSortorderParams& params = header.get_sort_params();
  const uint32_t index_code_page = header.get_code_page();
  if (raw) {
    take_key_as_given(key, length, scratch, out);
    return false;
  }
  if (params.unicode_keys) {
    uint32_t room = Index::kScratchSize;
    out.lossy = Index::s_convert_to_unicode_index_enc_internal(key, length, code_page, scratch,
                                                               room, params, nullptr);
    out.bytes = scratch;
    out.length = std::min(room, Index::kScratchSize);
    return false;
  }
  if (header.get_ligatures() && header.get_ligature_count() > 0) {
    TempBytes temp;
    if ((code_page == kCodePageUtf8 || code_page == kCodePageUtf16) && length != 0 &&
        convert_key_whole(key, length, code_page, index_code_page, temp, key, length))
      return true;
    uint32_t room = Index::kScratchSize;
    IndexingTools::convert_index_enc(key, length, scratch, room, header.get_ligatures(),
                                     static_cast<uint32_t>(header.get_ligature_count()), true);
    out.bytes = scratch;
    out.length = room;
    return false;
  }
  if (code_page == index_code_page) {
    take_key_as_given(key, length, scratch, out);
    return false;
  }
  out.bytes = scratch;
  return convert_key_bounded(key, length, code_page, index_code_page, scratch, out.length);
}

// ---- Unicode index codes -------------------------------------------------

bool is_hangul(uint32_t c) {
  return (c >= 0x1100 && c <= 0x11F9) || (c >= 0x3131 && c <= 0x318E) ||
         (c >= 0xAC00 && c <= 0xD7A3);
}

// Writes characters as index codes and follows the significant length.
class IndexCodeWriter {
 public:
  IndexCodeWriter(const SSortorderParams& params, uint8_t* out, uint32_t room)
      : params_(params), out_(out), room_(out ? room : 0) {}

  // Writes the code of character r, read from source bytes ending at
  // source_end.
  void put(uint32_t r, uint32_t source_end) {
    uint32_t code = 0;
    const bool has_code = code_of(r, code);
    if (!has_code) lossy_ = true;
    const uint32_t width = params_.byte_weights ? 1 : 2;
    if (written_ + width <= room_) {
      if (width == 2) out_[written_] = static_cast<uint8_t>(code >> 8);
      out_[written_ + width - 1] = static_cast<uint8_t>(code);
    }
    written_ += width;
    if (lossy_ || weight(code) != 0) significant_end_ = source_end;
  }

  bool lossy() const { return lossy_; }
  uint32_t written() const { return written_; }
  uint32_t significant_end() const { return significant_end_; }

 private:
  // The index code of r; false when it has none.
  bool code_of(uint32_t r, uint32_t& code) const {
    if (QLVUnicode::is_ordered(r) && !is_hangul(r)) {
      const uint8_t* ordt2 = params_.ordt2;
      const uint32_t count = params_.unicode_count;
      int32_t position = IndexingTools::s_find_unicode_index_char(r, ordt2, count);
      if (position < 0)
        position = IndexingTools::s_find_unicode_index_char(QLVUnicode::sortorder(r), ordt2, count);
      // A one-byte code cannot hold a position past 255.
      if (position < 0 || (params_.byte_weights && position > 0xFF)) return false;
      code = static_cast<uint32_t>(position);
      return true;
    }
    if (params_.byte_weights || r > 0xFFFF) return false;
    code = r;
    return true;
  }

  uint32_t weight(uint32_t code) const {
    const uint32_t n = params_.ordt1 ? params_.unicode_count : 0;
    return params_.byte_weights ? f_sortorder_weight<uint8_t>(code, params_.ordt1, n)
                                : f_sortorder_weight<uint16_t>(code, params_.ordt1, n);
  }

  const SSortorderParams& params_;
  uint8_t* out_;
  uint32_t room_;
  uint32_t written_ = 0;
  uint32_t significant_end_ = 0;
  bool lossy_ = false;
};

// Reads the character at text[position..length) of a key's code page:
// 1252 bytes (0x80-0x9F through the 1252 table), UTF-8 sequences, native
// UTF-16 units; other code pages byte by byte. Returns the bytes used (0 at
// the end, or for a last UTF-16 unit cut in half).
uint32_t read_key_char(const uint8_t* text, uint32_t length, uint32_t position, uint32_t code_page,
                       uint32_t& c) {
  c = 0;
  if (position >= length) return 0;
  switch (code_page) {
    case kCodePageUtf8:
      return static_cast<uint32_t>(
          QLVUnicode::read_char_utf8(text + position, length - position, c));
    case kCodePageUtf16: {
      if (length - position < 2) return 0;
      uint16_t unit = 0;
      std::memcpy(&unit, text + position, 2);
      c = unit;
      return 2;
    }
    case kCodePageWestern: {
      const uint8_t b = text[position];
      c = (b >= 0x80 && b <= 0x9F) ? kgWin1252ToUni[b - 0x80] : b;
      return 1;
    }
    default:
      c = text[position];
      return 1;
  }
}

}  // namespace

// ---- Comparison ------------------------------------------------------------

int Index::s_string_compare(const uint8_t* lhs, uint32_t lhs_length, const uint8_t* rhs,
                            uint32_t rhs_length, const SSortorderParams& params, uint32_t limit) {
  if (!lhs) lhs_length = 0;
  if (!rhs) rhs_length = 0;
  int result;
  if (params.unicode_keys) {
    const uint32_t n = params.ordt1 ? params.unicode_count : 0;
    if (params.byte_weights) {
      result = f_sortorder_string_compare_t<uint8_t>(lhs, lhs_length, rhs, rhs_length, params.ordt1,
                                                     n, limit);
    } else {
      // A limit of one byte still limits (to one code).
      const uint32_t code_limit = limit == 0 ? 0 : std::max(limit / 2, 1u);
      result = f_sortorder_string_compare_t<uint16_t>(lhs, lhs_length / 2, rhs, rhs_length / 2,
                                                      params.ordt1, n, code_limit);
    }
  } else if (params.ordt) {
    result = f_sortorder_string_compare_t<uint8_t>(lhs, lhs_length, rhs, rhs_length, params.ordt,
                                                   256, limit);
  } else {
    return bytewise_compare(lhs, lhs_length, rhs, rhs_length, limit);
  }
  if (result == 0 && params.tie_break && (lhs_length != 0 || rhs_length != 0))
    result = bytewise_compare(lhs, lhs_length, rhs, rhs_length, limit);
  return result;
}

// Binary search over the entries of this record. An entry whose key cannot
// be read (its offset or key runs past the record) ends the search: false
// with position -1.
bool IndexRecord::find(const uint8_t* key, uint32_t length, uint32_t& position,
                       const SSortorderParams& params, uint32_t limit) const {
  position = kNone;
  if (!data_ || entry_count_ == 0) return false;
  bool unreadable = false;
  auto compare = [&](uint32_t n) {
    const uint8_t* entry_key = nullptr;
    uint32_t entry_length = 0;
    if (get_entry_key(n, entry_key, entry_length).failed()) {
      unreadable = true;
      return 0;
    }
    return Index::s_string_compare(key, length, entry_key, entry_length, params, limit);
  };
  uint32_t lo = 0, hi = entry_count_ - 1, mid = hi / 2;
  while (mid != lo && mid != hi) {
    const int c = compare(mid);
    if (unreadable) return false;
    if (c == 0) {
      position = mid;
      return true;
    }
    (c < 0 ? hi : lo) = mid;
    mid = lo + (hi - lo) / 2;
  }
  const int at_lo = compare(lo);
  if (unreadable) return false;
  if (at_lo <= 0) {
    position = lo;
    return at_lo == 0;
  }
  const int at_hi = compare(hi);
  if (unreadable) return false;
  position = at_hi > 0 ? hi + 1 : hi;
  return at_hi == 0;
}

int Index::compare_entries(const IndexState& a, const IndexState& b) {
  const SSortorderParams& params = header_.get_sort_params();
  uint32_t a_length = 0, b_length = 0;
  const uint8_t* a_key = get_entry_string(a, a_length);
  if (a.record == b.record) {
    // One record: both keys stay valid together.
    const uint8_t* b_key = get_entry_string(b, b_length);
    return s_string_compare(a_key, a_length, b_key, b_length, params, 0);
  }
  // Reading b may change the current record: keep a copy of a's key (in
  // the scratch buffer when it fits there).
  TempBytes temp;
  uint8_t* copy = a_length <= kScratchSize ? get_scratch() : temp.reserve(a_length);
  if (!copy) {
    copy = get_scratch();
    a_length = kScratchSize;
  }
  if (a_length != 0) std::memcpy(copy, a_key, a_length);
  const uint8_t* b_key = get_entry_string(b, b_length);
  return s_string_compare(copy, a_length, b_key, b_length, params, 0);
}

Outcome Index::next_prev_equal_entry(IndexState& state, bool forward) {
  uint32_t length = 0;
  const uint8_t* key = get_entry_string(state, length);
  if (!key) return Outcome::failure();
  IndexState neighbour = state;
  if (canonize(neighbour, forward ? 1 : -1) != 0) return Outcome::failure();
  TempBytes temp;
  if (neighbour.record != state.record && length != 0) {
    uint8_t* copy = temp.reserve(length);
    if (!copy) return Outcome::failure();
    std::memcpy(copy, key, length);
    key = copy;
  }
  uint32_t other_length = 0;
  const uint8_t* other = get_entry_string(neighbour, other_length);
  if (!other) return Outcome::failure();
  if (s_string_compare(key, length, other, other_length, header_.get_sort_params(), 0) != 0)
    return Outcome::failure();
  state = neighbour;
  return Outcome::success();
}

// ---- Search ----------------------------------------------------------------

bool Index::search(const uint8_t* key, uint32_t length, IndexState& state, bool exact,
                   uint32_t code_page, bool first, bool raw, bool no_walk, uint32_t limit) {
  state = IndexState{};
  if (!is_open()) return false;
  if (!key) length = 0;
  // A key that lies in the scratch buffer (an entry text of this index) is
  // moved out of the way of the conversion.
  uint8_t held[kScratchSize];
  const uint8_t* scratch = get_scratch();
  if (key && std::less_equal<const uint8_t*>()(scratch, key) &&
      std::less<const uint8_t*>()(key, scratch + kScratchSize)) {
    length = std::min(length, static_cast<uint32_t>(scratch + kScratchSize - key));
    std::memcpy(held, key, length);
    key = held;
  }
  SearchKey converted;
  if (convert_search_key(header_, get_scratch(), key, length, code_page, raw, converted))
    return false;

  const SSortorderParams& params = header_.get_sort_params();
  uint32_t position = kNone;
  header_.find(converted.bytes, converted.length, position, params, limit);
  if (position == kNone) return false;
  const uint32_t records = get_nb_records();
  if (position >= records) position = records - 1;  // after the last key of the index
  const uint32_t record = position + 1;
  if (set_current_rec(record).failed()) return false;
  const bool found = current_.find(converted.bytes, converted.length, position, params, limit);
  if (position == kNone) return false;
  state = IndexState{static_cast<int32_t>(record), static_cast<int32_t>(position)};
  if (!found) return false;
  if (!no_walk) {
    while (next_prev_equal_entry(state, !first).ok()) {
    }
    if (exact && first) {
      // Among the sort-equal entries, prefer the one stored exactly as the
      // key was given.
      IndexState probe = state;
      for (;;) {
        uint32_t stored_length = 0;
        const uint8_t* stored = get_entry_string(probe, stored_length);
        if (stored && bytes_identical(stored, stored_length, converted.bytes, converted.length)) {
          state = probe;
          break;
        }
        if (next_prev_equal_entry(probe, true).failed()) break;
      }
    }
  }
  return !converted.lossy;
}

Outcome Index::to_key_form(const uint8_t* key, uint32_t length, uint32_t code_page, uint8_t* out,
                           uint32_t& out_length, bool& lossy) {
  const uint32_t room = out ? out_length : 0;
  out_length = 0;
  lossy = false;
  if (!is_open()) return Outcome::failure();
  if (!key) length = 0;
  uint8_t held[kScratchSize];
  const uint8_t* scratch = get_scratch();
  if (key && std::less_equal<const uint8_t*>()(scratch, key) &&
      std::less<const uint8_t*>()(key, scratch + kScratchSize)) {
    length = std::min(length, static_cast<uint32_t>(scratch + kScratchSize - key));
    std::memcpy(held, key, length);
    key = held;
  }
  SearchKey converted;
  if (convert_search_key(header_, get_scratch(), key, length, code_page, false, converted))
    return Outcome::failure();
  lossy = converted.lossy;
  out_length = std::min(room, converted.length);
  if (out_length != 0) std::memmove(out, converted.bytes, out_length);
  return Outcome::success();
}

bool Index::search(const StrDescriptor& key, IndexState& state, bool exact) {
  return search(key.get_data(), key.get_length(), state, exact, kCodePageUtf8, true, false, false,
                0);
}

bool Index::search(const uint16_t* key, uint32_t count, IndexState& state, bool exact) {
  if (count > 0x7FFFFFFFu) count = 0x7FFFFFFFu;
  return search(reinterpret_cast<const uint8_t*>(key), 2 * count, state, exact, kCodePageUtf16,
                true, false, false, 0);
}

// ---- Wildcards -------------------------------------------------------------

int Index::glob_match(const IndexGlob& glob, IndexState& state) {
  uint32_t length = 0;
  const uint8_t* key = get_entry_string(state, length);
  if (!key) length = 0;
  const SSortorderParams& params = header_.get_sort_params();
  if (glob.prefix() && glob.prefix_length() != 0) {
    const int c = s_string_compare(glob.prefix(), glob.prefix_length(), key, length, params,
                                   glob.prefix_length());
    if (c > 0) return 2;
    if (c < 0) return -1;
  }
  bool match;
  if (!params.unicode_keys) {
    match = f_sortorder_glob_internal<uint8_t>(
        glob.pattern(), glob.pattern_length(), glob.segment_lengths(), glob.segment_count(),
        glob.any_one(), key, length, params.ordt, params.ordt ? 256 : 0);
  } else {
    const uint32_t n = params.ordt1 ? params.unicode_count : 0;
    if (params.byte_weights) {
      match = f_sortorder_glob_internal<uint8_t>(glob.pattern(), glob.pattern_length(),
                                                 glob.segment_lengths(), glob.segment_count(),
                                                 glob.any_one(), key, length, params.ordt1, n);
    } else {
      match = f_sortorder_glob_internal<uint16_t>(glob.pattern(), glob.pattern_length() / 2,
                                                  glob.segment_counts(), glob.segment_count(),
                                                  glob.any_one(), key, length / 2, params.ordt1, n);
    }
  }
  return match ? 0 : 1;
}

// ---- Key forms -------------------------------------------------------------

bool Index::s_convert_to_unicode_index_enc_internal(const uint8_t* text, uint32_t length,
                                                    uint32_t code_page, uint8_t* out,
                                                    uint32_t& out_length,
                                                    const SSortorderParams& params,
                                                    uint32_t* significant_length) {
  IndexCodeWriter writer(params, out, out_length);
  if (!text) length = 0;
  uint32_t previous = 0;  // the previous UTF-16 unit, as read
  uint32_t position = 0;
  while (position < length) {
    uint32_t c = 0;
    const uint32_t used = read_key_char(text, length, position, code_page, c);
    if (used == 0) break;
    position += used;
    if (c == 0) continue;
    uint16_t units[2];
    const uint32_t unit_count = QLVUnicode::write_char_utf16(c, units);
    for (uint32_t u = 0; u < unit_count; ++u) {
      uint32_t unit = units[u];
      if (QLVUnicode::kana_vowel(previous) != 0)
        unit = QLVUnicode::kana_from_long_vowel_mark(unit, previous, true);
      previous = units[u];
      uint32_t letters[2];
      const int letter_count = QLVUnicode::unligature(unit, letters, true);
      for (int l = 0; l < letter_count; ++l) writer.put(letters[l], position);
    }
  }
  out_length = writer.written();
  if (significant_length) *significant_length = writer.significant_end();
  return writer.lossy();
}

void Index::convert_from_unicode_index_enc(const uint8_t* codes, uint32_t length, uint16_t* out,
                                           uint32_t& count) const {
  const uint32_t capacity = count == 0 ? 0 : count - 1;
  count = 0;
  const SSortorderParams& params = header_.get_sort_params();
  if (!codes || !out || length == 0 || !params.ordt2) return;
  const uint32_t width = params.byte_weights ? 1 : 2;
  uint32_t written = 0;
  for (uint32_t i = 0; i + width <= length && written < capacity; i += width) {
    const uint32_t code = width == 1 ? codes[i] : (uint32_t{codes[i]} << 8) | codes[i + 1];
    uint32_t c = code;
    if (code < params.unicode_count)
      c = (uint32_t{params.ordt2[2 * code]} << 8) | params.ordt2[2 * code + 1];
    out[written++] = static_cast<uint16_t>(QLVUnicode::kana_to_long_vowel_mark(c, true));
  }
  // Letters that a ligature was split into are joined again.
  uint32_t joined = 0;
  for (uint32_t i = 0; i < written;) {
    uint32_t ligature = 0;
    if (i + 1 < written && QLVUnicode::ligature(out[i], out[i + 1], ligature, true) == 2) {
      out[joined++] = static_cast<uint16_t>(ligature);
      i += 2;
    } else {
      out[joined++] = out[i++];
    }
  }
  count = joined;
}

void Index::s_convert_to_sort_enc(const uint8_t* in, uint32_t length, uint8_t* out,
                                  uint32_t& out_length, const uint8_t* table) {
  const uint32_t room = out_length;
  out_length = 0;
  if (!in || !out) return;
  for (uint32_t i = 0; i < length && out_length < room; ++i) {
    const uint32_t weight = f_sortorder_weight<uint8_t>(in[i], table, table ? 256 : 0);
    if (weight != 0) out[out_length++] = static_cast<uint8_t>(weight);
  }
}

uint32_t Index::s_signi_subpart_length(const uint8_t* bytes, uint32_t length,
                                       const uint8_t* table) {
  if (!table || !bytes) return bytes ? length : 0;
  uint32_t begin = 0;
  while (begin < length && table[bytes[begin]] == 0) ++begin;
  uint32_t end = length;
  while (end > begin && table[bytes[end - 1]] == 0) --end;
  return end - begin;
}

int32_t Index::s_find_unicode_index_char(uint16_t c, const uint8_t* table, uint32_t count) {
  return IndexingTools::s_find_unicode_index_char(c, table, count);
}

void Index::convert_index_enc(const uint8_t* in, uint32_t length, uint8_t* out,
                              uint32_t& out_length, const uint8_t* table, uint32_t count,
                              bool to_index) {
  IndexingTools::convert_index_enc(in, length, out, out_length, table, count, to_index);
}

namespace {

// Position after the last byte of non-zero ORDT weight; 0 without ORDT.
uint32_t last_significant_end(const uint8_t* bytes, uint32_t length, const uint8_t* ordt) {
  if (!ordt || !bytes) return 0;
  while (length > 0 && ordt[bytes[length - 1]] == 0) --length;
  return length;
}

}  // namespace

uint32_t Index::significative_len(const uint8_t* key, uint32_t length, uint32_t code_page) {
  if (!key) return 0;
  const SSortorderParams& params = header_.get_sort_params();
  if (params.unicode_keys) {
    uint32_t room = 0;
    uint32_t significant = 0;
    s_convert_to_unicode_index_enc_internal(key, length, code_page, nullptr, room, params,
                                            &significant);
    return significant;
  }
  if (code_page == kCodePageWestern) return last_significant_end(key, length, params.ordt);
  uint8_t* scratch = get_scratch();
  if (code_page == kCodePageUtf16) {
    const uint32_t count = std::min(length / 2, kScratchSize);
    for (uint32_t i = 0; i < count; ++i) {
      uint16_t unit = 0;
      std::memcpy(&unit, key + 2 * i, 2);
      scratch[i] = ((unit >= 0x80 && unit <= 0x9F) || unit > 0xFF)
                       ? f_find_u2s(unit, kgUni2Win1252, kUni2Win1252Rows, ' ')
                       : static_cast<uint8_t>(unit);
    }
    return last_significant_end(scratch, count, params.ordt);
  }
  uint32_t converted = 0;
  if (convert_key_bounded(key, length, kCodePageUtf8, kCodePageWestern, scratch, converted))
    return 0;
  return last_significant_end(scratch, converted, params.ordt);
}
