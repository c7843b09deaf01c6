// A worker that records its run under its name; copies share the log, so a
// copy run by a thread records like the original.
#pragma once

#include <string>
#include <utility>

#include "converter/driver/ThreadWorker.h"
#include "support/fakes/CallLog.h"

namespace fakes {

class RecordingWorker : public ThreadWorker {
 public:
  RecordingWorker(CallLog& log, std::string name) : log_(&log), name_(std::move(name)) {}

  void run() override { log_->add("run", {"\"" + name_ + "\""}); }

 private:
  CallLog* log_;
  std::string name_;
};

}  // namespace fakes
