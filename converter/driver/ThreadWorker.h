// The base of the converter's worker functors: a worker is filled by its
// creator with plain values and pointers to state the creator owns, then
// copied into a thread, which calls run.
//
// A worker reports through its own Error state (binding its thread to a
// message pipe). Results travel back through the creator's flags and
// slots; no exception leaves the thread: one that escapes run (memory that
// runs out, the threading library's lock errors) is reported as the
// allocation error on the worker's state, and on_escape then tells the
// workers that wait on this one that it has stopped.
// The creator keeps everything a worker points to alive until it has joined
// the thread.
#pragma once

#include <exception>

#include "Foundation/Error.h"

class ThreadWorker : public Error {
 public:
  ThreadWorker() = default;

  // Slot 0: the body of the worker's thread.
  virtual void run() = 0;
  // After an exception escaped run: what the worker's end would have told
  // the others (a worker that never told them would leave them waiting).
  virtual void on_escape() {}
  // What the thread calls.
  void operator()() {
    try {
      run();
    } catch (const std::exception&) {
      set_error(Error::kErrContainerMemory);
      try {
        on_escape();
      } catch (const std::exception&) {
        // The locks were made and used already; nothing else can be done.
      }
    }
  }
};
