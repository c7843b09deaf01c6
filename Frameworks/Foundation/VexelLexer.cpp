#include "Foundation/VexelLexer.h"

#include <cassert>
#include <map>
#include <memory>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Unicode/CodePages.h"
#include "Unicode/QLVUnicode.h"

namespace {

constexpr uint32_t kClassOther = 0x80;
constexpr uint32_t kClassIdeographic = 0x81;
constexpr uint32_t kZeroWidthNonJoiner = 0x200C;
// A character has at most a lead byte and three trailing bytes.
constexpr uint32_t kMaxCharacterBytes = 4;

// First position in [p, end) whose byte is one of exits[0..3] (ASCII
// bytes), or at least 0x80 unless high_stays; end when none. high is set
// when a byte of at least 0x80 lies before the position returned.
uint32_t find_run_end(const unsigned char* b, uint32_t p, uint32_t end, const uint8_t* exits,
                      bool high_stays, bool& high) {
#if defined(__SSE2__)
  const __m128i e0 = _mm_set1_epi8(static_cast<char>(exits[0]));
  const __m128i e1 = _mm_set1_epi8(static_cast<char>(exits[1]));
  const __m128i e2 = _mm_set1_epi8(static_cast<char>(exits[2]));
  const __m128i e3 = _mm_set1_epi8(static_cast<char>(exits[3]));
  const int high_ends = high_stays ? 0 : 0xFFFF;
  int seen = 0;
  while (end - p >= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + p));
    const int top = _mm_movemask_epi8(x);
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, e0), _mm_cmpeq_epi8(x, e1)),
                                     _mm_or_si128(_mm_cmpeq_epi8(x, e2), _mm_cmpeq_epi8(x, e3)));
    const int stop = _mm_movemask_epi8(hit) | (top & high_ends);
    if (stop) {
      const int k = __builtin_ctz(static_cast<unsigned>(stop));
      seen |= top & ((1 << k) - 1);
      high = high || seen != 0;
      return p + static_cast<uint32_t>(k);
    }
    seen |= top;
    p += 16;
  }
  high = high || seen != 0;
#endif
  for (; p < end; ++p) {
    const unsigned char c = b[p];
    if (c >= 0x80) {
      if (!high_stays) return p;
      high = true;
    } else if (c == exits[0] || c == exits[1] || c == exits[2] || c == exits[3]) {
      return p;
    }
  }
  return end;
}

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
  runs_ = &runs_for(init);
  high_column_ =
      current_global_state < kMaxRunGlobalStates ? runs_->high_columns[current_global_state] : -1;
}

const VexelLexer::Runs& VexelLexer::runs_for(const SLexerInit<signed char>& init) {
  static std::mutex mutex;
  // Never destroyed, so that a lexer made while the program exits still
  // finds its runs. Guarded by mutex; the Runs themselves are constant once
  // found.
  static auto* found = new std::map<const SLexerInit<signed char>*, std::unique_ptr<Runs>>();
  const std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<Runs>& runs = (*found)[&init];
  if (!runs) {
    runs = std::make_unique<Runs>();
    find_runs(init, *runs);
  }
  return *runs;
}

void VexelLexer::find_runs(const SLexerInit<signed char>& init, Runs& out) {
  for (int32_t g = 0; g < init.global_state_count && g < kMaxRunGlobalStates; ++g) {
    const signed char* table = init.tables[g];
    const unsigned char* map = init.character_maps[g];
    const int32_t width = init.row_widths[g];
    bool uniform = true;
    for (uint32_t c = 0x81; c < 0x100; ++c) uniform = uniform && map[c] == map[0x80];
    out.high_columns[g] = static_cast<int16_t>(uniform ? map[0x80] : -1);
    // Rows are those reachable from state 0; a stop ends nothing here.
    int32_t rows = 1;
    for (int32_t r = 0; r < rows && r < kMaxRunRows; ++r) {
      const signed char* row = table + width * r;
      for (int32_t c = 0; c < width - 1; ++c)
        if (row[c] >= rows) rows = row[c] + 1;
      Run& run = out.by_state[g][r];
      uint32_t exits = 0;
      for (uint32_t c = 0; c < 0x80 && exits <= kMaxRunExits; ++c) {
        if (row[map[c]] == r) continue;
        if (exits < kMaxRunExits) run.exits[exits] = static_cast<uint8_t>(c);
        ++exits;
      }
      if (exits > kMaxRunExits) {
        run = Run();
        continue;
      }
      // Unused exit slots repeat the first (or hold NUL when every ASCII
      // byte keeps the state: stopping early is always safe).
      for (uint32_t k = exits; k < kMaxRunExits; ++k) run.exits[k] = run.exits[0];
      run.high_stays = uniform && row[map[0x80]] == r;
      run.usable = true;
    }
  }
}

void VexelLexer::skip_run(const Run& run, const unsigned char* bytes, uint32_t& i, uint32_t& count,
                          uint32_t& left) const {
  // The budget could run out inside the run: left to the transitions.
  if (left < count) return;
  const uint32_t end = i + count;
  uint32_t p = i;
  uint32_t characters = 0;
  for (;;) {
    bool high = false;
    const uint32_t e = find_run_end(bytes, p, end, run.exits, run.high_stays, high);
    if (!high || !lead_bytes) {
      characters += e - p;
      p = e;
      break;
    }
    // Characters beyond ASCII: each is a lead byte and its trailing bytes.
    bool cut = false;
    while (p < e) {
      const uint32_t ascii = p;
      while (p < e && bytes[p] < 0x80) ++p;
      characters += p - ascii;
      if (p == e) break;
      const uint32_t n = 1 + lead_bytes->trailing_count(bytes[p]);
      if (n > end - p) {
        cut = true;  // the input ends inside it
        break;
      }
      p += n;
      ++characters;
    }
    // Beyond e: a character took the byte at e as a trailing byte.
    if (cut || p == e) break;
  }
  count -= p - i;
  left -= characters;
  if (left == 0) count = 0;
  i = p;
}

uint32_t VexelLexer::classify(uint32_t first, const unsigned char* character, uint32_t n) {
  // A whole two-byte character lies in U+0080..U+07FF: neither ideographic
  // nor the zero-width non-joiner, whatever its second byte.
  if (first >= 0xC2 && first <= 0xDF && n >= 2) return kClassOther;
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
      // names) the next lookup does not wait for the last one. A state that
      // keeps itself on all but a few bytes passes over them in blocks.
      const signed char* const table = table_;
      const unsigned char* const map = map_;
      const int32_t width = width_;
      int32_t current = state;
      const signed char* row = table + width * current;
      const Run* run = run_of(current);
      uint32_t left = budget;
      int32_t v;
      do {
        v = row[map[bytes[i]]];
        if (v < 0) break;
        ++i;
        --left;
        count = left == 0 ? 0 : count - 1;
        if (v != current) {
          current = v;
          row = table + width * current;
          run = run_of(current);
        } else if (run && count > 0) {
          skip_run(*run, bytes, i, count, left);
        }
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
    // One column for every character beyond ASCII: no need to decode it.
    const uint32_t column = first > 0x7F && high_column_ >= 0 ? static_cast<uint32_t>(high_column_)
                            : first > 0x7F || length > 1 ? map_[classify(first, character, length)]
                                                         : map_[first];
    const int32_t before = state;
    const int32_t v = table_[width_ * state + column];
    state = v;
    if (v >= 0) {
      position = i;
      --budget;
      count = budget == 0 ? 0 : count - 1;
      if (v == before && count > 0) {
        if (const Run* run = run_of(v)) {
          skip_run(*run, bytes, i, count, budget);
          position = i;
        }
      }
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
