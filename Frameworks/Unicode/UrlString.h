// A String that holds a URL: cuts its anchor (from the first "#") or its
// parameters (from the first "?").
//
// All three operations put the caller's selection and cursor back
// afterwards; the removers clip them to the shortened text.
//
// Failure: nothing is reported of its own; an allocation that fails
// records its code in the String concerned.
// Thread safety: none; used by one thread at a time, like String.
#pragma once

#include "Unicode/String.h"

class UrlString : public String {
 public:
  using String::String;
  UrlString() = default;
  UrlString(const String& other) : String(other) {}
  UrlString& operator=(const String& other) {
    copy(other);
    return *this;
  }

  static constexpr uint32_t kAnchorMark = '#';
  static constexpr uint32_t kParamMark = '?';

  // Scans from the start: at a "#" the rest of the text after it is copied
  // into out (true); when a "?" or the end comes first, out is emptied
  // (false). out takes this String's encoding.
  bool get_anchor(String& out) const;
  // Cuts the text at its first "?"; false and unchanged when there is none.
  bool remove_params();
  // Cuts the text at its first "#"; false and unchanged when there is none.
  bool remove_anchor();

 private:
  // Byte position of the first stop character, or -1 when the end comes
  // first; the scan also ends at the first "?" when stop_at_params.
  int64_t find_first(uint32_t stop, bool stop_at_params, uint32_t& after) const;
  bool cut_at_first(uint32_t mark);
};
