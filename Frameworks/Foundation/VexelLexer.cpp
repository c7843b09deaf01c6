#include "Foundation/VexelLexer.h"

#include <cassert>

#include "Unicode/CodePages.h"
#include "Unicode/QLVUnicode.h"

namespace {

constexpr uint32_t kClassOther = 0x80;
constexpr uint32_t kClassIdeographic = 0x81;
constexpr uint32_t kZeroWidthNonJoiner = 0x200C;
// A character has at most a lead byte and three trailing bytes.
constexpr uint32_t kMaxCharacterBytes = 4;

}  // namespace

void VexelLexer::init_lexer(const SLexerInit<signed char>& init) {
  tables_ = init.tables;
  maps_ = init.character_maps;
  widths_ = init.row_widths;
  global_count_ = init.global_state_count;
  token_count_ = init.token_count;
  actions_ = init.actions;
  initial_global_state = init.initial_state;
  current_global_state = init.initial_state;
  table_ = tables_[current_global_state];
  map_ = maps_[current_global_state];
  width_ = widths_[current_global_state];
}

void VexelLexer::set_global_lex_state(int32_t s) {
  assert(s >= 0 && s < global_count_);
  if (s == current_global_state || s < 0 || s >= global_count_) return;
  current_global_state = s;
  table_ = tables_[s];
  map_ = maps_[s];
  width_ = widths_[s];
}

uint32_t VexelLexer::classify(uint32_t first, const unsigned char* character, uint32_t n) {
  uint32_t code = 0;
  QLVUnicode::read_char_utf8(character, n, code);
  if (QLVUnicode::is_ideographic(code) || code == kZeroWidthNonJoiner) return kClassIdeographic;
  if (code > 0x7F) return kClassOther;
  return first;
}

bool VexelLexer::follow_transitions_ex(const unsigned char* bytes, uint32_t& position,
                                       uint32_t count, uint32_t& budget) {
  if (count == 0) {
    token = accept_code(state);
    return budget == 0;
  }
  uint32_t i = position;
  uint32_t pending = 0;
  unsigned char character[kMaxCharacterBytes];
  uint32_t length = 0;
  uint32_t first = 0;
  while (count > 0) {
    // A byte below 0x80 outside a multi-byte character is a character of
    // its own and its own column class: the common case, taken directly.
    if (pending == 0 && bytes[i] < 0x80) {
      // A run of such bytes is followed with the state, budget and count in
      // locals, written back once the run ends. The row is changed only when
      // the state changes, so that over a run that keeps its state (text,
      // names) the next lookup does not wait for the last one.
      const signed char* const table = table_;
      const unsigned char* const map = map_;
      const int32_t width = width_;
      int32_t current = state;
      const signed char* row = table + width * current;
      uint32_t left = budget;
      int32_t v;
      do {
        v = row[map[bytes[i]]];
        if (v < 0) break;
        if (v != current) {
          current = v;
          row = table + width * current;
        }
        ++i;
        --left;
        count = left == 0 ? 0 : count - 1;
      } while (count > 0 && bytes[i] < 0x80);
      budget = left;
      if (v >= 0) {
        state = current;
        position = i;
        continue;
      }
      state = v;
      if (v == -1) {
        position = i;
        token = accept_code(current);
        return true;
      }
      position = i + 1;
      token = -v - 2;
      return true;
    }
    if (pending > 0) {
      --pending;
    } else {
      first = bytes[i];
      if (lead_bytes) pending = lead_bytes->trailing_count(bytes[i]);
      length = 0;
    }
    if (length < kMaxCharacterBytes) character[length++] = bytes[i];
    ++i;
    if (pending > 0) {
      count = budget == 0 ? 0 : count - 1;
      continue;
    }
    const uint32_t cls = first > 0x7F || length > 1 ? classify(first, character, length) : first;
    const int32_t before = state;
    const int32_t v = table_[width_ * state + map_[cls]];
    state = v;
    if (v >= 0) {
      position = i;
      --budget;
      count = budget == 0 ? 0 : count - 1;
      continue;
    }
    if (v == -1) {
      token = accept_code(before);
      return true;
    }
    position = i;
    token = -v - 2;
    return true;
  }
  token = accept_code(state);
  return budget == 0;
}
