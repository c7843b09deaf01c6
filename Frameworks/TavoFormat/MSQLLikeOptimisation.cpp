// LIKE optimisation: fragments of a pattern looked up in the
// like-optimisation table (the index stored right after the main table);
// the two fragments with the shortest entry lists become key-list operands
// ANDed to the LIKE element, so that the lists drive the walk.
//
// Fragment keys (weights of the main table; with 2-byte weights every byte
// below is a big-endian 16-bit unit):
//   fragment                                    key
//   one character                               its weight
//   two adjacent characters                     the two weights
//   character at position p from the start      weight, 'a' 'a' 'a', 101 + p   (p 1-14)
//   character at position i from the end       weight, 'b' 'b' 'b', 101 + i   (i 0-14)
// Entry tags: 37 and 39 list main-table entry numbers (read through link
// tags 293 and 295, whose low bytes are 37 and 39); 1 and 2 mark presence.
#include <algorithm>

#include "TavoFormat/EmbeddedIndex.h"
#include "TavoFormat/IndexEntryControl.h"
#include "TavoFormat/MSQLRequest.h"

namespace {

constexpr uint32_t kSlots = 2;
constexpr uint32_t kMaxPosition = 14;
constexpr uint32_t kLinkFirst = 293;
constexpr uint32_t kLinkSecond = 295;

uint32_t code_at(const uint8_t* codes, uint32_t i, uint32_t width) {
  return width == 2 ? (uint32_t{codes[2 * i]} << 8) | codes[2 * i + 1] : codes[i];
}

uint32_t weight(uint32_t code, const uint8_t* table, uint32_t size, uint32_t width) {
  return width == 2 ? f_sortorder_weight<uint16_t>(code, table, table ? size : 0)
                    : f_sortorder_weight<uint8_t>(code, table, table ? size : 0);
}

// A fragment key of units (each one byte, or two for 2-byte weights).
struct FragmentKey {
  uint8_t bytes[16];
  uint32_t length = 0;
  void put(uint32_t unit, uint32_t width) {
    if (width == 2) bytes[length++] = static_cast<uint8_t>(unit >> 8);
    bytes[length++] = static_cast<uint8_t>(unit);
  }
};

}  // namespace

bool MSQLRequest::add_optim(const uint8_t* key, uint32_t length, IndexEntryControl& control,
                            SNuplet* slots, uint32_t slot_count, EmbeddedIndex* likeoptim) {
  IndexState entry;
  if (!likeoptim->search(key, length, entry, true, likeoptim->get_code_page(), true, true, true, 0))
    return false;
  if (control.set_entry(entry).failed()) return true;
  uint32_t count = 0xFFFFFFFFu, link = 0;
  uint32_t bytes = 0, per_element = 0;
  for (uint8_t tag = control.get_next_subgroup(bytes, per_element);
       tag != IndexEntryControl::kNoTag; tag = control.get_next_subgroup(bytes, per_element)) {
    if (bytes == 0) continue;
    if (tag == 1 || tag == 2) {
      count = 0;
      link = tag == 1 ? kLinkFirst : kLinkSecond;
    } else if (tag == 37 || tag == 39) {
      count = control.get_current_subgroup_nb_elem(bytes, 1);
      link = tag == 37 ? kLinkFirst : kLinkSecond;
    }
  }
  if (count == 0xFFFFFFFFu) return false;
  for (uint32_t s = 0; s < slot_count; ++s) {
    if (slots[s].count > count) {
      slots[s].count = count;
      slots[s].state = entry;
      slots[s].link_tag = link;
      break;
    }
  }
  return false;
}

bool MSQLRequest::optimize_segment(const uint8_t* codes, uint32_t count, uint32_t width,
                                   uint16_t any_one, const uint8_t* table, uint32_t table_size,
                                   IndexEntryControl& control, SNuplet* slots,
                                   EmbeddedIndex* likeoptim, uint32_t prefix_chars,
                                   bool first_segment, bool last_segment) {
  auto w = [&](uint32_t i) { return weight(code_at(codes, i, width), table, table_size, width); };
  auto wildcard = [&](uint32_t i) { return code_at(codes, i, width) == any_one; };
  // Single characters, then adjacent pairs.
  for (uint32_t i = 0; i < count; ++i) {
    if (wildcard(i)) continue;
    FragmentKey key;
    key.put(w(i), width);
    if (add_optim(key.bytes, key.length, control, slots, kSlots, likeoptim)) return true;
  }
  for (uint32_t i = 0; i + 1 < count; ++i) {
    if (wildcard(i) || wildcard(i + 1)) continue;
    FragmentKey key;
    key.put(w(i), width);
    key.put(w(i + 1), width);
    if (add_optim(key.bytes, key.length, control, slots, kSlots, likeoptim)) return true;
  }
  // Characters at known places: from the start in the first segment, from
  // the end in the last one.
  if (first_segment && count >= 2) {
    for (uint32_t p = std::max(1u, prefix_chars); p <= std::min(count - 1, kMaxPosition); ++p) {
      if (wildcard(p)) continue;
      FragmentKey key;
      key.put(w(p), width);
      for (int k = 0; k < 3; ++k) key.put('a', width);
      key.put(101 + p, width);
      if (add_optim(key.bytes, key.length, control, slots, kSlots, likeoptim)) return true;
    }
  }
  if (last_segment) {
    for (uint32_t i = 0; i <= kMaxPosition && i < count; ++i) {
      const uint32_t at = count - 1 - i;
      if (wildcard(at)) continue;
      FragmentKey key;
      key.put(w(at), width);
      for (int k = 0; k < 3; ++k) key.put('b', width);
      key.put(101 + i, width);
      if (add_optim(key.bytes, key.length, control, slots, kSlots, likeoptim)) return true;
    }
  }
  return false;
}

bool MSQLRequest::optimise_like_operand(EmbeddedIndex* likeoptim, const IndexGlob& pattern,
                                        bool selective, uint16_t any_one) {
  if (likeoptim == nullptr || main_ == nullptr) return true;
  IndexEntryControl control(*likeoptim);
  if (!control.is_valid()) return true;
  SNuplet slots[kSlots];
  const SSortorderParams& p = main_->get_header().get_sort_params();
  const uint32_t width = p.unicode_keys && !p.byte_weights ? 2 : 1;
  const uint8_t* table = p.unicode_keys ? p.ordt1 : p.ordt;
  const uint32_t size = p.unicode_keys ? (p.ordt1 ? p.unicode_count : 0) : (p.ordt ? 256 : 0);
  const uint32_t prefix_chars = pattern.prefix_length() / width;
  uint32_t offset = 0;
  for (uint32_t k = 0; k < pattern.segment_count(); ++k) {
    const uint32_t bytes = pattern.segment_lengths()[k];
    if (optimize_segment(pattern.pattern() + offset, bytes / width, width, any_one, table, size,
                         control, slots, likeoptim, prefix_chars, k == 0,
                         k + 1 == pattern.segment_count()))
      return true;
    offset += bytes;
  }
  uint32_t score = (prefix_chars > 2 ? 1 : 0) + (prefix_chars > 0 ? 1 : 0);
  for (const SNuplet& slot : slots) score += slot.count != 0xFFFFFFFFu ? 1 : 0;
  if (selective && score < 2) return true;
  for (const SNuplet& slot : slots) {
    if (slot.count == 0xFFFFFFFFu) continue;
    if (push_key_operand(likeoptim, slot.state, slot.link_tag, false) || push_operator(MSQL_AND))
      return true;
  }
  return false;
}
