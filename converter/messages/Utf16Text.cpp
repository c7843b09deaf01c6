/*
 * Converts into a local String first, so every failure is found before the caller's buffer is
 * written.
 */
#include "messages/Utf16Text.h"

#include <cstring>

#include "Unicode/String.h"

bool copy_utf16_message(const char* text, char16_t* buffer, std::size_t capacity) {
  if (!text || !buffer) return false;
  String converted;
  const auto size = static_cast<uint32_t>(std::strlen(text));
  if (!converted.copy(text, size, String::ENC_UTF8) || !converted.convert(String::ENC_UTF16))
    return false;
  const std::size_t units = converted.nb_bytes() / sizeof(char16_t);
  // Equality fails too, because the zero unit needs room: four units need a capacity of five.
  if (units >= capacity) return false;
  if (units > 0) std::memcpy(buffer, converted.get_buffer(), units * sizeof(char16_t));
  buffer[units] = u'\0';
  return true;
}
