/*
 * Packs the open tags into one word array in which each record starts and ends with the same
 * header, so the array can be walked upwards by header and downwards by trailer. Pushing stores an
 * attribute as a pooled string or a coded number, and popping shrinks words, strings and
 * descriptions together, which keeps the three lists in step. Saving writes words and strings but
 * no descriptions. Loading checks the words, fills the pool, then computes the descriptions from
 * the bottom up through a describer that presents stored records the way a parser presents tags.
 */
#include "TavoFormat/TagStack.h"

#include <new>

#include "Foundation/Memory.h"
#include "Foundation/QLVStream.h"
#include "TavoFormat/HTMLTagInfo.h"
#include "Unicode/QLVUnicode.h"

namespace {

// An upper half of all ones marks a two-word attribute; with any other upper half the word stands
// alone and that half is its pool index.
constexpr uint32_t kCodedMarker = 0xFFFF0000u;
// Accepted by load_state as a second string encoding with one byte per unit; save_state writes
// only kSavedEncoding.
constexpr uint32_t kUtf8 = 65001;

// Every field is masked to its width, so a length above 255 would wrap; the word limit in add_tag
// prevents that. Tag 2 with 6 words and 1 string attribute gives 0x01060002.
uint32_t header_of(uint32_t tag, uint32_t length, uint32_t strings) {
  return (tag & 0xFFFF) | (length & 0xFF) << 16 | (strings & 0xFF) << 24;
}

bool is_coded_word(uint32_t w) {
  return (w & kCodedMarker) == kCodedMarker;
}

// The UTF-8 character at b[0, n): its byte count, 0 when malformed
// (bad lead or continuation byte, cut, overlong, surrogate, beyond
// U+10FFFF).
uint32_t strict_utf8(const unsigned char* b, uint32_t n, uint32_t& code) {
  // Reads b[0] without a test, so n must be at least 1.
  const unsigned char lead = b[0];
  uint32_t size = 0;
  uint32_t minimum = 0;
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  // Leads 0xC0 and 0xC1 could only start overlong forms, so the two-byte range begins at 0xC2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
    code = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    code = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    code = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  if (size > n) return 0;
  for (uint32_t i = 1; i < size; ++i) {
    if ((b[i] & 0xC0) != 0x80) return 0;
    code = code << 6 | (b[i] & 0x3F);
  }
  // The minimum catches overlong forms the lead byte lets through: E0 80 80 decodes to 0, below
  // 0x800, and is refused, while E2 82 AC gives 0x20AC and passes.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return size;
}

// UTF-8 bytes to UTF-16 units (low byte first) appended to out; false on
// a malformed sequence or without memory.
bool append_utf16(const StrDescriptor& text, StrDescriptor& out, uint32_t& units) {
  // Only the unit count restarts here; out keeps what it holds, which lets save_state join all
  // strings into one text. After a failure out may hold part of this string.
  units = 0;
  const unsigned char* b = text.get_data();
  const uint32_t n = text.get_length();
  for (uint32_t at = 0; at < n;) {
    uint32_t code = 0;
    const uint32_t size = strict_utf8(b + at, n - at, code);
    if (size == 0) return false;
    uint16_t pair[2];
    const uint32_t count = QLVUnicode::write_char_utf16(code, pair);
    for (uint32_t k = 0; k < count; ++k) {
      const unsigned char le[2] = {static_cast<unsigned char>(pair[k] & 0xFF),
                                   static_cast<unsigned char>(pair[k] >> 8)};
      if (!out.concat(le, 2)) return false;
    }
    units += count;
    at += size;
  }
  return true;
}

// UTF-16 units (low byte first) to UTF-8; false on a lone surrogate or
// without memory.
bool utf16_to_utf8(const unsigned char* b, uint32_t units, StrDescriptor& out) {
  out.empty();
  for (uint32_t i = 0; i < units; ++i) {
    uint32_t code = b[2 * i] | b[2 * i + 1] << 8;
    // A high surrogate in the last position fails the i + 1 test and falls into the branch below,
    // which refuses it. The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and the extra
    // ++i steps over its second half.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units) {
      const uint32_t low = b[2 * i + 2] | b[2 * i + 3] << 8;
      if (low < 0xDC00 || low > 0xDFFF) return false;
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      return false;
    }
    if (!out.concat_wwchar(code)) return false;
  }
  return true;
}

bool put_words(QLVStream& stream, const uint32_t* words, uint32_t n) {
  return n == 0 || stream.writeb(words, n);
}

}  // namespace

// ---- Lifecycle --------------------------------------------------------------

TagStack::TagStack() = default;

TagStack::TagStack(const TagStack& other) {
  (void)copy(other);  // a copy that runs out of memory is an empty stack
}

TagStack::~TagStack() = default;

void TagStack::empty() {
  words_.empty();
  strings_.empty();
  descriptions_.empty();
  word_count_ = string_count_ = records_ = 0;
}

bool TagStack::copy(const TagStack& other) {
  // Without this test empty() would wipe the source along with the target.
  if (&other == this) return true;
  empty();
  if (!words_.copy(other.words_) || !strings_.copy(other.strings_) ||
      !descriptions_.copy(other.descriptions_)) {
    empty();
    return false;
  }
  // The counts are taken over only after all three lists were copied, so they never describe
  // entries that are not there.
  word_count_ = other.word_count_;
  string_count_ = other.string_count_;
  records_ = other.records_;
  return true;
}

void TagStack::move_from(TagStack& other) {
  if (&other == this) return;
  words_.move_from(other.words_);
  strings_.move_from(other.strings_);
  descriptions_.move_from(other.descriptions_);
  word_count_ = other.word_count_;
  string_count_ = other.string_count_;
  records_ = other.records_;
  // The counts are plain numbers that do not move with the storage; left standing, they would let
  // word() read from a list that other has given up.
  other.word_count_ = other.string_count_ = other.records_ = 0;
}

// ---- Pushing and popping ----------------------------------------------------

bool TagStack::reserve(uint32_t words, uint32_t strings) {
  return words_.extends_to(word_count_ + words) && strings_.extends_to(string_count_ + strings) &&
         descriptions_.extends_to(records_ + 1);
}

bool TagStack::add_tag(TagDescriber& parser, const CSSDescription& description) {
  bool closing = false;
  bool empty_tag = false;
  const uint32_t tag = parser.get_tag(closing, empty_tag);
  if (closing) {
    pop();
    return true;
  }
  if (empty_tag) return true;
  const uint32_t count = parser.attributes_count();
  // Takes each attribute at its worst case of two words, plus header, position and trailer, in 64
  // bits so that a huge count cannot wrap. 126 attributes need 255 words and pass; 127 need 257
  // and are refused, even if they would all be one-word strings.
  if (2 * uint64_t{count} + 3 > kMaxRecordWords) return false;
  // All growth happens before the first write, so the writes below need no checks and a failure
  // leaves the stack as it was.
  if (!reserve(2 * count + 3, count)) return false;
  int32_t position = 0;
  // The result is not tested: a parser that leaves position alone gets 0 stored.
  parser.get_position(position);
  // The record is built beyond word_count_, where word() does not reach it, and becomes visible
  // when the counts are raised at the end.
  const uint32_t start = word_count_;
  uint32_t at = start + 2;
  uint32_t strings = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const STagAttribute* attribute = parser.get_attribute(i);
    if (!attribute) continue;
    const uint32_t code = attribute->code & 0xFFFF;
    if (f_is_attr_string_coded(code)) {
      strings_[string_count_ + strings] = attribute->value;
      words_[at++] = code | (string_count_ + strings) << 16;
      ++strings;
    } else {
      uint32_t value = 0;
      // A skipped attribute takes no words, so the finished record can be shorter than the space
      // reserved.
      if (!get_encoded_attr_value(code, attribute->value, value)) continue;
      words_[at++] = code | kCodedMarker;
      words_[at++] = value;
    }
  }
  // Here at is the trailer's slot. With start 10, one string and one coded attribute fill words 12
  // to 14, at is 15, the length is 6 and word_count_ becomes 16.
  const uint32_t length = at + 1 - start;
  const uint32_t header = header_of(tag, length, strings);
  words_[start] = header;
  words_[start + 1] = static_cast<uint32_t>(position);
  words_[at] = header;
  descriptions_[records_] = description;
  word_count_ = at + 1;
  string_count_ += strings;
  ++records_;
  return true;
}

void TagStack::pop() {
  if (records_ == 0 || word_count_ == 0) return;
  // The last word is the top record's trailer, which gives its size and string count without a
  // search from the bottom.
  const uint32_t trailer = words_[word_count_ - 1];
  const uint32_t length = (trailer >> 16) & 0xFF;
  const uint32_t strings = trailer >> 24;
  word_count_ = length <= word_count_ ? word_count_ - length : 0;
  const uint32_t drop = strings <= string_count_ ? strings : string_count_;
  // The strings are emptied and the description is overwritten with a default one, because
  // lowering the counts alone would keep their contents held in the unused slots.
  for (uint32_t i = 0; i < drop; ++i) strings_[--string_count_].empty();
  descriptions_[--records_] = CSSDescription();
}

void TagStack::close_tag(uint32_t) {
  pop();
}

// ---- Walking ------------------------------------------------------------------

uint32_t TagStack::header_before(uint32_t end) const {
  // The word before end is a trailer: for end 16 and length 6 the header is at 10. With end 0 the
  // index wraps, word() answers 0 for it and the result is 0.
  const uint32_t length = (word(end - 1) >> 16) & 0xFF;
  return length <= end ? end - length : 0;
}

bool TagStack::get_css_description(CSSDescription& out, uint32_t n) const {
  if (n >= records_) return false;
  out = descriptions_[records_ - n - 1];
  return true;
}

// Counts from the bottom, while get_css_description counts from the top; in a stack of three,
// record 2 here is n = 0 there.
const CSSDescription* TagStack::css_description_at(uint32_t record) const {
  return record < records_ ? &descriptions_[record] : nullptr;
}

bool TagStack::get_tag_index_from_top(uint32_t& index, uint32_t n) const {
  if (n >= records_) return false;
  uint32_t end = word_count_;
  for (uint32_t k = 0; k <= n; ++k) end = header_before(end);
  index = end;
  return true;
}

bool TagStack::get_next_index(uint32_t index, uint32_t& next) const {
  const uint32_t length = get_record_length(index);
  if (length == 0 || index + length >= word_count_) return false;
  next = index + length;
  return true;
}

bool TagStack::get_previous_index(uint32_t index, uint32_t& previous) const {
  // An index equal to word_count_ is allowed and leads to the top record.
  if (index == 0 || index > word_count_) return false;
  previous = header_before(index);
  return true;
}

bool TagStack::find_tag(uint32_t code, bool from_top, uint32_t& index) const {
  if (records_ == 0) return false;
  if (from_top) {
    for (uint32_t end = word_count_; end > 0;) {
      const uint32_t at = header_before(end);
      if (get_tag_name(at) == code) {
        index = at;
        return true;
      }
      // A trailer length of 0 makes header_before return end itself, and the loop would never
      // finish without this test.
      if (at >= end) return false;
      end = at;
    }
    return false;
  }
  for (uint32_t at = 0; at < word_count_;) {
    if (get_tag_name(at) == code) {
      index = at;
      return true;
    }
    const uint32_t length = get_record_length(at);
    if (length == 0) return false;
    at += length;
  }
  return false;
}

// ---- Attributes ---------------------------------------------------------------

bool TagStack::get_next_attr_index(uint32_t index, uint32_t& cursor) const {
  const uint32_t end = index + get_record_length(index) - 1;  // the trailer
  uint32_t next = index + 2;
  // Steps over two words for a coded attribute and one for a string. In a record at 10 with a
  // string at 12 and a coded attribute at 13, the cursor takes 12, then 13; the next step reaches
  // the trailer at 15 and ends the walk.
  if (cursor != kNoIndex) next = cursor + (is_coded_word(word(cursor)) ? 2 : 1);
  // A coded word also needs its value before the trailer. The cursor changes only on success, so
  // after the final call it still names the last attribute.
  if (next >= end || (is_coded_word(word(next)) && next + 1 >= end)) return false;
  cursor = next;
  return true;
}

uint32_t TagStack::get_attr_count(uint32_t index) const {
  uint32_t count = 0;
  for (uint32_t cursor = kNoIndex; get_next_attr_index(index, cursor);) ++count;
  return count;
}

bool TagStack::get_attr_value(uint32_t cursor, uint32_t& value) const {
  if (!is_coded_word(word(cursor))) return false;
  value = word(cursor + 1);
  return true;
}

bool TagStack::get_attr_value(uint32_t cursor, StrDescriptor& text) const {
  const uint32_t w = word(cursor);
  const uint32_t pool = w >> 16;
  // 0xFFFF: the pool could not grow; also the marker of coded words.
  if (pool == kNoPoolIndex || pool >= string_count_) {
    text.empty();
    return false;
  }
  text = strings_[pool];
  return true;
}

bool TagStack::get_attr_value(uint32_t index, uint32_t code, uint32_t& value) const {
  // Code and kind must both match, so a string attribute with the same code is passed over and the
  // search goes on; the text overload below mirrors this.
  for (uint32_t cursor = kNoIndex; get_next_attr_index(index, cursor);)
    if (get_attr_name(cursor) == code && is_coded_word(word(cursor)))
      return get_attr_value(cursor, value);
  return false;
}

bool TagStack::get_attr_value(uint32_t index, uint32_t code, StrDescriptor& text) const {
  for (uint32_t cursor = kNoIndex; get_next_attr_index(index, cursor);)
    if (get_attr_name(cursor) == code && !is_coded_word(word(cursor)))
      return get_attr_value(cursor, text);
  text.empty();
  return false;
}

// ---- State --------------------------------------------------------------------

bool TagStack::save_state(QLVStream& stream) const {
  StrDescriptor text;
  CombStorage<uint32_t> lengths;
  if (string_count_ > 0 && !lengths.extends_to(string_count_)) return false;
  // All strings are converted before the stream is touched, so malformed text fails with nothing
  // to take back.
  for (uint32_t i = 0; i < string_count_; ++i) {
    uint32_t units = 0;
    if (!append_utf16(strings_[i], text, units)) return false;
    lengths[i] = units;
  }
  const uint32_t start = stream.get_length();
  bool ok = put_words(stream, &word_count_, 1);
  for (uint32_t i = 0; ok && i < word_count_; ++i) ok = put_words(stream, &words_[i], 1);
  const uint32_t counts[3] = {string_count_, text.get_length(), kSavedEncoding};
  ok = ok && put_words(stream, counts, 3);
  if (ok && string_count_ > 0) {
    ok = text.is_empty() || stream.write(text.get_data(), text.get_length());
    const unsigned char zeros[4] = {0, 0, 0, 0};
    const uint32_t padding = (4 - text.get_length() % 4) % 4;
    ok = ok && (padding == 0 || stream.write(zeros, padding));
    for (uint32_t i = 0; ok && i < string_count_; ++i) ok = put_words(stream, &lengths[i], 1);
  }
  // Moves the write position back to where the record began, so a write that fails midway leaves
  // no partial record.
  if (!ok) stream.seek_write(start);
  return ok;
}

bool TagStack::load_state(QLVStream& stream, const StyleSheet& sheet) {
  empty();
  uint32_t w = 0;
  // Comparing W with the words really left stops a false count from causing a huge allocation, and
  // it is what permits the reads in the loop below to go without a result check.
  if (!stream.readb(&w, 1) || w > stream.get_remaining() / 4) return false;
  CombStorage<uint32_t> words;
  if (w > 0 && !words.extends_to(w)) return false;
  for (uint32_t i = 0; i < w; ++i) {
    uint32_t v = 0;
    stream.fastreadb(&v, 1);
    words[i] = v;
  }
  uint32_t counts[3] = {0, 0, 0};
  if (!stream.readb(counts, 3)) return false;
  const uint32_t s = counts[0];
  const uint32_t b = counts[1];
  const uint32_t encoding = counts[2];
  // Records: at least 3 words, a trailer equal to the header, attributes
  // inside, string indexes below S, string counts adding up to S, the last
  // ending exactly at W.
  uint32_t strings_seen = 0;
  uint32_t records = 0;
  for (uint32_t at = 0; at < w;) {
    const uint32_t header = words[at];
    const uint32_t length = (header >> 16) & 0xFF;
    // The order matters: length is held against the words left before it is used to find the
    // trailer. A length of 0 is refused too, since at would then never advance.
    if (length < 3 || length > w - at || words[at + length - 1] != header) return false;
    uint32_t strings = 0;
    for (uint32_t k = at + 2; k < at + length - 1; ++k) {
      if (is_coded_word(words[k])) {
        // Steps onto the value word; a marker directly before the trailer would otherwise take the
        // trailer as its value.
        if (++k >= at + length - 1) return false;
      } else {
        if ((words[k] >> 16) >= s) return false;
        ++strings;
      }
    }
    // pop() trusts the string count in the trailer, so it has to agree with the attributes
    // actually found.
    if (strings != header >> 24) return false;
    strings_seen += strings;
    ++records;
    at += length;
  }
  if (strings_seen != s) return false;
  // The strings.
  const uint32_t unit = encoding == kSavedEncoding ? 2 : encoding == kUtf8 ? 1 : 0;
  if (s > 0) {
    if (unit == 0 || b > stream.get_remaining()) return false;
    StrDescriptor text;
    unsigned char* bytes = nullptr;
    if (b > 0 && !text.get_range(bytes, 0, b)) return false;
    if (b > 0 && !stream.read(bytes, b)) return false;
    // Skips the zero bytes after the text: 6 bytes are followed by 2, and 8 by none.
    stream.skip_read((4 - b % 4) % 4);
    if (s > stream.get_remaining() / 4) return false;
    if (!strings_.extends_to(s)) return false;
    uint32_t offset = 0;
    for (uint32_t i = 0; i < s; ++i) {
      uint32_t units = 0;
      stream.fastreadb(&units, 1);
      // Dividing the bytes left avoids the overflow that units * unit could have. With b 10,
      // offset 6 and 2 bytes per unit, at most 2 units are accepted.
      if (units > (b - offset) / unit) {
        // Clearing the pool is enough here, because the words are still in the local list and the
        // member counts are still 0.
        strings_.empty();
        return false;
      }
      StrDescriptor value;
      const bool converted = unit == 2 ? utf16_to_utf8(text.get_data() + offset, units, value)
                                       : (value.mid_of(text, offset, units), true);
      if (!converted) {
        strings_.empty();
        return false;
      }
      strings_[i] = value;
      offset += units * unit;
    }
  }
  if (records > 0) {
    // The first record must be html or body; after html, html or body.
    const uint32_t first = words[0] & 0xFFFF;
    const uint32_t first_length = (words[0] >> 16) & 0xFF;
    const bool root = first == HT_HTML || first == HT_BODY;
    // A single record has no successor; HT_BODY stands in so that html alone passes the test
    // below.
    const uint32_t second = first_length < w ? words[first_length] & 0xFFFF : HT_BODY;
    if (!root || (first == HT_HTML && second != HT_HTML && second != HT_BODY)) {
      empty();
      return false;
    }
  }
  // Words and counts must be in place before the describer is used, since its lookups go through
  // word() and string_count_.
  words_.move_from(words);
  word_count_ = w;
  string_count_ = s;
  if (records > 0 && !descriptions_.extends_to(records)) {
    empty();
    return false;
  }
  // Every description again, from the bottom, against this style sheet.
  TagStackDescriber describer(*this);
  uint32_t at = 0;
  for (uint32_t r = 0; r < records; ++r) {
    describer.set_current_tag(at);
    // The parent is the description computed in the previous round, hence the bottom-up order. The
    // list was grown to its full size beforehand, so this reference stays valid while the next
    // entry is written.
    const CSSDescription& parent = r == 0 ? sheet.defaults : descriptions_[r - 1];
    CSSDescription description;
    bool breaks = false, character = false, paragraph = false, table = false;
    f_compute_new_css_description(describer, sheet, parent, description, breaks, character,
                                  paragraph, table);
    descriptions_[r] = description;
    records_ = r + 1;
    at += get_record_length(at);
  }
  return true;
}

// ---- Describer ----------------------------------------------------------------

void TagStackDescriber::set_current_tag(uint32_t index) {
  index_ = index;
  // The count is taken once per selection, so the record has to be selected again if the stack
  // changes under it.
  count_ = stack_.get_attr_count(index);
}

bool TagStackDescriber::get_position(int32_t& position) {
  if (index_ == TagStack::kNoIndex) return false;
  position = stack_.get_tag_position(index_);
  return true;
}

uint32_t TagStackDescriber::get_tag(bool& closing, bool& empty) {
  // Only start tags that were not self-closed are ever pushed, so both flags are false for any
  // stored record.
  closing = empty = false;
  return index_ == TagStack::kNoIndex ? 0 : stack_.get_tag_name(index_);
}

bool TagStackDescriber::get_attr_value(uint32_t code, uint32_t& value) {
  // Replaces the base class lookup, which scans get_attribute and would find nothing here, and
  // returns the number already coded when the tag was pushed.
  return index_ != TagStack::kNoIndex && stack_.get_attr_value(index_, code, value);
}

bool TagStackDescriber::get_attr_value(uint32_t code, StrDescriptor& text) {
  if (index_ == TagStack::kNoIndex) {
    text.empty();
    return false;
  }
  return stack_.get_attr_value(index_, code, text);
}
