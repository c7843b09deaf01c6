// A String used as a scanner.
//
// The markup parser, the XSL request parser, the escaping functions and the
// date parser read their input through ParsedString. Each scanning operation
// looks ahead from the cursor, skips blanks (tab, line feed, carriage
// return, space), sets the selection to the next token of its kind and puts
// the cursor back where it was; the caller then moves the cursor past the
// token (continuer) or to its start (comeback). A saved selection and a
// saved cursor let the caller mark places and return to them.
//
// Positions are byte offsets of the String; a selection runs from its start
// (inclusive) to its end (exclusive); cursor -1 is before the first
// character. Reading goes through the String's stepping operations: running
// off the end stores the end-of-text warning and yields 0. The scanning
// operations that say so clear the error and warning codes (reset_ok) when
// their scan ended at the end of the text with a non-empty selection, so
// that a token ending there still counts as found.
//
// Failure: nothing here records an error of its own; a String without an
// encoding (type ST_NONE) cannot be read and every scan of it ends at once.
//
// Thread safety: none; a ParsedString is used by one thread at a time.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class ParsedString : public String {
 public:
  using String::String;
  ParsedString() = default;
  // Copies the other's selected bytes (String::copy); saved marks start at 0.
  explicit ParsedString(const String& other) : String(other) {}
  ParsedString(const ParsedString&) = default;
  ParsedString& operator=(const ParsedString&) = default;
  ~ParsedString() override;

  // ---- Selection and cursor bookkeeping (no reading) ------------------------

  // Selection = 0 to the cursor (0 when the cursor is -1).
  void select_begin_of_string();
  // Selection = the cursor (0 when -1) to the used length.
  void select_end_of_string();
  // Saved start / saved stop = the cursor (0 when -1).
  void set_start();
  void set_stop();
  // Selection = saved start to saved stop (clamped to the text).
  void select_set();
  // Exchanges the selection with the saved start and stop.
  void select_set_swap();
  // Saves / restores the cursor and character length.
  void save_position();
  void restore_position();
  // Cursor = selection end / selection start; character length 0 (unknown).
  void continuer();
  void comeback();

  uint32_t get_saved_start() const { return saved_start_; }
  uint32_t get_saved_stop() const { return saved_stop_; }

  // ---- Scanning --------------------------------------------------------------
  // Each takes an optional line counter, raised for every line feed that a
  // step passes over. Unless said otherwise, the cursor is left where it was.

  // Moves the cursor over blanks, starting with the character at the cursor
  // (the first one when the cursor is -1); it stays on the first non-blank
  // character or at the end. Returns false.
  bool skip_blanks(uint32_t* line = nullptr);

  // The run of A-Z, a-z, digits and "_" (and, without c_mode, "-", "." and
  // ":") that starts at the first non-blank character, when that is a
  // letter, "_" or (without c_mode) ":"; else an empty selection there.
  // Clears the codes at the end of the text.
  void select_next_identifier(uint32_t* line = nullptr, bool c_mode = false);
  void select_next_c_identifier(uint32_t* line = nullptr) { select_next_identifier(line, true); }
  // The run of digits 0-9 at the first non-blank character (may be empty).
  // Clears the codes at the end of the text.
  void select_next_number(uint32_t* line = nullptr);
  // An optional "+" or "-", blanks, then digits, all of it selected. Clears
  // the codes at the end of the text.
  void select_next_signed_number(uint32_t* line = nullptr);
  // The run of non-blank characters at the first non-blank character. Clears
  // the codes at the end of the text.
  void select_next_nonblank(uint32_t* line = nullptr);
  // When the first non-blank character is a double quote or an apostrophe:
  // the text after it up to the next equal quote, a backslash taking the
  // character after it into the text; empty at the end when the quote is
  // not closed. Otherwise the selection is not changed.
  void select_next_c_string(uint32_t* line = nullptr);
  // An attribute-value-like token: after a double quote or an apostrophe,
  // the text up to the next equal quote or ">" (empty at the end when the
  // text ends first); otherwise the run up to a blank, ">" or the end.
  void select_next_expression(uint32_t* line = nullptr);

  // From the first non-blank character (examined too), counts brackets from
  // depth 1: open adds 1 (without stop_at_open), close takes 1. At depth 0
  // the selection is the first non-blank character up to the closing one
  // (excluded) and the result is false. When the text ends first, or
  // (stop_at_open) an open character is met, the selection is empty (at the
  // end, resp. at the character before that open character) and the result
  // is true: true means "not found".
  bool select_bracketed(uint32_t open, uint32_t close, bool stop_at_open);
  // The same, but a double-quoted or apostrophe-quoted string is skipped as
  // a whole: quote_mode 1 as select_next_expression ends it (at the equal
  // quote, or before a ">"), any other mode as select_next_c_string does.
  bool select_bracketed_shielded(uint32_t open, uint32_t close, int quote_mode, bool stop_at_open);

  // Skips characters that are not word characters (stopping also at "&"
  // when entities is set), then selects the run of word characters:
  // letters, digits and their relatives by the generic character class
  // (0-2, 6-8, 17, 18). With entities, "&" is part of the word and, after
  // it, "#" and ";" too (";" ends that entity). Without any word character
  // the selection is empty at the starting cursor (0 when -1). Clears the
  // codes at the end of the text.
  void select_next_latin_word(bool entities, uint32_t* line = nullptr);

  // Empties out, labels it with this String's encoding and appends the text
  // of the selection that lies outside tags and comments (entities are not
  // decoded; an unfinished tag or comment at the end is dropped). out ends
  // wholly selected. When out is empty, the selection becomes empty at its
  // start; otherwise it is kept and the cursor is left at the end of the
  // walk. The warning code is cleared.
  void html_filter_notags(String& out);

  // Searches the text from the cursor for the pattern's selected text and
  // selects the first match. Pattern characters: "?" any one character;
  // "#" any one character, which becomes the result; "*" a run of
  // characters, as short as possible (one ending the pattern takes exactly
  // one character); "\" makes the next pattern character ordinary. Unless
  // case_sensitive, A-Z and a-z compare alike. Returns the character matched
  // by the last "#" (its low 16 bits), 0 when there is none or nothing
  // matched. No match: the selection becomes empty at the cursor (0 when
  // -1). Either String holding an error code: 0, nothing changes. Both
  // cursors are left as they were; the subject's warning code is cleared
  // when the selection is not empty, the pattern's always.
  uint16_t select_next_wild(String& pattern, bool case_sensitive);

 private:
  // Reads the character at the cursor (stepping to the first one when the
  // cursor is -1).
  uint32_t first_char(uint32_t* line);
  // Skips blanks from the cursor; returns the first non-blank character.
  uint32_t first_nonblank(uint32_t* line);
  // True when the cursor is at the end of the text, or the text cannot be
  // read at all.
  bool at_end() const;
  // Byte offset of the cursor (the used length at the end, 0 for -1).
  uint32_t position() const;
  void set_selection(uint32_t start, uint32_t end);
  // Ends a scan: puts the cursor back and clears the codes when the scan
  // reached the end of the text and selected something.
  void finish_scan(int32_t cursor, uint8_t char_length, bool clear_at_end);
  bool bracketed(uint32_t open, uint32_t close, int quote_mode, bool stop_at_open);
  // Steps over a quoted string whose opening quote is the current character;
  // leaves the cursor on the character to examine next.
  void skip_quoted(uint32_t quote, int quote_mode);

  uint32_t saved_start_ = 0;
  uint32_t saved_stop_ = 0;
  int32_t saved_cursor_ = -1;
  uint8_t saved_char_length_ = 1;
};
