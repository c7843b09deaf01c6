// States of the phase: created (run not called), running (threads started,
// possibly not all of them when one failed to start), joined (every started
// thread joined; the shared state is read and cleaned on this thread only),
// decided. The shared state lives in a State made inside run, so that a
// lock the threading library cannot make is caught like a thread it cannot
// start.
#include "converter/driver/ParsePhase.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>
#include <exception>

#include "Foundation/BinTree.h"
#include "Foundation/CombStorage.h"
#include "converter/css/CSSParser.h"
#include "converter/css/CssNode.h"
#include "converter/driver/ParseWorker.h"
#include "converter/driver/PreProcessWorker.h"
#include "converter/driver/Tavo7ParseWorker.h"
#include "converter/driver/Tavo8ParseWorker.h"
#include "converter/importers/PositionMap.h"

namespace {

// "Index not supported for enhanced tavo."
constexpr int32_t kWarnIndexNotSupported = 26001;
// " Enhanced tavo generation suppressed."
constexpr int32_t kInfoVersion8Suppressed = 12001;
// " Enhanced tavo generation failed."
constexpr int32_t kErrVersion8Failed = 4001;

}  // namespace

struct ParsePhase::State {
  explicit State(bool build7, bool build8) : version8_active(build8) {
    if (build7) css_cache = std::make_unique<BinTree<CssNode>>();
  }

  boost::thread_group parse_group;
  boost::thread preprocess_thread;

  CombStorage<PreProcessNode> queue;  // guarded by queue_lock
  bool preprocess_ok = true;          // guarded by queue_lock
  boost::mutex queue_lock;
  unsigned available = 0;  // guarded by queue_lock
  boost::condition_variable available_signal;
  CombStorage<CSSParser*> deferred;  // guarded by queue_lock
  std::unique_ptr<BinTree<CssNode>> css_cache;

  bool version7_ok = true;  // guarded by version7_lock
  boost::mutex version7_lock;
  unsigned lead_count = 0;  // guarded by version7_lock
  boost::condition_variable lead_signal;
  bool version8_active;     // guarded by version7_lock
  bool version8_ok = true;  // guarded by version8_lock
  boost::mutex version8_lock;
};

ParsePhase::ParsePhase(const ParsePhaseSetup& setup) : setup_(setup), build8_(setup.build8) {}

ParsePhase::~ParsePhase() = default;

int32_t ParsePhase::run() {
  std::unique_ptr<State> state;
  try {
    state = std::make_unique<State>(setup_.build7, setup_.build8);
  } catch (const std::exception&) {
    set_error(Error::kErrContainerMemory);
    start_failed_ = true;
    return 2;
  }
  try {
    start(*state);
  } catch (const std::exception&) {
    start_failed_ = true;
    set_error(Error::kErrContainerMemory);
    unblock(*state);
  }
  join(*state);
  clean_up(*state);
  return decide();
}

void ParsePhase::start(State& s) {
  const ParsePhaseSetup& c = setup_;
  before_start(WorkerKind::kPreProcess);
  s.preprocess_thread = boost::thread(
      PreProcessWorker(c.package, c.generator7, c.generator8, c.loader, c.code_page,
                       c.plain_cleaning, c.preload, &s.queue, &s.preprocess_ok, &s.queue_lock,
                       &s.available, &s.available_signal, s.css_cache.get(), c.resolver));
  preprocess_started_ = true;
  const bool paired = c.build7 && c.build8;
  if (c.build7) {
    before_start(WorkerKind::kVersion7);
    s.parse_group.create_thread(Tavo7ParseWorker(
        paired, c.generator7, c.media, c.jpeg, c.assembler7, c.code_page, false, true, true, true,
        &s.queue, &s.preprocess_ok, &s.queue_lock, &s.version7_ok, &s.version7_lock, &s.available,
        &s.available_signal, &s.lead_count, &s.lead_signal, &s.version8_active));
    version7_started_ = true;
  }
  if (c.build8) {
    before_start(WorkerKind::kVersion8);
    s.parse_group.create_thread(Tavo8ParseWorker(
        paired, c.generator8, c.media, c.jpeg, c.assembler8, c.code_page, false, true, true, false,
        &s.queue, &s.preprocess_ok, &s.queue_lock, &s.version8_ok, &s.version8_lock, &s.available,
        &s.available_signal, &s.lead_count, &s.lead_signal, &s.version7_ok, &s.version7_lock,
        c.spine, &s.version8_active, &s.deferred));
    version8_started_ = true;
  }
}

void ParsePhase::unblock(State& s) {
  try {
    if (!preprocess_started_) {
      // No pre-processor: nothing else was started either, but keep the
      // queue well formed.
      boost::unique_lock<boost::mutex> hold(s.queue_lock);
      (void)s.queue.push(PreProcessNode(PreProcessNode::kEndPosition));
      ++s.available;
      s.available_signal.notify_all();
    }
    if (version7_started_ && !version8_started_ && setup_.build8) {
      // The version-7 worker waits for a version-8 worker that never came.
      boost::unique_lock<boost::mutex> hold(s.version7_lock);
      s.version8_active = false;
      s.lead_signal.notify_all();
    }
  } catch (const std::exception&) {
    // The locks were made and used already; nothing else can be done here.
  }
}

void ParsePhase::join(State& s) {
  try {
    if (preprocess_started_) s.preprocess_thread.join();
    s.parse_group.join_all();
  } catch (const std::exception&) {
    start_failed_ = true;
    set_error(Error::kErrContainerMemory);
  }
}

void ParsePhase::clean_up(State& s) {
  // Every thread has been joined: the shared state is this thread's now.
  const uint32_t count = s.queue.get_count();
  int32_t load_error = 0;
  for (uint32_t i = 0; i < count; ++i) {
    PreProcessNode& record = s.queue[i];
    if (record.is_end()) continue;
    if (!record.pipe_closed) {
      Error::close_pipe(kFirstItemPipe + i);
      record.pipe_closed = true;
    }
    if (record.load_error != 0) load_error = record.load_error;
  }
  f_delete_style_parsers(&s.deferred);
  for (uint32_t i = 0; i < count; ++i) {
    delete s.queue[i].style_parser;
    s.queue[i].style_parser = nullptr;
  }
  s.css_cache.reset();
  if (load_error != 0) {
    if (setup_.generator7 != nullptr) setup_.generator7->keep_error(load_error);
    if (setup_.generator8 != nullptr) setup_.generator8->keep_error(load_error);
  }
  queued_records_ = count;
  preprocess_ok_ = s.preprocess_ok;
  version7_ok_ = s.version7_ok;
  version8_ok_ = s.version8_ok;
}

int32_t ParsePhase::decide() {
  if (start_failed_ || !preprocess_ok_) return 2;
  if (setup_.build7 && !version7_ok_) return 2;
  if (setup_.build8 && !version8_ok_) {
    Error* state8 = setup_.generator8 != nullptr ? &setup_.generator8->state() : this;
    if (setup_.build7 && state8->get_warning() == kWarnIndexNotSupported) {
      state8->set_info(kInfoVersion8Suppressed);
      PositionMap::instance().set_enabled(false);
      build8_ = false;
      return 0;
    }
    state8->set_error(kErrVersion8Failed);
    return 2;
  }
  return 0;
}
