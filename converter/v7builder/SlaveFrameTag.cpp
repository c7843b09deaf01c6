// SlaveFrameTag: the flag word, the inline content's body tags and the
// attribute readers of a slave frame.
//
// Attribute values are read trimmed and compared ignoring ASCII case; a
// value that is not understood warns (with the element's line and the
// source file) and leaves the field at its default.
#include "converter/v7builder/SlaveFrameTag.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>

namespace {

constexpr int32_t kWarnBreadthMissing = 14201;
constexpr int32_t kWarnBadDisplay = 14202;
constexpr int32_t kWarnBadScrolling = 14203;
constexpr int32_t kWarnBadUserSelection = 14204;
constexpr int32_t kWarnBadDevice = 14209;

// These bits must stay clear of the device codes 0, 2, 6 and 20, which use bits 1, 2 and 4 of the
// same word. Bit 3, the value 8, is free between them.
constexpr uint16_t kAutoBreadthFlag = 8;
constexpr uint16_t kScrollingFlag = 0x100;
constexpr uint16_t kUserSelectionFlag = 0x200;

// The value as UTF-8, trimmed of blanks, ASCII letters in lower case.
std::string folded(const String& value) {
  // The argument is const, so selecting and converting are done on a copy.
  String copy(value);
  copy.select_all();
  // Text labelled ENC_NONE is not converted; its bytes are taken as they stand.
  if (copy.get_encoding() != String::ENC_UTF8 && copy.get_encoding() != String::ENC_NONE)
    copy.convert(String::ENC_UTF8);
  std::string out;
  if (copy.get_buffer() != nullptr)
    out.assign(reinterpret_cast<const char*>(copy.get_buffer()), copy.nb_bytes());
  size_t first = 0;
  while (first < out.size() && String::is_blank_char(static_cast<unsigned char>(out[first])))
    ++first;
  // The bound on first makes a value of blanks alone end with last equal to first, which gives an
  // empty string.
  size_t last = out.size();
  while (last > first && String::is_blank_char(static_cast<unsigned char>(out[last - 1]))) --last;
  out = out.substr(first, last - first);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes of non-ASCII characters can be where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Appends ASCII markup or another String (converted) to a UTF-8 text.
void append(String& out, const char* ascii) {
  out.concat(String(ascii, String::ENC_UTF8));
}

void append(String& out, const String& text) {
  String copy(text);
  copy.select_all();
  if (copy.get_encoding() != String::ENC_UTF8 && copy.get_encoding() != String::ENC_NONE)
    copy.convert(String::ENC_UTF8);
  copy.select_all();
  if (copy.get_buffer() != nullptr)
    out.concat(copy.get_buffer(), copy.nb_bytes(), String::ENC_UTF8);
}

}  // namespace

uint16_t SlaveFrameTag::get_flags() const {
  // Device 20 with auto breadth and scrolling gives 20 + 8 + 0x100 = 0x11C.
  uint16_t flags = device;
  if (breadth_auto) flags |= kAutoBreadthFlag;
  if (scrolling) flags |= kScrollingFlag;
  if (user_selection) flags |= kUserSelectionFlag;
  return flags;
}

bool SlaveFrameTag::is_side_frame() const {
  return display == 1 || display == 2;
}

void SlaveFrameTag::make_body_open(String& out) const {
  String markup("<body ", String::ENC_UTF8);
  // The table holds references to the margin fields, so no String is copied; its order is the
  // order of the attributes in the tag.
  const struct {
    const char* name;
    const String& value;
  } margins[] = {{"topmargin", top_margin},
                 {"leftmargin", left_margin},
                 {"rightmargin", right_margin},
                 {"bottommargin", bottom_margin}};
  for (const auto& margin : margins) {
    // An unset margin leaves out its whole attribute, so a frame without margins gets a body tag
    // with no attributes.
    if (margin.value.is_empty()) continue;
    append(markup, margin.name);
    append(markup, "=\"");
    append(markup, margin.value);
    append(markup, "\" ");
  }
  append(markup, ">");
  markup.select_all();
  // The markup is built in UTF-8 and converted once at the end; a name_encoding of zero or below
  // leaves it in UTF-8.
  if (name_encoding > 0 && name_encoding != String::ENC_UTF8)
    markup.convert(static_cast<String::EEncoding>(name_encoding));
  markup.select_all();
  out = markup;
  out.select_all();
}

void SlaveFrameTag::make_body_close(String& out) const {
  String markup("</body>", String::ENC_UTF8);
  if (name_encoding > 0 && name_encoding != String::ENC_UTF8)
    markup.convert(static_cast<String::EEncoding>(name_encoding));
  markup.select_all();
  out = markup;
  out.select_all();
}

bool SlaveFrameTag::parse_display(const String& value, uint32_t line) {
  const std::string v = folded(value);
  static const char* const kDisplays[] = {"top", "left", "right", "bottom"};
  // The index is itself the display code, so the order of kDisplays must not change: "right" is
  // found at 2, which is_side_frame counts as a side frame.
  for (int32_t code = 0; code < 4; ++code) {
    if (v == kDisplays[code]) {
      display = code;
      return true;
    }
  }
  // An empty value also ends here and warns, whereas the device, scrolling and user selection
  // readers accept one silently.
  display = 0;
  set_warning(kWarnBadDisplay, line, static_cast<uint32_t>(register_name(file, PERSIST_SHORT)));
  return false;
}

bool SlaveFrameTag::parse_device(const String& value, uint32_t line) {
  const std::string v = folded(value);
  if (v.empty() || v == "pc") {
    device = 0;
  } else if (v == "pda") {
    device = 2;
  } else if (v == "all") {
    device = 6;
  } else if (v == "ua") {
    device = 20;
  } else {
    device = 0;
    set_warning(kWarnBadDevice, line, static_cast<uint32_t>(register_name(file, PERSIST_SHORT)));
    return false;
  }
  return true;
}

bool SlaveFrameTag::parse_scrolling(const String& value, uint32_t line) {
  const std::string v = folded(value);
  if (v.empty() || v == "no") {
    scrolling = false;
  } else if (v == "yes" || v == "auto") {
    // The field has only two states, so "auto" is stored just like "yes".
    scrolling = true;
  } else {
    scrolling = false;
    set_warning(kWarnBadScrolling, line, static_cast<uint32_t>(register_name(file, PERSIST_SHORT)));
    return false;
  }
  return true;
}

bool SlaveFrameTag::parse_user_selection(const String& value, uint32_t line) {
  const std::string v = folded(value);
  if (v.empty() || v == "no") {
    user_selection = false;
  } else if (v == "yes") {
    user_selection = true;
  } else {
    user_selection = false;
    set_warning(kWarnBadUserSelection, line,
                static_cast<uint32_t>(register_name(file, PERSIST_SHORT)));
    return false;
  }
  return true;
}

// The outcome for a zero or missing number depends on display, so parse_display has to run first
// when the frame has a display attribute.
bool SlaveFrameTag::parse_breadth(const String& value, uint32_t line) {
  const std::string v = folded(value);
  if (v == "auto") {
    breadth_auto = true;
    breadth = 0;
    breadth_unit = 1;
    return true;
  }
  size_t at = 0;
  uint64_t number = 0;
  // Capping at each digit keeps number small enough that the next multiplication by ten cannot
  // overflow 64 bits; "9999999999" ends as 2147483647.
  while (at < v.size() && v[at] >= '0' && v[at] <= '9') {
    // Digits past the 32-bit range keep the largest breadth.
    number = std::min<uint64_t>(number * 10 + static_cast<uint64_t>(v[at] - '0'), 0x7FFFFFFF);
    ++at;
  }
  while (at < v.size() && String::is_blank_char(static_cast<unsigned char>(v[at]))) ++at;
  const std::string unit = v.substr(at);
  // Only the start of the rest is compared, so "120 px" gives 120 with unit 1. A missing or
  // unknown unit leaves breadth_unit as it was: "50" on a new frame stays at unit 0, percent.
  if (unit.rfind("px", 0) == 0 || unit.rfind("pt", 0) == 0)
    breadth_unit = 1;
  else if (unit.rfind("%", 0) == 0)
    breadth_unit = 0;
  else if (unit.rfind("em", 0) == 0)
    breadth_unit = 2;
  else if (unit.rfind("*", 0) == 0)
    breadth_unit = 3;
  if (number != 0) {
    breadth = static_cast<int32_t>(number);
    return true;
  }
  breadth = 0;
  // A side frame needs a real breadth, so "0", an empty value or one without leading digits warns
  // here.
  if (is_side_frame()) {
    set_warning(kWarnBreadthMissing, line,
                static_cast<uint32_t>(register_name(file, PERSIST_SHORT)));
    return false;
  }
  // A top or bottom frame falls back to auto without a warning, and the unit just read is
  // replaced: "0%" ends with unit 1, the same state that "auto" gives.
  breadth_auto = true;
  breadth_unit = 1;
  return true;
}
