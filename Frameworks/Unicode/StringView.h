// A String that reads a buffer it does not own: another String's, or bytes
// of a caller. Used where text is scanned in place (comparison with a char
// text, counting, splitting) so that nothing is copied. The view's buffer is
// forgotten, never freed, when the view goes away.
//
// The viewed bytes must outlive the view and stay unchanged while it is used.
// Internal to the Unicode folder.
#pragma once

#include "Unicode/String.h"

class StringView {
 public:
  // Refers to the other String's buffer with a copy of all its fields.
  explicit StringView(const String& other) { view_.attach(other); }

  // Refers to n bytes of a caller, labelled as given, wholly selected.
  StringView(const void* bytes, uint32_t n, String::EStringType type, String::EEncoding enc) {
    view_.buffer_ = static_cast<unsigned char*>(const_cast<void*>(bytes));
    view_.used_ = bytes ? n : 0;
    view_.capacity_ = view_.used_;
    view_.sel_end_ = view_.used_;
    view_.type_ = type;
    view_.encoding_ = enc;
    view_.char_length_ = 0;
  }

  ~StringView() { view_.nullify(); }

  StringView(const StringView&) = delete;
  StringView& operator=(const StringView&) = delete;

  String& get() { return view_; }
  String* operator->() { return &view_; }

  // Selects bytes start..end of the viewed text and puts the cursor at start.
  void set_range(uint32_t start, uint32_t end) {
    view_.sel_start_ = start;
    view_.sel_end_ = end;
    view_.cursor_ = static_cast<int32_t>(start);
    view_.char_length_ = 0;
  }

 private:
  String view_;
};
