// The message pipes of ErrorHandler.
//
// States of a pipe: open (the messages of threads bound to it are held back
// unless it is the shown pipe) or closed (messages of threads still bound to
// it are written at once; what it already holds waits for its turn).
// Invariants, under the message lock: pipe ids in the list are unique and
// pipes are never removed; shown_pipe is kNoPipe or the id of a listed
// pipe; a flushed pipe holds nothing; held messages are written in arrival
// order, pipe after pipe.
#include "converter/startup/MessagePipes.h"

#include <cstring>

#include "Foundation/Error.h"
#include "Foundation/Memory.h"
#include "converter/startup/ErrorHandler.h"

namespace {

// The calling thread's binding: the pipe it opened last (0: none) and the
// handler it was opened on. When the thread ends, its pipe is closed as by
// close_thread_pipe, so nothing it held waits for a close that never comes
// and a later thread starts unbound.
struct ThreadPipeBinding {
  uint64_t handler_serial = 0;
  uint32_t pipe_id = 0;

  ~ThreadPipeBinding() {
    if (pipe_id == 0) return;
    const uint32_t id = pipe_id;
    pipe_id = 0;
    std::lock_guard<std::recursive_mutex> lock(f_message_lock());
    auto* handler = dynamic_cast<ErrorHandler*>(f_get_error_handler());
    if (handler != nullptr && handler->get_serial() == handler_serial) handler->close_pipe(id);
  }
};

thread_local ThreadPipeBinding t_binding;

// The pipe the calling thread is bound to on handler, 0 for none.
uint32_t bound_pipe(const ErrorHandler& handler) {
  return t_binding.handler_serial == handler.get_serial() ? t_binding.pipe_id : 0;
}

void bind_thread(const ErrorHandler& handler, uint32_t id) {
  t_binding.handler_serial = handler.get_serial();
  t_binding.pipe_id = id;
}

}  // namespace

// ---- HeldNames ------------------------------------------------------------------

static_assert(ErrorHandler::kNameSlotBytes == 300, "HeldNames::capture reads slots of 300 bytes");

HeldNames::HeldNames(const HeldNames& other) {
  assign(other);
}

HeldNames& HeldNames::operator=(const HeldNames& other) {
  if (this != &other) assign(other);
  return *this;
}

HeldNames::~HeldNames() {
  f_free(block_);
}

void HeldNames::assign(const HeldNames& other) {
  f_free(block_);
  block_ = nullptr;
  bytes_ = 0;
  for (uint32_t i = 0; i < 4; ++i) slot_[i] = kNone;
  if (other.bytes_ > 0) {
    block_ = static_cast<char*>(f_alloc(other.bytes_));
    if (block_ == nullptr) return;
    std::memcpy(block_, other.block_, other.bytes_);
    bytes_ = other.bytes_;
  }
  for (uint32_t i = 0; i < 4; ++i) {
    slot_[i] = other.slot_[i];
    persistence_[i] = other.persistence_[i];
    offset_[i] = other.offset_[i];
  }
}

bool HeldNames::capture(const uint32_t args[4], const char (*names)[300],
                        const ErrorSink::EIdPersistance* persistence) {
  *this = HeldNames();
  uint32_t length[4] = {};
  uint32_t total = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    if (args[i] >= ErrorHandler::kNameSlots || persistence[args[i]] == Error::PERSIST_FREE)
      continue;
    length[i] = static_cast<uint32_t>(std::strlen(names[args[i]]));
    total += length[i] + 1;
  }
  if (total > 0) {
    block_ = static_cast<char*>(f_alloc(total));
    if (block_ == nullptr) return false;
    bytes_ = total;
  }
  uint32_t at = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    if (args[i] >= ErrorHandler::kNameSlots) continue;
    slot_[i] = args[i];
    persistence_[i] = persistence[args[i]];
    if (persistence_[i] == Error::PERSIST_FREE) continue;  // shown as free again
    std::memcpy(block_ + at, names[args[i]], length[i] + 1);
    offset_[i] = at;
    at += length[i] + 1;
  }
  return true;
}

std::recursive_mutex& f_message_lock() {
  static std::recursive_mutex lock;
  return lock;
}

int32_t ErrorHandler::find_pipe(uint32_t id) const {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  const auto found = pipe_index_.find(id);
  return found == pipe_index_.end() ? -1 : static_cast<int32_t>(found->second);
}

void ErrorHandler::note_pipe(uint32_t index) {
  const Pipe& pipe = pipes_[index];
  if (!pipe.closed || pipe.messages.get_count() > 0)
    live_pipes_.insert(pipe.id);
  else
    live_pipes_.erase(pipe.id);
}

void ErrorHandler::pipe_warning(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  const uint32_t args[4] = {p1, p2, p3, p4};
  if (!hold_message(code, -1, args)) write_warning(code, p1, p2, p3, p4);
}

void ErrorHandler::pipe_info(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  const uint32_t args[4] = {p1, p2, p3, Error::kNoValue};
  if (!hold_message(-1, code, args)) write_info(code, p1, p2, p3);
}

// Without memory for the message or its names it is written at once rather
// than lost.
bool ErrorHandler::hold_message(int32_t warning_code, int32_t info_code, const uint32_t args[4]) {
  const uint32_t id = bound_pipe(*this);
  if (id == 0 || id == shown_pipe_) return false;
  const int32_t index = find_pipe(id);
  if (index < 0 || pipes_[static_cast<uint32_t>(index)].closed) return false;
  CombStorage<ErrorSubNode>& messages = pipes_[static_cast<uint32_t>(index)].messages;
  ErrorSubNode* node = messages.new_top();
  if (node == nullptr) return false;
  node->warning_code = warning_code;
  node->info_code = info_code;
  std::memcpy(node->args, args, sizeof node->args);
  if (!node->names.capture(args, names_, persistence_)) {
    messages.truncate(messages.get_count() - 1);
    return false;
  }
  note_pipe(static_cast<uint32_t>(index));
  return true;
}

// The argument slots hold what they held when the message was raised for
// the time of its composition; what they hold now comes back after it.
void ErrorHandler::write_held(const ErrorSubNode& message) {
  struct Saved {
    uint32_t slot;
    Error::EIdPersistance persistence;
    char text[kNameSlotBytes];
  };
  Saved saved[4];
  uint32_t count = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    if (!message.names.holds(i)) continue;
    const uint32_t slot = message.names.slot(i);
    Saved& s = saved[count++];
    s.slot = slot;
    s.persistence = persistence_[slot];
    std::memcpy(s.text, names_[slot], kNameSlotBytes);
    persistence_[slot] = message.names.persistence(i);
    if (persistence_[slot] != Error::PERSIST_FREE) {
      std::strncpy(names_[slot], message.names.text(i), kNameSlotBytes - 1);
      names_[slot][kNameSlotBytes - 1] = '\0';
    }
  }
  if (message.warning_code != -1)
    write_warning(message.warning_code, message.args[0], message.args[1], message.args[2],
                  message.args[3]);
  else if (message.info_code != -1)
    write_info(message.info_code, message.args[0], message.args[1], message.args[2]);
  // In reverse, so a slot named twice ends as it was before the first.
  while (count > 0) {
    const Saved& s = saved[--count];
    persistence_[s.slot] = s.persistence;
    std::memcpy(names_[s.slot], s.text, kNameSlotBytes);
  }
}

void ErrorHandler::open_pipe(uint32_t id) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  bind_thread(*this, id);
  const int32_t index = find_pipe(id);
  if (index >= 0) {
    pipes_[static_cast<uint32_t>(index)].closed = false;
    note_pipe(static_cast<uint32_t>(index));
  } else {
    Pipe* pipe = pipes_.new_top();
    // Without memory for the pipe, its thread's messages are written at once.
    if (pipe == nullptr) return;
    pipe->id = id;
    pipe->messages.empty();
    pipe->closed = false;
    const uint32_t made = pipes_.get_count() - 1;
    pipe_index_[id] = made;
    note_pipe(made);
  }
  if (id < shown_pipe_) shown_pipe_ = id;
}

void ErrorHandler::close_pipe(uint32_t id) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  const int32_t index = find_pipe(id);
  if (index < 0) return;
  pipes_[static_cast<uint32_t>(index)].closed = true;
  note_pipe(static_cast<uint32_t>(index));
  if (id == shown_pipe_) {
    flush_pipe(id);
    select_next_pipe();
  }
}

void ErrorHandler::close_thread_pipe() {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  const uint32_t id = bound_pipe(*this);
  if (id == 0) return;
  close_pipe(id);
  bind_thread(*this, 0);
}

// Writing goes through the virtual writers, so filters and printing apply
// now. A writer that raises messages itself cannot disturb the walk: the
// pipe's messages never move, and the count is read afresh each step.
void ErrorHandler::flush_pipe(uint32_t id) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  const int32_t index = find_pipe(id);
  if (index < 0) return;
  CombStorage<ErrorSubNode>& messages = pipes_[static_cast<uint32_t>(index)].messages;
  for (uint32_t i = 0; i < messages.get_count(); ++i) write_held(messages[i]);
  messages.empty();
  note_pipe(static_cast<uint32_t>(index));
}

void ErrorHandler::select_next_pipe() {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  for (;;) {
    shown_pipe_ = kNoPipe;
    // The lowest pipe that is open or holds messages.
    if (live_pipes_.empty()) return;
    const Pipe& pipe = pipes_[pipe_index_.at(*live_pipes_.begin())];
    shown_pipe_ = pipe.id;
    flush_pipe(pipe.id);
    if (!pipe.closed) return;  // stays shown: its further messages go out at once
  }
}

void ErrorHandler::flush_all_pipes() {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  for (uint32_t i = 0; i < pipes_.get_count(); ++i) {
    pipes_[i].closed = true;
    note_pipe(i);
  }
  // With every pipe closed, showing the next pipe writes them all in order.
  select_next_pipe();
}
