// String: loading a whole file, and the system date.
#include <cstring>

#include "Foundation/Memory.h"
#include "SystemUnix/RawFile.h"
#include "Unicode/CodePages.h"
#include "Unicode/String.h"
#include "Unicode/StringInternal.h"

using string_internal::kMaxBytes;

namespace {
// Opened for reading without creating anything.
constexpr uint32_t kLoadOpenFlags = OPEN_READ_BOOK;
}  // namespace

bool String::load(const String& file_name) {
  String path(file_name);
  if (path.get_error() == kErrMemory) {
    set_error(kErrMemory);
    return false;
  }
  path.convert_to_system();
  const char* text = path.to_char();
  RawFile file;
  const bool opened = file.Open(text ? text : "", kLoadOpenFlags, 0);
  reset_ok();
  name_id_ = Error::register_name(file_name, PERSIST_LONG);
  if (!opened) {
    set_error(kErrFileAccess, static_cast<uint32_t>(name_id_));
    return false;
  }
  const bool ok = load_open_file(file, true);
  file.Close();
  return ok;
}

bool String::load(RawFile& file, const String& name) {
  name_id_ = Error::register_name(name, PERSIST_SHORT);
  return load(file);
}

bool String::load(RawFile& file) {
  reset_ok();
  if (!file.Valid()) {
    set_error(kErrFileAccess, static_cast<uint32_t>(name_id_));
    return false;
  }
  return load_open_file(file, false);
}

// Reads the whole of an open file, recognising the UTF-16 byte-order marks
// FF FE (little-endian) and FE FF (big-endian, reordered into the machine's
// order), an XML declaration in UTF-16 without a mark ("<?" as 3C 00 3F 00
// or 00 3C 00 3F), and with utf8_mark also EF BB BF; without a mark the text is
// labelled 20105 (or -1 when marks other than UTF-16 are not looked for).
// UTF-16 text of an odd length loses its last byte and records
// kErrFileAccess. Memory exhaustion keeps the previous content.
bool String::load_open_file(RawFile& file, bool utf8_mark) {
  const uint32_t size = file.Size();
  EEncoding enc = utf8_mark ? ENC_ASCII7 : ENC_NONE;
  EStringType type = ST_SINGLE_BYTE;
  uint32_t skip = 0;
  bool big_endian = false;
  bool ok = true;
  file.Seek(0, RAWFILE_SEEK_SET);
  if (size >= 2) {
    unsigned char mark[4] = {0, 0, 0, 0};
    const uint32_t got = file.Read(mark, size > 3 ? 4 : size);
    if (got >= 2 &&
        ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF))) {
      enc = ENC_UTF16;
      type = ST_UTF16;
      skip = 2;
      big_endian = mark[0] == 0xFE;
    } else if (got == 4 && ((mark[0] == '<' && mark[1] == 0 && mark[2] == '?' && mark[3] == 0) ||
                            (mark[0] == 0 && mark[1] == '<' && mark[2] == 0 && mark[3] == '?'))) {
      // An XML declaration in UTF-16 without a mark: "<?" in either order.
      enc = ENC_UTF16;
      type = ST_UTF16;
      big_endian = mark[0] == 0;
    } else if (utf8_mark && got >= 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) {
      enc = ENC_UTF8;
      type = ST_MULTI_BYTE;
      skip = 3;
    }
  }
  uint32_t remaining = size - skip;
  if (type == ST_UTF16 && remaining % 2 != 0) {
    set_error(kErrFileAccess, static_cast<uint32_t>(name_id_));
    ok = false;
    --remaining;
  }
  file.Seek(static_cast<int32_t>(skip), RAWFILE_SEEK_SET);
  unsigned char* fresh =
      remaining <= kMaxBytes ? static_cast<unsigned char*>(f_alloc(remaining + 2)) : nullptr;
  if (!fresh) {
    set_error(kErrMemory);
    return false;
  }
  release_buffer();
  buffer_ = fresh;
  capacity_ = remaining + 2;
  encoding_ = enc;
  type_ = type;
  cursor_ = -1;
  char_length_ = 1;
  const uint32_t got = remaining > 0 ? file.Read(buffer_, remaining) : 0;
  if (got < remaining) {
    set_error(kErrFileAccess, static_cast<uint32_t>(name_id_));
    ok = false;
  }
  used_ = got < remaining ? got : remaining;
  sel_start_ = 0;
  sel_end_ = used_;
  if (big_endian) {
    for (uint32_t i = 0; i + 1 < used_; i += 2) {
      const unsigned char b = buffer_[i];
      buffer_[i] = buffer_[i + 1];
      buffer_[i + 1] = b;
    }
  }
  return ok;
}

bool String::load_system_date(const char* format) {
  const uint32_t size = f_get_formatted_system_date_size(format);
  if (size == 0) return true;
  if (size > kMaxBytes) {
    set_error(kErrMemory);
    return false;
  }
  char* text = static_cast<char*>(f_alloc(size + 1));
  if (!text) {
    set_error(kErrMemory);
    return false;
  }
  const uint32_t n = f_get_formatted_system_date(text, size + 1, format);
  const bool ok = copy(text, n < size ? n : size, ENC_SYSTEM);
  f_free(text);
  return ok;
}

bool String::load_system_date() {
  return load_system_date(nullptr);
}
