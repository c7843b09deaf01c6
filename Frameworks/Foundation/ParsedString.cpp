/*
 * Finds tokens in a String's text and reports each one as the selection, so nothing is copied
 * except by the tag filter. The select functions leave the cursor where it was; a caller that
 * wants the following token calls continuer first, or the same one is found again. Scans start on
 * the character at the cursor and stop on the first character that does not belong, whose offset
 * becomes the exclusive end of the selection. Two independent pairs of saved state, selection
 * bounds and cursor, let callers bracket a range or return to a place. The tag filter and the
 * wildcard search stand apart: the first leaves the cursor moved, the second works on plain
 * offsets and never touches it.
 */
#include "Foundation/ParsedString.h"

#include "Unicode/QLVUnicode.h"

// Every scanning operation keeps the same frame: remember the cursor, read
// the character at it, step over blanks, scan with the String's own cursor,
// set the selection, put the cursor back (finish_scan). Loops stop at the
// end of the text, which the stepping operations mark by leaving the
// cursor at the used length; a String that cannot be read counts as ended,
// so that no loop can spin on a cursor that does not move.

namespace {

bool is_ascii_letter(uint32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_digit(uint32_t c) {
  return c >= '0' && c <= '9';
}

// A digit never starts an identifier. Outside C mode a colon may start one, but "-" and "." are
// accepted only from the second character on.
bool is_identifier_start(uint32_t c, bool c_mode) {
  return is_ascii_letter(c) || c == '_' || (!c_mode && c == ':');
}

bool is_identifier_char(uint32_t c, bool c_mode) {
  return is_ascii_letter(c) || is_digit(c) || c == '_' ||
         (!c_mode && (c == '-' || c == '.' || c == ':'));
}

bool is_word_char(uint32_t c) {
  switch (QLVUnicode::get_generic_class(c)) {
    case 0:
    case 1:
    case 2:
    case 6:
    case 7:
    case 8:
    case 17:
    case 18:
      return true;
    default:
      return false;
  }
}

// Folds A to Z only, by adding 32 ('A' 65 becomes 'a' 97); other characters, accented letters
// included, compare exactly even when case is ignored.
uint32_t fold_ascii(uint32_t c, bool case_sensitive) {
  return (!case_sensitive && c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// The bytes of a UTF-8 text, null for every other kind. An ASCII byte there
// is a character of one byte, so the scans step over ASCII runs (blanks,
// identifier characters, quoted values) in place, then read the character
// that ends the run as the character loop would have.
const unsigned char* utf8_bytes(const String& s) {
  return s.get_type() == String::ST_MULTI_BYTE && s.get_encoding() == String::ENC_UTF8
             ? s.get_buffer()
             : nullptr;
}

}  // namespace

ParsedString::~ParsedString() = default;

// ---- Bookkeeping -------------------------------------------------------------

uint32_t ParsedString::position() const {
  // The cursor is negative before the first read, which counts as offset 0, and a cursor past the
  // text counts as its end. The result can therefore serve directly as a selection bound.
  const int32_t cursor = get_cursor();
  if (cursor < 0) return 0;
  const uint32_t pos = static_cast<uint32_t>(cursor);
  return pos < nb_bytes() ? pos : nb_bytes();
}

// The end is clamped before the start, so that start <= end <= used holds whatever is passed: with
// 10 bytes in use, (12, 15) becomes (10, 10). The selector is read, changed and written back so
// that anything else it holds is kept.
void ParsedString::set_selection(uint32_t start, uint32_t end) {
  const uint32_t used = nb_bytes();
  if (end > used) end = used;
  if (start > end) start = end;
  StringSelector s = get_selector();
  s.start = start;
  s.end = end;
  set_selector(s);
}

void ParsedString::select_begin_of_string() {
  set_selection(0, position());
}
void ParsedString::select_end_of_string() {
  set_selection(position(), nb_bytes());
}
void ParsedString::set_start() {
  saved_start_ = position();
}
void ParsedString::set_stop() {
  saved_stop_ = position();
}
void ParsedString::select_set() {
  set_selection(saved_start_, saved_stop_);
}

// The current bounds must be read before set_selection replaces them. Calling this twice gives
// back the first selection as long as the saved bounds lie inside the text.
void ParsedString::select_set_swap() {
  const uint32_t start = get_selection_start();
  const uint32_t stop = get_selection_end();
  set_selection(saved_start_, saved_stop_);
  saved_start_ = start;
  saved_stop_ = stop;
}

// Keeps the raw cursor rather than position(), so that a cursor still before the first character
// is restored as such and not as offset 0.
void ParsedString::save_position() {
  saved_cursor_ = get_cursor();
  saved_char_length_ = get_char_length();
}

void ParsedString::restore_position() {
  set_cursor(saved_cursor_, saved_char_length_);
}

// Puts the cursor on the character that ended the selection, not after it. The next scan starts by
// looking at that character again, so a delimiter is not lost; after a quoted value this is the
// closing quote.
void ParsedString::continuer() {
  set_cursor(static_cast<int32_t>(get_selection_end()), 0);
}
void ParsedString::comeback() {
  set_cursor(static_cast<int32_t>(get_selection_start()), 0);
}

// ---- Reading helpers ---------------------------------------------------------

bool ParsedString::at_end() const {
  if (get_type() == ST_NONE) return true;
  const int32_t cursor = get_cursor();
  // A cursor before the first character is at the end only if there is no text at all.
  if (cursor < 0) return nb_bytes() == 0;
  return static_cast<uint32_t>(cursor) >= nb_bytes();
}

// Steps onto the first character if nothing has been read yet, and otherwise rereads the one at
// the cursor. The reread does not go through line, so a line feed that ended the previous token is
// not counted a second time.
uint32_t ParsedString::first_char(uint32_t* line) {
  if (get_type() == ST_NONE) return 0;
  return get_cursor() < 0 ? read_next_char(line) : read_current_char();
}

uint32_t ParsedString::first_nonblank(uint32_t* line) {
  uint32_t ch = first_char(line);
  const unsigned char* b = utf8_bytes(*this);
  if (b && !at_end() && is_blank_char(ch) && get_cursor() >= 0) {
    // The blank at the cursor was counted when it was read; the blanks
    // after it are counted here, the character after them when read.
    const uint32_t used = nb_bytes();
    uint32_t p = static_cast<uint32_t>(get_cursor()) + 1;
    uint32_t lines = 0;
    for (; p < used && is_blank_char(b[p]); ++p) lines += b[p] == 10;
    if (line) *line += lines;
    // The cursor goes on the last blank, one byte long, so that the ordinary read steps onto what
    // follows and deals with a multi-byte character or the end of the text. With two spaces, a
    // line feed, a space and "x", and the cursor at 0, p stops at 4, one line is added, the cursor
    // is set to 3 and the read lands on "x".
    set_cursor(static_cast<int32_t>(p - 1), 1);
    return read_next_char(line);
  }
  while (!at_end() && is_blank_char(ch)) ch = read_next_char(line);
  return ch;
}

// The end of the text has to be tested before the cursor is put back, since afterwards at_end()
// would describe the old place. With clear_at_end, the status is reset only when a token was
// actually selected, so a scan that ran to the end with an empty selection keeps its status.
void ParsedString::finish_scan(int32_t cursor, uint8_t char_length, bool clear_at_end) {
  const bool ended = at_end();
  set_cursor(cursor, char_length);
  if (clear_at_end && ended && !selected_empty()) reset_ok();
}

// ---- Scanning ----------------------------------------------------------------

bool ParsedString::skip_blanks(uint32_t* line) {
  first_nonblank(line);
  return false;
}

// If the first nonblank character cannot start an identifier, the selection is empty and sits at
// that character.
void ParsedString::select_next_identifier(uint32_t* line, bool c_mode) {
  const int32_t cursor = get_cursor();
  const uint8_t length = get_char_length();
  uint32_t ch = first_nonblank(line);
  const uint32_t start = position();
  if (!at_end() && is_identifier_start(ch, c_mode)) {
    if (const unsigned char* b = utf8_bytes(*this)) {
      const uint32_t used = nb_bytes();
      // The start character is known to be ASCII, hence one byte, so the run continues at start +
      // 1. No line feed can be among identifier characters, so there are no lines to add here.
      uint32_t p = start + 1;
      while (p < used && is_identifier_char(b[p], c_mode)) ++p;
      set_cursor(static_cast<int32_t>(p - 1), 1);
    }
    // The body runs at least once because the cursor is still on an accepted character: the start,
    // or the last one of the run above.
    do ch = read_next_char(line);
    while (!at_end() && is_identifier_char(ch, c_mode));
  }
  set_selection(start, position());
  finish_scan(cursor, length, true);
}

void ParsedString::select_next_number(uint32_t* line) {
  const int32_t cursor = get_cursor();
  const uint8_t length = get_char_length();
  uint32_t ch = first_nonblank(line);
  const uint32_t start = position();
  while (!at_end() && is_digit(ch)) ch = read_next_char(line);
  set_selection(start, position());
  finish_scan(cursor, length, true);
}

// Blanks between the sign and the digits become part of the selection: "- 12" is selected as all
// four bytes. A sign without digits is still selected, so a nonempty selection does not prove that
// there is a number.
void ParsedString::select_next_signed_number(uint32_t* line) {
  const int32_t cursor = get_cursor();
  const uint8_t length = get_char_length();
  uint32_t ch = first_nonblank(line);
  const uint32_t start = position();
  if (!at_end() && (ch == '+' || ch == '-')) {
    ch = read_next_char(line);
    while (!at_end() && is_blank_char(ch)) ch = read_next_char(line);
  }
  while (!at_end() && is_digit(ch)) ch = read_next_char(line);
  set_selection(start, position());
  finish_scan(cursor, length, true);
}

void ParsedString::select_next_nonblank(uint32_t* line) {
  const int32_t cursor = get_cursor();
  const uint8_t length = get_char_length();
  uint32_t ch = first_nonblank(line);
  const uint32_t start = position();
  while (!at_end() && !is_blank_char(ch)) ch = read_next_char(line);
  set_selection(start, position());
  finish_scan(cursor, length, true);
}

// Selects what lies between the quotes, without them. If the next nonblank character is not a
// quote the selection is left as it was, so the caller cannot take an unchanged selection for a
// new result.
void ParsedString::select_next_c_string(uint32_t* line) {
  const int32_t cursor = get_cursor();
  const uint8_t length = get_char_length();
  const uint32_t quote = first_nonblank(line);
  if (!at_end() && (quote == '"' || quote == '\'')) {
    uint32_t ch = read_next_char(line);
    const uint32_t start = position();
    while (!at_end() && ch != quote) {
      // The character after a backslash is passed over unexamined, so an escaped quote does not
      // end the string and an escaped backslash does not escape what follows it. The backslashes
      // stay in the selection.
      if (ch == '\\') {
        read_next_char(line);
        if (at_end()) break;
      }
      ch = read_next_char(line);
    }
    // A string that is never closed gives an empty selection at the end of the text rather than
    // the partial value.
    if (at_end()) {
      set_selection(nb_bytes(), nb_bytes());
    } else {
      set_selection(start, position());
    }
  }
  finish_scan(cursor, length, false);
}

// Selects a value as found in a tag: quoted, without its quotes, or bare up to a blank or ">".
// Backslashes have no meaning here, and ">" ends even a quoted value, so a missing closing quote
// does not swallow the text after the tag.
void ParsedString::select_next_expression(uint32_t* line) {
  const int32_t cursor = get_cursor();
  const uint8_t length = get_char_length();
  uint32_t ch = first_nonblank(line);
  if (!at_end() && (ch == '"' || ch == '\'')) {
    const uint32_t quote = ch;
    ch = read_next_char(line);
    const uint32_t start = position();
    const unsigned char* b = utf8_bytes(*this);
    // The character at start is passed over by the run without a further test, so it must already
    // be known to be ASCII and not a terminator. Its own line feed was counted when it was read,
    // which is why the count begins at start + 1.
    if (b && !at_end() && ch < 0x80 && ch != quote && ch != '>') {
      // The ASCII run of the value in place; its line feeds are counted.
      const uint32_t used = nb_bytes();
      uint32_t p = start + 1;
      uint32_t lines = 0;
      for (; p < used && b[p] < 0x80 && b[p] != quote && b[p] != '>'; ++p) lines += b[p] == 10;
      if (line) *line += lines;
      set_cursor(static_cast<int32_t>(p - 1), 1);
      ch = read_next_char(line);
    }
    while (!at_end() && ch != quote && ch != '>') ch = read_next_char(line);
    if (at_end()) {
      set_selection(nb_bytes(), nb_bytes());
    } else {
      set_selection(start, position());
    }
  } else {
    const uint32_t start = position();
    while (!at_end() && !is_blank_char(ch) && ch != '>') ch = read_next_char(line);
    set_selection(start, position());
  }
  finish_scan(cursor, length, false);
}

// Entered with the cursor on the opening quote. Normally leaves it on the character after the
// closing one, or at the end of the text if the quote is never closed. Mode 1 knows no backslash
// escapes and lets ">" end the value; the other mode honours backslashes and does not stop at ">".
void ParsedString::skip_quoted(uint32_t quote, int quote_mode) {
  uint32_t ch = read_next_char();
  if (quote_mode == 1) {
    while (!at_end() && ch != quote && ch != '>') ch = read_next_char();
    // A ">" ends the value without being part of it: it is examined next.
    if (!at_end() && ch == quote) read_next_char();
    return;
  }
  while (!at_end() && ch != quote) {
    if (ch == '\\') {
      read_next_char();
      if (at_end()) return;
    }
    ch = read_next_char();
  }
  if (!at_end()) read_next_char();
}

// Returns true when the closing bracket was not found. The scan starts inside the bracket, so
// depth begins at 1 for an opening one already passed: in "a(b)c)" the depth goes 2, 1, 0 and
// "a(b)c" is selected. A quote_mode below 0 gives quotes no special treatment.
bool ParsedString::bracketed(uint32_t open, uint32_t close, int quote_mode, bool stop_at_open) {
  const int32_t cursor = get_cursor();
  const uint8_t length = get_char_length();
  uint32_t ch = first_nonblank(nullptr);
  const uint32_t start = position();
  uint32_t previous = start;
  uint32_t depth = 1;
  bool not_found = true;
  while (!at_end()) {
    if (quote_mode >= 0 && (ch == '"' || ch == '\'')) {
      previous = position();
      skip_quoted(ch, quote_mode);
      // skip_quoted has already moved to the next character to examine, so it is reread instead of
      // stepped over; otherwise a bracket right after a quote would be missed.
      ch = read_current_char();
      continue;
    }
    // The closing bracket is tested first, so if open and close are the same character it closes
    // and never nests.
    if (ch == close) {
      if (--depth == 0) {
        set_selection(start, position());
        not_found = false;
        break;
      }
    } else if (ch == open) {
      // Gives up at a nested opening bracket and reports not found. The empty selection marks the
      // item examined just before that bracket: for "ab(" it is at offset 1, on "b".
      if (stop_at_open) {
        set_selection(previous, previous);
        break;
      }
      ++depth;
    }
    previous = position();
    ch = read_next_char();
  }
  // Running out of text puts an empty selection at its end, which tells this case from a stop at a
  // nested opening bracket.
  if (not_found && at_end()) set_selection(nb_bytes(), nb_bytes());
  set_cursor(cursor, length);
  return not_found;
}

bool ParsedString::select_bracketed(uint32_t open, uint32_t close, bool stop_at_open) {
  return bracketed(open, close, -1, stop_at_open);
}

bool ParsedString::select_bracketed_shielded(uint32_t open, uint32_t close, int quote_mode,
                                             bool stop_at_open) {
  // Each mode other than 1 becomes 0, so a caller cannot switch the shielding off through this
  // function by passing a negative value.
  return bracketed(open, close, quote_mode == 1 ? 1 : 0, stop_at_open);
}

void ParsedString::select_next_latin_word(bool entities, uint32_t* line) {
  const int32_t cursor = get_cursor();
  const uint8_t length = get_char_length();
  uint32_t ch = first_char(line);
  while (!at_end() && !is_word_char(ch) && !(entities && ch == '&')) ch = read_next_char(line);
  // Without a word the selection is empty at the old cursor, not at the end of the text, so
  // continuer does not move past the text just searched.
  if (at_end()) {
    const uint32_t here = cursor < 0 ? 0 : static_cast<uint32_t>(cursor);
    set_selection(here, here);
    finish_scan(cursor, length, false);
    return;
  }
  const uint32_t start = position();
  bool in_entity = false;
  while (!at_end()) {
    if (entities && ch == '&') {
      // After "&" the characters "#" and ";" are accepted as part of the word. "#" keeps the
      // entity open and ";" closes it, so a second ";" in a row ends the word.
      in_entity = true;
    } else if (entities && in_entity && (ch == '#' || ch == ';')) {
      in_entity = ch == '#';
    } else if (!is_word_char(ch)) {
      break;
    }
    ch = read_next_char(line);
  }
  set_selection(start, position());
  finish_scan(cursor, length, true);
}

// ---- Text outside markup -----------------------------------------------------

void ParsedString::html_filter_notags(String& out) {
  // States of the tag filter. "<!--" has to be seen in full to enter kComment; "<!" or "<!-"
  // followed by something else is an ordinary tag, which the next ">" ends.
  enum State { kText, kOpen, kBang, kBangDash, kComment, kCommentDash, kCommentDashes, kTag };
  out.reuse();
  out.set_encoding(get_encoding());
  const uint32_t sel_start = get_selection_start();
  const uint32_t sel_end = get_selection_end();
  // Appends text[from, to) through the selection, then puts it back.
  auto append_run = [&](uint32_t from, uint32_t to) {
    // The append takes the selected part of this String, so the selection is borrowed for each run
    // and must be put back before the caller sees it.
    if (from >= to) return;
    set_selection(from, to);
    out += *this;
    set_selection(sel_start, sel_end);
  };

  set_cursor(static_cast<int32_t>(sel_start), 0);
  reset_warning_ok();
  State state = kText;
  uint32_t run_start = sel_start;
  bool run_pending = false;  // a tag just ended: the next character starts a run
  uint32_t ch = sel_start < sel_end ? read_current_char() : 0;
  while (!at_end() && position() < sel_end) {
    const uint32_t pos = position();
    // The start of a run is set only once the cursor has reached the character after the tag. In
    // "a<b>c" the run 0 to 1 is appended at "<", ">" marks a run as pending, and "c" starts the
    // next one at 4.
    if (run_pending) {
      run_start = pos;
      run_pending = false;
    }
    bool tag_ends = false;
    switch (state) {
      case kText:
        if (ch == '<') {
          append_run(run_start, pos);
          state = kOpen;
        }
        break;
      case kOpen:
        tag_ends = ch == '>';
        state = ch == '!' ? kBang : kTag;
        break;
      case kBang:
        tag_ends = ch == '>';
        state = ch == '-' ? kBangDash : kTag;
        break;
      case kBangDash:
        tag_ends = ch == '>';
        state = ch == '-' ? kComment : kTag;
        break;
      // A ">" inside a comment does not end it; only two dashes followed by ">" do.
      case kComment:
        if (ch == '-') state = kCommentDash;
        break;
      case kCommentDash:
        state = ch == '-' ? kCommentDashes : kComment;
        break;
      case kCommentDashes:
        tag_ends = ch == '>';
        // Further dashes keep the state, so "--->" closes a comment too.
        if (ch != '-' && ch != '>') state = kComment;
        break;
      case kTag:
        tag_ends = ch == '>';
        break;
    }
    if (tag_ends) {
      state = kText;
      run_pending = true;
    }
    ch = read_next_char();
  }
  // Text after the last tag has no "<" to trigger its append, so it is added here. A tag or
  // comment still open when the selection ends is dropped from its "<" on.
  if (state == kText && !run_pending) {
    const uint32_t end = position() < sel_end ? position() : sel_end;
    append_run(run_start, end);
  }
  out.select_all();
  // When no text is left outside the tags, this String's own selection is collapsed to its start.
  if (out.is_empty()) set_selection(sel_start, sel_start);
  reset_warning_ok();
}

// ---- Wildcard search ---------------------------------------------------------

namespace {

// One character of a String read at a byte offset; `next` receives the
// offset of the character after it.
uint32_t char_at(const String& s, uint32_t pos, uint32_t& next) {
  Error ignored;
  uint8_t length = 0;
  const uint32_t value = s.read_current_char(static_cast<int32_t>(pos), length, ignored);
  int32_t step = static_cast<int32_t>(pos);
  length = 0;
  s.read_next_char(nullptr, step, length, ignored);
  // If the step does not advance, the next offset is the end of the text, so loops built on this
  // function always finish. The offset is taken by value, so a caller may pass the same variable
  // for pos and next.
  next = static_cast<uint32_t>(step) > pos ? static_cast<uint32_t>(step) : s.nb_bytes();
  return value;
}

// kAny and kHash both match any one character; kHash also records it for the caller.
enum class WildKind { kLiteral, kAny, kHash, kStar };

struct WildToken {
  WildKind kind;
  uint32_t value;  // literal character (folded)
  uint32_t next;   // pattern offset after the token
};

WildToken wild_token(const String& pattern, uint32_t pos, uint32_t end, bool case_sensitive) {
  uint32_t next = 0;
  const uint32_t c = char_at(pattern, pos, next);
  switch (c) {
    case '?':
      return {WildKind::kAny, 0, next};
    case '#':
      return {WildKind::kHash, 0, next};
    case '*':
      return {WildKind::kStar, 0, next};
    case '\\':
      // A backslash makes the next pattern character literal, so "\*" matches a star. One that
      // ends the pattern stands for itself.
      if (next < end) {
        uint32_t after = 0;
        const uint32_t escaped = char_at(pattern, next, after);
        return {WildKind::kLiteral, fold_ascii(escaped, case_sensitive), after};
      }
      return {WildKind::kLiteral, '\\', next};
    default:
      return {WildKind::kLiteral, fold_ascii(c, case_sensitive), next};
  }
}

// Matches the pattern [pattern_start, pattern_end) against the subject from
// offset `from`. Stars take as few characters as possible, a star that ends
// the pattern exactly one; only the latest star is a choice point, which is
// enough for "as short as possible" since any longer run of an earlier star
// can be taken by the later one. On success `end` is the end of the match.
bool wild_match_at(const String& subject, uint32_t from, const String& pattern,
                   uint32_t pattern_start, uint32_t pattern_end, bool case_sensitive, uint32_t& end,
                   uint32_t& hash_char) {
  const uint32_t used = subject.nb_bytes();
  uint32_t sp = from;
  uint32_t pp = pattern_start;
  bool star = false;        // a star is pending as choice point
  bool after_star = false;  // the last pattern step was a star
  uint32_t star_pp = 0, star_sp = 0, star_hash = 0;
  uint32_t hash = 0;
  for (;;) {
    if (pp >= pattern_end) {
      if (!after_star) break;
      if (sp >= used) return false;  // a final star needs one character
      char_at(subject, sp, sp);
      break;
    }
    const WildToken token = wild_token(pattern, pp, pattern_end, case_sensitive);
    if (token.kind == WildKind::kStar) {
      pp = token.next;
      star = after_star = true;
      // Records the retry point with the star taking nothing yet: "a*c" matches "ac". On "abcc"
      // the "c" fails against "b", the star takes "b", and the match ends at offset 3 with "abc".
      star_pp = pp;
      star_sp = sp;
      star_hash = hash;
      continue;
    }
    // No retry is needed when the subject runs out: each remaining non-star token needs one
    // character, and a longer star would leave even fewer.
    if (sp >= used) return false;
    uint32_t next = 0;
    const uint32_t c = char_at(subject, sp, next);
    const bool matches =
        token.kind != WildKind::kLiteral || fold_ascii(c, case_sensitive) == token.value;
    if (matches) {
      if (token.kind == WildKind::kHash) hash = c;
      sp = next;
      pp = token.next;
      after_star = false;
      continue;
    }
    if (!star || star_sp >= used) return false;
    char_at(subject, star_sp, star_sp);  // the star takes one more character
    sp = star_sp;
    pp = star_pp;
    // A character recorded by "#" in the failed attempt must not survive. For "*#x" on "abx", "#"
    // first records "a"; after the retry it records "b", which is the result.
    hash = star_hash;
    after_star = true;
  }
  end = sp;
  hash_char = hash;
  return true;
}

}  // namespace

// The leftmost start that matches wins. The result is the character matched by the last "#",
// narrowed to 16 bits, and is 0 both for no match and for a match without "#", so callers tell
// these apart by whether the selection is empty. If either String is not ok the selection is left
// unchanged.
uint16_t ParsedString::select_next_wild(String& pattern, bool case_sensitive) {
  if (!is_ok() || !pattern.is_ok()) return 0;
  const int32_t cursor = get_cursor();
  const uint32_t from = cursor < 0 ? 0 : static_cast<uint32_t>(cursor);
  const uint32_t pattern_start = pattern.get_selection_start();
  const uint32_t pattern_end = pattern.get_selection_end();
  const uint32_t used = nb_bytes();
  if (get_type() == ST_NONE || pattern.get_type() == ST_NONE || from >= used ||
      pattern_start >= pattern_end || pattern_start >= pattern.nb_bytes()) {
    set_selection(0, 0);
    return 0;
  }
  for (uint32_t start = from; start < used; char_at(*this, start, start)) {
    uint32_t end = 0;
    uint32_t hash = 0;
    if (wild_match_at(*this, start, pattern, pattern_start, pattern_end, case_sensitive, end,
                      hash)) {
      set_selection(start, end);
      if (start < end) reset_warning_ok();
      pattern.reset_warning_ok();
      return static_cast<uint16_t>(hash);
    }
  }
  // With no match the empty selection sits at the offset where the search began, whereas unusable
  // arguments put it at 0.
  set_selection(from, from);
  pattern.reset_warning_ok();
  return 0;
}
