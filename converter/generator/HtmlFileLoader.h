// Loading one source file for the builds: read (through a file resolver),
// encoding checked and converted, cleaned.
//
// Thread safety: no state; the package build calls it from its one
// pre-processing thread.
#pragma once

#include <cstdint>

#include "Unicode/String.h"

class FileResolver;

// Reads the file at path into text (through resolver when one is given),
// checks and converts its encoding to code_page (-1 keeps the source's) and
// cleans HTML, XHTML, XML and ASP sources (cleaner_mode 0 balanced, else
// plain; hyphenation with the language when hyphenate is set). Returns 0,
// 3011 when the file cannot be read, or another error code. (The
// pre-processing queue keeps three values and a flag beside the text; the
// loader's answer is the text and the code.)
[[nodiscard]] int32_t f_load_html_file(const String& path, String& text, int32_t code_page,
                                       FileResolver* resolver, bool cleaner_mode,
                                       uint16_t hyphenation_language, uint8_t hyphenate);
