// Copies a UTF-8 message text into a caller's UTF-16 buffer, as the XML
// libraries' message loaders hand texts back.
#pragma once

#include <cstddef>

// Converts `text` (zero-terminated UTF-8) to UTF-16 in host byte order. When
// its length in units is below `capacity`, copies it into `buffer` with a
// zero unit behind it and returns true; otherwise (null text, conversion
// failure, too long) returns false and leaves the buffer unchanged.
[[nodiscard]] bool copy_utf16_message(const char* text, char16_t* buffer, std::size_t capacity);
