// Script calls into the template page: formatted into bounded buffers with
// numbers printed under the "POSIX" numeric locale (a decimal point
// whatever the user's locale), and text arguments written as single-quoted
// script string literals.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// Formats into buffer (size bytes, always NUL-terminated); false when the
// text did not fit (the buffer then holds nothing usable).
bool fixedScript_format(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
bool fixedScript_vformat(char* buffer, size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
// text with quote, backslash and line-end characters escaped for a
// single-quoted script string ("" for null).
std::string fixedScript_escape(const char* text);
