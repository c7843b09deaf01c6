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
// A held message keeps what its arguments' name slots held when it was
// raised (HeldNames): name slots are recycled while it waits, so at flush
// time the slots are given those texts back for the time of composing.
//
// Thread safety: every pipe operation, every message composition and every
// name registration runs under the one process-wide recursive message lock.
#pragma once

#include <cstdint>
#include <mutex>

#include "Foundation/CombStorage.h"
#include "Foundation/ErrorSink.h"

// What the name slots of a message's four arguments held when it was held
// back: for each argument that is a slot id (below 400), the slot's
// persistence and, when the slot was in use, its text. Arguments that are
// numbers are recorded too; restoring a slot they happen to name changes
// nothing they show. The texts live in one f_alloc block owned by the
// record; copies copy it (a copy that finds no memory holds nothing, so
// check holds()).
class HeldNames {
 public:
  HeldNames() = default;
  HeldNames(const HeldNames& other);
  HeldNames& operator=(const HeldNames& other);
  ~HeldNames();

  // Records the four slots' states from the given tables (400 entries of
  // 300 bytes, and their persistence). False without memory: nothing held.
  [[nodiscard]] bool capture(const uint32_t args[4], const char (*names)[300],
                             const ErrorSink::EIdPersistance* persistence);
  // Whether argument i named a slot when captured.
  bool holds(uint32_t i) const { return i < 4 && slot_[i] != kNone; }
  uint32_t slot(uint32_t i) const { return slot_[i]; }
  ErrorSink::EIdPersistance persistence(uint32_t i) const { return persistence_[i]; }
  // The slot's text when captured (empty for a free slot).
  const char* text(uint32_t i) const { return block_ ? block_ + offset_[i] : ""; }

 private:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  void assign(const HeldNames& other);

  uint32_t slot_[4] = {kNone, kNone, kNone, kNone};
  ErrorSink::EIdPersistance persistence_[4] = {};
  uint32_t offset_[4] = {};
  uint32_t bytes_ = 0;
  char* block_ = nullptr;  // owned, from f_alloc
};

// One held-back message. Exactly one of the two codes is set (not -1).
struct ErrorSubNode {
  int32_t warning_code = -1;
  int32_t info_code = -1;
  uint32_t args[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  HeldNames names;  // the argument slots as they were when it was raised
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
