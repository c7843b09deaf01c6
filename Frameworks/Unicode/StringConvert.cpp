// String: conversion between encodings, and the operations that convert
// before combining two Strings (resolve_ascii, concatc).
//
// The reader variant converts through UTF-16 with the code-page functions;
// the converter variant converts directly from one code page to the other
// with f_convert_to_encoding. Both leave the content, type and encoding as
// they were when anything fails.
#include <cstring>

#include "Foundation/Memory.h"
#include "Unicode/CodePages.h"
#include "Unicode/String.h"
#include "Unicode/StringInternal.h"

using string_internal::kMaxBytes;

namespace {
// Frees a buffer of the given size, wiping it first when it held secure text.
void free_buffer(unsigned char* buffer, uint64_t size, bool secure) {
  if (!buffer) return;
  if (secure) std::memset(buffer, 0, static_cast<size_t>(size));
  f_free(buffer);
}
}  // namespace

bool String::convert(EEncoding enc) {
  if (enc == ENC_SYSTEM) enc = f_get_system_encoding();
  return convert(type_from_encoding(enc), enc);
}

bool String::convert_to_system() {
  const EEncoding enc = f_get_system_encoding();
  return convert(f_get_max_char_length(enc) == 1 ? ST_SINGLE_BYTE : ST_MULTI_BYTE, enc);
}

bool String::convert(EStringType type, EEncoding enc) {
  if (enc == ENC_SYSTEM) enc = f_get_system_encoding();
  if (type == type_ && enc == encoding_) {
    select_all();
    return true;
  }
  if ((enc == ENC_NONE || encoding_ == ENC_NONE) && type == type_) {
    encoding_ = enc;
    return true;
  }
  if (used_ == 0 || !buffer_) {
    type_ = type;
    encoding_ = enc;
    return true;
  }
  if (type_ == ST_NONE || type == ST_NONE) {
    set_error(kErrEncodingNotSupported);
    return false;
  }
  return convert_via_unicode(type, enc);
}

#ifdef FRAMEWORK_CONVERTER

// Converts straight from this String's code page to enc. The first attempt
// gets twice the used length plus 2 bytes; a text that grows more than that
// (single-byte text full of three-byte UTF-8 characters) is converted again
// into the exact size the first attempt counted.
bool String::convert_via_unicode(EStringType type, EEncoding enc) {
  uint64_t size = uint64_t{used_} * 2 + 2;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (size > kMaxBytes) {
      set_error(kErrMemory);
      return false;
    }
    unsigned char* fresh = static_cast<unsigned char*>(f_alloc(static_cast<size_t>(size)));
    if (!fresh) {
      set_error(kErrMemory);
      return false;
    }
    const uint32_t given = static_cast<uint32_t>(size - 2);
    uint32_t room = given;
    if (f_convert_to_encoding(buffer_, used_, encoding_, fresh, room, enc)) {
      free_buffer(fresh, size, secure_);
      if (attempt == 0 && room > given) {
        size = uint64_t{room} + 2;
        continue;
      }
      set_error(kErrConversionToUnicode);
      return false;
    }
    if (get_error() != 0) {
      free_buffer(fresh, size, secure_);
      return false;
    }
    release_buffer();
    buffer_ = fresh;
    capacity_ = static_cast<uint32_t>(size);
    used_ = room;
    type_ = type;
    encoding_ = enc;
    select_all();
    return true;
  }
  return false;
}

#else

// Decodes this String into a new UTF-16 buffer of twice its length plus 2
// bytes. A failed decode records kErrConversionToUnicode and is tried once
// more from code page 0.
bool String::decode_for_conversion(unsigned char*& fresh, uint64_t& size, uint32_t& produced) {
  size = uint64_t{used_} * 2 + 2;
  fresh =
      size <= kMaxBytes ? static_cast<unsigned char*>(f_alloc(static_cast<size_t>(size))) : nullptr;
  if (!fresh) {
    set_error(kErrMemory);
    return false;
  }
  if (type_ == ST_UTF16) {
    produced = used_;
    std::memcpy(fresh, buffer_, used_);
    return true;
  }
  const EEncoding source = encoding_ == ENC_NONE ? ENC_ASCII : encoding_;
  produced = static_cast<uint32_t>(size - 2);
  if (!f_convert_to_unicode(buffer_, used_, source, fresh, produced)) return true;
  set_error(kErrConversionToUnicode);
  produced = static_cast<uint32_t>(size - 2);
  if (!f_convert_to_unicode(buffer_, used_, ENC_ASCII, fresh, produced)) return true;
  free_buffer(fresh, size, secure_);
  fresh = nullptr;
  return false;
}

// Encodes the UTF-16 form of this String (its own bytes, or a temporary
// decoding) into a new buffer in code page enc: units + 2 bytes for
// single-byte text, 3 * units + 2 for multi-byte text.
bool String::encode_for_conversion(EStringType type, EEncoding enc, unsigned char*& fresh,
                                   uint64_t& size, uint32_t& produced) {
  const unsigned char* units = buffer_;
  uint32_t unit_bytes = used_ & ~1u;
  const uint64_t temp_size = uint64_t{used_} * 2 + 2;
  unsigned char* temp = nullptr;
  if (type_ != ST_UTF16) {
    temp = temp_size <= kMaxBytes
               ? static_cast<unsigned char*>(f_alloc(static_cast<size_t>(temp_size)))
               : nullptr;
    if (!temp) {
      set_error(kErrMemory);
      return false;
    }
    const EEncoding source = encoding_ == ENC_NONE ? ENC_ASCII : encoding_;
    unit_bytes = static_cast<uint32_t>(temp_size - 2);
    if (f_convert_to_unicode(buffer_, used_, source, temp, unit_bytes)) {
      free_buffer(temp, temp_size, secure_);
      set_error(kErrEncodingNotSupported);
      return false;
    }
    units = temp;
  }
  const uint64_t n_units = unit_bytes / 2;
  size = (type == ST_SINGLE_BYTE ? n_units : 3 * n_units) + 2;
  fresh =
      size <= kMaxBytes ? static_cast<unsigned char*>(f_alloc(static_cast<size_t>(size))) : nullptr;
  if (!fresh) {
    free_buffer(temp, temp_size, secure_);
    set_error(kErrMemory);
    return false;
  }
  produced = static_cast<uint32_t>(size - 2);
  bool lost = false;
  const bool failed = f_convert_from_unicode(units, unit_bytes, enc, fresh, produced, lost);
  free_buffer(temp, temp_size, secure_);
  if (failed) {
    free_buffer(fresh, size, secure_);
    fresh = nullptr;
    set_error(kErrEncodingNotSupported);
    return false;
  }
  if (lost) set_warning(kWarnInexactConversion, static_cast<uint32_t>(name_id_));
  return true;
}

// Decodes this String to UTF-16 and, unless UTF-16 is wanted, encodes that
// into the target code page.
bool String::convert_via_unicode(EStringType type, EEncoding enc) {
  unsigned char* fresh = nullptr;
  uint64_t size = 0;
  uint32_t produced = 0;
  const bool ok = type == ST_UTF16 ? decode_for_conversion(fresh, size, produced)
                                   : encode_for_conversion(type, enc, fresh, size, produced);
  if (!ok) return false;
  // An error recorded now, or before the call and not reset, fails it.
  if (get_error() != 0) {
    free_buffer(fresh, size, secure_);
    return false;
  }
  release_buffer();
  buffer_ = fresh;
  capacity_ = static_cast<uint32_t>(size);
  used_ = produced;
  type_ = type;
  encoding_ = enc;
  select_all();
  return true;
}

#endif

bool String::resolve_ascii(const String& other) {
  const bool mine_utf16 = type_ == ST_UTF16;
  const bool other_utf16 = other.type_ == ST_UTF16;
  if (mine_utf16 && !other_utf16) {
    if (!convert(ST_SINGLE_BYTE, ENC_ASCII)) return false;
    type_ = other.type_;
    encoding_ = other.encoding_;
    return true;
  }
  if (other_utf16 && !mine_utf16) {
    type_ = ST_SINGLE_BYTE;
    encoding_ = ENC_ASCII;
    return convert(ST_UTF16, ENC_UTF16);
  }
  type_ = other.type_;
  encoding_ = other.encoding_;
  return true;
}

bool String::concatc(const String& other) {
  if (encoding_ == other.encoding_) return concat(other);
  String converted(other);
  if (converted.get_error() != 0) {
    set_error(converted.get_error());
    return false;
  }
  const EEncoding target = encoding_ == ENC_SYSTEM ? f_get_system_encoding() : encoding_;
  const bool ok = converted.convert(type_from_encoding(target), target);
  if (converted.get_warning() != 0) set_warning(converted.get_warning());
  if (!ok) {
    set_error(converted.get_error() != 0 ? converted.get_error() : kErrEncodingNotSupported);
    return false;
  }
  return concat(converted);
}
