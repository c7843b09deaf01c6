// UrlString: the anchor and the parameters of a URL.
#include "Unicode/UrlString.h"

// One forward scan from byte 0, regardless of the selection, serves both the anchor copy and the
// two removers. It returns the mark's byte offset, where a remover cuts, and sets after just past
// the mark, where the copy begins. Offsets count bytes, so a UTF-16 mark spans two.
int64_t UrlString::find_first(uint32_t stop, bool stop_at_params, uint32_t& after) const {
  if (get_type() == ST_NONE) return -1;
  Error local;
  int32_t pos = -1;
  uint8_t len = 0;
  const int32_t used = static_cast<int32_t>(nb_bytes());
  for (;;) {
    const uint32_t c = read_next_char(nullptr, pos, len, local);
    // At the end the reader returns 0 and sets pos to the used length, so position, not value,
    // ends the scan.
    if (pos < 0 || pos >= used) return -1;
    if (c == stop) {
      uint32_t size = get_type() == ST_UTF16 ? 2 : 1;
      if (get_type() == ST_MULTI_BYTE && len > 0) size = len;
      after = static_cast<uint32_t>(pos) + size;
      if (after > nb_bytes()) after = nb_bytes();
      return pos;
    }
    if (stop_at_params && c == kParamMark) return -1;
  }
}

bool UrlString::get_anchor(String& out) const {
  uint32_t after = 0;
  const bool found = find_first(kAnchorMark, true, after) >= 0;
  String anchor;
  anchor.set_encoding(get_encoding());
  // With "a#" after equals the length 2: the result is true but out is empty.
  if (found && after < nb_bytes()) {
    anchor.copy(get_buffer() + after, nb_bytes() - after, get_type(), get_encoding());
    anchor.set_secure(is_secure());
  }
  anchor.set_name_id(get_name_id());
  out.move_from(anchor);
  return found;
}

bool UrlString::cut_at_first(uint32_t mark) {
  uint32_t after = 0;
  const int64_t at = find_first(mark, false, after);
  if (at < 0) return false;
  const uint32_t n = static_cast<uint32_t>(at);
  // Cropping goes through the selection, so the caller's is saved first.
  StringSelector saved = get_selector();
  StringSelector cut = saved;
  cut.start = 0;
  cut.end = n;
  set_selector(cut);
  crop_end_to_selected();
  // For "ab?cd" n is 2, so a saved cursor of 4 becomes 2.
  if (saved.start > n) saved.start = n;
  if (saved.end > n) saved.end = n;
  if (saved.cursor > static_cast<int32_t>(n)) {
    saved.cursor = static_cast<int32_t>(n);
    saved.char_length = 0;
  }
  set_selector(saved);
  return true;
}

bool UrlString::remove_params() {
  return cut_at_first(kParamMark);
}

bool UrlString::remove_anchor() {
  return cut_at_first(kAnchorMark);
}
