/*
 * Records which Unicode blocks occur in the text handed to it, with a few sample characters of
 * each, and packs both into one byte string. add_text turns bytes, character references and UTF-8
 * sequences into code points for enter, which finds the block, marks its bit and stores the
 * character. Runs of plain ASCII take a shorter path that has to leave the same bits and slots
 * behind. Results add up over all add_text calls until reset, and get_bytes only reads them, so it
 * may be called at any point.
 */
#include "converter/generator/UnicodeRangeCollector.h"

#include <cstdio>
#include <cstring>

#include "Foundation/HtmlEntities.h"
#include "Foundation/QLVStream.h"
#include "Foundation/TernaryTree.h"
#include "Unicode/CodePages.h"
#include "Unicode/QLVUnicode.h"
#include "Unicode/String.h"
#include "converter/generator/GeneratorMessages.h"

namespace {

constexpr uint32_t kMarkerBit = 127;
// Longest character reference looked at: "&#x10FFFF;" and the entity names.
constexpr uint32_t kMaxReference = 12;
constexpr uint32_t kMaxCodePoint = 0x10FFFF;

bool is_digit(uint8_t c) {
  return c >= '0' && c <= '9';
}

int hex_value(uint8_t c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The character of a reference at text[0] == '&' and its length up to and
// including the ";"; 0 when the bytes there are no reference.
uint32_t read_reference(const uint8_t* text, uint32_t length, uint32_t& code) {
  // The scan gives up after twelve characters without a ";", so a lone "&" costs little. For
  // "&#x41;" end stops at 5, the digits at 3 and 4 give 0x41, and the length returned is 6.
  uint32_t end = 1;
  while (end < length && end <= kMaxReference && text[end] != ';') ++end;
  if (end >= length || text[end] != ';' || end < 2) return 0;
  code = 0;
  if (text[1] == '#') {
    const bool hex = end > 2 && (text[2] == 'x' || text[2] == 'X');
    const uint32_t first = hex ? 3 : 2;
    // "&#;" and "&#x;" hold no digits and are no references.
    if (first >= end) return 0;
    for (uint32_t i = first; i < end; ++i) {
      const int digit = hex ? hex_value(text[i]) : (is_digit(text[i]) ? text[i] - '0' : -1);
      if (digit < 0) return 0;
      code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
      // Testing after every digit also keeps code from overflowing: it is at most 0x10FFFF before
      // the next multiplication by 16.
      if (code > kMaxCodePoint) return 0;
    }
    return end + 1;
  }
  EHTMLEntity entity = HTML_ENTITY_NONE;
  if (!f_find_html_entity(text + 1, end - 1, entity) || entity == HTML_ENTITY_NONE) return 0;
  code = f_get_entity_unicode(entity);
  return code ? end + 1 : 0;
}

}  // namespace

void UnicodeRangeCollector::reset() {
  std::memset(bits_, 0, sizeof bits_);
  bits_[kMarkerBit >> 3] = static_cast<uint8_t>(1u << (kMarkerBit & 7));
  // A slot of 0 means empty. That works because is_ignored drops character 0, so enter never
  // stores it.
  std::memset(slots_, 0, sizeof slots_);
  std::memset(next_slot_, 0, sizeof next_slot_);
  last_block_ = -1;
}

bool UnicodeRangeCollector::is_ignored(uint32_t c) {
  return c <= 32 || c == 160 || c == 173 || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F);
}

// Binary search over the half-open range [low, high), which relies on the table being sorted. A
// code point in a gap between two blocks empties the range and gives -1.
int32_t UnicodeRangeCollector::find_block(uint32_t c) {
  uint32_t low = 0;
  uint32_t high = kBlockCount;
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (c < kBlocks[middle].first)
      high = middle;
    else if (c > kBlocks[middle].last)
      low = middle + 1;
    else
      return static_cast<int32_t>(middle);
  }
  return -1;
}

void UnicodeRangeCollector::mark(uint32_t block) {
  const SBlock& b = kBlocks[block];
  uint8_t& byte = bits_[b.bit >> 3];
  const uint8_t mask = static_cast<uint8_t>(1u << (b.bit & 7));
  // The bit also serves as the "already reported" flag, so the message below is given once per bit
  // until reset.
  if (byte & mask) return;
  byte |= mask;
  char range[80];
  std::snprintf(range, sizeof range, "%s U+%04X-U+%04X", b.name, static_cast<unsigned>(b.first),
                static_cast<unsigned>(b.last));
  const int id = register_name(String(range, String::ENC_UTF8), PERSIST_SHORT);
  set_info(kInfoFoundRange, id < 0 ? kNoValue : static_cast<uint32_t>(id));
}

void UnicodeRangeCollector::enter(uint32_t c) {
  if (is_ignored(c)) return;
  int32_t block = last_block_;
  // Text mostly stays in one block: try the last one first.
  if (block < 0 || c < kBlocks[block].first || c > kBlocks[block].last) {
    block = find_block(c);
    if (block < 0) return;
    last_block_ = block;
  }
  mark(static_cast<uint32_t>(block));
  uint32_t* slots = slots_[block];
  for (uint32_t i = 0; i < kSlotsPerBlock; ++i)
    if (slots[i] == c) return;
  // The oldest slot is overwritten, and a repeated character does not count as new: after a, b, c,
  // d another a changes nothing, and a following e replaces a.
  slots[next_slot_[block]] = c;
  next_slot_[block] = static_cast<uint8_t>((next_slot_[block] + 1) % kSlotsPerBlock);
}

// Does for a whole run what enter does for one character. The caller guarantees that text[i] is
// below 0x80 and not "&", so at least one byte is consumed; without that the loop in add_text
// would not advance.
void UnicodeRangeCollector::enter_ascii_run(const uint8_t* text, uint32_t length, uint32_t& i) {
  // Printable ASCII all falls in block 0; its slots stay in registers.
  const SBlock& basic = kBlocks[0];
  // One local per slot, so this code and the switch below are tied to kSlotsPerBlock being 4.
  uint32_t s0 = slots_[0][0], s1 = slots_[0][1], s2 = slots_[0][2], s3 = slots_[0][3];
  uint32_t next = next_slot_[0];
  bool entered = false;
  for (; i < length; ++i) {
    const uint32_t c = text[i];
    if (c >= 0x80 || c == '&') break;
    if (c <= 32 || c > basic.last) continue;  // ignored, or DEL outside every block
    entered = true;
    if (c == s0 || c == s1 || c == s2 || c == s3) continue;
    switch (next) {
      case 0:
        s0 = c;
        break;
      case 1:
        s1 = c;
        break;
      case 2:
        s2 = c;
        break;
      default:
        s3 = c;
        break;
    }
    next = (next + 1) % kSlotsPerBlock;
  }
  // A run of blanks only must not set the bit of block 0.
  if (!entered) return;
  mark(0);
  slots_[0][0] = s0;
  slots_[0][1] = s1;
  slots_[0][2] = s2;
  slots_[0][3] = s3;
  next_slot_[0] = static_cast<uint8_t>(next);
}

// Each call decodes on its own: a UTF-8 character or a reference cut in two between calls is not
// joined, so callers should split text at character boundaries.
void UnicodeRangeCollector::add_text(const uint8_t* text, uint32_t length, int32_t code_page) {
  set_info(kInfoComputingRanges);
  if (!text || (code_page != String::ENC_WESTERN && code_page != String::ENC_UTF8)) return;
  const bool utf8 = code_page == String::ENC_UTF8;
  uint32_t i = 0;
  while (i < length) {
    if (text[i] < 0x80 && text[i] != '&') {
      enter_ascii_run(text, length, i);
      continue;
    }
    uint32_t c = text[i];
    uint32_t used = 1;
    if (c == '&') {
      uint32_t code = 0;
      // When this gives 0, c and used keep their values and the "&" is entered as itself.
      const uint32_t reference = read_reference(text + i, length - i, code);
      if (reference) {
        c = code;
        used = reference;
      }
    } else if (c >= 0x80) {
      if (utf8) {
        used = static_cast<uint32_t>(QLVUnicode::read_char_utf8(text + i, length - i, c));
        // A sequence that cannot be read still moves on by one byte, or the loop would never end.
        if (used == 0) used = 1;
      } else if (c < 0xA0) {
        c = kgWin1252ToUni[c - 0x80];
      }
    }
    enter(c);
    i += used;
  }
}

uint32_t UnicodeRangeCollector::get_bytes(uint8_t* out, uint32_t room) const {
  if (!out || room < kBitSetBytes) return 0;
  std::memcpy(out, bits_, kBitSetBytes);
  const uint32_t limit = room < kMaxBytes ? room : kMaxBytes;
  uint32_t used = kBitSetBytes;
  for (uint32_t block = 0; block < kBlockCount; ++block) {
    for (uint32_t slot = 0; slot < kSlotsPerBlock; ++slot) {
      const uint32_t c = slots_[block][slot];
      if (c == 0) continue;
      const uint32_t n = f_stop_bit_encode(out + used, c, limit - used);
      // The first number that does not fit ends the list, even if a later, shorter one would.
      // U+0416, for example, needs two bytes, 0x08 0x96.
      if (n == 0) return used;
      used += n;
    }
  }
  return used;
}
