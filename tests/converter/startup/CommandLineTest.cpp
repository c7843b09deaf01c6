// The command line's steps: output names, input classification, the
// same-file test, the options record a builder receives, languages and the
// command line's messages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "PlatformTestSupport.h"
#include "converter/css/DebugDump.h"
#include "converter/generator/GeneratorEntryPoints.h"
#include "converter/startup/BuildInfo.h"
#include "converter/startup/CommandLine.h"
#include "converter/startup/ConversionOptions.h"

namespace {

using cli_test::g_out_of_memory_folder;
using cli_test::kBuilderRunsOutOfMemory;
using cli_test::real_path;
using cli_test::run_in_process;
using cli_test::to_std;
using platform_test::ScratchFolder;
using platform_test::write_file;

// ---- Output path -------------------------------------------------------------

struct OutputCase {
  const char* input;
  bool directory;
  // In the cases below 1 gives "qxj3", while 0 and 2 both give "tavo". With a given name the value
  // plays no part: "out" with 1 stays "out".
  int32_t versions;
  const char* name;  // null: no "-o"
  const char* expected;
};

// The text is cut just after the last "." of the last component. A file then gets the bare
// extension and a folder gets "." and the extension. So the file "a.b.c" becomes "a.b." + "tavo",
// while the folder "my.story" becomes "my." + ".tavo", hence the two dots. A given name replaces
// the last component as it stands, with no extension added.
TEST(CommandLineOutputPath, FollowsTheInputNameOrTheGivenName) {
  const OutputCase kCases[] = {
      {"/books/story.opf", false, 2, nullptr, "/books/story.tavo"},
      {"/books/story.epub", false, 1, nullptr, "/books/story.qxj3"},
      {"/books/story.epub", false, 0, nullptr, "/books/story.tavo"},
      {"/books/a.b.c", false, 2, nullptr, "/books/a.b.tavo"},
      {"/books/story", true, 2, nullptr, "/books/story.tavo"},
      {"/books/my.story", true, 2, nullptr, "/books/my..tavo"},
      {"/books/x.d/story", true, 2, nullptr, "/books/x.d/story.tavo"},
      // A last component without "." keeps all of it, then the extension.
      {"/books/x.d/story", false, 2, nullptr, "/books/x.d/storytavo"},
      {"/books/story.epub", false, 2, "out.tavo", "/books/out.tavo"},
      {"/books/story.epub", false, 1, "out", "/books/out"},
      {"/books/my.story", true, 2, "other.book", "/books/other.book"},
      {"/story.opf", false, 2, "x", "/x"},
  };
  for (const OutputCase& c : kCases) {
    SCOPED_TRACE(c.input);
    const String input(c.input);
    // This string also exists when the case has no name, but then a null pointer is passed, not an
    // empty name: null is what asks for a name derived from the input.
    const String name(c.name != nullptr ? c.name : "");
    FilenameString output;
    // The output is read only after success, so a refusal ends the test here rather than comparing
    // an unfilled path.
    ASSERT_TRUE(f_make_output_path(input, c.directory, c.versions,
                                   c.name != nullptr ? &name : nullptr, output));
    EXPECT_EQ(to_std(output), c.expected);
    EXPECT_EQ(output.get_encoding(), String::ENC_UTF8);
  }
}

TEST(CommandLineOutputPath, ExtensionFollowsTheOutputVersions) {
  EXPECT_STREQ(f_output_extension(kOutputVersion7Only), "tavo");
  EXPECT_STREQ(f_output_extension(kOutputVersion8Only), "qxj3");
  EXPECT_STREQ(f_output_extension(kOutputBothVersions), "tavo");
}

// ---- Input kinds -------------------------------------------------------------

TEST(CommandLineInputType, NameDecidesBeforeTheFolderTest) {
  // The folder test needs real folders on disk. The "/b" paths are not made here, so their kinds
  // must come from the name alone.
  ScratchFolder scratch;
  const std::string dir = scratch.path();
  // A folder whose name ends like a package: it must still count as kInputOpf, which shows that a
  // known extension outranks being a folder. "plain" has no extension, so only the folder test can
  // make it an archive.
  std::filesystem::create_directories(dir + "/x.opf");
  std::filesystem::create_directories(dir + "/plain");
  struct {
    std::string path;
    int32_t kind;
  } const kCases[] = {
      {"/b/BOOK.EPUB", kInputEpub},
      {"/b/index.XHT", kInputHtml},
      {"/b/p.htm", kInputHtml},
      {"/b/p.html", kInputHtml},
      {"/b/p.xhtml", kInputHtml},
      {"/b/a.tar.zip", kInputArchive},
      {"/b/p.opf", kInputOpf},
      {"/b/s.Fb2", kInputFb2},
      {"/b/noext", kInputOther},
      {"/b/s.css", kInputOther},
      {"/b/s.html.txt", kInputOther},
      {"/b.opf/file", kInputOther},  // a "." in a folder name is no extension
      {dir + "/x.opf", kInputOpf},
      {dir + "/plain", kInputArchive},
      {dir + "/plain/", kInputArchive},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(f_get_input_type(String(c.path.c_str())), c.kind);
  }
}

// ---- Same file -------------------------------------------------------------------

TEST(CommandLineSameFile, LinksAndHardLinksNameTheInput) {
  ScratchFolder scratch;
  const std::string dir = real_path(scratch.path());
  write_file(dir + "/x.opf", "x");
  // Same bytes as x.opf but a separate file, so a test that compared contents instead of file
  // identity would wrongly answer true for it.
  write_file(dir + "/y.opf", "x");
  // The link's target is relative and is resolved from the folder holding the link, so it reaches
  // x.opf whatever the working folder is.
  std::filesystem::create_symlink("x.opf", dir + "/link.opf");
  std::filesystem::create_hard_link(dir + "/x.opf", dir + "/hard.opf");
  const String input((dir + "/x.opf").c_str());
  EXPECT_TRUE(f_is_same_file(input, String((dir + "/x.opf").c_str())));
  EXPECT_TRUE(f_is_same_file(input, String((dir + "/link.opf").c_str())));
  EXPECT_TRUE(f_is_same_file(input, String((dir + "/hard.opf").c_str())));
  EXPECT_FALSE(f_is_same_file(input, String((dir + "/y.opf").c_str())));
  // Nothing of this name exists. A new output must count as different from the input, or an
  // ordinary conversion would be refused.
  EXPECT_FALSE(f_is_same_file(input, String((dir + "/new.tavo").c_str())));
}

TEST(CommandLineSameFile, HardLinkAsOutputIsRefusedAndKeepsTheSource) {
  ScratchFolder scratch;
  const std::string dir = real_path(scratch.path());
  write_file(dir + "/x.opf", "source");
  std::filesystem::create_hard_link(dir + "/x.opf", dir + "/copy.opf");
  // The recording builder would answer 0, so the failing exit code can only come from the command
  // line's own check.
  const auto run = run_in_process(dir, {"x.opf", "-o", "copy.opf"});
  EXPECT_EQ(run.exit_code, kExitFailure);
  // run_in_process clears the recorded call before each run, so an empty name proves that no
  // builder was reached.
  EXPECT_EQ(run.call.builder, "");
  // The startup error is still readable after the run and its handler are gone. Read it before
  // starting another run in the same test.
  EXPECT_EQ(f_startup_error().get_error(), kErrCannotWriteOutput);
  EXPECT_EQ(platform_test::read_file(dir + "/x.opf"), "source");
}

// ---- Options record ------------------------------------------------------------------

class CommandLineRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Links are resolved first because the command line hands on resolved paths, and the tests
    // compare those as plain text with names built from dir_.
    dir_ = real_path(scratch_.path());
    // An input that exists, for the tests that need one. The recording builders never open it, so
    // its content doesn't matter.
    write_file(dir_ + "/x.opf", "package");
  }
  ScratchFolder scratch_;
  std::string dir_;
};

// These are the defaults a builder sees when the input is the only argument. A changed default
// must be changed here too, and the option tests below rely on the same starting points.
TEST_F(CommandLineRun, OptionsRecordHasTheStartValuesWithoutOptions) {
  const auto run = run_in_process(dir_, {"x.opf"});
  ASSERT_EQ(run.call.builder, "opf");
  EXPECT_EQ(run.call.input, dir_ + "/x.opf");
  EXPECT_EQ(run.call.compression, kCompressionPalmDoc);
  EXPECT_EQ(run.call.utf8_output, 1);
  EXPECT_EQ(run.call.convert_gif, 1);
  EXPECT_EQ(run.call.image_size_limit, 128);
  EXPECT_EQ(run.call.output_versions, kOutputBothVersions);
  EXPECT_EQ(run.call.dimension_text, "2400x3840");
  EXPECT_EQ(run.call.use_html_cleaner, 1);
  EXPECT_EQ(run.call.intermediate_only, 0);
  EXPECT_EQ(run.call.package_type, 2);
  EXPECT_EQ(run.call.pipeline_mode, 1);
  EXPECT_TRUE(run.call.has_source_adder);
  EXPECT_TRUE(run.call.packing);
  EXPECT_EQ(run.call.packer_kind, kInputOpf);
  // A single file leaves the packer's folder empty; only a folder input fills it, as
  // FolderInputIsThePackersSourceFolder checks.
  EXPECT_EQ(run.call.packer_folder, "");
}

// Options stand on both sides of the input to show that its position doesn't end option handling.
// Of -c0 and -c2 the later one decides the field, yet the message for -c0 is still printed. The
// two switches that start at 1 drop to 0, and intermediate_only rises from 0 to 1.
TEST_F(CommandLineRun, OptionsChangeTheirFieldsAndTheLastCompressionWins) {
  const auto run =
      run_in_process(dir_, {"-c0", "-gif", "x.opf", "-western", "-intermediate_only", "-c2"});
  ASSERT_EQ(run.call.builder, "opf");
  EXPECT_EQ(run.call.compression, kCompressionHuffdic);
  EXPECT_EQ(run.call.convert_gif, 0);
  EXPECT_EQ(run.call.utf8_output, 0);
  EXPECT_EQ(run.call.intermediate_only, 1);
  EXPECT_NE(run.printed.find("Info:I9005:option: -c0: No compression\r\n"), std::string::npos);
  EXPECT_LT(run.printed.find("I9005:"), run.printed.find("I9007:"));
  // -intermediate_only sets its field silently: unlike -c0, it prints no message naming itself.
  EXPECT_EQ(run.printed.find("intermediate"), std::string::npos);
}

TEST_F(CommandLineRun, FolderInputIsThePackersSourceFolder) {
  // The folder must exist before the run, since ".story" is no known extension and only the folder
  // test leads to the archive builder.
  std::filesystem::create_directories(dir_ + "/my.story");
  const auto run = run_in_process(dir_, {"my.story"});
  ASSERT_EQ(run.call.builder, "archive");
  EXPECT_EQ(run.call.packer_folder, dir_ + "/my.story");
  EXPECT_EQ(run.call.packer_kind, kInputArchive);
  EXPECT_EQ(run.call.output_path, dir_ + "/my..tavo");
}

TEST_F(CommandLineRun, BuilderResultIsTheExitCode) {
  EXPECT_EQ(run_in_process(dir_, {"x.opf"}, 0).exit_code, 0);
  EXPECT_EQ(run_in_process(dir_, {"x.opf"}, 2).exit_code, 2);
  EXPECT_EQ(run_in_process(dir_, {"x.opf"}, 7).exit_code, 7);  // passed on unchanged
}

// Memory that runs out inside a build (a container that cannot grow) ends
// the run with the converter's message and exit code, and the run's
// temporary folders go with it; it aborted the process.
TEST_F(CommandLineRun, MemoryRunningOutEndsTheRunWithAMessage) {
  // The global keeps its value between runs. Clearing it makes sure that a name found later was
  // made by this run.
  g_out_of_memory_folder.clear();
  // This result makes record() create and track a folder and then throw std::bad_alloc instead of
  // returning a code.
  const auto run = run_in_process(dir_, {"x.opf"}, kBuilderRunsOutOfMemory);
  EXPECT_EQ(run.exit_code, kExitFailure);
  EXPECT_NE(run.printed.find("Error(tavogen):E23015: Not enough memory."), std::string::npos)
      << run.printed;
  // Without this check an empty name would satisfy the next line, because an empty path doesn't
  // exist either.
  ASSERT_FALSE(g_out_of_memory_folder.empty());
  EXPECT_FALSE(std::filesystem::exists(g_out_of_memory_folder));
}

TEST_F(CommandLineRun, RelativeInputIsMadeAbsoluteThroughLinks) {
  std::filesystem::create_directories(dir_ + "/sub");
  std::filesystem::create_symlink("../x.opf", dir_ + "/sub/alias.opf");
  // The dots lead to sub/alias.opf, and the link from there to x.opf. The output is therefore
  // placed beside the link's target and named after it: x.tavo in the run's folder, not alias.tavo
  // in sub.
  const auto run = run_in_process(dir_, {"sub/../sub/./alias.opf"});
  ASSERT_EQ(run.call.builder, "opf");
  EXPECT_EQ(run.call.input, dir_ + "/x.opf");
  EXPECT_EQ(run.call.output_path, dir_ + "/x.tavo");
}

TEST_F(CommandLineRun, CommandLineTextLeavesTheInputOut) {
  run_in_process(dir_, {"-c1", "x.opf", "-verbose"});
  // Each option is followed by "|" and the input x.opf is dropped from between them.
  EXPECT_EQ(to_std(f_get_build_info().get_text(BuildInfo::kCommandLineText)), "-c1|-verbose|");
  run_in_process(dir_, {"x.opf"});
  // The build info is shared by the whole process, so the second run must replace the text of the
  // first. With no option left the text is the fixed word "NOCLA".
  EXPECT_EQ(to_std(f_get_build_info().get_text(BuildInfo::kCommandLineText)), "NOCLA");
  EXPECT_EQ(to_std(f_get_build_info().get_text(BuildInfo::kVersionText)), "V2.9");
}

TEST_F(CommandLineRun, VerboseIsSetBeforeItsMessage) {
  const auto quiet = run_in_process(dir_, {"x.opf"});
  EXPECT_FALSE(quiet.verbose);
  // Option names are matched without regard to case, but the message shows the lower-case
  // spelling. The quiet run before it shows that verbose is off unless asked for.
  const auto loud = run_in_process(dir_, {"-VERBOSE", "x.opf"});
  EXPECT_TRUE(loud.verbose);
  EXPECT_NE(loud.printed.find("Info:I9014:option: -verbose: Verbose output\r\n"),
            std::string::npos);
}

TEST_F(CommandLineRun, DebugDumpIsPublishedAndLeftDisabled) {
  run_in_process(dir_, {"x.opf"});
  // The dump outlives the run that published it, so it can be fetched here after run_in_process
  // has returned.
  DebugDump* dump = f_get_debug_dump();
  ASSERT_NE(dump, nullptr);
  EXPECT_FALSE(dump->is_enabled());
  EXPECT_TRUE(dump->uses_html_cleaner());
  EXPECT_EQ(dump->get_index(), 0u);
  // Asking for a dump when one is already published must hand back that same object, not replace
  // it.
  EXPECT_EQ(&f_ensure_debug_dump(), dump);
}

// ---- Languages and messages -------------------------------------------------------------

TEST_F(CommandLineRun, LocaleChoosesTheLanguageFirstPairOnly) {
  struct {
    std::vector<std::string> args;
    LanguageIndex language;
    int exit_code;
  } const kCases[] = {
      {{"-locale", "de"}, kLanguageGerman, 0},
      {{"-locale", "JP", "x.opf"}, kLanguageJapaneseAlt, 0},
      {{"-locale", "pt", "x.opf", "-locale", "xx"}, kLanguagePortuguese, 0},
      {{"-locale", "jpn", "x.opf"}, kLanguageEnglish, 2},
      {{"x.opf", "-locale"}, kLanguageEnglish, 2},
  };
  for (const auto& c : kCases) {
    // Each row needs at least two arguments, because the second one labels the trace.
    SCOPED_TRACE(c.args[1]);
    const auto run = run_in_process(dir_, c.args);
    EXPECT_EQ(run.language, c.language);
    EXPECT_EQ(run.exit_code, c.exit_code);
    if (c.exit_code == 2) {
      EXPECT_EQ(f_startup_error().get_error(), kErrLocale);
    }
  }
}

TEST_F(CommandLineRun, LocaleAloneShowsTheUsageAndBuildsNothing) {
  const auto run = run_in_process(dir_, {"-locale", "de"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.call.builder, "");
  EXPECT_NE(run.printed.find("Nutzung : tomeforge"), std::string::npos);
  // The English usage must be absent, so the language has to be chosen before any usage text is
  // printed.
  EXPECT_EQ(run.printed.find("Usage : tomeforge"), std::string::npos);
}

// Any of these arguments stops the run even beside a valid input. A name after "-o" that is itself
// an option, such as -c1, counts as no name at all.
TEST_F(CommandLineRun, ErrorsStopBeforeAnyBuilder) {
  struct {
    std::vector<std::string> args;
    Error::EErrorCode code;
    // The surrounding spaces and line end pin the whole name: "  gone.opf" matches the argument as
    // typed, not its absolute path.
    const char* named;  // the name the message shows, or null
  } const kCases[] = {
      {{"-gif"}, kErrNoSourceFile, nullptr},
      {{"x.opf", "-o"}, kErrNoOutputName, nullptr},
      {{"-o", "-c1", "x.opf"}, kErrNoOutputName, nullptr},
      {{"-o", "sub/name.tavo", "x.opf"}, kErrOutputHasFolder, nullptr},
      {{"gone.opf"}, kErrCannotFindFile, "  gone.opf\r\n"},
      {{"x.opf", "-what"}, kErrUnsupportedArgument, "  -what\r\n"},
      {{"x.opf", "-o", "x.opf"}, kErrCannotWriteOutput, " in file: x.opf\r\n"},
      {{"x.txt"}, kErrUnsupportedInput, nullptr},
  };
  // The file has to exist, otherwise x.txt would fail as a missing file rather than as an
  // unsupported kind.
  write_file(dir_ + "/x.txt", "text");
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    const auto run = run_in_process(dir_, c.args);
    EXPECT_EQ(run.exit_code, kExitFailure);
    EXPECT_EQ(run.call.builder, "");
    EXPECT_EQ(f_startup_error().get_error(), c.code);
    const std::string tag = "E" + std::to_string(c.code) + ":";
    EXPECT_NE(run.printed.find(tag), std::string::npos);
    if (c.named != nullptr) {
      EXPECT_NE(run.printed.find(c.named), std::string::npos);
    }
  }
}

TEST_F(CommandLineRun, ReleaseNotesEndTheRunBeforeLaterArguments) {
  // "-unknown" and "missing.opf" would each be an error on their own. Exit code 0 shows that they
  // are never examined, while -c1, which comes earlier, still prints its message.
  const auto run = run_in_process(dir_, {"-c1", "-releasenotes", "-unknown", "missing.opf"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.call.builder, "");
  EXPECT_NE(run.printed.find("Info:I9006:"), std::string::npos);
  EXPECT_NE(run.printed.find(" Release Notes:\n"), std::string::npos);
  EXPECT_EQ(run.printed.find("E30010"), std::string::npos);
}

TEST_F(CommandLineRun, BannerNamesThisPlatformOnce) {
  const auto run = run_in_process(dir_, {"x.opf"});
  // The 63 is the exact offset of this text in the output, so any change to what is printed ahead
  // of it moves the number.
  EXPECT_EQ(run.printed.find(" Norvan tomeforge(Linux) V2.9 build 1217-5c3e0f1 \n"), 63u);
  EXPECT_EQ(run.printed.find("MAC OSX"), std::string::npos);
  EXPECT_EQ(run.printed.find("Windows)"), std::string::npos);
}

}  // namespace

namespace {

TEST(DebugDump, OpenRecordsTheChoices) {
  DebugDump dump;
  EXPECT_TRUE(dump.open(String("/books/a.opf"), false, false));
  EXPECT_FALSE(dump.is_enabled());
  EXPECT_FALSE(dump.uses_html_cleaner());
  EXPECT_EQ(dump.get_index(), 0u);
  EXPECT_TRUE(dump.get_base_path().is_empty());
  // Opening fails, yet the choice, the base path and the index are recorded all the same: the
  // index goes from 0 to 1. The disabled open above succeeded and left both index and path
  // untouched.
  EXPECT_FALSE(dump.open(String("/books/a.opf"), true, true));  // no such folder
  EXPECT_TRUE(dump.is_enabled());
  EXPECT_EQ(dump.get_index(), 1u);
  EXPECT_EQ(to_std(dump.get_base_path()), "/books/a.opf");
}

// Packing needs both the flag and a kind other than kInputOther. The mode is switched on first, so
// the later calls show that either condition alone turns it off again.
TEST(SourceAdder, KindFivePacksNothing) {
  SourceAdder adder(String("/b/x.opf"));
  EXPECT_FALSE(adder.is_packing());
  adder.set_mode(true, kInputOpf);
  EXPECT_TRUE(adder.is_packing());
  adder.set_mode(true, kInputOther);
  EXPECT_FALSE(adder.is_packing());
  adder.set_mode(false, kInputEpub);
  EXPECT_FALSE(adder.is_packing());
  EXPECT_FALSE(adder.has_index_markup());
  EXPECT_EQ(to_std(adder.get_input_path()), "/b/x.opf");
}

}  // namespace
