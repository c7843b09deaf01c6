// Token readers and escaping of CSS text, for the CSS engine and for the
// source packer's reference scanner.
//
// The readers work on a String with a cursor and a selection (byte offsets);
// a range is a StringSelector (start, end, cursor) over such a text. As in
// String's reading state, the cursor is the position of the current
// character (-1: before the first one) and stepping moves to the next.
// Characters are read in the text's own storage kind, never past its end.
//
// Thread safety: no state.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"

// Copies text into out (same encoding), resolving backslash escapes: an
// escaped line break (LF, CR LF) is dropped and the character after it
// copied as it is; one to six hexadecimal digits give a character (fewer
// than six end at the first other character, a blank after them, or CR
// LF, being consumed); any other escaped character is itself. An escape
// for 0, a surrogate or a value above U+10FFFF gives U+FFFD. A character 0
// ends the copy. True when out's Error state is clear.
[[nodiscard]] bool f_css_unescape(const String& text, String& out);
// Copies text into out keeping ASCII letters, digits, "-", ".", "/" and
// "_"; any other character becomes "\", its code in upper-case hexadecimal
// and, for five digits or fewer, a blank. A character 0 ends the copy.
// True when out's Error state is clear.
[[nodiscard]] bool f_css_escape(const String& text, String& out);

// Steps from the cursor to the next occurrence of character not preceded
// by a backslash, or to the next ";", whichever comes first, and leaves the
// cursor on it; true unless the end of the text was reached.
bool f_css_skip_to(String& text, uint32_t character);
// Trims blanks; a leading quote is dropped with the same quote in last
// position; trims again. True when the result is not empty and a quoted
// text was closed.
bool f_css_unquote(String& text);
// Trims; unless already_stripped, a text starting with a quote keeps what
// lies up to the next unescaped same quote (or ";"), trimmed. False when
// no closing quote was found.
bool f_css_strip_quotes(String& text, bool already_stripped);
// Steps over one character, then blanks and comments, then reads "url("
// (ASCII case ignored) and its content up to ")" (the content may be
// quoted), or a bare quoted string. range (may be null) covers the
// content: for url() from just after "url(" up to the ")", for a string
// the string with its quotes; the cursor is left on the ")" or the closing
// quote. quoted (may be null) tells a bare string; line_counter (may be
// null) counts line feeds. False when "url(" is misspelt or a closing
// quote or ")" is missing.
[[nodiscard]] bool f_css_read_url(String& text, StringSelector* range, bool* quoted,
                                  uint32_t* line_counter);
// Checks that the text at range's cursor starts with name (ASCII case
// ignored), finds closing, appends the inner part to ranges split at
// separator (0: no split) and leaves range's start and cursor after the
// closing character. False when the name does not match or closing is
// missing.
[[nodiscard]] bool f_css_read_function(String& text, StringSelector& range, const String& name,
                                       uint32_t closing, CombStorage<StringSelector>& ranges,
                                       uint32_t separator);
// Appends the ranges of text's selection split at separator (the whole
// selection when separator is 0).
void f_css_split_range(CombStorage<StringSelector>& ranges, const String& text, uint32_t separator);
// out := the range of text with its quotes stripped; true when well formed.
[[nodiscard]] bool f_css_range_text(String& out, const String& text, const StringSelector& range);
