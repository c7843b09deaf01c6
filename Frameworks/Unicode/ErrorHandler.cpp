// The reader's handler; the converter has its own.
#ifndef FRAMEWORK_CONVERTER

#include "Unicode/ErrorHandler.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Foundation/Memory.h"
#include "Foundation/OpenFlags.h"
#include "Unicode/CodePages.h"
#include "Unicode/ErrorMessages.h"
#include "Unicode/QLVUnicode.h"
#include "Unicode/String.h"

static_assert(ErrorHandler::kErrorTexts == kErrorTextCount);
static_assert(ErrorHandler::kWarningTexts == kWarningTextCount);
static_assert(ErrorHandler::kInfoTexts == kInfoTextCount);
static_assert(ErrorHandler::kFragments == kFragmentTextCount + 1);

namespace {

using EIdPersistance = Error::EIdPersistance;
constexpr uint32_t kNoValue = Error::kNoValue;
constexpr uint32_t kSlots = ErrorHandler::kNameSlots;
constexpr uint32_t kMaxNameBytes = ErrorHandler::kNameSlotBytes - 1;  // 299 + NUL

// Uses of one slot are counted into its ids (slot + 400 * uses); the count
// wraps so that every id stays a positive int.
constexpr uint32_t kMaxSlotReuses = (0x7FFFFFFFu - (kSlots - 1)) / kSlots;

// Open flags of the log: write, always created anew (emptied).
constexpr uint32_t kLogOpenFlags = OPEN_WRITE_NEW_FILE_INERT;

// The mark a log written by a handler begins with: 0xFEFF, low byte first.
constexpr char kLogMark[2] = {'\xFF', '\xFE'};
constexpr uint32_t kLogMarkBytes = sizeof kLogMark;

}  // namespace

// ---- The sink's side ----------------------------------------------------------

void ErrorHandler::report_error(int32_t code, uint32_t a, uint32_t b, uint32_t c) {
  write_error(code, a, b, c, nullptr, nullptr);
}

// Warnings carry at most three values here.
void ErrorHandler::report_warning(int32_t code, uint32_t a, uint32_t b, uint32_t c, uint32_t) {
  write_warning(code, a, b, c, nullptr, nullptr);
}

void ErrorHandler::report_info(int32_t code, uint32_t a, uint32_t b, uint32_t c) {
  write_info(code, a, b, c, nullptr, nullptr);
}

// ---- Life ---------------------------------------------------------------------

ErrorHandler::ErrorHandler(bool writing, uint32_t log_limit)
    : active_(true), writing_(writing), log_limit_(log_limit), previous_(f_get_error_handler()) {
  std::memset(names_, 0, sizeof names_);
  f_set_error_handler(this);
  init();
}

ErrorHandler::ErrorHandler(const char* log_path, bool writing, uint32_t log_limit)
    : writing_(writing), log_limit_(log_limit), previous_(f_get_error_handler()) {
  std::memset(names_, 0, sizeof names_);
  f_set_error_handler(this);
  active_ = log_.Open(log_path, kLogOpenFlags, 0);
  if (!active_)
    log_.Close();
  else if (writing_)
    log_marked_ = log_.Write(kLogMark, kLogMarkBytes) == kLogMarkBytes;
  init();  // an inactive handler's name table starts empty all the same
}

ErrorHandler::~ErrorHandler() {
  log_.Close();
  f_set_error_handler(previous_);
}

void ErrorHandler::init() {
  short_cursor_ = 0;
  long_cursor_ = 0;
  std::fill(std::begin(line_), std::end(line_), nullptr);
  std::fill(std::begin(persistence_), std::end(persistence_), Error::PERSIST_FREE);
  std::copy(std::begin(kgErrorTexts), std::end(kgErrorTexts), error_texts_);
  std::copy(std::begin(kgWarningTexts), std::end(kgWarningTexts), warning_texts_);
  std::copy(std::begin(kgInfoTexts), std::end(kgInfoTexts), info_texts_);
  std::copy(std::begin(kgFragmentTexts), std::end(kgFragmentTexts), fragment_texts_);
  fragment_texts_[kFragments - 1] = nullptr;
}

// ---- Name table ---------------------------------------------------------------

int ErrorHandler::take_slot(uint32_t slot, EIdPersistance give, const char* text, uint32_t length) {
  // A null text on a slot in use re-marks that name; anything else is a new
  // name, which must not be reachable through the slot's earlier ids.
  if (text != nullptr || persistence_[slot] == Error::PERSIST_FREE) {
    if (given_[slot]) reuses_[slot] = reuses_[slot] >= kMaxSlotReuses ? 0 : reuses_[slot] + 1;
    given_[slot] = true;
    if (text != nullptr) std::memcpy(names_[slot], text, length);
    names_[slot][text != nullptr ? length : 0] = '\0';
  }
  persistence_[slot] = give;
  return static_cast<int>(slot + kSlots * reuses_[slot]);
}

// The lowest free slot; else the next short-lived one from the short cursor;
// else the next long-lived one from the long cursor. Other persistence
// values are never reused.
int ErrorHandler::choose_and_take(const char* text, uint32_t length, EIdPersistance give) {
  for (uint32_t slot = 0; slot < kSlots; ++slot)
    if (persistence_[slot] == Error::PERSIST_FREE) return take_slot(slot, give, text, length);
  for (uint32_t i = 0; i < kSlots; ++i) {
    const uint32_t slot = (short_cursor_ + i) % kSlots;
    if (persistence_[slot] == Error::PERSIST_SHORT) {
      short_cursor_ = (slot + 1) % kSlots;
      return take_slot(slot, give, text, length);
    }
  }
  for (uint32_t i = 0; i < kSlots; ++i) {
    const uint32_t slot = (long_cursor_ + i) % kSlots;
    if (persistence_[slot] == Error::PERSIST_LONG) {
      long_cursor_ = (slot + 1) % kSlots;
      return take_slot(slot, give, text, length);
    }
  }
  long_cursor_ = 0;
  return -1;
}

int ErrorHandler::register_name(const String& text, EIdPersistance persistence) {
  const uint32_t n = text.nb_bytes();
  const unsigned char* bytes = text.get_buffer();
  // A string without bytes registers an empty text: a new name never shows
  // what an earlier owner left in its slot.
  if (n == 0 || bytes == nullptr) return choose_and_take("", 0, persistence);

  const char* source = reinterpret_cast<const char*>(bytes);
  if (text.get_encoding() == String::ENC_UTF8)
    return choose_and_take(source, QLVUnicode::utf8_cut_length(source, n, kMaxNameBytes),
                           persistence);

  // Convert into room for 300 bytes; when that is too small, once more into
  // the size the conversion asked for. Only the first 299 bytes are kept.
  const String::EEncoding from =
      text.get_encoding() == String::ENC_NONE ? String::ENC_ASCII : text.get_encoding();
  uint32_t room = kMaxNameBytes + 1;
  char* converted = static_cast<char*>(f_alloc(room + 1));
  if (converted == nullptr) return -1;
  bool failed = f_convert_to_encoding(source, n, from, converted, room, String::ENC_UTF8);
  if (failed && room > kMaxNameBytes + 1 && room < 0xFFFFFFFFu) {
    f_free(converted);
    converted = static_cast<char*>(f_alloc(room + 1));
    if (converted == nullptr) return -1;
    failed = f_convert_to_encoding(source, n, from, converted, room, String::ENC_UTF8);
  }
  int id = -1;
  if (!failed)
    id = choose_and_take(converted, QLVUnicode::utf8_cut_length(converted, room, kMaxNameBytes),
                         persistence);
  f_free(converted);
  return id;
}

int ErrorHandler::register_name_internal(const char* text, EIdPersistance give,
                                         EIdPersistance wanted, uint32_t start_slot) {
  for (uint32_t i = 0; i < kSlots; ++i) {
    const uint32_t slot = (start_slot % kSlots + i) % kSlots;
    if (persistence_[slot] != wanted) continue;
    const uint32_t length =
        text ? QLVUnicode::utf8_cut_length(
                   text, static_cast<uint32_t>(strnlen(text, kMaxNameBytes + 1)), kMaxNameBytes)
             : 0;
    return take_slot(slot, give, text, length);
  }
  return -1;
}

const char* ErrorHandler::get_name(uint32_t id) const {
  if (!active_) return nullptr;
  const uint32_t slot = id % kSlots;
  const uint32_t uses = id / kSlots;
  if (uses > kMaxSlotReuses || !given_[slot] || reuses_[slot] != uses ||
      persistence_[slot] == Error::PERSIST_FREE)
    return nullptr;
  return names_[slot];
}

// ---- Line building -------------------------------------------------------------

bool ErrorHandler::begin_line() {
  last_file_ = nullptr;
  last_line_ = 0;
  line_count_ = 0;
  return active_;
}

void ErrorHandler::push(const char* fragment) {
  if (line_count_ < kLineFragments) line_[line_count_++] = fragment;
}

void ErrorHandler::push_fragment(int fragment) {
  push(fragment_texts_[fragment]);
}

// The last count decimal digits of value, zero-padded, one fragment each.
void ErrorHandler::push_digits(uint32_t value, int count) {
  int digits[10];
  for (int i = count - 1; i >= 0; --i) {
    digits[i] = static_cast<int>(value % 10);
    value /= 10;
  }
  for (int i = 0; i < count; ++i) push_fragment(kFragDigit0 + digits[i]);
}

const char* ErrorHandler::push_name(uint32_t id) {
  const char* name = get_name(id);
  if (name != nullptr) push(name);
  return name;
}

// The name of a, a line end, then the name of b indented on a line of its own.
void ErrorHandler::push_name_and_detail(uint32_t a, uint32_t b) {
  push_name(a);
  push_fragment(kFragCrlf);
  if (const char* detail = get_name(b)) {
    push_fragment(kFragSpaces5);
    push(detail);
    push_fragment(kFragCrlf);
  }
}

// Line number a and file b of a place, the line number after the indent
// fragment; true when either is there.
bool ErrorHandler::push_line_and_file(uint32_t a, uint32_t b, int indent) {
  bool any = false;
  if (a != kNoValue) {
    push_fragment(indent);
    push_fragment(kFragLine);
    push_digits(a, 7);
    last_line_ = a;
    any = true;
  }
  if (const char* file = get_name(b)) {
    push_fragment(kFragInFile);
    push(file);
    last_file_ = file;
    any = true;
  }
  return any;
}

void ErrorHandler::finish_line() {
  write_stuff(line_, line_count_);
}

// ---- Errors --------------------------------------------------------------------

void ErrorHandler::write_error(int32_t code, uint32_t a, uint32_t b, uint32_t c, const String*,
                               const String*) {
  if (!begin_line() || code < 0 || code > kMaxErrorCode || filter_error(code)) return;
  const ErrorLineLayout layout = kgErrorLayouts[code];
  if (layout == ErrorLineLayout::kInternet) push_fragment(kFragInternet);
  push(error_texts_[code]);
  switch (layout) {
    // These texts end where their subject's name goes; the other values move up.
    case ErrorLineLayout::kNameFirst:
    case ErrorLineLayout::kNameInPattern:
    case ErrorLineLayout::kNamePattern:
      push_name(a);
      a = b;
      b = c;
      c = kNoValue;
      break;
    case ErrorLineLayout::kNames:
      for (uint32_t value : {a, b, c}) {
        if (get_name(value) == nullptr) continue;
        push_fragment(kFragSpaces2);
        push_name(value);
      }
      break;
    default:
      break;
  }
  push_fragment(kFragCrlf);
  compose_error_detail(layout, a, b, c);
  finish_line();
}

// The second line of an error: where it happened.
void ErrorHandler::compose_error_detail(ErrorLineLayout layout, uint32_t a, uint32_t b,
                                        uint32_t c) {
  bool any = false;
  switch (layout) {
    case ErrorLineLayout::kNodeLineFile:
      if (const char* node = get_name(c)) {
        push_fragment(kFragSpaces5);
        push_fragment(kFragLess);
        push(node);
        push_fragment(kFragGreater);
        any = true;
      }
      if (push_line_and_file(a, b, kFragSpaces5)) any = true;
      break;
    case ErrorLineLayout::kInFile:
    case ErrorLineLayout::kInternet:
      if (const char* file = get_name(a)) {
        push_fragment(kFragSpaces5);
        push_fragment(layout == ErrorLineLayout::kInternet ? kFragUrl : kFragInFile);
        push(file);
        push_fragment(kFragCrlf);
        last_file_ = file;
      }
      break;
    case ErrorLineLayout::kNameInPattern:
    case ErrorLineLayout::kNamePattern:
      if (const char* pattern = get_name(a)) {
        push_fragment(kFragSpaces5);
        if (layout == ErrorLineLayout::kNameInPattern) push_fragment(kFragInPattern);
        push(pattern);
        push_fragment(kFragCrlf);
      }
      break;
    case ErrorLineLayout::kLineNumber:
      if (const char* where = get_name(a)) {
        push_fragment(kFragLine);
        push(where);
        any = true;
      }
      if (b != kNoValue) {
        push_fragment(kFragSpaces5);
        push_digits(b, 7);
        any = true;
      }
      break;
    default:
      break;
  }
  if (any) push_fragment(kFragCrlf);
}

bool ErrorHandler::filter_error(int32_t code) {
  return code == 91;
}

// ---- Warnings ------------------------------------------------------------------

void ErrorHandler::write_warning(int32_t code, uint32_t a, uint32_t b, uint32_t c, const String*,
                                 const String*) {
  if (!begin_line() || code < 0 || code > kMaxWarningCode || filter_warning(code)) return;
  push(warning_texts_[code]);
  compose_warning(kgWarningLayouts[code], a, b, c);
  finish_line();
}

void ErrorHandler::compose_warning(WarningLineLayout layout, uint32_t a, uint32_t b, uint32_t c) {
  using L = WarningLineLayout;
  if (layout == L::kRequest && b >= 117 && b <= 131) {
    // A failed request: the network error's own text follows.
    push_fragment(kFragSpace1);
    push(error_texts_[b]);
    push_fragment(kFragCrlf);
  } else if (layout == L::kInFile) {
    if (const char* file = get_name(a)) {
      push_fragment(kFragSpaces7);
      push_fragment(kFragInFile);
      push(file);
      last_file_ = file;
    }
    push_fragment(kFragCrlf);
  } else if (layout == L::kUrl || layout == L::kRequest) {
    if (const char* url = get_name(a)) {
      push_fragment(kFragSpaces7);
      push_fragment(kFragUrl);
      push(url);
      push_fragment(kFragCrlf);
      last_file_ = url;
    }
  } else if (layout == L::kNodeLineFile || layout == L::kTagLineFile) {
    compose_warning_lines(layout, a, b, c);
  } else if (layout == L::kAnchorInFile) {
    if (const char* anchor = get_name(b)) {
      push(anchor);
      push_fragment(kFragCrlf);
    }
    if (const char* file = get_name(a)) {
      push_fragment(kFragInFile);
      push(file);
      push_fragment(kFragCrlf);
      last_file_ = file;
    }
  } else {
    compose_warning_values(layout, a, b);
  }
}

void ErrorHandler::compose_warning_values(WarningLineLayout layout, uint32_t a, uint32_t b) {
  using L = WarningLineLayout;
  if (layout == L::kSpacedName) {
    if (const char* name = get_name(a)) {
      push_fragment(kFragSpaces2);
      push(name);
      last_file_ = name;
    }
    push_fragment(kFragCrlf);
  } else if (layout == L::kSize) {
    // A storage request: its size in bytes, KB or MB, then a percentage.
    if (a != kNoValue) {
      if (a <= 1024) {
        push_digits(a, 7);
        push_fragment(kFragBytes);
      } else if (a <= 1049599) {
        push_digits(a >> 10, 7);
        push_fragment(kFragKB);
      } else {
        push_digits(a >> 20, 7);
        push_fragment(kFragMB);
      }
    }
    push_fragment(kFragSpaces2);
    if (b != kNoValue) {
      push_fragment(kFragPercent);
      push_digits(b, 3);
    }
    push_fragment(kFragCrlf);
  } else if (layout == L::kNameDetail) {
    push_name_and_detail(a, b);
  } else if (layout == L::kRange) {
    if (const char* range = get_name(a)) {
      push_fragment(kFragSpaces7);
      push_fragment(kFragSpaces7);
      push_fragment(kFragSpaces5);
      push(range);
    }
    push_fragment(kFragCrlf);
  } else {
    push_fragment(kFragCrlf);
  }
}

// Node, line and file of a parsing or rendering warning; without any of
// them the line is the text alone, without a line end.
void ErrorHandler::compose_warning_lines(WarningLineLayout layout, uint32_t a, uint32_t b,
                                         uint32_t c) {
  bool any = false;
  if (const char* node = get_name(c)) {
    if (layout == WarningLineLayout::kTagLineFile) {
      push_fragment(kFragSpaces5);
      push_fragment(kFragLess);
      push(node);
      push_fragment(kFragGreater);
    } else {
      push_fragment(kFragCrlf);
      push(node);
    }
    any = true;
  }
  if (push_line_and_file(a, b, kFragSpaces7)) any = true;
  if (any) push_fragment(kFragCrlf);
}

bool ErrorHandler::filter_warning(int32_t code) {
  return code == 2 || code == 27;
}

// ---- Information ---------------------------------------------------------------

void ErrorHandler::write_info(int32_t code, uint32_t a, uint32_t b, uint32_t /*c*/, const String*,
                              const String*) {
  if (!begin_line() || code < 0 || code > kMaxInfoCode || filter_info(code)) return;
  push(info_texts_[code]);
  compose_info(kgInfoLayouts[code], a, b);
  finish_line();
}

void ErrorHandler::compose_info(InfoLineLayout layout, uint32_t a, uint32_t b) {
  using L = InfoLineLayout;
  if (layout == L::kIndexName || layout == L::kKeyType) {
    push_fragment(kFragSpaces2);
    bool any = false;
    if (a != kNoValue) {
      push_digits(a, 7);
      any = true;
    }
    if (const char* name = get_name(b)) {
      push_fragment(layout == L::kIndexName ? kFragIndexName : kFragKeyType);
      push(name);
      any = true;
    }
    if (any) push_fragment(kFragCrlf);
  } else if (layout == L::kCount) {
    push_fragment(kFragSpaces2);
    push_digits(a, 7);
    push_fragment(kFragCrlf);
  } else if (layout == L::kQuoted) {
    push_fragment(kFragSpace1);
    push_fragment(kFragQuote);
    push_name(a);
    push_fragment(kFragQuote);
    push_fragment(kFragCrlf);
  } else if (layout == L::kName) {
    push_name(a);
    push_fragment(kFragCrlf);
  } else if (layout == L::kDigit) {
    if (a < 10) push_fragment(kFragDigit0 + static_cast<int>(a));
    push_fragment(kFragCrlf);
  } else {
    compose_info_values(layout, a, b);
  }
}

void ErrorHandler::compose_info_values(InfoLineLayout layout, uint32_t a, uint32_t b) {
  using L = InfoLineLayout;
  if (layout == L::kPercent) {
    // A percentage with two decimals.
    push_fragment(kFragSpaces2);
    push_digits(a, 3);
    push_fragment(kFragDot);
    push_digits(b, 2);
    push_fragment(kFragPercent);
    push_fragment(kFragCrlf);
  } else if (layout == L::kRecords || layout == L::kEntries) {
    push_fragment(kFragSpaces2);
    push_digits(a, 9);
    push_fragment(kFragBytes);
    push_digits(b, 9);
    push_fragment(layout == L::kEntries ? kFragEntries : kFragRecords);
    push_fragment(kFragCrlf);
  } else if (layout == L::kNameDetail) {
    push_name_and_detail(a, b);
  } else if (layout == L::kPlugin) {
    push_name(a);
    if (const char* plugin = get_name(b)) {
      push_fragment(kFragPlugin);
      push(plugin);
      push_fragment(kFragCrlf);
    }
  } else if (layout == L::kUrl) {
    if (const char* url = get_name(a)) {
      push_fragment(kFragSpaces5);
      push_fragment(kFragUrl);
      push(url);
    }
    push_fragment(kFragCrlf);
  } else {
    push_fragment(kFragCrlf);
  }
}

bool ErrorHandler::filter_info(int32_t) {
  return false;
}

// ---- Log -----------------------------------------------------------------------

void ErrorHandler::write_stuff(const char* const* fragments, uint32_t count) {
  if (!writing_ || !log_.Valid() || fragments == nullptr) return;
  if (log_.Size() >= log_limit_) {
    (void)log_.SetSize(0);  // the log is best effort
    log_.Seek(0, RAWFILE_SEEK_SET);
    log_marked_ = false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (fragments[i] == nullptr) continue;
    log_.Write(fragments[i], static_cast<uint32_t>(std::strlen(fragments[i])));
  }
}

// A writing handler's log keeps its mark. A log that was emptied at its
// limit has lost the mark: it is emptied, its first two bytes being text.
void ErrorHandler::purge() {
  if (active_) {
    std::fill(std::begin(persistence_), std::end(persistence_), Error::PERSIST_FREE);
    short_cursor_ = 0;
    long_cursor_ = 0;
  }
  if (!log_.Valid()) return;
  const uint32_t keep = writing_ && log_marked_ ? kLogMarkBytes : 0;
  (void)log_.SetSize(keep);  // the log is best effort
  log_.Seek(static_cast<int32_t>(keep), RAWFILE_SEEK_SET);
}

void ErrorHandler::flush() {
  if (active_) log_.Flush();
}

#endif  // FRAMEWORK_CONVERTER
