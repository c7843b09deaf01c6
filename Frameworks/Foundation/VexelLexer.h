// Runs a generated deterministic automaton (LexerTables.h) over bytes and
// says where the next token ends and which token it is.
//
// The lexer holds no text: callers own the input, collect the lexeme bytes
// between the positions it reports, and read the action table entry of the
// token to know what it means and whether to switch the global state.
//
// Calling pattern: set `state` to 0 and `token` to -1; call
// follow_transitions_ex with the rest of the buffer. False: the input ran
// out inside a token; keep the consumed bytes and call again with the next
// buffer (the automaton state carries over). True: the token is complete
// (token -1 with nothing consumed: no token can start here).
//
// Input handed to one call must end on a character boundary: the count of
// pending trailing bytes is local to a call.
//
// Runs: where an automaton state keeps itself on all but a few ASCII bytes
// (text, attribute values, comments), the bytes that keep it are passed
// over in blocks rather than one transition each, with the same result,
// position and budget as the transitions would give.
//
// Thread safety: a lexer is used by one thread at a time; the tables it is
// bound to are constant and shared, and so are the runs found in them, which
// the first lexer bound to an automaton finds (under a lock) for every later
// one. Nothing is owned, nothing fails.
#pragma once

#include <cassert>
#include <cstdint>

#include "Foundation/LexerTables.h"

class MbcsLeadByte;

class VexelLexer {
 public:
  // No limit for the budget of follow_transitions_ex.
  static constexpr uint32_t kNoBudget = 0xFFFFFFFFu;

  // Unbound: init_lexer must be called before any other operation.
  VexelLexer() = default;

  // Binds the automaton and enters its initial global state. The automaton
  // state and the token are not touched. init is one of the automata of
  // LexerTables.h, or one that lives as long as the program: the runs found
  // for it are kept by its address.
  void init_lexer(const SLexerInit<signed char>& init);
  // Enters global state s (an index below the automaton's count) when it is
  // not the current one; the automaton state is kept.
  void set_global_lex_state(int32_t s) {
    assert(s >= 0 && s < global_count_);
    if (s == current_global_state || s < 0 || s >= global_count_) return;
    current_global_state = s;
    table_ = tables_[s];
    map_ = maps_[s];
    width_ = widths_[s];
    high_column_ = s < kMaxRunGlobalStates ? runs_->high_columns[s] : -1;
  }

  // Runs the automaton from bytes[position] over at most count bytes.
  // position advances past the consumed characters; budget is the number
  // of characters the token may still take and is decremented per
  // character. Returns true when the token is complete (a stopping
  // transition, or the budget is used up), false when the input ran out.
  bool follow_transitions_ex(const unsigned char* bytes, uint32_t& position, uint32_t count,
                             uint32_t& budget);

  // The accept code of automaton state s in the current global state.
  int32_t accept_code(int32_t s) const { return table_[width_ * s + width_ - 1]; }
  const SLexerAction& action(int32_t token) const { return actions_[token]; }
  int32_t token_count() const { return token_count_; }

  // Trailing-byte counts by lead byte, or null for single-byte input (not
  // owned; set directly by callers).
  const MbcsLeadByte* lead_bytes = nullptr;
  int32_t current_global_state = 0;
  int32_t initial_global_state = 0;
  // Automaton state; callers set 0 before each token. After a stop it
  // holds the (negative) stopping value.
  int32_t state = 0;
  // The result; callers set -1 before each token.
  int32_t token = -1;

 private:
  // Global states and rows per global state that runs are known for; rows
  // beyond are followed one transition at a time.
  static constexpr int32_t kMaxRunGlobalStates = 8;
  static constexpr int32_t kMaxRunRows = 32;
  static constexpr uint32_t kMaxRunExits = 4;

  // What keeps an automaton state: every ASCII byte but `exits` (usable
  // when there are at most kMaxRunExits of them), and every character
  // beyond ASCII when high_stays.
  struct Run {
    uint8_t exits[kMaxRunExits] = {};
    bool usable = false;
    bool high_stays = false;
  };

  // The runs of an automaton's rows and the high columns of its global
  // states, found once per automaton.
  struct Runs {
    Run by_state[kMaxRunGlobalStates][kMaxRunRows];
    int16_t high_columns[kMaxRunGlobalStates] = {};
  };

  // Column class of a complete character whose first byte is `first`.
  static uint32_t classify(uint32_t first, const unsigned char* character, uint32_t n);
  // The runs of init, found the first time it is asked for.
  static const Runs& runs_for(const SLexerInit<signed char>& init);
  // Finds the runs of every global state of init.
  static void find_runs(const SLexerInit<signed char>& init, Runs& out);
  // The state, whose run is `run`, has just kept itself: passes over the
  // characters from i on that keep it as well, at most count bytes and left
  // characters, and updates all three.
  void skip_run(const Run& run, const unsigned char* bytes, uint32_t& i, uint32_t& count,
                uint32_t& left) const;
  // The run of automaton state s in the current global state, or null.
  const Run* run_of(int32_t s) const {
    if (s < 0 || s >= kMaxRunRows || current_global_state < 0 ||
        current_global_state >= kMaxRunGlobalStates)
      return nullptr;
    const Run& run = runs_->by_state[current_global_state][s];
    return run.usable ? &run : nullptr;
  }

  const signed char* table_ = nullptr;
  const unsigned char* map_ = nullptr;
  int32_t width_ = 0;
  const signed char* const* tables_ = nullptr;
  const unsigned char* const* maps_ = nullptr;
  const int32_t* widths_ = nullptr;
  int32_t global_count_ = 0;
  int32_t token_count_ = 0;
  const SLexerAction* actions_ = nullptr;
  // The column of every character beyond ASCII when the current global
  // state maps them all to one (no need to decode them), else -1.
  int32_t high_column_ = -1;
  const Runs* runs_ = nullptr;
};
