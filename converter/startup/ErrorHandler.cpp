/*
 * Turns message codes and their values into text fragments and writes them to the handler's log. A
 * writer checks the code, looks up its catalogue record, has a MessageComposer lay out the values
 * and passes the fragment list to write_stuff; warnings and infos go to collect_message just
 * before. The composer reads names through get_name from the slot table that register_name fills.
 * Table, catalogue and log are guarded by f_message_lock, a recursive mutex, so a method holding
 * it can call another that takes it again.
 */
#include "converter/startup/ErrorHandler.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "Foundation/Memory.h"
#include "Foundation/OpenFlags.h"
#include "Unicode/CodePages.h"
#include "Unicode/FilenameString.h"
#include "Unicode/QLVUnicode.h"
#include "Unicode/String.h"
#include "converter/startup/MessageLayouts.h"
#include "messages/LanguageErrorMessages.h"

namespace {

using EIdPersistance = Error::EIdPersistance;
constexpr uint32_t kSlots = ErrorHandler::kNameSlots;
constexpr uint32_t kMaxNameBytes = ErrorHandler::kNameSlotBytes - 1;

// Log open flags: written only, created anew or emptied.
constexpr uint32_t kLogOpenFlags = OPEN_WRITE_NEW_FILE_INERT;

// The mark a logging handler's log begins with: 0xFEFF, low byte first.
constexpr char kLogMark[2] = {'\xFF', '\xFE'};
// An array built from a character list has no terminator, so this is exactly 2.
constexpr uint32_t kLogMarkBytes = sizeof kLogMark;

// Starts at 1, so 0, the value serial_ has before construct runs, belongs to no finished handler.
// Unlike an address, a serial is not used again after its handler is destroyed.
std::atomic<uint64_t> next_serial{1};

// A zero-terminated copy of n bytes, made by f_alloc; null without memory.
char* terminated_copy(const void* bytes, uint32_t n) {
  // Widened before the addition, so that with a 64-bit size_t the largest n does not wrap to a
  // request for 0 bytes.
  char* copy = static_cast<char*>(f_alloc(static_cast<size_t>(n) + 1));
  if (copy == nullptr) return nullptr;
  if (n > 0) std::memcpy(copy, bytes, n);
  copy[n] = '\0';
  return copy;
}

}  // namespace

// The base path comes from f_alloc, so the unique_ptr must release it with f_free rather than
// delete.
void ErrorHandler::FreeDeleter::operator()(char* p) const {
  f_free(p);
}

// ---- Life ---------------------------------------------------------------------

ErrorHandler::ErrorHandler(bool logging, uint32_t log_limit)
    : logging_(logging), log_limit_(log_limit) {
  construct();
  active_ = true;
  init();
}

ErrorHandler::ErrorHandler(const char* log_path, bool logging, uint32_t log_limit)
    : logging_(logging), log_limit_(log_limit) {
  construct();
  // A null path counts as a failed open: the handler still becomes current, but stays inactive.
  active_ = log_path != nullptr && log_.Open(log_path, kLogOpenFlags, 0);
  // log_marked_ is set only when both bytes were written, because purge relies on it to decide how
  // much of the log to keep.
  if (active_ && logging_) log_marked_ = log_.Write(kLogMark, kLogMarkBytes) == kLogMarkBytes;
  // persistence_ has no initializer, so both branches fill it: init does so for an active handler,
  // the fill below for an inactive one.
  if (active_)
    init();
  else
    std::fill(std::begin(persistence_), std::end(persistence_), Error::PERSIST_FREE);
}

// Common start of both constructors: links the handler in as current.
void ErrorHandler::construct() {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  serial_ = next_serial.fetch_add(1);
  std::memset(names_, 0, sizeof names_);
  // The old handler has to be read before this one replaces it; the destructor hands it back.
  previous_ = f_get_error_handler();
  f_set_error_handler(this);
}

ErrorHandler::~ErrorHandler() {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  // Has to come first: the held messages are composed with the catalogue and names and written to
  // the log, all of which must still be there.
  flush_all_pipes();
  catalogue_.reset();
  log_.Close();
  base_path_.reset();
  f_set_error_handler(previous_);
}

void ErrorHandler::init() {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  reuse_cursor_short_ = 0;
  reuse_cursor_long_ = 0;
  std::fill(std::begin(recent_), std::end(recent_), -1);
  // A catalogue that is already set stays, so running init again does not change the language.
  if (!catalogue_) catalogue_ = create_catalogue(kLanguageEnglish);
  std::fill(std::begin(persistence_), std::end(persistence_), Error::PERSIST_FREE);
}

bool ErrorHandler::set_catalogue(std::unique_ptr<LanguageErrorMessages> catalogue) {
  if (!catalogue) return false;
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  catalogue_ = std::move(catalogue);
  return true;
}

// Ids handed out before the call give null from get_name until their slots are taken again. The
// count of limited warnings is not reset.
void ErrorHandler::purge() {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  if (!active_) return;
  std::fill(std::begin(persistence_), std::end(persistence_), Error::PERSIST_FREE);
  reuse_cursor_short_ = 0;
  reuse_cursor_long_ = 0;
  std::fill(std::begin(recent_), std::end(recent_), -1);
  // A log emptied at its limit has lost its mark: it is emptied, its first
  // two bytes being text.
  if (log_.Valid()) {
    const uint32_t keep = logging_ && log_marked_ ? kLogMarkBytes : 0;
    (void)log_.SetSize(keep);  // the log is best effort
    // Moves the write position to the end of what was kept, so the next message follows directly:
    // offset 2 after a mark, otherwise 0.
    log_.Seek(static_cast<int32_t>(keep), RAWFILE_SEEK_SET);
  }
}

void ErrorHandler::flush() {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  if (active_) log_.Flush();
}

// ---- Names --------------------------------------------------------------------

int ErrorHandler::register_name(const String& text, EIdPersistance persistence) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  if (!active_) return -1;

  const uint32_t n = text.nb_bytes();
  const unsigned char* bytes = text.get_buffer();
  char* utf8 = nullptr;
  if (n == 0 || bytes == nullptr) {
    // An empty text is a name like any other: it gets a slot holding "" and a valid id, not -1.
    utf8 = terminated_copy("", 0);
  } else if (text.get_encoding() == String::ENC_UTF8) {
    utf8 = terminated_copy(bytes, n);
  } else {
    // Into room for 300 bytes; when that is too small, once more into the
    // size the conversion asked for.
    const int32_t from = text.get_encoding() == String::ENC_NONE ? 0 : text.get_encoding();
    // room goes in as the space available and is read afterwards as the size needed or written.
    // The buffer is one byte larger, leaving a place for the terminator at utf8[room].
    uint32_t room = kMaxNameBytes + 1;
    utf8 = static_cast<char*>(f_alloc(room + 1));
    if (utf8 == nullptr) return -1;
    bool failed = f_convert_to_encoding(bytes, n, from, utf8, room, String::ENC_UTF8);
    // Only a room grown past 300 means that space was the problem; any other failure is final. If
    // 512 bytes are asked for, the second buffer has 513. The upper bound keeps room + 1 from
    // wrapping where size_t has 32 bits.
    if (failed && room > kMaxNameBytes + 1 && room < 0xFFFFFFFFu) {
      f_free(utf8);
      utf8 = static_cast<char*>(f_alloc(static_cast<size_t>(room) + 1));
      if (utf8 == nullptr) return -1;
      failed = f_convert_to_encoding(bytes, n, from, utf8, room, String::ENC_UTF8);
    }
    if (failed) {
      f_free(utf8);
      return -1;
    }
    utf8[room] = '\0';
  }
  if (utf8 == nullptr) return -1;

  // Looked up before any slot is taken, so that the same text does not fill several slots.
  int slot = find_name(utf8);
  if (slot >= 0) {
    // The same text again: its slot serves, kept as long as the longest
    // registration asks.
    if (persistence == Error::PERSIST_LONG) persistence_[slot] = Error::PERSIST_LONG;
  } else {
    slot = register_name_internal(utf8, persistence, Error::PERSIST_FREE, 0);
  }
  // Short-lived slots first, then long-lived ones; the recent slots only
  // when nothing else is left.
  for (int pass = 0; slot < 0 && pass < 2; ++pass) {
    const bool spare_recent = pass == 0;
    slot = recycle_slot(utf8, persistence, Error::PERSIST_SHORT, reuse_cursor_short_, spare_recent);
    if (slot >= 0) {
      // The next search starts behind the slot just taken, so reuse moves round the table instead
      // of hitting the same slot each time; after slot 399 it returns to 0.
      reuse_cursor_short_ = (static_cast<uint32_t>(slot) + 1) % kSlots;
      break;
    }
    slot = recycle_slot(utf8, persistence, Error::PERSIST_LONG, reuse_cursor_long_, spare_recent);
    // A failed first pass leaves the cursor alone, since the second pass searches from it again;
    // only a failed second pass sets it to 0.
    if (slot >= 0 || !spare_recent)
      reuse_cursor_long_ = slot < 0 ? 0 : (static_cast<uint32_t>(slot) + 1) % kSlots;
  }
  f_free(utf8);
  if (slot >= 0) {
    // recent_ is a ring of 16 entries in which the newest replaces the oldest. Finding a known
    // text again counts too, so one slot may fill several entries and fewer than 16 different
    // slots are then spared.
    recent_[recent_next_] = slot;
    recent_next_ = (recent_next_ + 1) % kRecentNames;
  }
  return slot;
}

// Taking a slot in use gives its id a new meaning: whoever still holds that id now reads the new
// text. With a null text only the persistence changes and the old bytes stay.
int ErrorHandler::register_name_internal(const char* text, EIdPersistance give,
                                         EIdPersistance wanted, uint32_t start) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  for (uint32_t i = 0; i < kSlots; ++i) {
    // Visits each slot once, wrapping at the end: from start 398 the order is 398, 399, 0, 1 and
    // so on.
    const uint32_t slot = (start % kSlots + i) % kSlots;
    if (persistence_[slot] != wanted) continue;
    persistence_[slot] = give;
    if (text != nullptr) store_name(slot, text);
    return static_cast<int>(slot);
  }
  return -1;
}

// A slot handed out by one of the last registrations is most likely named
// by a message still being raised (its other names are registered one by
// one, maybe on other threads): register_name recycles one only when no
// other slot is left.
int ErrorHandler::recycle_slot(const char* text, EIdPersistance give, EIdPersistance wanted,
                               uint32_t start, bool spare_recent) {
  // On this path text goes on to store_name without a null check when a slot is spared, so callers
  // pass a real text.
  if (!spare_recent) return register_name_internal(text, give, wanted, start);
  for (uint32_t i = 0; i < kSlots; ++i) {
    const uint32_t slot = (start % kSlots + i) % kSlots;
    if (persistence_[slot] != wanted || std::find(std::begin(recent_), std::end(recent_),
                                                  static_cast<int>(slot)) != std::end(recent_))
      continue;
    persistence_[slot] = give;
    store_name(slot, text);
    return static_cast<int>(slot);
  }
  return -1;
}

// Shortens the text exactly as store_name does before comparing, otherwise a relativized or cut
// name would never be found again. It follows that two texts which agree in the part kept share
// one slot.
int ErrorHandler::find_name(const char* text) const {
  String holder;
  const char* shown = shown_name(text, holder);
  const uint32_t length =
      QLVUnicode::utf8_cut_length(shown, static_cast<uint32_t>(std::strlen(shown)), kMaxNameBytes);
  // The terminator is tested at index length, at most 299 and so inside the slot. Together with
  // the equal bytes before it, this rules out a longer stored name that merely begins with the
  // text.
  for (uint32_t slot = 0; slot < kSlots; ++slot)
    if (persistence_[slot] != Error::PERSIST_FREE && names_[slot][length] == '\0' &&
        std::memcmp(names_[slot], shown, length) == 0)
      return static_cast<int>(slot);
  return -1;
}

// An absolute path is shown relative to the base path when one is set;
// holder keeps the relative form.
const char* ErrorHandler::shown_name(const char* text, String& holder) const {
  // Only a leading slash marks a path here; every other text, and every text while no base is set,
  // passes through unchanged.
  if (text[0] != '/' || !base_path_) return text;
  holder = String(text, String::ENC_UTF8);
  const String base(base_path_.get(), String::ENC_UTF8);
  // Failure is judged by is_ok below, and the full text is then used instead, so a path that
  // cannot be relativized still gets a name.
  holder.disable_errors();
  FilenameString::relativize(holder, base, base_path_is_file_, false);
  if (holder.is_ok() && holder.get_encoding() == String::ENC_UTF8 && holder.to_char() != nullptr)
    return holder.to_char();
  return text;
}

// The result of shown_name may point into holder, which therefore has to live until the copy is
// done.
void ErrorHandler::store_name(uint32_t slot, const char* text) {
  String holder;
  const char* shown = shown_name(text, holder);
  const uint32_t length =
      QLVUnicode::utf8_cut_length(shown, static_cast<uint32_t>(std::strlen(shown)), kMaxNameBytes);
  std::memcpy(names_[slot], shown, length);
  names_[slot][length] = '\0';
}

// An id of -1 passed on as unsigned is 0xFFFFFFFF, beyond the 400 slots, so a failed registration
// reads as null. The pointer leads into the table and its text changes when the slot is recycled;
// the writers hold the message lock from composing to writing for this reason.
const char* ErrorHandler::get_name(uint32_t id) const {
  if (!active_ || id >= kSlots || persistence_[id] == Error::PERSIST_FREE) return nullptr;
  return names_[id];
}

void ErrorHandler::set_message_base_path(const char* path, uint32_t length, bool base_is_file,
                                         bool enable) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  if (!enable || path == nullptr || length > kMaxBasePath || base_path_) return;
  // Without memory base_path_ stays null, so a later call can still set it. path needs no
  // terminator, as exactly length bytes are copied.
  base_path_.reset(terminated_copy(path, length));
  base_path_is_file_ = base_is_file;
}

// ---- Composition ----------------------------------------------------------------

void ErrorHandler::write_generic(const char* prefix, const char* tag, bool collect) {
  // A second composer, separate from the caller's. tag points into the caller's composer, which
  // outlives this call.
  MessageComposer line(catalogue_.get(), *this);
  line.push(prefix);
  line.push(tag);
  line.fragment(kFragLineEnd);
  if (collect) collect_message(line.items(), line.count());
  write_stuff(line.items(), line.count());
}

void ErrorHandler::report_error(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) {
  write_error(code, p1, p2, p3);
}

void ErrorHandler::report_warning(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3,
                                  uint32_t p4) {
  pipe_warning(code, p1, p2, p3, p4);
}

void ErrorHandler::report_info(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) {
  pipe_info(code, p1, p2, p3);
}

void ErrorHandler::write_error(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  // There is no lower bound: a negative code passes this test and, having no record, ends as a
  // generic message.
  if (!active_ || code > kMaxErrorCode || filter_error(code)) return;
  MessageComposer line(catalogue_.get(), *this);
  format_error_code(line.tag(), kCodeTagBytes, code);
  const MessageRecord* record = catalogue_ ? catalogue_->error_record(code) : nullptr;
  if (record == nullptr) {
    write_generic(catalogue_ ? catalogue_->error_prefix(0) : nullptr, line.tag(), false);
    return;
  }
  line.push(catalogue_->error_prefix(record->category));
  line.push(line.tag());
  // The network error's label has to stand between tag and text, so it is pushed here;
  // error_layout runs only after the text.
  if (record->layout == kErrorInternet) line.fragment(kFragInternetError);
  line.push(record->text);
  line.error_layout(record->layout, p1, p2, p3);
  write_stuff(line.items(), line.count());
}

void ErrorHandler::write_warning(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  if (!active_ || code > kMaxWarningCode || filter_warning(code)) return;
  // One counter serves all ten limited codes together, not 50 for each: after 30 of 29001 and 20
  // of 29005, the next limited warning of either code is dropped. Filtered codes returned earlier
  // and use up nothing.
  if (f_is_limited_warning(code)) {
    if (limited_warning_count_ >= kLimitedWarningMax) return;
    ++limited_warning_count_;
  }
  MessageComposer line(catalogue_.get(), *this);
  format_warning_code(line.tag(), kCodeTagBytes, code);
  const MessageRecord* record = catalogue_ ? catalogue_->warning_record(code) : nullptr;
  if (record == nullptr) {
    write_generic(catalogue_ ? catalogue_->warning_prefix(0) : nullptr, line.tag(), true);
    return;
  }
  line.push(catalogue_->warning_prefix(record->category));
  line.push(line.tag());
  line.push(record->text);
  line.warning_layout(record->layout, p1, p2, p3, p4);
  collect_message(line.items(), line.count());
  write_stuff(line.items(), line.count());
}

void ErrorHandler::write_info(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  if (!active_ || code > kMaxInfoCode || filter_info(code)) return;
  MessageComposer line(catalogue_.get(), *this);
  format_info_code(line.tag(), kCodeTagBytes, code);
  const MessageRecord* record = catalogue_ ? catalogue_->info_record(code) : nullptr;
  if (record == nullptr) {
    write_generic(catalogue_ ? catalogue_->info_prefix(0) : nullptr, line.tag(), true);
    return;
  }
  line.push(catalogue_->info_prefix(record->category));
  line.push(line.tag());
  line.push(record->text);
  line.info_layout(record->layout, p1, p2, p3);
  collect_message(line.items(), line.count());
  write_stuff(line.items(), line.count());
}

// ---- Base behaviour of the virtual operations --------------------------------------

void ErrorHandler::get_collected_messages(String&, uint32_t) {}

uint32_t ErrorHandler::get_collected_count() {
  return 0;
}

void ErrorHandler::collect_message(const char* const*, uint32_t) {}

void ErrorHandler::write_stuff(const char* const* fragments, uint32_t count) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  if (!logging_ || !log_.Valid() || fragments == nullptr) return;
  // Checked before writing, so a log can pass the limit by one message: with a limit of 1000, a
  // log of 990 bytes takes an 80-byte message and is emptied at the next one. A limit of 0 empties
  // it before every message.
  if (log_.Size() >= log_limit_) {
    (void)log_.SetSize(0);  // the log is best effort
    log_.Seek(0, RAWFILE_SEEK_SET);
    log_marked_ = false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    // The composer pushes null for a free name slot or when there is no catalogue; the message
    // then lacks that piece only.
    if (fragments[i] == nullptr) continue;
    log_.Write(fragments[i], static_cast<uint32_t>(std::strlen(fragments[i])));
  }
}

bool ErrorHandler::filter_warning(int32_t code) {
  return code == 1001 || code == 6001;
}

bool ErrorHandler::filter_error(int32_t code) {
  return code == 12008;
}

bool ErrorHandler::filter_info(int32_t) {
  return false;
}

// The longest tag, "E-2147483648:", has 13 characters and a terminator, which fits the 16 bytes
// the writers pass. snprintf would cut a longer one and still terminate it.
void ErrorHandler::format_error_code(char* buffer, size_t size, int32_t code) {
  std::snprintf(buffer, size, "E%d:", code);
}

void ErrorHandler::format_warning_code(char* buffer, size_t size, int32_t code) {
  std::snprintf(buffer, size, "W%d:", code);
}

void ErrorHandler::format_info_code(char* buffer, size_t size, int32_t code) {
  std::snprintf(buffer, size, "I%d:", code);
}
