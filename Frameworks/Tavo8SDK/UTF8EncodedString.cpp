/*
 * Wraps a String so that its text is kept as UTF-8 with a null after it. Text taken in by copy or
 * by assignment from a String passes through settle, which converts it if needed; moves take over
 * text that has been through this already. Editing members such as concat and crop forward to
 * text_ and then write the terminator again, since the end of the text may have moved.
 * Constructors can't return a result, so their callers learn of a failure from is_ok.
 */
#include "tavo8sdk/UTF8EncodedString.h"

namespace Tavo8SDK {

UTF8EncodedString::UTF8EncodedString() {
  text_.set_encoding(String::ENC_UTF8);
}

UTF8EncodedString::UTF8EncodedString(const String& text) : UTF8EncodedString() {
  *this = text;
}

UTF8EncodedString::UTF8EncodedString(const char* text, String::EEncoding enc)
    : UTF8EncodedString() {
  copy(text, enc);
}

UTF8EncodedString::UTF8EncodedString(const void* bytes, uint32_t n, String::EEncoding enc)
    : UTF8EncodedString() {
  copy(bytes, n, enc);
}

UTF8EncodedString::UTF8EncodedString(const UTF8EncodedString& other) : UTF8EncodedString() {
  copy(other);
}

UTF8EncodedString::UTF8EncodedString(UTF8EncodedString&& other) noexcept
    : text_(std::move(other.text_)) {}

UTF8EncodedString::~UTF8EncodedString() {
  text_.empty();
}

// Restores the class's rules after text_ has been replaced. Empty text has nothing to convert and
// is just relabelled. Selection and terminator are renewed even if the conversion fails, and the
// failure is reported in the result.
bool UTF8EncodedString::settle() {
  bool ok = true;
  if (text_.get_encoding() != String::ENC_UTF8) {
    if (text_.is_empty())
      text_.set_encoding(String::ENC_UTF8);
    else
      ok = text_.convert(String::ENC_UTF8);
  }
  text_.select_all();
  text_.terminate_with_null();
  return ok && text_.is_ok();
}

UTF8EncodedString& UTF8EncodedString::operator=(const String& text) {
  text_.copy(text);
  settle();
  return *this;
}

void UTF8EncodedString::select_all() {
  text_.select_all();
}

void UTF8EncodedString::empty() {
  text_.empty();
}

bool UTF8EncodedString::cat_num(uint32_t value, uint32_t base) {
  const bool ok = text_.cat_num(value, base);
  text_.terminate_with_null();
  return ok;
}

// Points at the wrapped buffer without copying, so an edit may leave an earlier pointer stale.
const char* UTF8EncodedString::to_char() const {
  return reinterpret_cast<const char*>(text_.get_buffer());
}

bool UTF8EncodedString::is_ok() const {
  return text_.is_ok();
}

uint32_t UTF8EncodedString::get_length() const {
  return text_.get_length();
}

bool UTF8EncodedString::is_empty() const {
  return text_.is_empty();
}

void UTF8EncodedString::nullify() {
  text_.nullify();
}

void UTF8EncodedString::select_trim_blank() {
  text_.select_trim_blank();
  text_.terminate_with_null();
}

int32_t UTF8EncodedString::to_signed_integer(uint32_t base) const {
  return text_.to_signed_integer(base);
}

uint32_t UTF8EncodedString::to_integer(uint32_t base) const {
  return text_.to_integer(base);
}

uint32_t UTF8EncodedString::nb_bytes() const {
  return text_.nb_bytes();
}

const unsigned char* UTF8EncodedString::to_bytes() const {
  return text_.to_bytes();
}

bool UTF8EncodedString::allocate(uint32_t n) {
  const bool ok = text_.allocate(n);
  text_.terminate_with_null();
  return ok;
}

bool UTF8EncodedString::concats(const UTF8EncodedString& other) {
  const bool ok = text_.concats(other.text_);
  text_.terminate_with_null();
  return ok;
}

void UTF8EncodedString::crop() {
  text_.crop();
  text_.terminate_with_null();
}

// Copying onto itself is a no-op, so text_ is never its own source. Failures show up in is_ok, as
// nothing is returned.
void UTF8EncodedString::copy(const UTF8EncodedString& other) {
  if (&other == this) return;
  text_.copy(other.text_);
  settle();
}

bool UTF8EncodedString::compare(const UTF8EncodedString& other) const {
  return text_.compare(other.text_, false, false);
}

// A text in another encoding is converted in a local copy, which leaves the argument as it was. A
// failed conversion counts as not equal. An empty copy skips the conversion and only gets the
// UTF-8 label.
bool UTF8EncodedString::convertToUTF8AndCompare(const String& other) const {
  if (other.get_encoding() == String::ENC_UTF8) return text_.compare(other, false, false);
  String utf8(other);
  if (!utf8.is_empty() && !utf8.convert(String::ENC_UTF8)) return false;
  utf8.set_encoding(String::ENC_UTF8);
  utf8.select_all();
  return text_.compare(utf8, false, false);
}

// The pieces are split as plain Strings, and the assignment into list settles each one as UTF-8.
// The list is not cleared first, so elements beyond the last piece keep their old values; if text_
// is not ok after the split, the list is left alone.
void UTF8EncodedString::split(const String& separator, Storage_d<UTF8EncodedString>& list,
                              bool flag) {
  Storage_d<String> pieces;
  text_.split(separator, pieces, flag);
  if (!text_.is_ok()) return;
  for (uint32_t i = 0; i < pieces.nb_elem(); ++i) list[i] = pieces[i];
}

bool UTF8EncodedString::concat(const String& text) {
  const bool ok = text_.concat(text);
  text_.terminate_with_null();
  return ok;
}

bool UTF8EncodedString::concat(const void* bytes, uint32_t n, String::EEncoding enc) {
  const bool ok = text_.concat(bytes, n, enc);
  text_.terminate_with_null();
  return ok;
}

bool UTF8EncodedString::concat(uint32_t code_point) {
  const bool ok = text_.concat(code_point);
  text_.terminate_with_null();
  return ok;
}

UTF8EncodedString& UTF8EncodedString::operator=(const UTF8EncodedString& other) {
  copy(other);
  return *this;
}

// The guard keeps a self-move from emptying the text.
UTF8EncodedString& UTF8EncodedString::operator=(UTF8EncodedString&& other) noexcept {
  if (&other != this) text_ = std::move(other.text_);
  return *this;
}

bool UTF8EncodedString::copy(const char* text, String::EEncoding enc) {
  const String source(text, enc);
  text_.copy(source);
  return settle();
}

// A failed copy returns before settle, so selection and terminator are not renewed then.
bool UTF8EncodedString::copy(const void* bytes, uint32_t n, String::EEncoding enc) {
  if (!text_.copy(bytes, n, enc)) return false;
  return settle();
}

// The loaded bytes don't pass through settle, so no conversion to UTF-8 happens here.
bool UTF8EncodedString::load(const FilenameString& path) {
  const bool ok = text_.load(path);
  text_.select_all();
  text_.terminate_with_null();
  return ok;
}

uint32_t UTF8EncodedString::find_replace(const String& what, const String& with, uint32_t limit) {
  const uint32_t n = text_.find_replace(what, with, limit);
  text_.terminate_with_null();
  return n;
}

void UTF8EncodedString::reuse() {
  text_.reuse();
  text_.terminate_with_null();
}

}  // namespace Tavo8SDK
