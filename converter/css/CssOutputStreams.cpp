/*
 * Adapts an open file and a String to the same sink interface, with failures reported through
 * return values and the target's own state.
 */
#include "converter/css/CssOutputStreams.h"

#include <cstdint>

bool FileOutputStream::Initialize(uint32_t /*expected_size*/) {
  return file_.Valid();
}

uint32_t FileOutputStream::Write(const unsigned char* bytes, uint32_t length) {
  return file_.Write(bytes, length);
}

bool FileOutputStream::Close() {
  file_.Seek(0, RAWFILE_SEEK_SET);
  return file_.Valid();
}

void FileOutputStream::Abort(int32_t /*code*/) {
  file_.Close();
}

bool StringOutputStream::Initialize(uint32_t expected_size) {
  // Summed in 64 bits: 4294967290 bytes plus 10 gives 4294967300 and is refused, where 32 bits
  // would wrap to 4.
  const uint64_t total = uint64_t{text_.nb_bytes()} + expected_size;
  if (total > UINT32_MAX) return false;
  return text_.allocate_bytes(static_cast<uint32_t>(total));
}

uint32_t StringOutputStream::Write(const unsigned char* bytes, uint32_t length) {
  // An append counts in full or as 0, never in part.
  return text_.concat(bytes, length, text_.get_encoding()) ? length : 0;
}

bool StringOutputStream::Close() {
  text_.select_all();
  return text_.is_ok();
}

void StringOutputStream::Abort(int32_t code) {
  text_.set_error(code);
  Close();
}
