// The reader's message writer behind Error.
//
// The converter has its own handler of the same name, with message pipes,
// a catalogue per language and message layouts by code; this one is built
// into the reader's build of the framework only.
//
// A handler turns a code and its values into one message line (the code's
// text, then the values laid out by code) and appends it to its log file.
// Text values are name ids: texts registered in the handler's table of 400
// slots. Handlers form a stack: a new handler becomes current and its
// destruction makes the one before it current again.
//
// Name ids: the first text given a slot gets the slot number itself as its
// id (0..399). Each later use of the same slot (reuse when the table is
// full, or after purge) adds 400 to the id it hands out, so an id kept by
// an object from an earlier use no longer names the slot: get_name answers
// null for it and the writers leave it out, instead of showing another
// text. Ids stay below 2^31 (the count wraps after about 5 million uses
// of one slot).
//
// The log file: a handler that writes starts it with the two bytes FF FE
// (the 16-bit mark 0xFEFF, low byte first); the lines follow as the
// fragments' own bytes (UTF-8), unconverted. Emptying it when it reaches
// its size limit does not write the mark again; purge cuts it back to the
// mark.
//
// Thread safety: none; the handler is used from one thread at a time.
#pragma once

#include <cstdint>

#include "Foundation/Error.h"
#include "SystemUnix/RawFile.h"
#include "Unicode/ErrorMessages.h"

class String;

class ErrorHandler : public ErrorSink {
 public:
  static constexpr int kErrorTexts = 306;
  static constexpr int kWarningTexts = 161;
  static constexpr int kInfoTexts = 118;
  static constexpr int kFragments = 34;
  static constexpr int kLineFragments = 100;
  static constexpr int kNameSlots = 400;
  static constexpr int kNameSlotBytes = 300;

  // Handler without a log file: active at once, writes nothing.
  ErrorHandler(bool writing, uint32_t log_limit);
  // Handler writing to a log file created anew at log_path (beginning with
  // FF FE when writing); inactive when the file cannot be opened.
  ErrorHandler(const char* log_path, bool writing, uint32_t log_limit);
  virtual ~ErrorHandler();

  ErrorHandler(const ErrorHandler&) = delete;
  ErrorHandler& operator=(const ErrorHandler&) = delete;

  void init();

  // Stores the whole text of the String as UTF-8 (cut to at most 299 bytes,
  // never inside a character) in a name slot; returns the name id or -1.
  int register_name(const String& text, Error::EIdPersistance persistence) override;
  // Takes the first slot from start_slot on (modulo 400) whose persistence
  // equals wanted, gives it persistence give and, when text is not null,
  // the text; returns its name id, -1 when no slot matches. A null text on
  // a slot in use only changes its persistence (its id stays valid).
  int register_name_internal(const char* text, Error::EIdPersistance give,
                             Error::EIdPersistance wanted, uint32_t start_slot);
  // Text of name id while the handler is active and the id is current (its
  // slot in use and not given out again since); null otherwise.
  const char* get_name(uint32_t id) const;

  // Compose one message and hand it to write_stuff. An inactive handler,
  // a code outside the table (negative, or above 304 / 159 / 116) and a
  // filtered code write nothing. The String pointers are not used here.
  virtual void write_error(int32_t code, uint32_t a, uint32_t b, uint32_t c, const String* s1,
                           const String* s2);
  virtual void write_warning(int32_t code, uint32_t a, uint32_t b, uint32_t c, const String* s1,
                             const String* s2);
  virtual void write_info(int32_t code, uint32_t a, uint32_t b, uint32_t c, const String* s1,
                          const String* s2);
  // Appends the non-null fragments to the log, emptying it first when it
  // has reached the size limit; nothing unless writing and the log is open.
  virtual void write_stuff(const char* const* fragments, uint32_t count);
  // True suppresses the message: error 91, warnings 2 and 27.
  virtual bool filter_warning(int32_t code);
  virtual bool filter_error(int32_t code);
  virtual bool filter_info(int32_t code);

  // Forgets every name (when active) and cuts the log back to its first
  // two bytes (the mark) when writing, else to nothing.
  void purge();
  // Flushes the log file when active.
  void flush() override;

  // The sink's side: each report is written at once (write_error, ...).
  void report_error(int32_t code, uint32_t a, uint32_t b, uint32_t c) override;
  void report_warning(int32_t code, uint32_t a, uint32_t b, uint32_t c, uint32_t d) override;
  void report_info(int32_t code, uint32_t a, uint32_t b, uint32_t c) override;

  bool is_active() const { return active_; }
  // The file and line named by the last message written (null / 0 if none).
  const char* get_last_file() const { return last_file_; }
  uint32_t get_last_line() const { return last_line_; }

 protected:
  const char* error_texts_[kErrorTexts];
  const char* warning_texts_[kWarningTexts];
  const char* info_texts_[kInfoTexts];
  const char* fragment_texts_[kFragments];
  const char* line_[kLineFragments];
  char names_[kNameSlots][kNameSlotBytes];
  Error::EIdPersistance persistence_[kNameSlots];
  uint32_t short_cursor_ = 0;
  uint32_t long_cursor_ = 0;
  RawFile log_;
  bool active_ = false;
  bool writing_ = false;
  uint32_t log_limit_ = 0;
  const char* last_file_ = nullptr;
  uint32_t last_line_ = 0;
  ErrorSink* previous_ = nullptr;

 private:
  // Highest codes the writers compose (the last slot of each table is
  // never written).
  static constexpr int32_t kMaxErrorCode = 304;
  static constexpr int32_t kMaxWarningCode = 159;
  static constexpr int32_t kMaxInfoCode = 116;

  // Gives slot its persistence and text (length bytes, already cut) and
  // returns its id.
  int take_slot(uint32_t slot, Error::EIdPersistance give, const char* text, uint32_t length);
  // Picks a slot for a new name (free, then short-lived, then long-lived).
  int choose_and_take(const char* text, uint32_t length, Error::EIdPersistance give);
  // Clears the last file and line and the line under construction;
  // returns whether the handler is active.
  bool begin_line();
  void push(const char* fragment);
  void push_fragment(int fragment);
  void push_digits(uint32_t value, int count);
  // Pushes the name of id when it is valid; returns the name or null.
  const char* push_name(uint32_t id);
  void push_name_and_detail(uint32_t a, uint32_t b);
  bool push_line_and_file(uint32_t a, uint32_t b, int indent);
  void finish_line();
  void compose_error_detail(ErrorLineLayout layout, uint32_t a, uint32_t b, uint32_t c);
  void compose_warning(WarningLineLayout layout, uint32_t a, uint32_t b, uint32_t c);
  void compose_warning_lines(WarningLineLayout layout, uint32_t a, uint32_t b, uint32_t c);
  void compose_warning_values(WarningLineLayout layout, uint32_t a, uint32_t b);
  void compose_info(InfoLineLayout layout, uint32_t a, uint32_t b);
  void compose_info_values(InfoLineLayout layout, uint32_t a, uint32_t b);

  // Uses of each slot after its first one; part of the ids it hands out.
  uint32_t reuses_[kNameSlots] = {};
  // Whether each slot has ever been given out.
  bool given_[kNameSlots] = {};
  uint32_t line_count_ = 0;
  // Whether the log still begins with its mark (emptying at the limit
  // drops it).
  bool log_marked_ = false;
};
