// The parse phase over fakes: the pre-processor, the two parse workers and
// the phase's join and outcome, case by case.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ParsePhaseRun.h"
#include "converter/driver/ParseWorker.h"
#include "converter/importers/PositionMap.h"

using namespace phasetest;

namespace {

const SpineItem kText{"text/a.html", "application/xhtml+xml"};

// Builds n content files and no NCX item, so a file's place in the list is also its record index.
std::vector<SpineItem> texts(int n) {
  std::vector<SpineItem> items;
  for (int i = 0; i < n; ++i)
    items.push_back({"text/c" + std::to_string(i) + ".html", "application/xhtml+xml"});
  return items;
}

// Every kind of item: text, image, audio, record database, NCX, video,
// plain text with an empty media type.
std::vector<SpineItem> mixed() {
  // Ids count every item, records skip the NCX one: c1.htm has the id i6 but is record 5, and
  // clip.mp4 is i5 but record 4.
  return {{"c0.html", "application/xhtml+xml"},
          {"pic.jpg", "image/jpeg"},
          {"song.mp3", "audio/mpeg"},
          {"app.pdb", "application/x-pilot"},
          {"toc.ncx", "application/x-dtbncx+xml"},
          {"clip.mp4", "VIDEO/MP4"},
          {"c1.htm", ""}};
}

const RunSettings kBoth{true, true, true};
const RunSettings kOnly7{true, false, true};
const RunSettings kOnly8{false, true, true};

// Waits (a few seconds at most) until the record's stage has started.
void wait_started(World& world, uint32_t record, Stage stage) {
  // About 5000 waits of a millisecond. When they run out the function returns without a word, so a
  // caller cannot tell a timeout from a start; the test's own checks must show the difference.
  for (int i = 0; i < 5000; ++i) {
    {
      // Held only for the look-up and released before the sleep, since the fakes need the same
      // mutex to record that a stage has started.
      std::lock_guard<std::mutex> hold(world.mutex);
      const auto it = world.started.find(record);
      // Each stage has its own bit: kParse7 is 1, so its mask is 2, and a record that was only
      // loaded holds 1 and does not match.
      if (it != world.started.end() && (it->second & (1 << stage)) != 0) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

// The rows pin down that case is ignored, that text/asp is left out although it is a text type,
// and that the slash counts: texts/html does not pass as text.
TEST(ParsePhaseTest, ContentTypesAreTextXhtmlDtbookOrEmpty) {
  const struct {
    const char* type;
    bool content;
  } cases[] = {{"text/html", true},
               {"TEXT/Plain", true},
               {"text/asp", false},
               {"Text/ASP", false},
               {"application/xhtml+xml", true},
               {"application/x-dtbook+xml", true},
               {"", true},
               {"image/png", false},
               {"application/x-pilot", false},
               {"texts/html", false}};
  for (const auto& c : cases)
    EXPECT_EQ(f_is_content_type(String(c.type, String::ENC_UTF8)), c.content) << c.type;
}

// The second item has the type text/xml, so it must be known as NCX by its extension alone, in
// capitals too. With nothing to parse, the phase still has to end with success for each choice of
// versions.
TEST(ParsePhaseTest, NcxOnlySpineQueuesJustTheEndMarker) {
  for (const RunSettings& settings : {kBoth, kOnly7, kOnly8}) {
    PhaseRun run({{"toc.ncx", "application/x-dtbncx+xml"}, {"nav.NCX", "text/xml"}}, Script(),
                 settings);
    EXPECT_EQ(run.run(), 0);
    EXPECT_EQ(run.phase->queued_records(), 1u);
    EXPECT_TRUE(run.world.calls.empty());
    EXPECT_EQ(run.world.parsers_made, 0);
    EXPECT_EQ(run.handler.get_shown_pipe(), ErrorHandler::kNoPipe);
    run.check_invariants();
  }
}

// The item more.ncx has a content type, yet its extension makes it NCX, so it must be skipped
// before its type could send it to the parsers.
TEST(ParsePhaseTest, NcxItemsTakeNoRecordAndNoPipe) {
  PhaseRun run({{"toc.ncx", "application/x-dtbncx+xml"},
                kText,
                {"more.ncx", "text/plain"},
                {"text/b.html", "text/html"}},
               Script(), kBoth);
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.phase->queued_records(), 3u);
  // Notes come out as records 0 and 1: the NCX items were skipped.
  const auto notes = run.printed_notes();
  // Two records with three notes each, from the load, the version-7 parse and the version-8 parse.
  // Asserted because front and back need a filled list.
  ASSERT_EQ(notes.size(), 6u);
  EXPECT_EQ(notes.front().first, 0u);
  EXPECT_EQ(notes.back().first, 1u);
  run.check_invariants();
}

TEST(ParsePhaseTest, EachVersionAloneAndBothRegisterMediaOnceAndSpineEntriesOnlyForVersion8) {
  const struct {
    RunSettings settings;
    std::vector<std::string> calls;
    // Each entry is the item's id and its index among the assembled files. Media and databases
    // take no index, so i6 follows i1 with index 2.
    std::vector<std::string> itemrefs;
  } cases[] = {
      {kOnly7, {"v7 parse 0", "v7 image 1", "v7 parse 5"}, {}},
      {kOnly8, {"v8 parse 0", "v8 image 1", "v8 parse 5"}, {"i0=0", "i1=1", "i6=2"}},
      {kBoth,
       {"v7 parse 0", "v8 parse 0", "v7 image 1", "v8 image 1", "v7 parse 5", "v8 parse 5"},
       {"i0=0", "i1=1", "i6=2"}},
  };
  for (const auto& c : cases) {
    PhaseRun run(mixed(), Script(), c.settings);
    EXPECT_EQ(run.run(), 0);
    EXPECT_TRUE(run.phase->builds_version8() == c.settings.build8);
    // Looks only for the presence of each call; the order between the versions is checked by the
    // fakes and check_invariants.
    for (const std::string& call : c.calls) EXPECT_TRUE(run.called(call)) << call;
    EXPECT_EQ(run.spine.itemrefs, c.itemrefs);
    // Audio and video once, whoever runs.
    const std::string base = run.folder.path() + "/";
    EXPECT_EQ(run.media.registered,
              (std::vector<std::string>{base + "song.mp3", base + "clip.mp4"}));
    // The record database goes to each running version's generator.
    EXPECT_EQ(run.gen7.databases.size(), c.settings.build7 ? 1u : 0u);
    EXPECT_EQ(run.gen8.databases.size(), c.settings.build8 ? 1u : 0u);
    // Six records and the end marker; a style parser each, sharing the
    // cache only when version 7 is built.
    EXPECT_EQ(run.phase->queued_records(), 7u);
    EXPECT_EQ(run.world.parsers_made, 6);
    EXPECT_EQ(run.gen7.parsers_with_cache, c.settings.build7 ? 6 : 0);
    if (c.settings.build7) {
      // The flags are those of the last parse, record 5. The versions differ only in the fourth,
      // the page break, which version 7 gets and version 8 does not.
      EXPECT_EQ(run.asm7.flags, (std::vector<bool>{false, true, true, true}));
    }
    if (c.settings.build8) {
      EXPECT_EQ(run.asm8.flags, (std::vector<bool>{false, true, true, false}));
    }
    // Only the two content files were loaded ahead.
    EXPECT_TRUE(run.called("load 0"));
    EXPECT_TRUE(run.called("load 5"));
    EXPECT_FALSE(run.called("load 1"));
    run.check_invariants();
  }
}

// Without preloading the files are still parsed: each assembler sees three contents, all empty,
// and the pre-processor counts as successful though it loaded nothing.
TEST(ParsePhaseTest, PreloadOffLoadsNothingAndPassesEmptyContent) {
  PhaseRun run(texts(3), Script(), RunSettings{true, true, false});
  EXPECT_EQ(run.run(), 0);
  EXPECT_FALSE(run.called("load 0"));
  EXPECT_TRUE(run.phase->preprocess_ok());
  EXPECT_EQ(run.asm7.contents, (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(run.asm8.contents, (std::vector<std::string>{"", "", ""}));
  run.check_invariants();
}

TEST(ParsePhaseTest, PreloadedTextReachesBothAssemblers) {
  PhaseRun run(texts(2), Script(), kBoth);
  EXPECT_EQ(run.run(), 0);
  EXPECT_EQ(run.asm7.contents, (std::vector<std::string>{"text 0", "text 1"}));
  EXPECT_EQ(run.asm8.contents, (std::vector<std::string>{"text 0", "text 1"}));
  run.check_invariants();
}

TEST(ParsePhaseTest, KthFileFailingToLoadQueuesUpToItAndEndsTheBuild) {
  for (const RunSettings& settings : {kBoth, kOnly7, kOnly8}) {
    // Covers a failure on the first file, where nothing may be parsed at all, one in the middle
    // and one with a single file left after it.
    for (uint32_t k : {0u, 2u, 5u}) {
      Script script;
      script.load_fail = {k};
      PhaseRun run(texts(7), script, settings);
      run.label = "k=" + std::to_string(k);
      EXPECT_EQ(run.run(), 2) << run.label;
      EXPECT_FALSE(run.phase->preprocess_ok());
      // Records 0 to k and the end marker.
      EXPECT_EQ(run.phase->queued_records(), k + 2) << run.label;
      for (uint32_t later = k; later < 7; ++later) {
        EXPECT_FALSE(run.called("v7 parse " + std::to_string(later))) << later;
        EXPECT_FALSE(run.called("v8 parse " + std::to_string(later))) << later;
      }
      // Reported once, by the pre-processor; kept on both generators.
      EXPECT_EQ(run.printed_count("3011"), 1) << run.label;
      EXPECT_EQ(run.gen7.kept_errors, std::vector<int32_t>{FakeLoader::kLoadError});
      EXPECT_EQ(run.gen8.kept_errors, std::vector<int32_t>{FakeLoader::kLoadError});
      // The code reaches the generator through keep_error only; raising it on the state as well
      // would report the same failure again.
      EXPECT_EQ(run.gen7.state_.get_error(), 0);
      run.check_invariants();
    }
  }
}

TEST(ParsePhaseTest, ImageIsQueuedUnloadedAndLeavesThePreprocessingFlag) {
  PhaseRun run({{"p.png", "image/png"}, kText}, Script(), kBoth);
  EXPECT_EQ(run.run(), 0);
  EXPECT_FALSE(run.called("load 0"));
  EXPECT_TRUE(run.called("load 1"));
  // The image is record 0, so the first content handed to version 8 must be empty and not left
  // over from another item.
  EXPECT_EQ(run.asm8.contents.front(), "");
  run.check_invariants();
}

TEST(ParsePhaseTest, Version7FailureStopsBothAtThatItem) {
  for (const RunSettings& settings : {kBoth, kOnly7}) {
    Script script;
    script.fail7 = {2};
    PhaseRun run(texts(6), script, settings);
    EXPECT_EQ(run.run(), 2);
    EXPECT_FALSE(run.phase->version7_ok());
    EXPECT_TRUE(run.called("v7 parse 2"));
    EXPECT_FALSE(run.called("v7 parse 3"));
    // Version 8 takes an item only after version 7 has finished it well, so the failed item never
    // reaches it. It then stops without an error of its own, as the next check shows.
    EXPECT_FALSE(run.called("v8 parse 2"));
    EXPECT_EQ(run.gen8.state_.get_error(), 0);
    run.check_invariants();
  }
}

TEST(ParsePhaseTest, Version8FailingOnItem3LetsVersion7RunToTheEnd) {
  Script script;
  script.fail8 = {3};
  // Hold version 8 on item 3 until version 7 has started item 4.
  World* world = nullptr;
  // The script is copied into the run before the run's world exists, so the step captures the
  // pointer variable by reference. The pointer must be set before run() starts the threads.
  script.on_start = [&world](Stage stage, uint32_t record) {
    // This wait cannot block version 7: it may have two finished items waiting, so it can start
    // item 4 while version 8 is still on item 3.
    if (stage == kParse8 && record == 3) wait_started(*world, 4, kParse7);
  };
  PhaseRun run(texts(9), script, kBoth);
  world = &run.world;
  // The build fails as a whole although version 7 parsed all nine files and stays ok.
  EXPECT_EQ(run.run(), 2);
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(run.called("v7 parse " + std::to_string(i))) << i;
  EXPECT_FALSE(run.called("v8 parse 4"));
  EXPECT_TRUE(run.phase->version7_ok());
  EXPECT_FALSE(run.phase->version8_ok());
  // The fake only returns false and sets no error, so this code must come from the code under
  // test.
  EXPECT_EQ(run.gen8.state_.get_error(), 4001);
  EXPECT_TRUE(run.phase->builds_version8());
  run.check_invariants();
}

TEST(ParsePhaseTest, IndexWarningOnVersion8LeavesVersion7Alone) {
  Script script;
  script.fail8 = {1};
  script.fail8_with_index_warning = true;
  PhaseRun run(texts(5), script, kBoth);
  // With warning 26001 raised first, the same kind of failure only drops version 8: the result is
  // 0 and the generator keeps an information instead of an error.
  EXPECT_EQ(run.run(), 0);
  EXPECT_FALSE(run.phase->builds_version8());
  EXPECT_EQ(run.gen8.state_.get_info(), 12001);
  EXPECT_EQ(run.gen8.state_.get_error(), 0);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(run.called("v7 parse " + std::to_string(i))) << i;
  run.check_invariants();
  // The position map is one instance shared by the whole program, so it is switched on again for
  // the tests that follow.
  PositionMap::instance().set_enabled(true);
}

TEST(ParsePhaseTest, IndexWarningWithoutVersion7IsAFailure) {
  Script script;
  script.fail8 = {1};
  script.fail8_with_index_warning = true;
  PhaseRun run(texts(3), script, kOnly8);
  // The script is as in the paired test, but there is no version 7 left to deliver, so the build
  // fails and version 8 is not dropped.
  EXPECT_EQ(run.run(), 2);
  EXPECT_EQ(run.gen8.state_.get_error(), 4001);
  EXPECT_TRUE(run.phase->builds_version8());
  run.check_invariants();
}

// Memory that runs out inside a worker (an exception out of its step) ends
// the build as that step's failure would: the workers that wait on it are
// told, and the phase ends. The version-8 worker waited for ever for a
// version-7 worker that had stopped this way.
TEST(ParsePhaseTest, MemoryRunningOutInAWorkerEndsTheBuildWithoutHanging) {
  struct Row {
    const char* name;
    // Points to one of the script's sets of records, so each row chooses the step that throws
    // without a branch in the loop.
    std::set<uint32_t> Script::*where;
    RunSettings settings;
    bool version7_runs_on;  // as after a version-8 failure
  } rows[] = {
      {"load, both", &Script::throw_load, kBoth, false},
      {"load, 7 only", &Script::throw_load, kOnly7, false},
      {"load, 8 only", &Script::throw_load, kOnly8, false},
      {"version 7, both", &Script::throw7, kBoth, false},
      {"version 7 alone", &Script::throw7, kOnly7, false},
      {"version 8, both", &Script::throw8, kBoth, true},
      {"version 8 alone", &Script::throw8, kOnly8, false},
  };
  for (const Row& row : rows) {
    Script script;
    (script.*row.where) = {2};
    PhaseRun run(texts(6), script, row.settings);
    run.label = row.name;
    EXPECT_EQ(run.run(), 2) << row.name;
    // Record 5 is the last of the six, so this call shows that version 7 went through the whole
    // spine. It is expected only when version 8 throws beside it.
    EXPECT_EQ(run.called("v7 parse 5"), row.version7_runs_on) << row.name;
    EXPECT_FALSE(run.called("v8 parse 3")) << row.name;
    // The fakes raise their note before they throw, so even the broken step must have its message
    // printed, and the style parsers of unparsed records must still be deleted once.
    run.check_invariants();
  }
}

TEST(ParsePhaseTest, ThreadThatCannotStartEndsTheBuildWithoutHanging) {
  using Kind = TestPhase::WorkerKind;
  for (const Kind kind : {Kind::kPreProcess, Kind::kVersion7, Kind::kVersion8}) {
    for (const RunSettings& settings : {kBoth, kOnly7, kOnly8}) {
      // A version that is not built starts no worker, so the failure would never be triggered and
      // the run would succeed. Seven of the nine combinations remain.
      if ((kind == Kind::kVersion7 && !settings.build7) ||
          (kind == Kind::kVersion8 && !settings.build8))
        continue;
      PhaseRun run(texts(6), Script(), settings);
      // Set after the run is built and before it starts; before_start then throws in place of
      // starting the chosen thread.
      run.phase->fail_start = true;
      run.phase->failing = kind;
      // Without a version-8 worker, version 7 has no one to wait for.
      if (kind == Kind::kVersion8) run.world.paired = false;
      run.label = "kind " + std::to_string(static_cast<int>(kind));
      EXPECT_EQ(run.run(), 2) << run.label;
      // The thrown thread_resource_error must end up as this error on the phase itself, since the
      // worker that could have reported it never ran.
      EXPECT_EQ(run.phase->get_error(), Error::kErrContainerMemory) << run.label;
      run.check_invariants();
    }
  }
}
