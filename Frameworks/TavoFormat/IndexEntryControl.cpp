// IndexEntryControl: the tag walk over an entry's control bytes and tag data
// (layouts in IndexEntryControl.h).
//
// Walk states: no entry (entry_body_ null); entry selected, before the first
// tag (current_tag_ null); on a tag (current_tag_ the TAGX entry,
// control_byte_number_ its control byte, [current_data_start_,
// + current_data_length_) its data, cursor_ inside it); walk ended
// (walk_ended_, after a 255 answer that was not the regular end).
// Invariant: every pointer above lies in [entry_body_, entry_end_], and the
// current tag's data ends at or before entry_end_.
#include "TavoFormat/IndexEntryControl.h"

#include <algorithm>

#include "Foundation/BookBytes.h"

namespace {

constexpr uint32_t kTagxHeaderSize = 12;
// Tags 25 and 22 are used only by follow_to_base_orth, which follows 25 first and then 22 from
// wherever that led.
constexpr uint8_t kBaseOrthTag = 25;
constexpr uint8_t kOrthTag = 22;

// Decodes one value of at most 8 bytes into 64 bits; returns the bytes
// used, 0 when the value does not end inside length bytes (a value of 8
// bytes without end marker counts as ended).
uint32_t decode_complete(const uint8_t* data, uint64_t& value, uint64_t length) {
  value = 0;
  // Eight bytes carry at most 56 value bits, so the shifts below never push bits out of the 64-bit
  // result. Example: 0x02 0x81 gives (2 << 7) | 1 = 257 with 2 bytes used, while 0x02 alone with
  // length 1 returns 0.
  const uint64_t limit = std::min<uint64_t>(length, IndexEntryControl::kMaxCodeBytes);
  for (uint32_t i = 0; i < limit; ++i) {
    value = (value << 7) | (data[i] & 0x7Fu);
    if (data[i] & 0x80) return i + 1;
  }
  return limit == IndexEntryControl::kMaxCodeBytes ? IndexEntryControl::kMaxCodeBytes : 0;
}

}  // namespace

IndexEntryControl::IndexEntryControl(const Index& index)
    // The control moves the index's current data record (a cache of the
    // index), never the index's content.
    : index_(const_cast<Index*>(&index)) {
  // The attachment test runs before init(). init() itself never touches valid_, so a later direct
  // call changes the table but not this flag.
  valid_ = index.get_header().is_attached() && init().ok();
}

Outcome IndexEntryControl::init() {
  // Clearing first means a rejected block leaves no table and K = 0, so get_next_subgroup answers
  // kNoTag rather than using an earlier table.
  tag_table_ = nullptr;
  tag_table_end_ = nullptr;
  control_byte_count_ = 0;
  const IndexRecord& header = index_->get_header();
  const uint32_t length = header.get_length();
  if (!header.is_attached() || length <= 11) return Outcome::failure();
  const uint8_t* data = header.get_data();
  const BookBytes bytes(data, length);
  const uint32_t start = header.get_header_length();
  // length is at least 12 here, so the subtraction cannot wrap. Passing also implies start + 12 <
  // length, which keeps the two integers read next inside the record.
  if (start >= length - kTagxHeaderSize || !bytes.matches(start, "TAGX", 4))
    return Outcome::failure();
  const uint32_t total = bytes.u32(uint64_t{start} + 4);
  const uint32_t count = bytes.u32(uint64_t{start} + 8);
  if (total <= 11) return Outcome::failure();
  // total is at least 12, so this cannot wrap. Bytes that do not fill a whole entry are dropped: T
  // = 34 gives 22 / 4 = 5 entries.
  const uint32_t entries = (total - kTagxHeaderSize) / kTagEntrySize;
  // The tag entries must lie inside the header record.
  if (uint64_t{start} + kTagxHeaderSize + uint64_t{entries} * kTagEntrySize > length)
    return Outcome::failure();
  const uint8_t* table = data + start + kTagxHeaderSize;
  uint32_t separators = 0;
  for (uint32_t i = 0; i < entries; ++i) {
    if (is_separator(table + i * kTagEntrySize)) ++separators;
  }
  // The walk advances its control byte index at each separator, so a count that disagrees with the
  // table would pair tags with the wrong control bytes.
  if (separators != count) return Outcome::failure();
  control_byte_count_ = count;
  // With K = 0 the table stays null although init succeeds; reinit_entry accepts a null table in
  // that case alone.
  if (count != 0) {
    tag_table_ = table;
    tag_table_end_ = table + entries * kTagEntrySize;
  }
  return Outcome::success();
}

bool IndexEntryControl::is_valid() const {
  return valid_ && index_->get_header().is_attached();
}

uint32_t IndexEntryControl::get_object_id() const {
  return index_->get_object_id();
}

Outcome IndexEntryControl::get_pool_string(uint32_t ref, StrDescriptor& out, bool attach) const {
  return index_->get_pool_string(ref, out, attach);
}

// ---- Selecting an entry ------------------------------------------------------

Outcome IndexEntryControl::set_entry(const IndexState& state) {
  // The old pointers are dropped before get_entry_data, which may move the index's current record
  // and leave them stale. A failure then leaves no entry selected.
  entry_body_ = nullptr;
  entry_end_ = nullptr;
  current_tag_ = nullptr;
  uint32_t available = 0;
  const uint8_t* body = index_->get_entry_data(state, &available);
  if (!body) return Outcome::failure();
  entry_body_ = body;
  entry_end_ = body + available;
  if (reinit_entry().failed()) {
    entry_body_ = nullptr;
    entry_end_ = nullptr;
    return Outcome::failure();
  }
  return Outcome::success();
}

Outcome IndexEntryControl::reinit_entry() {
  if (!entry_body_ || (control_byte_count_ != 0 && !tag_table_)) return Outcome::failure();
  // Compared in 64 bits before any pointer is formed, so a huge K cannot push the cursor past the
  // record.
  if (control_byte_count_ > static_cast<uint64_t>(entry_end_ - entry_body_))
    return Outcome::failure();
  // Tag data begins after the last explicit length, and how many there are depends on the control
  // bytes. Example: K = 1, masks 0x03 and 0x0C, control byte 0x0F: both masks are full, so two
  // lengths are skipped and data starts after them.
  const uint8_t* cursor = entry_body_ + control_byte_count_;
  // Skip the explicit lengths: one per tag whose masked value fills a
  // multi-bit mask, in TAGX order.
  uint32_t control_byte = 0;
  for (const uint8_t* p = tag_table_; p && p < tag_table_end_ && control_byte < control_byte_count_;
       p += kTagEntrySize) {
    if (is_separator(p)) {
      ++control_byte;
      continue;
    }
    const uint8_t mask = p[2];
    // A full single-bit mask means one element, not an explicit length, hence the width test. It
    // also excludes mask 0, which is_max would accept. get_next_subgroup must apply the same rule,
    // or lengths and data fall out of step.
    if (nb_bits(mask) < 2 || !is_max(entry_body_[control_byte], mask)) continue;
    uint64_t value = 0;
    const uint32_t used =
        decode_complete(cursor, value, static_cast<uint64_t>(entry_end_ - cursor));
    if (used == 0) return Outcome::failure();
    cursor += used;
  }
  cursor_ = cursor;
  current_tag_ = nullptr;
  control_byte_number_ = -1;
  // From here two positions advance separately: this one over the explicit lengths,
  // current_data_start_ over the tag data.
  next_explicit_length_ = entry_body_ + control_byte_count_;
  // Zero length makes the first get_next_subgroup, which adds the previous tag's length, start
  // exactly at the first data byte.
  current_data_length_ = 0;
  current_data_start_ = cursor;
  walk_ended_ = false;
  return Outcome::success();
}

// ---- Tag walk ----------------------------------------------------------------

bool IndexEntryControl::skip_separators(const uint8_t*& tag, int32_t& control_byte) const {
  while (tag < tag_table_end_ && is_separator(tag)) {
    ++control_byte;
    // Tests before moving on, so a true answer guarantees that entry_body_[control_byte] is one of
    // the K control bytes.
    if (static_cast<uint32_t>(control_byte) >= control_byte_count_) return false;
    tag += kTagEntrySize;
  }
  return tag < tag_table_end_;
}

// current_tag_ stays set, so the flag is what keeps the next call from walking on with a wrong
// data position. The zero length makes later value reads fail.
uint8_t IndexEntryControl::end_walk() {
  walk_ended_ = true;
  current_data_length_ = 0;
  cursor_ = current_data_start_;
  return kNoTag;
}

uint8_t IndexEntryControl::get_next_subgroup(uint32_t& length, uint32_t& per_element) {
  length = 0;
  per_element = 0;
  if (!tag_table_ || !entry_body_ || walk_ended_) return kNoTag;
  // The step works on local copies; when no tag is left the members keep the last tag, and its
  // values can still be read.
  const uint8_t* tag = current_tag_ ? current_tag_ + kTagEntrySize : tag_table_;
  int32_t control_byte = current_tag_ ? control_byte_number_ : 0;
  // At the K-th separator the walk ends on the previous tag.
  if (!skip_separators(tag, control_byte)) return kNoTag;
  if (!current_tag_) next_explicit_length_ = entry_body_ + control_byte_count_;
  current_tag_ = tag;
  control_byte_number_ = control_byte;
  // Steps over the whole data of the previous tag, however many of its values were read through
  // cursor_.
  current_data_start_ += current_data_length_;
  current_data_length_ = 0;
  cursor_ = current_data_start_;

  const uint8_t values = tag[1];
  const uint8_t mask = tag[2];
  const uint8_t masked = entry_body_[control_byte] & mask;
  const uint64_t remaining = static_cast<uint64_t>(entry_end_ - current_data_start_);
  per_element = values;
  // An absent tag is still reported by its number, with length 0, so callers must test length to
  // know whether it holds data.
  if (masked == 0) return tag[0];
  uint64_t data_length = 0;
  const uint32_t bits = nb_bits(mask);
  if (bits >= 2 && masked == mask) {
    const uint32_t used =
        decode_complete(next_explicit_length_, data_length,
                        static_cast<uint64_t>(entry_end_ - next_explicit_length_));
    // An explicit length of zero is treated as malformed, just like one that does not end inside
    // the record.
    if (used == 0 || data_length == 0) return end_walk();
    next_explicit_length_ += used;
    if (data_length > remaining) return end_walk();
  } else {
    // Example: mask 0x0C, control byte 0x08 and V = 3 give number 2, so 6 values. A mask such as
    // 0x05 counts as single-bit and gives one element whichever of its bits are set.
    const uint64_t count = bits == 1 ? values : uint64_t{number(masked, mask)} * values;
    // A count says nothing about bytes, so the values must be scanned to learn where the next
    // tag's data starts.
    const uint32_t bytes = scan_for_bytes_n(current_data_start_, static_cast<uint32_t>(count),
                                            static_cast<uint32_t>(remaining));
    if (bytes == 0xFFFFFFFFu) return end_walk();
    data_length = bytes;
  }
  current_data_length_ = static_cast<uint32_t>(data_length);
  length = current_data_length_;
  return tag[0];
}

uint8_t IndexEntryControl::walk_to(uint8_t tag, uint32_t& length, uint32_t& per_element) {
  for (;;) {
    const uint8_t found = get_next_subgroup(length, per_element);
    if (found == tag || found == kNoTag) return found;
  }
}

Outcome IndexEntryControl::get_tagged_subgroup(uint8_t tag, uint32_t& length,
                                               uint32_t& per_element) {
  length = 0;
  per_element = 0;
  // kNoTag is refused because walk_to answers it at the end of the walk, which would otherwise
  // look like a match.
  if (tag == kNoTag || reinit_entry().failed()) return Outcome::failure();
  if (walk_to(tag, length, per_element) == tag) return Outcome::success();
  length = 0;
  per_element = 0;
  return Outcome::failure();
}

// ---- Reading values ------------------------------------------------------------

Outcome IndexEntryControl::get_next_sub(uint32_t* values, uint32_t n) {
  return get_sub_internal(values, n, true);
}

Outcome IndexEntryControl::get_sub_internal(uint32_t* values, uint32_t n, bool advance) {
  if (!tag_table_ || !current_tag_ || !cursor_ || (n != 0 && !values)) return Outcome::failure();
  const uint8_t* end = current_data_start_ + current_data_length_;
  // Also catches an absent tag, whose data is empty, and applies even for n = 0.
  if (cursor_ >= end) return Outcome::failure();
  const uint8_t* position = cursor_;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t value = 0;
    // Once the data is used up decode_n returns 0 bytes and value 0, so position stays put. Asking
    // for 3 values where 2 remain succeeds with a third of 0.
    position += decode_n(position, value, static_cast<uint32_t>(end - position));
    values[i] = value;
  }
  if (advance) cursor_ = position;
  return Outcome::success();
}

uint32_t IndexEntryControl::get_current_subgroup_nb_elem(uint32_t length,
                                                         uint32_t per_element) const {
  if (!current_tag_ || !current_data_start_ || per_element == 0) return 0;
  // The division drops an incomplete element: 7 values at 3 per element count as 2.
  return scan_for_codes_n(current_data_start_, std::min(length, current_data_length_)) /
         per_element;
}

uint32_t IndexEntryControl::find_n(uint32_t value, uint8_t tag, uint32_t* values, uint32_t count,
                                   int shift) {
  // Restarts the walk, so any earlier walk position is lost. On success the control is left on tag
  // with cursor_ at its first value, since the reads below use a local position.
  if (tag == kNoTag || reinit_entry().failed()) return 0;
  uint32_t length = 0;
  uint32_t per_element = 0;
  if (walk_to(tag, length, per_element) != tag || length == 0) return 0;
  const uint8_t* begin = current_data_start_;
  uint32_t found = 0;
  const uint8_t* position = find_internal(value, begin, length, found);
  if (!position) return 0;
  // Example: values 3, 7, 12, 20 with value 10 and shift -1: the search lands on 12, the shift
  // moves to 7, and count 2 reads 7 and 12.
  position = move_by_n_codes(position, begin, length, shift);
  if (!position) return 0;
  const uint8_t* end = begin + length;
  uint32_t read = 0;
  while (read < count && values) {
    uint32_t v = 0;
    const uint32_t used = decode_n(position, v, static_cast<uint32_t>(end - position));
    // Zero bytes used happens only at the data end, including when the shift moved there.
    if (used == 0) break;
    values[read++] = v;
    position += used;
  }
  return read;
}

// ---- Links ---------------------------------------------------------------------

bool IndexEntryControl::follow_link(IndexState& state, uint8_t tag) {
  if (!is_valid() || set_entry(state).failed()) return false;
  uint32_t length = 0;
  uint32_t per_element = 0;
  if (tag == kNoTag || walk_to(tag, length, per_element) != tag || length == 0) return false;
  uint32_t target = 0;
  // Only the first value of the tag is taken as the link; further ones are ignored.
  decode_n(current_data_start_, target, length);
  if (target >= index_->get_total_entries() || target > static_cast<uint32_t>(INT32_MAX)) {
    return false;
  }
  IndexState moved{1, 0};
  if (index_->canonize(moved, static_cast<int32_t>(target)) != 0) return false;
  // Written only after canonize answers 0, so a failed follow leaves the caller's state alone. The
  // control has not selected the target; the caller must do that with set_entry.
  state = moved;
  return true;
}

bool IndexEntryControl::follow_to_base_orth(IndexState& state) {
  const bool base = follow_link(state, kBaseOrthTag);
  // Both calls are made before their results are combined, because a short-circuit would skip tag
  // 22 whenever tag 25 moved state.
  const bool orth = follow_link(state, kOrthTag);
  // An entry that cannot be selected leaves none: the reads that follow
  // then fail instead of reading the entry the walk started from.
  if (base || orth) static_cast<void>(set_entry(state));
  return base || orth;
}

// ---- Value coding --------------------------------------------------------------

uint32_t IndexEntryControl::decode_n(const uint8_t* data, uint32_t& value, uint32_t length) {
  value = 0;
  const uint32_t limit = std::min(length, kMaxCodeBytes);
  uint32_t result = 0;
  for (uint32_t i = 0; i < limit; ++i) {
    result = (result << 7) | (data[i] & 0x7Fu);
    if (data[i] & 0x80) {
      value = result;
      return i + 1;
    }
  }
  // Unlike decode_complete, a value cut off by the length is returned as far as read. Zero bytes
  // used therefore means length 0 and nothing else, which lets scanning loops always progress.
  value = result;
  return limit;
}

uint32_t IndexEntryControl::codesize_n(const uint8_t* data, uint32_t length) {
  const uint32_t limit = std::min(length, kMaxCodeBytes);
  for (uint32_t i = 0; i < limit; ++i) {
    if (data[i] & 0x80) return i + 1;
  }
  return limit;
}

uint32_t IndexEntryControl::scan_for_bytes_n(const uint8_t* data, uint32_t n, uint32_t length) {
  uint32_t position = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint64_t value = 0;
    // used never exceeds the length passed in, so position stays at or below length and the
    // subtraction cannot wrap.
    const uint32_t used = decode_complete(data + position, value, length - position);
    if (used == 0) return 0xFFFFFFFFu;
    position += used;
  }
  return position;
}

uint32_t IndexEntryControl::scan_for_codes_n(const uint8_t* data, uint32_t length) {
  uint32_t count = 0;
  for (uint32_t i = 0; i < length; ++i) {
    // Each end marker closes one value, so trailing bytes without a marker are not counted.
    if (data[i] & 0x80) ++count;
  }
  return count;
}

const uint8_t* IndexEntryControl::move_by_n_codes(const uint8_t* position, const uint8_t* begin,
                                                  uint32_t length, int n) {
  const uint8_t* end = begin + length;
  // The end itself is accepted, so a negative n can step back from behind the last value.
  if (!position || position < begin || position > end) return nullptr;
  for (; n > 0 && position < end; --n) {
    position += codesize_n(position, static_cast<uint32_t>(end - position));
  }
  for (; n < 0 && position > begin; ++n) {
    // The previous value starts after the end marker before it.
    const uint8_t* start = position - 1;
    while (start > begin && !(start[-1] & 0x80)) --start;
    // Example: bytes 0x81 0x02 0x83 with position at the end: start begins on 0x83, moves to 0x02,
    // and stops there because 0x81 before it carries a marker.
    position = start;
  }
  return position;
}

const uint8_t* IndexEntryControl::find_linear(uint32_t value, const uint8_t* data, uint32_t length,
                                              uint32_t& found) {
  found = 0;
  const uint8_t* end = data + length;
  for (const uint8_t* position = data; position < end;) {
    uint32_t v = 0;
    const uint32_t used = decode_n(position, v, static_cast<uint32_t>(end - position));
    if (v >= value) {
      found = v;
      return position;
    }
    position += used;
  }
  return nullptr;
}

const uint8_t* IndexEntryControl::find_internal(uint32_t value, const uint8_t* data,
                                                uint32_t length, uint32_t& found) {
  constexpr uint32_t kLinearSpan = 21;
  const uint8_t* low = data;
  const uint8_t* high = data + length;
  // Throughout the loop low and high sit on value boundaries, and the answer, if there is one,
  // stays inside [low, high).
  while (high - low > kLinearSpan) {
    // Start of the value after the one that holds the middle byte.
    const uint8_t* next = low + (high - low) / 2;
    while (next < high && !(*next & 0x80)) ++next;
    // No further value starts after the middle one, so the span cannot be split and goes to the
    // linear scan.
    if (next >= high - 1) break;
    ++next;
    uint32_t v = 0;
    const uint32_t used = decode_n(next, v, static_cast<uint32_t>(high - next));
    if (value < v) {
      // A span that would not shrink is scanned as it is.
      if (next + used >= high) break;
      // The span keeps v itself, because v may be the first value not below the one sought.
      high = next + used;
    } else {
      low = next;
    }
  }
  return find_linear(value, low, static_cast<uint32_t>(high - low), found);
}

uint32_t IndexEntryControl::nb_bits(uint8_t mask) {
  if (mask == 0) return 0;
  // Masks with bits only at even or only at odd positions count as width 1, such as 0x10 or 0x05.
  // 0x0C has both kinds and gives its run length, 2.
  if ((mask & 0xAA) == 0 || (mask & 0x55) == 0) return 1;
  uint32_t bits = mask;
  while (!(bits & 1)) bits >>= 1;
  uint32_t width = 0;
  for (; bits & 1; bits >>= 1) ++width;
  return width;
}

uint32_t IndexEntryControl::number(uint8_t value, uint8_t mask) {
  // Without this test the loop below would never end, since a zero mask has no set bit to stop at.
  if (mask == 0) return 0;
  uint32_t masked = value & mask;
  // Example: value 0x28 with mask 0x38 is shifted three times and gives 5.
  for (uint32_t m = mask; !(m & 1); m >>= 1) masked >>= 1;
  return masked;
}
