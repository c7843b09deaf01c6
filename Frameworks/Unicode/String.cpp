// String: representation, construction, memory, labels, appending bytes,
// access to the bytes and lengths. Reading characters, comparison and the
// binary record are in StringRead.cpp; conversion in StringConvert.cpp.
#include "Unicode/String.h"

#include <cstring>

#include "Foundation/Memory.h"
#include "Unicode/CodePages.h"
#include "Unicode/StringInternal.h"

using string_internal::kMaxBytes;

// ---- Construction, destruction, ownership ------------------------------------

String::String() = default;

String::String(const char* text, EEncoding enc) {
  if (enc == ENC_SYSTEM) enc = f_get_system_encoding();
  encoding_ = enc;
  type_ = type_from_encoding(enc);
  char_length_ = 0;
  if (enc == ENC_UTF16) set_error(kErrUnknown);
  const size_t n = text ? std::strlen(text) : 0;
  if (n == 0) return;
  if (n > kMaxBytes) {
    set_error(kErrMemory);
    return;
  }
  buffer_ = static_cast<unsigned char*>(f_alloc(n + 2));
  if (!buffer_) {
    set_error(kErrMemory);
    return;
  }
  std::memcpy(buffer_, text, n);
  capacity_ = static_cast<uint32_t>(n + 2);
  used_ = static_cast<uint32_t>(n);
  sel_end_ = used_;
}

String::String(const char16_t* text) {
  encoding_ = ENC_UTF16;
  type_ = ST_UTF16;
  size_t units = 0;
  if (text)
    while (text[units] != 0) ++units;
  if (units == 0) return;
  if (units > kMaxBytes / 2) {
    set_error(kErrMemory);
    return;
  }
  const uint32_t bytes = static_cast<uint32_t>(units * 2);
  buffer_ = static_cast<unsigned char*>(f_alloc(bytes + 2));
  if (!buffer_) {
    set_error(kErrMemory);
    return;
  }
  std::memcpy(buffer_, text, bytes);
  capacity_ = bytes + 2;
  used_ = bytes;
  sel_end_ = bytes;
}

String::String(const uint16_t* text) : String(reinterpret_cast<const char16_t*>(text)) {}

String::String(const String& other) : Error() {
  copy(other);
}

String::String(String&& other) noexcept : Error() {
  move_from(other);
}

String& String::operator=(const String& other) {
  copy(other);
  return *this;
}

String& String::operator=(String&& other) noexcept {
  move_from(other);
  return *this;
}

String::~String() {
  release_buffer();
}

void String::release_buffer() {
  if (!buffer_) return;
  if (secure_) std::memset(buffer_, 0, capacity_);
  f_free(buffer_);
  buffer_ = nullptr;
}

void String::copy(const String& other) {
  if (&other == this) return;
  unsigned char* fresh = nullptr;
  uint32_t n = 0;
  if (other.buffer_ && !other.selected_empty() && other.sel_start_ < other.used_) {
    n = (other.sel_end_ < other.used_ ? other.sel_end_ : other.used_) - other.sel_start_;
    // Allocate before letting go of anything, so that running out of memory
    // keeps the previous content.
    fresh = static_cast<unsigned char*>(f_alloc(n + 2));
    if (!fresh) {
      set_error(kErrMemory);
      return;
    }
    std::memcpy(fresh, other.buffer_ + other.sel_start_, n);
  }
  release_buffer();
  reset_ok();
  encoding_ = other.encoding_;
  type_ = other.type_;
  secure_ = other.secure_;
  name_id_ = other.name_id_;
  buffer_ = fresh;
  capacity_ = fresh ? n + 2 : 0;
  used_ = n;
  sel_start_ = 0;
  sel_end_ = n;
  cursor_ = -1;
  char_length_ = 1;
}

bool String::copy(const void* bytes, uint32_t n, EStringType type, EEncoding enc) {
  if (!bytes && n > 0) {
    set_error(kErrSelfCheck);
    return false;
  }
  unsigned char* fresh = nullptr;
  if (n > 0) {
    if (n > kMaxBytes || !(fresh = static_cast<unsigned char*>(f_alloc(n + 2)))) {
      set_error(kErrMemory);
      return false;
    }
    std::memcpy(fresh, bytes, n);
  }
  release_buffer();
  reset_ok();
  secure_ = false;
  encoding_ = enc;
  type_ = type;
  buffer_ = fresh;
  capacity_ = fresh ? n + 2 : 0;
  used_ = n;
  sel_start_ = 0;
  sel_end_ = n;
  cursor_ = -1;
  char_length_ = 0;
  return true;
}

bool String::copy(const void* bytes, uint32_t n, EEncoding enc) {
  if (enc == ENC_SYSTEM) enc = f_get_system_encoding();
  return copy(bytes, n, type_from_encoding(enc), enc);
}

// Every field of other, its buffer pointer included (not its bytes).
void String::share_fields(const String& other) {
  Error::operator=(other);
  type_ = other.type_;
  encoding_ = other.encoding_;
  sel_start_ = other.sel_start_;
  sel_end_ = other.sel_end_;
  cursor_ = other.cursor_;
  name_id_ = other.name_id_;
  char_length_ = other.char_length_;
  secure_ = other.secure_;
  capacity_ = other.capacity_;
  used_ = other.used_;
  buffer_ = other.buffer_;
}

void String::move_from(String& other) {
  if (&other == this) return;
  release_buffer();
  share_fields(other);
  // The other keeps its label but no text: without a buffer its lengths and
  // positions must not point at bytes that are gone.
  other.buffer_ = nullptr;
  other.nullify();
}

void String::attach(const String& other) {
  if (&other == this) return;
  if (buffer_ != other.buffer_) release_buffer();
  share_fields(other);
}

void String::nullify() {
  buffer_ = nullptr;
  capacity_ = 0;
  used_ = 0;
  sel_start_ = 0;
  sel_end_ = 0;
  cursor_ = -1;
}

void String::empty() {
  release_buffer();
  nullify();
  secure_ = false;
  char_length_ = 1;
  reset_ok();
}

void String::reuse() {
  used_ = 0;
  reset();
  name_id_ = -1;
}

void String::reset() {
  sel_start_ = 0;
  sel_end_ = 0;
  cursor_ = -1;
  char_length_ = 1;
  reset_ok();
}

void String::delete_content() {
  release_buffer();
  secure_ = false;
  // Without a buffer there is no text left to point into.
  nullify();
}

// ---- Labels ------------------------------------------------------------------

String::EStringType String::type_from_encoding(EEncoding enc) {
  switch (enc) {
    case ENC_SHIFT_JIS:
    case ENC_GBK:
    case ENC_KOREAN:
    case ENC_BIG5:
    case ENC_ISO2022JP:
    case ENC_EUC_JP:
    case ENC_HZ:
    case ENC_UTF7:
    case ENC_UTF8:
      return ST_MULTI_BYTE;
    case ENC_UTF16:
      return ST_UTF16;
    case ENC_NONE:
    case ENC_SYSTEM:
      return ST_NONE;
    default:
      return ST_SINGLE_BYTE;
  }
}

void String::set_encoding(EEncoding enc) {
  if (enc == ENC_SYSTEM) enc = f_get_system_encoding();
  encoding_ = enc;
  type_ = type_from_encoding(enc);
}

void String::set_system_encoding() {
  set_encoding(f_get_system_encoding());
}

// ---- Memory ------------------------------------------------------------------

bool String::resize(uint32_t n) {
  if (n > kMaxBytes) {
    set_error(kErrMemory);
    return false;
  }
  const uint32_t size = n + kGrowthSlack;
  unsigned char* fresh = static_cast<unsigned char*>(f_alloc(size));
  if (!fresh) {
    set_error(kErrMemory);
    return false;
  }
  // Shrinking below the text cuts it so that used + 2 still fits.
  if (used_ > n) {
    used_ = n;
    if (sel_end_ > used_) sel_end_ = used_;
    if (sel_start_ > sel_end_) sel_start_ = sel_end_;
  }
  if (buffer_ && used_ > 0) std::memcpy(fresh, buffer_, used_);
  release_buffer();
  buffer_ = fresh;
  capacity_ = size;
  return true;
}

bool String::allocate_bytes(uint32_t n) {
  if (n > kMaxBytes) {
    set_error(kErrMemory);
    return false;
  }
  if (capacity_ < n + 2) return resize(n);
  return true;
}

bool String::allocate(uint32_t n_chars) {
  const uint64_t bytes = type_ == ST_UTF16 ? uint64_t{n_chars} * 2 : n_chars;
  if (bytes > kMaxBytes) {
    set_error(kErrMemory);
    return false;
  }
  return allocate_bytes(static_cast<uint32_t>(bytes));
}

unsigned char* String::get_byte_range(uint32_t offset, uint32_t n) {
  const uint64_t end = uint64_t{offset} + n;
  if (end > kMaxBytes) {
    set_error(kErrMemory);
    return nullptr;
  }
  const uint32_t end32 = static_cast<uint32_t>(end);
  if (capacity_ < end32 + 2 && !resize(end32)) return nullptr;
  if (get_error() != 0 || !buffer_) return nullptr;
  // Bytes between the old text and offset hold nothing yet; make them zero
  // rather than leave them undefined.
  if (offset > used_) std::memset(buffer_ + used_, 0, offset - used_);
  used_ = end32;
  sel_start_ = offset;
  sel_end_ = end32;
  return buffer_ + offset;
}

bool String::ensure_room(uint32_t n) {
  const uint64_t needed = uint64_t{used_} + n + 2;
  if (needed > kMaxBytes) {
    set_error(kErrMemory);
    return false;
  }
  if (capacity_ >= needed) return true;
  return resize(static_cast<uint32_t>(needed));
}

bool String::append_raw(const void* bytes, uint32_t n) {
  if (n == 0) return true;
  // The bytes may lie in this String's own buffer, which growth replaces.
  const unsigned char* src = static_cast<const unsigned char*>(bytes);
  const bool own = buffer_ && src >= buffer_ && src < buffer_ + capacity_;
  const size_t own_offset = own ? static_cast<size_t>(src - buffer_) : 0;
  if (!ensure_room(n)) return false;
  if (own) src = buffer_ + own_offset;
  std::memmove(buffer_ + used_, src, n);
  used_ += n;
  return true;
}

// ---- Appending ---------------------------------------------------------------

bool String::concat(const void* bytes, uint32_t n, EEncoding enc) {
  if (enc == ENC_SYSTEM) enc = f_get_system_encoding();
  if (n == 0) return true;
  if (!bytes) {
    set_error(kErrSelfCheck);
    return false;
  }
  if (used_ == 0) {
    encoding_ = enc;
    type_ = type_from_encoding(enc);
  }
  if (!accepts_encoding(enc)) {
    set_error(kErrIncoherentEncodings);
    return false;
  }
  return append_raw(bytes, n);
}

bool String::concat(const String& other) {
  if (other.secure_) secure_ = true;
  const uint32_t start = other.sel_start_;
  const uint32_t end = other.sel_end_ < other.used_ ? other.sel_end_ : other.used_;
  if (!other.buffer_ || start >= end) return true;
  return concat(other.buffer_ + start, end - start, other.encoding_);
}

String& String::operator+=(const String& other) {
  concat(other);
  return *this;
}

bool String::concats(const String& other) {
  const bool ok = concat(other);
  select_all();
  return ok;
}

// ---- Access to the bytes -------------------------------------------------------

char* String::to_char() {
  if (!buffer_) return nullptr;
  if (capacity_ < used_ + 1 && !resize(used_)) return nullptr;
  buffer_[used_] = 0;
  return reinterpret_cast<char*>(buffer_);
}

char16_t* String::to_wchar() {
  if (!buffer_) return nullptr;
  if (capacity_ < used_ + 2 && !resize(used_)) return nullptr;
  buffer_[used_] = 0;
  buffer_[used_ + 1] = 0;
  return reinterpret_cast<char16_t*>(buffer_);
}

void String::terminate_with_null() {
  if (type_ != ST_SINGLE_BYTE && type_ != ST_MULTI_BYTE) return;
  to_char();
}

const char* String::safe_to_tchar() {
  char* text = to_char();
  return text ? text : "";
}

void String::invert_endianess() {
  if (encoding_ != ENC_UTF16 || !buffer_) return;
  const uint32_t end = sel_end_ < used_ ? sel_end_ : used_;
  for (uint32_t i = sel_start_; i + 1 < end; i += 2) {
    const unsigned char b = buffer_[i];
    buffer_[i] = buffer_[i + 1];
    buffer_[i + 1] = b;
  }
}

StringSelector String::get_selector() const {
  StringSelector s;
  s.start = sel_start_;
  s.end = sel_end_;
  s.cursor = cursor_;
  s.char_length = char_length_;
  return s;
}

void String::set_selector(const StringSelector& selector) {
  sel_start_ = selector.start;
  sel_end_ = selector.end;
  cursor_ = selector.cursor;
  char_length_ = selector.char_length;
}

int32_t String::checksum() const {
  uint32_t sum = 0;
  const uint32_t end = sel_end_ < used_ ? sel_end_ : used_;
  for (uint32_t i = sel_start_; buffer_ && i < end; ++i)
    sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(buffer_[i])));
  return static_cast<int32_t>(sum);
}
