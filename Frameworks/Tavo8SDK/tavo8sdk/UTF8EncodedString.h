// UTF8EncodedString: the content SDK's text value. It wraps one String kept
// in UTF-8 (code page 65001) and zero-terminated, so that its bytes can be
// handed out as a C string. Each operation is a thin wrapper over the
// String operation of the same name that converts texts of another
// encoding to UTF-8 on the way in and writes the terminating zero after
// every change.
//
// The one exception to "always UTF-8" is load, which keeps a file's bytes
// as they are (a byte-order mark chooses UTF-16 or UTF-8); callers convert
// what they take out of it.
//
// A text that was never given bytes holds no buffer: to_char() is then
// null. Comparisons ignore the case of ASCII letters.
//
// Failure: the String's error state (memory, refused encodings, an
// unreadable file), read with is_ok(); nothing throws or logs.
//
// Thread safety: a value; used by one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/Storage.h"
#include "Unicode/FilenameString.h"
#include "Unicode/String.h"

namespace Tavo8SDK {

class UTF8EncodedString {
 public:
  // Empty, encoding 65001.
  UTF8EncodedString();
  // operator=(String) on an empty text.
  explicit UTF8EncodedString(const String& text);
  // The zero-terminated text labelled enc, converted to UTF-8 (null: empty).
  UTF8EncodedString(const char* text, String::EEncoding enc);
  // n bytes labelled enc, converted to UTF-8.
  UTF8EncodedString(const void* bytes, uint32_t n, String::EEncoding enc);
  UTF8EncodedString(const UTF8EncodedString& other);
  // Takes over the other's buffer and selection; the other is left empty.
  UTF8EncodedString(UTF8EncodedString&& other) noexcept;
  virtual ~UTF8EncodedString();

  // Copies the String's selection and converts it to UTF-8.
  virtual UTF8EncodedString& operator=(const String& text);
  virtual void select_all();
  // Frees the buffer; the encoding stays.
  virtual void empty();
  virtual bool cat_num(uint32_t value, uint32_t base);
  // The zero-terminated bytes; null when there is no buffer.
  virtual const char* to_char() const;
  virtual bool is_ok() const;
  // Length in characters.
  virtual uint32_t get_length() const;
  virtual bool is_empty() const;
  // Forgets the buffer without freeing it (its ownership moved).
  virtual void nullify();
  virtual void select_trim_blank();
  virtual int32_t to_signed_integer(uint32_t base) const;
  virtual uint32_t to_integer(uint32_t base) const;
  virtual uint32_t nb_bytes() const;
  virtual const unsigned char* to_bytes() const;
  // Room for n characters.
  virtual bool allocate(uint32_t n);
  // Appends other and selects the whole result.
  virtual bool concats(const UTF8EncodedString& other);
  virtual void crop();
  // The other's selected part.
  virtual void copy(const UTF8EncodedString& other);
  // Equal texts, ASCII case ignored, whole texts.
  virtual bool compare(const UTF8EncodedString& other) const;
  // As compare, against a String of any encoding.
  virtual bool convertToUTF8AndCompare(const String& other) const;
  // Piece i of the text cut at every separator (n separators: n + 1
  // pieces, empty ones included), converted to UTF-8, into element i of
  // list; nothing when the text carries an error.
  virtual void split(const String& separator, Storage_d<UTF8EncodedString>& list, bool flag);
  // Appends a String of the same encoding (another is refused, error 11).
  virtual bool concat(const String& text);
  // Appends n bytes labelled enc (an empty text takes the label; another
  // label is refused, error 11).
  virtual bool concat(const void* bytes, uint32_t n, String::EEncoding enc);
  // Appends one code point in UTF-8.
  virtual bool concat(uint32_t code_point);
  virtual UTF8EncodedString& operator=(const UTF8EncodedString& other);
  // Takes over the other's buffer and selection; the other is left empty.
  UTF8EncodedString& operator=(UTF8EncodedString&& other) noexcept;
  // Replaces the text by a zero-terminated text labelled enc, converted.
  virtual bool copy(const char* text, String::EEncoding enc);
  // The same for n bytes.
  virtual bool copy(const void* bytes, uint32_t n, String::EEncoding enc);
  // The whole file's bytes, not converted.
  virtual bool load(const FilenameString& path);
  // Replaces up to limit occurrences inside the selection; the number.
  virtual uint32_t find_replace(const String& what, const String& with, uint32_t limit);
  // Empties the text, keeping the buffer.
  virtual void reuse();

  const String& str() const { return text_; }
  String& str() { return text_; }

 private:
  // Converts to UTF-8 when needed, selects all, terminates.
  bool settle();

  String text_;
};

}  // namespace Tavo8SDK
