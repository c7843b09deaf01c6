// Random spines of every kind of item, random step times and failures, many
// seeds: every run must end (a watchdog aborts a hang), give the expected
// result, delete each style parser once, keep each item's version-8 parse
// after its version-7 parse and at most two finished items waiting, and
// print every message in spine order.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ParsePhaseRun.h"
#include "converter/driver/ParseWorker.h"
#include "converter/importers/PositionMap.h"
#include "support/TestScale.h"

using namespace phasetest;

namespace {

struct Kind {
  const char* extension;
  const char* media_type;
  bool content;
  bool parsed;  // reaches the assembler
};

const Kind kKinds[] = {
    {"xhtml", "application/xhtml+xml", true, true},
    {"html", "text/html", true, true},
    {"txt", "", true, true},
    {"jpg", "image/jpeg", false, true},
    {"mp3", "audio/mpeg", false, false},
    {"mp4", "video/mp4", false, false},
    {"pdb", "application/vnd.palm", false, false},
    {"ncx", "application/x-dtbncx+xml", false, false},
};

struct Drawn {
  std::vector<SpineItem> items;
  std::vector<const Kind*> record_kinds;  // queued records only
  RunSettings settings;
  Script script;
};

Drawn draw(uint32_t seed) {
  std::mt19937 rng(seed);
  Drawn d;
  const uint32_t n = rng() % 61;
  for (uint32_t i = 0; i < n; ++i) {
    // Content files are the common case.
    const uint32_t pick = rng() % 12;
    const Kind& kind = kKinds[pick < 5 ? 0 : pick - 4];
    d.items.push_back({"f" + std::to_string(i) + "." + kind.extension, kind.media_type});
    if (&kind != &kKinds[7]) d.record_kinds.push_back(&kind);
  }
  const uint32_t versions = rng() % 4;  // both twice as often
  d.settings.build7 = versions != 1;
  d.settings.build8 = versions != 2;
  d.settings.preload = rng() % 5 != 0;
  std::vector<uint32_t> content;
  std::vector<uint32_t> parsed;
  for (uint32_t r = 0; r < d.record_kinds.size(); ++r) {
    if (d.record_kinds[r]->content) content.push_back(r);
    if (d.record_kinds[r]->parsed) parsed.push_back(r);
  }
  if (!content.empty() && rng() % 4 == 0) d.script.load_fail = {content[rng() % content.size()]};
  if (!parsed.empty() && rng() % 4 == 0) d.script.fail7 = {parsed[rng() % parsed.size()]};
  if (!parsed.empty() && rng() % 3 == 0) d.script.fail8 = {parsed[rng() % parsed.size()]};
  d.script.fail8_with_index_warning = rng() % 2 == 0;
  // Step times from the seed alone, so any thread may ask.
  const uint32_t slow = rng() % 3;
  d.script.delay = [seed, slow](Stage stage, uint32_t record) {
    const uint32_t h = (seed * 2654435761u) ^ (record * 40503u) ^ (stage * 977u);
    return stage == static_cast<Stage>(slow) ? static_cast<int>(h % 400) : static_cast<int>(h % 60);
  };
  return d;
}

}  // namespace

TEST(ParsePhaseStressTest, RandomSpinesEndWithTheExpectedResultAndKeepTheProtocol) {
  const uint32_t seeds = test_scale::repetitions(300, 10, 30);
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    const Drawn d = draw(seed);
    const bool load_fails = d.settings.preload && !d.script.load_fail.empty();
    const bool fails7 = d.settings.build7 && !d.script.fail7.empty();
    const bool fails8 = d.settings.build8 && !d.script.fail8.empty();
    const bool paired = d.settings.build7 && d.settings.build8;
    int32_t expected = 0;
    bool expected8 = d.settings.build8;
    if (load_fails || fails7) {
      expected = 2;
    } else if (fails8) {
      if (paired && d.script.fail8_with_index_warning) {
        expected8 = false;
      } else {
        expected = 2;
      }
    }

    PhaseRun run(d.items, d.script, d.settings);
    run.label = "seed " + std::to_string(seed);
    EXPECT_EQ(run.run(), expected) << run.label;
    EXPECT_EQ(run.phase->builds_version8(), expected8) << run.label;
    run.check_invariants();
    if (!load_fails && !fails7 && !fails8) {
      for (uint32_t r = 0; r < d.record_kinds.size(); ++r) {
        if (!d.record_kinds[r]->parsed) continue;
        std::lock_guard<std::mutex> hold(run.world.mutex);
        const int want =
            (d.settings.build7 ? 1 << kParse7 : 0) | (d.settings.build8 ? 1 << kParse8 : 0);
        EXPECT_EQ(run.world.started[r] & want, want) << run.label << " record " << r;
      }
    }
    PositionMap::instance().set_enabled(true);
    if (::testing::Test::HasFailure()) break;
  }
}
