// The parse phase of a package build: one pre-processing thread loads the
// spine's content files ahead and queues them; one parse thread per built
// version feeds them, in spine order, to that version's assembler. The
// phase owns every lock, signal, count, flag, the queue and the deferred
// style parsers the workers point to; it sets them up, starts the threads,
// joins them, cleans up and decides how the build goes on.
//
// After the join the phase closes, in ascending order, every item pipe that
// no worker closed (so held messages still come out in spine order),
// deletes every style parser a record or the deferred list still holds,
// and stores a loading failure's code on both generators without
// reporting it again (the pre-processor reported it).
//
// Outcome of run: 2 when a thread or lock could not be made (allocation
// error reported on the phase), a file could not be loaded, or the
// version-7 parse failed; when the version-8 parse failed, 2 after error
// 4001 on the version-8 generator, unless version 7 is built and succeeded
// and the version-8 generator's last warning is 26001: then information
// 12001, the position map is switched off, version 8 is dropped
// (builds_version8 turns false) and the result is 0. Otherwise 0.
//
// Calling order: construct with the setup, run once on the driver's
// thread, then read the results. Every pointer of the setup is the
// caller's and must outlive run.
#pragma once

#include <cstdint>
#include <memory>

#include "Foundation/Error.h"
#include "converter/driver/ParseSeams.h"

class FileResolver;
class OPFParser;

struct ParsePhaseSetup {
  bool build7 = true;
  bool build8 = true;
  OPFParser* package = nullptr;
  // Both generators should be given when both exist (the pre-processor
  // makes style parsers with the version-7 one and loads with the version-8
  // one's settings); an assembler only for a built version.
  ParseGenerator* generator7 = nullptr;
  ParseGenerator* generator8 = nullptr;
  ParseAssembler* assembler7 = nullptr;
  ParseAssembler* assembler8 = nullptr;
  ParseMedia* media = nullptr;
  ParseSpineResource* spine = nullptr;
  ParseLoader* loader = nullptr;
  FileResolver* resolver = nullptr;
  int32_t code_page = 65001;
  // The loader's cleaning flag (plain HTML cleaning).
  bool plain_cleaning = false;
  // Load content files on the pre-processing thread.
  bool preload = true;
  // JPEG flag of the options (true unless -gif).
  bool jpeg = true;
};

class ParsePhase : public Error {
 public:
  explicit ParsePhase(const ParsePhaseSetup& setup);
  ~ParsePhase() override;
  ParsePhase(const ParsePhase&) = delete;
  ParsePhase& operator=(const ParsePhase&) = delete;

  // Sets up, starts, joins and decides (see the file comment): 0 or 2.
  [[nodiscard]] int32_t run();

  // After run.
  bool builds_version8() const { return build8_; }
  bool preprocess_ok() const { return preprocess_ok_; }
  bool version7_ok() const { return version7_ok_; }
  bool version8_ok() const { return version8_ok_; }
  // Records queued, the end marker included.
  uint32_t queued_records() const { return queued_records_; }

 protected:
  enum class WorkerKind { kPreProcess, kVersion7, kVersion8 };
  // Called just before each thread is started; the threading library's
  // exceptions thrown here count as that thread failing to start.
  virtual void before_start(WorkerKind kind) { (void)kind; }

 private:
  struct State;

  // Creates the state and starts the threads; throws what the threading
  // library throws.
  void start(State& state);
  // Lets started workers finish when a later thread failed to start.
  void unblock(State& state);
  void join(State& state);
  // Closes the pipes and deletes the style parsers left over, keeps a
  // loading failure on the generators and copies the flags out.
  void clean_up(State& state);
  [[nodiscard]] int32_t decide();

  ParsePhaseSetup setup_;
  bool build8_;
  bool preprocess_ok_ = true;
  bool version7_ok_ = true;
  bool version8_ok_ = true;
  bool start_failed_ = false;
  uint32_t queued_records_ = 0;
  // What was started, so that only those are joined.
  bool preprocess_started_ = false;
  bool version7_started_ = false;
  bool version8_started_ = false;
};
