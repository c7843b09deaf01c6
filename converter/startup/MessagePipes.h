// Per-thread message pipes of the converter's ErrorHandler.
//
// A pipe is a numbered queue of held-back warnings and information
// messages. A thread binds itself to a pipe id (Error::open_pipe); from then
// on its warnings and infos go to that pipe. One pipe, the shown pipe, is
// written through at once; the messages of every other open pipe wait until
// all lower-numbered pipes are finished, so the output comes grouped by pipe
// in id order (ids compared unsigned). Errors never go through pipes.
//
// A thread's binding belongs to the thread and to the handler that was
// current when it was made: it ends when the thread ends (its pipe is then
// closed as by Error::close_thread_pipe) and means nothing to any other
// handler. Messages still held when the run ends are written in pipe order
// by ErrorHandler::flush_all_pipes, which the handler's destruction runs.
//
// Thread safety: every pipe operation, every message composition and every
// name registration runs under the one process-wide recursive message lock.
#pragma once

#include <cstdint>
#include <mutex>

#include "Foundation/CombStorage.h"

// One held-back message. Exactly one of the two codes is set (not -1).
struct ErrorSubNode {
  int32_t warning_code = -1;
  int32_t info_code = -1;
  uint32_t args[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};

// One pipe: its id, its held-back messages in arrival order, and whether
// it was closed. Pipes live as long as their handler; a closed pipe can be
// opened again.
struct Pipe {
  uint32_t id = 0xFFFFFFFFu;
  CombStorage<ErrorSubNode> messages;  // teeth of 16
  bool closed = false;
};

// The message lock. Made on first use and kept until the end of the
// process (handlers take it in their constructor, so it outlives them).
// Recursive: a thread that holds it for a pipe operation takes it again to
// compose the messages it writes.
std::recursive_mutex& f_message_lock();
