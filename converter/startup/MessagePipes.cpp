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

#include "Foundation/Error.h"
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

std::recursive_mutex& f_message_lock() {
  static std::recursive_mutex lock;
  return lock;
}

int32_t ErrorHandler::find_pipe(uint32_t id) const {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  for (uint32_t i = 0; i < pipes_.get_count(); ++i)
    if (pipes_[i].id == id) return static_cast<int32_t>(i);
  return -1;
}

void ErrorHandler::pipe_warning(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3, uint32_t p4) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  const uint32_t id = bound_pipe(*this);
  if (id != 0 && id != shown_pipe_) {
    const int32_t index = find_pipe(id);
    if (index >= 0 && !pipes_[static_cast<uint32_t>(index)].closed) {
      // Without memory for it the message is written at once rather than lost.
      if (ErrorSubNode* node = pipes_[static_cast<uint32_t>(index)].messages.new_top()) {
        *node = ErrorSubNode{code, -1, {p1, p2, p3, p4}};
        return;
      }
    }
  }
  write_warning(code, p1, p2, p3, p4);
}

void ErrorHandler::pipe_info(int32_t code, uint32_t p1, uint32_t p2, uint32_t p3) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  const uint32_t id = bound_pipe(*this);
  if (id != 0 && id != shown_pipe_) {
    const int32_t index = find_pipe(id);
    if (index >= 0 && !pipes_[static_cast<uint32_t>(index)].closed) {
      if (ErrorSubNode* node = pipes_[static_cast<uint32_t>(index)].messages.new_top()) {
        *node = ErrorSubNode{-1, code, {p1, p2, p3, Error::kNoValue}};
        return;
      }
    }
  }
  write_info(code, p1, p2, p3);
}

void ErrorHandler::open_pipe(uint32_t id) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  bind_thread(*this, id);
  const int32_t index = find_pipe(id);
  if (index >= 0) {
    pipes_[static_cast<uint32_t>(index)].closed = false;
  } else {
    Pipe* pipe = pipes_.new_top();
    // Without memory for the pipe, its thread's messages are written at once.
    if (pipe == nullptr) return;
    pipe->id = id;
    pipe->messages.empty();
    pipe->closed = false;
  }
  if (id < shown_pipe_) shown_pipe_ = id;
}

void ErrorHandler::close_pipe(uint32_t id) {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  const int32_t index = find_pipe(id);
  if (index < 0) return;
  pipes_[static_cast<uint32_t>(index)].closed = true;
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
  for (uint32_t i = 0; i < messages.get_count(); ++i) {
    const ErrorSubNode node = messages[i];
    if (node.warning_code != -1)
      write_warning(node.warning_code, node.args[0], node.args[1], node.args[2], node.args[3]);
    else if (node.info_code != -1)
      write_info(node.info_code, node.args[0], node.args[1], node.args[2]);
  }
  messages.empty();
}

void ErrorHandler::select_next_pipe() {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  for (;;) {
    shown_pipe_ = kNoPipe;
    int32_t next = -1;
    for (uint32_t i = 0; i < pipes_.get_count(); ++i) {
      const Pipe& pipe = pipes_[i];
      if (pipe.closed && pipe.messages.get_count() == 0) continue;
      if (next < 0 || pipe.id < pipes_[static_cast<uint32_t>(next)].id)
        next = static_cast<int32_t>(i);
    }
    if (next < 0) return;
    const Pipe& pipe = pipes_[static_cast<uint32_t>(next)];
    shown_pipe_ = pipe.id;
    flush_pipe(pipe.id);
    if (!pipe.closed) return;  // stays shown: its further messages go out at once
  }
}

void ErrorHandler::flush_all_pipes() {
  std::lock_guard<std::recursive_mutex> lock(f_message_lock());
  for (uint32_t i = 0; i < pipes_.get_count(); ++i) pipes_[i].closed = true;
  // With every pipe closed, showing the next pipe writes them all in order.
  select_next_pipe();
}
