// Unicode normal forms of names. A name outside ASCII can be written in
// more than one way (é as one code point, or as e and a combining accent):
// archives, packages and file systems each keep the form they were given,
// so two spellings of one file name may differ only by their form. Names
// are compared, and files looked for, in the composed form (NFC).
//
// Thread safety: no state; each String is used by one thread at a time.
#pragma once

#include <string>
#include <string_view>

#include "Unicode/String.h"

// The composed form (NFC) of UTF-8 text. Text that is ASCII, already
// composed, or not well-formed UTF-8 comes back as it is.
std::string f_composed_utf8(std::string_view utf8);

// Replaces s by its selected text in composed form, in s's own encoding,
// wholly selected. Does nothing (and answers false) when the text is
// already composed or cannot be read as Unicode; true when it changed.
bool f_compose_text(String& s);
