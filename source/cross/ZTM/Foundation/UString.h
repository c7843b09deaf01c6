// The base library's text: an owned, NUL-terminated UTF-8 string.
//
// The text array is never null while the string lives: an empty string
// holds a one-byte array with 0. The length is computed each time (strlen),
// so a text with an embedded 0 ends there. Every array is allocated with
// new[] and released with delete[]; detach() hands the array to the caller,
// who releases it the same way.
//
// Comparisons are byte-wise and case-sensitive. Nothing here throws on bad
// input: a null text stands for the empty text wherever one is accepted.
// Strings are used by one thread at a time.
#pragma once

#include <iosfwd>

namespace ZTM {
namespace Foundation {

class UString {
 public:
  UString();
  // A copy of the text; null gives the empty string.
  UString(const char* text);  // NOLINT: texts convert to strings implicitly
  // A copy of exactly `length` bytes, terminated; null gives the empty string.
  UString(const char* bytes, unsigned long length);
  UString(const UString& other);
  ~UString();

  UString& operator=(const UString& other);

  // Byte length of the text.
  int getLength() const;
  // The text, valid until the string changes or dies.
  const char* getData() const { return data_; }

  // Hands the text array to the caller (who frees it with delete[]) and
  // leaves the string empty. Null only when no memory is left for the new
  // empty text; the string then keeps its text.
  char* detach();

  // Replaces the text with a copy of `text` (null gives the empty string);
  // nothing happens when `text` is the string's own array.
  void copyFrom(const char* text);
  // Replaces the text with exactly `length` bytes (null gives the empty string).
  void copyFrom(const char* bytes, unsigned long length);

  // Appends `other`; a string may be appended to itself.
  void concat(const UString& other);

  // Prefix tests: an empty prefix always matches, a null one never does.
  bool startsWith(const char* prefix) const;
  bool startsWith(const UString& prefix) const;

  // Whole-text comparisons; a null text equals nothing.
  bool operator==(const char* text) const;
  bool operator==(const UString& other) const;
  bool operator!=(const char* text) const { return !(*this == text); }
  bool operator!=(const UString& other) const { return !(*this == other); }

  // Stream form: u32 byte length, little-endian, then the bytes without a
  // terminator. serialize answers whether the stream is still good.
  bool serialize(std::ostream& out) const;
  // Reads the stream form. At most `maxLength` bytes are taken: a stored
  // length above it consumes only `maxLength` bytes, and a stored length of
  // 0 (or a maxLength of 0) reads nothing and keeps the old text. A string
  // that could not be read whole is not stored. Answers whether the stream
  // is still good.
  bool deserialize(std::istream& in, int maxLength);

 private:
  // Replaces data_ with a new array holding `length` bytes of `bytes`;
  // keeps the old text when no memory is left.
  void assign(const char* bytes, unsigned long length);

  char* data_;
};

}  // namespace Foundation
}  // namespace ZTM
