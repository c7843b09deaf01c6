// Token readers and escaping of CSS text, for the CSS engine and for the
// source packer's reference scanner.
//
// The readers work on a String with a cursor and a selection (byte offsets);
// a range is a StringSelector (start, end, cursor) over such a text.
//
// Thread safety: no state.
#pragma once

#include <cstdint>

#include "Foundation/CombStorage.h"
#include "Unicode/String.h"

// Resolves CSS backslash escapes into out; 0, surrogates and values above
// U+10FFFF become U+FFFD. True when out's Error state is clear.
bool f_css_unescape(const String& text, String& out);
// Escapes what CSS needs escaped into out. True when out's Error state is
// clear.
bool f_css_escape(const String& text, String& out);

// Advances the cursor to the next occurrence of character not preceded by
// a backslash, or to the next ";", whichever comes first; true unless the
// end of the text was reached.
bool f_css_skip_to(String& text, uint32_t character);
// Trims blanks; a leading quote is dropped with the same quote in last
// position; trims again. True when the result is not empty and a quoted
// text was closed.
bool f_css_unquote(String& text);
// Trims; unless already_stripped, a text starting with a quote keeps what
// lies up to the next unescaped same quote (or ";"), trimmed. False when
// no closing quote was found.
bool f_css_strip_quotes(String& text, bool already_stripped);
// Steps over one character and any comments, then reads "url(" (ASCII case
// ignored) and its content up to ")", or a bare quoted string. range (may
// be null) covers the content; quoted (may be null) tells a bare string;
// line_counter (may be null) counts line feeds. False when "url(" is
// misspelt or a closing quote or ")" is missing.
bool f_css_read_url(String& text, StringSelector* range, bool* quoted, uint32_t* line_counter);
// Checks that the text at range's cursor starts with name (ASCII case
// ignored), finds closing, appends the inner part to ranges split at
// separator (0: no split) and leaves range's start and cursor after the
// closing character. False when the name does not match or closing is
// missing.
bool f_css_read_function(String& text, StringSelector& range, const String& name, uint32_t closing,
                         CombStorage<StringSelector>& ranges, uint32_t separator);
// Appends the ranges of text's selection split at separator (the whole
// selection when separator is 0).
void f_css_split_range(CombStorage<StringSelector>& ranges, const String& text, uint32_t separator);
// out := the range of text with its quotes stripped; true when well formed.
bool f_css_range_text(String& out, const String& text, const StringSelector& range);
