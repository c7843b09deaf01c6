// One run of the parse phase over a written package and the fakes, with a
// watchdog, and the checks every run must pass.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/thread/exceptions.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ParsePhaseFakes.h"
#include "converter/driver/OPFParser.h"
#include "converter/driver/ParsePhase.h"
#include "converter/importers/NcxItem.h"

namespace phasetest {

// A phase whose thread starts can be made to fail.
class TestPhase : public ParsePhase {
 public:
  using ParsePhase::ParsePhase;
  using ParsePhase::WorkerKind;
  bool fail_start = false;
  WorkerKind failing = WorkerKind::kPreProcess;

 protected:
  void before_start(WorkerKind kind) override {
    if (fail_start && kind == failing) throw boost::thread_resource_error();
  }
};

struct RunSettings {
  bool build7 = true;
  bool build8 = true;
  bool preload = true;
};

class PhaseRun {
 public:
  PhaseRun(const std::vector<SpineItem>& items, const Script& script, const RunSettings& settings)
      : world(script),
        gen7(world, 7),
        gen8(world, 8),
        asm7(world, 7, gen7),
        asm8(world, 8, gen8),
        loader(world),
        items_(items),
        settings_(settings) {
    world.paired = settings.build7 && settings.build8;
    const std::string path = folder.write("book.opf", package_text(items));
    EXPECT_TRUE(package.load(String(path.c_str(), String::ENC_UTF8))) << path;
    uint32_t record = 0;
    for (const SpineItem& item : items) {
      if (f_is_ncx_item(String(item.media_type.c_str(), String::ENC_UTF8),
                        String(item.href.c_str(), String::ENC_UTF8)))
        continue;
      world.add_path(folder.path() + "/" + item.href, record);
      records.push_back(item);
      ++record;
    }
    ParsePhaseSetup setup;
    setup.build7 = settings.build7;
    setup.build8 = settings.build8;
    setup.package = &package;
    setup.generator7 = &gen7;
    setup.generator8 = &gen8;
    setup.assembler7 = settings.build7 ? &asm7 : nullptr;
    setup.assembler8 = settings.build8 ? &asm8 : nullptr;
    setup.media = &media;
    setup.spine = &spine;
    setup.loader = &loader;
    setup.preload = settings.preload;
    phase = std::make_unique<TestPhase>(setup);
  }

  // Runs the phase; aborts the test program when it does not end in time.
  int32_t run() {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    int32_t result = -1;
    std::thread runner([&] {
      const int32_t r = phase->run();
      std::lock_guard<std::mutex> hold(mutex);
      result = r;
      done = true;
      ended.notify_all();
    });
    {
      std::unique_lock<std::mutex> hold(mutex);
      if (!ended.wait_for(hold, std::chrono::seconds(120), [&] { return done; })) {
        std::fprintf(stderr, "the parse phase did not end: %s\n", label.c_str());
        std::abort();
      }
    }
    runner.join();
    return result;
  }

  // The (record, stage) of every printed note, in printed order.
  std::vector<std::pair<uint32_t, int>> printed_notes() const {
    std::vector<std::pair<uint32_t, int>> out;
    for (const std::string& text : handler.texts()) {
      const size_t at = text.find('@');
      if (at == std::string::npos) continue;
      const size_t colon = text.find(':', at);
      out.emplace_back(std::stoul(text.substr(at + 1, colon - at - 1)),
                       std::stoi(text.substr(colon + 1)));
    }
    return out;
  }
  // Printed messages that contain text.
  int printed_count(const std::string& text) const {
    int n = 0;
    for (const std::string& t : handler.texts())
      if (t.find(text) != std::string::npos) ++n;
    return n;
  }
  bool called(const std::string& call) {
    std::lock_guard<std::mutex> hold(world.mutex);
    return std::find(world.calls.begin(), world.calls.end(), call) != world.calls.end();
  }

  // What every run must show: no breach seen by the fakes, every style
  // parser deleted once, every note printed, in spine order.
  void check_invariants() {
    std::lock_guard<std::mutex> hold(world.mutex);
    EXPECT_TRUE(world.violations.empty()) << label << ": " << world.violations.front();
    EXPECT_EQ(world.parser_deletes.size(), static_cast<size_t>(world.parsers_made)) << label;
    for (const auto& [number, count] : world.parser_deletes)
      EXPECT_EQ(count, 1) << label << ": style parser " << number;
    const auto notes = printed_notes();
    EXPECT_EQ(notes.size(), world.calls.size()) << label << ": notes lost in a pipe";
    if (!std::is_sorted(notes.begin(), notes.end())) {
      std::string shown;
      for (const auto& [record, stage] : notes)
        shown += " " + std::to_string(record) + ":" + std::to_string(stage);
      ADD_FAILURE() << label << ": notes out of order:" << shown;
    }
  }

  CapturingHandler handler;  // first made, last destroyed
  World world;
  FakeGenerator gen7;
  FakeGenerator gen8;
  FakeAssembler asm7;
  FakeAssembler asm8;
  FakeMedia media;
  FakeSpine spine;
  FakeLoader loader;
  ScratchFolder folder;
  OPFParser package;
  std::unique_ptr<TestPhase> phase;
  std::vector<SpineItem> records;  // the queued items, NCX left out
  std::string label;

 private:
  std::vector<SpineItem> items_;
  RunSettings settings_;
};

}  // namespace phasetest
