// Text helpers of the dictionary markup handlers: attribute and element
// texts are handled as UTF-8 bytes (trim, split, compare, lower-case) and
// converted to the index code page only when handed to the index builders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Unicode/String.h"

// The text's bytes in UTF-8 (a text without encoding is taken as it is).
std::string f_dictionary_utf8(const String& text);
// A String over UTF-8 bytes.
String f_dictionary_string(const std::string& utf8);
// The UTF-8 text converted to the code page (65001: unchanged).
std::string f_dictionary_bytes(const std::string& utf8, uint32_t code_page);
// The same as a String labelled with the code page.
String f_dictionary_string_in(const std::string& utf8, uint32_t code_page);
// Tab, line feed, carriage return and space removed at both ends.
std::string f_dictionary_trim(const std::string& text);
// Only those four blanks (or nothing).
bool f_dictionary_is_blank(const std::string& text);
// "yes", ASCII case ignored.
bool f_dictionary_is_yes(const std::string& text);
// Equal ignoring ASCII case.
bool f_dictionary_equal_nocase(const std::string& a, const char* b);
// A-Z lowered in place.
void f_dictionary_lower_ascii(std::string& text);
// The pieces between commas, each trimmed; empty pieces dropped.
std::vector<std::string> f_dictionary_split_commas(const std::string& text);
// Leading base-10 digits as a number (0 without any); only the low byte is
// kept by the callers.
uint32_t f_dictionary_number(const std::string& text);
