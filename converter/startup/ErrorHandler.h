// The converter's message handler: every error, warning and information
// message of the converter leaves through the current ErrorHandler.
//
// A message is a code and up to three (errors, infos) or four (warnings)
// values; a value is a number or a name id, a text registered in the
// handler's table of 400 name slots. The handler looks the code up in its
// catalogue (messages/LanguageErrorMessages.h) and composes the message as
// a list of text fragments: the prefix of the code's category, the code tag
// ("E30002:"), the catalogue text, then the values laid out by code
// (MessageLayouts.h). Warnings and infos are then handed to collect_message;
// every message goes to write_stuff, which this base class appends to its
// log file and the console handler prints (TomeforgeErrorHandler.h).
// Warnings and infos reach the writers through the calling thread's message
// pipe (MessagePipes.h); errors are written at once.
//
// Fragments point into the catalogue, the name table and a tag buffer of
// the composing call; write_stuff and collect_message use them before they
// return and never keep them.
//
// A code above its kind's highest code (kMaxErrorCode, kMaxWarningCode,
// kMaxInfoCode) is dropped: nothing is composed or written. A code at or
// below it with no record in the catalogue (negative codes included) is
// written as a generic message: the kind's plain prefix, the code tag and a
// line end.
//
// Handlers form a stack: a new handler becomes current and remembers the
// handler that was current; its destruction makes that one current again.
// Create and destroy them in last-in, first-out order.
//
// The log file (second constructor): when logging, it begins with the two
// bytes FF FE (the 16-bit mark 0xFEFF, low byte first) and the messages
// follow as their fragments' own bytes (UTF-8). When it has reached the
// size limit it is emptied before the next message, without writing the
// mark again; purge cuts it back to the mark.
//
// Ownership: the handler owns its catalogue, base path, log file and pipes;
// it does not own the previous handler.
//
// Thread safety: composition, writing, name registration and the pipe
// operations run under the process-wide message lock (f_message_lock), so
// any thread may report at any time. Construction, destruction and the
// catalogue switch happen on the main thread while no worker reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>

#include "Foundation/CombStorage.h"
#include "Foundation/Error.h"
#include "SystemUnix/RawFile.h"
#include "converter/startup/MessagePipes.h"

class LanguageErrorMessages;
class String;

class ErrorHandler : public ErrorSink {
 public:
  static constexpr uint32_t kNameSlots = 400;
  static constexpr uint32_t kNameSlotBytes = 300;  // 299 bytes of text + NUL
  // Registrations whose slots are spared by recycling while others remain.
  static constexpr uint32_t kRecentNames = 16;
  static constexpr uint32_t kMaxFragments = 100;
  // Room for the kind letter, a signed 32-bit code, ":" and the NUL.
  static constexpr size_t kCodeTagBytes = 16;
  // Highest code of each kind that is written; higher codes are dropped.
  static constexpr int32_t kMaxErrorCode = 36005;
  static constexpr int32_t kMaxWarningCode = 32004;
  static constexpr int32_t kMaxInfoCode = 17003;
  // Warnings 29001 and 29003 to 29011 are written at most this often.
  static constexpr int16_t kLimitedWarningMax = 50;
  // shown_pipe when no pipe is shown.
  static constexpr uint32_t kNoPipe = 0xFFFFFFFFu;
  // Longest base path set_message_base_path accepts.
  static constexpr uint32_t kMaxBasePath = 300;

  // A handler without a log file, always active; it becomes current and
  // loads the English catalogue.
  ErrorHandler(bool logging, uint32_t log_limit);
  // A handler with a log file created (or emptied) at log_path. When the
  // file cannot be opened the handler is current but inactive: it loads no
  // catalogue, knows no names and writes nothing.
  ErrorHandler(const char* log_path, bool logging, uint32_t log_limit);
  // Writes the messages still held in pipes (flush_all_pipes), then frees
  // everything and makes the previous handler current. A subclass that
  // writes elsewhere runs flush_all_pipes in its own destructor first, so
  // the held messages reach its writers.
  virtual ~ErrorHandler();

  ErrorHandler(const ErrorHandler&) = delete;
  ErrorHandler& operator=(const ErrorHandler&) = delete;

  // ---- Writers (virtual, in this order) ----------------------------------

  // Compose one message and hand it to write_stuff (warnings and infos to
  // collect_message first). Nothing on an inactive handler, for a code
  // above the kind's highest code or a filtered code; a limited warning
  // past its limit is dropped whole.
  virtual void write_error(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3);
  virtual void write_warning(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4);
  virtual void write_info(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3);
  // Appends the collected summary lines to out; nothing here.
  virtual void get_collected_messages(String& out, uint32_t limit);
  // Number of collected summary lines; 0 here.
  virtual uint32_t get_collected_count();
  // Appends the non-null fragments to the log when logging (after emptying
  // a log that has reached the limit).
  virtual void write_stuff(const char* const* fragments, uint32_t count);
  // Keeps a summary of a warning or info; nothing here.
  virtual void collect_message(const char* const* fragments, uint32_t count);
  // True suppresses the code: warnings 1001 and 6001, error 12008.
  virtual bool filter_warning(int32_t code);
  virtual bool filter_error(int32_t code);
  virtual bool filter_info(int32_t code);
  // Write the code tag ("E%d:", "W%d:", "I%d:") into buffer, cut to size.
  virtual void format_error_code(char* buffer, size_t size, int32_t code);
  virtual void format_warning_code(char* buffer, size_t size, int32_t code);
  virtual void format_info_code(char* buffer, size_t size, int32_t code);

  // ---- Names --------------------------------------------------------------

  // Stores the text as UTF-8 in a name slot: the slot that already holds
  // the same text (made long-lived when persistence is), else the first
  // free slot, else a short-lived slot from the short cursor on, else a
  // long-lived slot from the long cursor on. Recycling passes over the
  // slots of the last kRecentNames registrations while it finds another.
  // Absolute paths are made relative to the base path first. Returns the
  // slot (the name id), or -1 when the text cannot be converted, no slot
  // can be taken or the handler is inactive.
  int register_name(const String& text, Error::EIdPersistance persistence) override;
  // Takes the first slot from start on (modulo 400) whose persistence is
  // wanted, gives it persistence give and, when text is not null, the
  // text (relativized, cut to 299 bytes). Returns the slot or -1.
  int register_name_internal(const char* text, Error::EIdPersistance give,
                             Error::EIdPersistance wanted, uint32_t start);
  // The slot's text; null when inactive, id above 399 or the slot is free.
  const char* get_name(uint32_t id) const;
  // Sets the base of relative names: the first call with enable and a
  // length of at most 300 wins; later calls change nothing.
  void set_message_base_path(const char* path, uint32_t length, bool base_is_file, bool enable);

  // When active: frees every name slot, resets the cursors and cuts the log
  // back to its mark (2 bytes when logging, else nothing).
  void purge();
  // Resets the cursors, creates the English catalogue when none is set and
  // frees every name slot.
  void init();
  // Flushes the log file when active.
  void flush() override;

  // ---- The sink's side -----------------------------------------------------

  // Errors are written at once (write_error); warnings and infos go through
  // the calling thread's pipe (pipe_warning, pipe_info).
  void report_error(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) override;
  void report_warning(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) override;
  void report_info(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) override;

  // ---- Message pipes (MessagePipes.cpp) ------------------------------------

  // Hold back or write the calling thread's warning or info.
  void pipe_warning(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4);
  void pipe_info(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3);
  // Binds the calling thread to pipe id, creating the pipe or opening it
  // again; a lower id than the shown pipe's becomes the shown pipe.
  void open_pipe(uint32_t id) override;
  // Closes pipe id; when it is the shown pipe, writes it out and shows the
  // next one. Nothing for an unknown id.
  void close_pipe(uint32_t id) override;
  // Closes the calling thread's pipe and unbinds the thread.
  void close_thread_pipe() override;
  // Writes the held messages of pipe id and empties it.
  void flush_pipe(uint32_t id);
  // Shows the lowest pipe that is open or holds messages, writing it out;
  // closed pipes are passed over until an open one is reached.
  void select_next_pipe();
  // Index of pipe id in the pipe list, or -1.
  int32_t find_pipe(uint32_t id) const;
  // End of run: writes every held message, lowest pipe first, and closes
  // every pipe; no pipe is shown afterwards.
  void flush_all_pipes();

  // ---- State ---------------------------------------------------------------

  bool is_active() const { return active_; }
  uint32_t get_shown_pipe() const { return shown_pipe_; }
  // The current catalogue (null only when it could not be made).
  const LanguageErrorMessages* get_catalogue() const { return catalogue_.get(); }
  // Distinguishes this handler from every other one made in the process;
  // thread bindings remember it.
  uint64_t get_serial() const { return serial_; }

 protected:
  // Replaces the catalogue (under the message lock). Null keeps the old
  // one and returns false.
  [[nodiscard]] bool set_catalogue(std::unique_ptr<LanguageErrorMessages> catalogue);

  bool logging_ = false;
  uint32_t log_limit_ = 0;

 private:
  // Releases a base path made by f_alloc.
  struct FreeDeleter {
    void operator()(char* p) const;
  };

  void construct();
  // Appends a message to the calling thread's pipe when that pipe holds
  // messages back, with the texts its argument slots hold now; false when
  // it is to be written at once (also without memory for it).
  bool hold_message(int32_t warning_code, int32_t info_code, const uint32_t args[4]);
  // Composes a held message with its slots as they were when it was held.
  void write_held(const ErrorSubNode& message);
  // Composes and writes a message of a code without a catalogue record.
  void write_generic(const char* prefix, const char* tag, bool collect);
  // Copies a UTF-8 name (relativized) into slot.
  void store_name(uint32_t slot, const char* text);
  // The text as a slot shows it (relativized; holder keeps that form).
  const char* shown_name(const char* text, String& holder) const;
  // The slot in use that shows text, or -1.
  int find_name(const char* text) const;
  // register_name_internal; with spare_recent, passing over the slots of
  // the last registrations.
  int recycle_slot(const char* text, Error::EIdPersistance give, Error::EIdPersistance wanted,
                   uint32_t start, bool spare_recent);

  // Records in live_pipes_ whether the pipe at index is open or holds
  // messages: the pipes select_next_pipe chooses from.
  void note_pipe(uint32_t index);

  CombStorage<Pipe> pipes_;        // guarded by f_message_lock()
  uint32_t shown_pipe_ = kNoPipe;  // guarded by f_message_lock()
  // Pipe id -> index in pipes_, and the ids of the live pipes in order;
  // guarded by f_message_lock(). A book of many files opens as many pipes.
  std::unordered_map<uint32_t, uint32_t> pipe_index_;
  std::set<uint32_t> live_pipes_;
  std::unique_ptr<LanguageErrorMessages> catalogue_;
  std::unique_ptr<char, FreeDeleter> base_path_;
  bool base_path_is_file_ = false;
  char names_[kNameSlots][kNameSlotBytes];         // guarded by f_message_lock()
  Error::EIdPersistance persistence_[kNameSlots];  // guarded by f_message_lock()
  uint32_t reuse_cursor_short_ = 0;
  uint32_t reuse_cursor_long_ = 0;
  // The slots of the last registrations, -1 for none; guarded by
  // f_message_lock().
  int recent_[kRecentNames] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  uint32_t recent_next_ = 0;
  RawFile log_;
  bool active_ = false;
  ErrorSink* previous_ = nullptr;
  int16_t limited_warning_count_ = 0;
  // Whether the log still begins with its mark (emptying at the limit
  // drops it).
  bool log_marked_ = false;
  uint64_t serial_ = 0;
};
