// Small text utilities of the base library: copies, comparison, the CJK
// test and the pieces of '/'-separated paths.
//
// Texts are NUL-terminated UTF-8. Arrays returned here are allocated with
// new[] and belong to the caller, who frees them with delete[]. Nothing
// throws; null inputs are handled as each function says.
#pragma once

#include "ZTM/Foundation/UString.h"

namespace ZTM {
namespace FoundationInternal {

// A new copy of `text`; a one-byte empty text for null. Null only when no
// memory is left.
char* strDuplicate(const char* text);

// Copies n bytes of src (when src is not null and n > 0) and writes the
// terminator at dst[n]; does nothing when dst is null. dst holds n + 1 bytes.
void copyContent(char* dst, const char* src, unsigned long n);

// strlen; 0 for null.
unsigned long getLength(const char* text);

// Compares two texts. False when either is null. length -1 compares the
// whole texts; another negative length is false; otherwise true only when
// both texts hold at least `length` bytes and those bytes match. Without
// caseSensitive, ASCII letters compare regardless of case.
bool isEqual(const char* a, const char* b, int length, bool caseSensitive);

// Whether the first character of the text is in the CJK set (ideographs,
// kana, hangul, CJK punctuation and full-width forms, and the quotation
// marks U+00AB, U+00BB, U+2018, U+2019, U+201C, U+201D). False for null or
// empty text, and for a text that starts inside a character.
bool isIdeographicWord(const char* text);

// For a directory path with a trailing '/': its last component (/a/b/
// gives b, b/ gives b); empty for a path of one byte or less or without '/'.
Foundation::UString extractDirectoryName(Foundation::UString path);
// For the same kind of path: everything up to and including the '/' before
// the last component (/a/b/ gives /a/, /a/ gives /); empty when there is none.
Foundation::UString extractParentDirectory(Foundation::UString path);
// The text after the last '/', cut before its first '.'
// (/x/archive.tar.gz gives archive); empty when that text is empty or
// begins with '.', and for a path of one byte or less.
Foundation::UString extractFileName(Foundation::UString path);

}  // namespace FoundationInternal
}  // namespace ZTM
