// Conversions between the base library's texts: UTF-8 (also the native
// text, "UtfChar"), UTF-16 (16-bit units) and UTF-32 (32-bit units), each
// ended by a 0 unit; and between texts and numbers.
//
// Every text function returns a new, terminated array that the caller
// frees with delete[]; a null input gives an empty result, a text that
// cannot be converted gives an empty result (never a partial one, except
// that UTF-32 to UTF-8 stops before a unit above 0x7FFFFFFF), and null is
// returned only when no memory is left. UTF-8 input is read leniently: its
// validity is not checked.
//
// Number functions follow the rules of standard string-stream extraction
// and insertion, implemented by locale-independent routines.
#pragma once

#include "ZTM/Foundation/UString.h"

namespace ZTM {
namespace FoundationInternal {

char* utfCharToUtf8(const char* text);
char* utf8ToUtfChar(const char* text);

unsigned short* utf8ToUtf16(const char* text);
unsigned short* utfCharToUtf16(const char* text);
char* utf16ToUtf8(const unsigned short* text);
char* utf16ToUtfChar(const unsigned short* text);
unsigned short* utf32ToUtf16(const unsigned int* text);
char* utf32ToUtf8(const unsigned int* text);

// The UTF-8 encoder behind utf32ToUtf8: values up to 0x7FFFFFFF are written
// in one to six bytes (surrogates like any other value); a value above
// ends the text. With `out` null only counts; otherwise writes the bytes
// and a terminator into `out`, which holds the count + 1 bytes. Returns the
// number of bytes (without the terminator).
unsigned long utf32ToUtf8Internal(const unsigned int* text, char* out);

// Text to number: leading white space is skipped, one sign is accepted,
// and the whole text must be consumed (a trailing space fails). Empty
// text and values out of range fail. `value` is meaningful only on true.
bool utfCharToInt(const char* text, int& value);
bool utfCharToInt64(const char* text, long long& value);
bool utfCharToFloat(const char* text, float& value);

// Number to text, replacing `text`: decimal integers; floats in the general
// format with six significant digits (20 for 20.0, 1.23457e+06).
void intToUString(int value, Foundation::UString& text);
void int64ToUString(long long value, Foundation::UString& text);
void floatToUString(float value, Foundation::UString& text);

}  // namespace FoundationInternal
}  // namespace ZTM
