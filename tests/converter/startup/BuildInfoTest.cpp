// Build information and creator version.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "converter/startup/BuildInfo.h"

namespace {

using cli_test::to_std;

// Checks what a BuildInfo object makes of the values it is given: the texts it builds for the
// command line, platform and version, the record range, and the time since the start. Most tests
// set values on an object of their own and read them back, the texts by index through get_text.
// The last two turn to the free functions, for the object shared by the process and for the
// version of this build.
TEST(BuildInfo, CommandLineTextLeavesTheInputArgumentOut) {
  // The program name and the entry at input are left out, and each remaining argument is followed
  // by a bar. With input 2, "-c1 book.opf -verbose" becomes "-c1|-verbose|".
  struct {
    std::vector<const char*> argv;
    int input;
    const char* expected;
  } const kCases[] = {
      {{"tomeforge", "book.opf"}, 1, "NOCLA"},
      {{"tomeforge", "-c1"}, 0, "NOCLA"},  // two entries always give NOCLA
      {{"tomeforge", "-c1", "book.opf", "-verbose"}, 2, "-c1|-verbose|"},
      {{"tomeforge", "book.opf", "-o", "out \xC3\xA9.tavo"}, 1, "-o|out \xC3\xA9.tavo|"},
      {{"tomeforge", "-gif", "-c0", "x.opf"}, 3, "-gif|-c0|"},
  };
  for (const auto& c : kCases) {
    BuildInfo info;
    ASSERT_TRUE(info.set_command_line(c.argv.data(), static_cast<int>(c.argv.size()), c.input));
    const String& text = info.get_text(BuildInfo::kCommandLineText);
    EXPECT_EQ(to_std(text), c.expected);
    EXPECT_EQ(text.get_encoding(), String::ENC_UTF8);
    EXPECT_EQ(to_std(info.get_text(BuildInfo::kPlatformText)), "Linux");
  }
}

TEST(BuildInfo, SecondCommandLineReplacesTheFirst) {
  BuildInfo info;
  const char* first[] = {"tomeforge", "-c1", "a.opf"};
  const char* second[] = {"tomeforge", "-c2", "b.opf"};
  ASSERT_TRUE(info.set_command_line(first, 3, 2));
  ASSERT_TRUE(info.set_command_line(second, 3, 2));
  // The text is built anew and not appended to; otherwise it would read "-c1|-c2|".
  EXPECT_EQ(to_std(info.get_text(BuildInfo::kCommandLineText)), "-c2|");
  EXPECT_EQ(to_std(info.get_text(BuildInfo::kPlatformText)), "Linux");
}

TEST(BuildInfo, VersionTextIsVMajorDotMinor) {
  BuildInfo info;
  ASSERT_TRUE(info.set_version(2, 9));
  EXPECT_EQ(to_std(info.get_text(BuildInfo::kVersionText)), "V2.9");
  // Both numbers are written without padding, and 10 stays a minor number of its own: 12 and 10
  // give "V12.10".
  ASSERT_TRUE(info.set_version(12, 10));
  EXPECT_EQ(to_std(info.get_text(BuildInfo::kVersionText)), "V12.10");
  EXPECT_TRUE(info.get_text(3).is_empty());
}

TEST(BuildInfo, RecordFieldsKeepWhatIsSet) {
  BuildInfo info;
  EXPECT_TRUE(info.is_record_wanted());
  EXPECT_EQ(info.get_code_page(), 0u);
  info.set_record_range(5, 2);
  EXPECT_EQ(info.get_first_record(), 5);
  EXPECT_EQ(info.get_record_count(), 2);
  // The last record is derived from the first and the count: 5 + 2 - 1 = 6.
  EXPECT_EQ(info.get_last_record(), 6);
  info.set_code_page(65001);
  EXPECT_EQ(info.get_code_page(), 65001u);
  info.set_record_wanted(false);
  EXPECT_FALSE(info.is_record_wanted());
}

TEST(BuildInfo, ElapsedSecondsCountFromTheStartTime) {
  BuildInfo info;
  info.set_start_time();
  EXPECT_NE(info.get_start_time(), 0);
  // The bounds are wide so that a slow machine does not fail the test.
  EXPECT_GE(info.get_elapsed_seconds(), 0.0);
  EXPECT_LT(info.get_elapsed_seconds(), 3600.0);
}

TEST(BuildInfo, OneObjectPerProcess) {
  // The addresses are compared, so equal copies would not pass.
  EXPECT_EQ(&f_get_build_info(), &f_get_build_info());
}

TEST(BuildInfo, CreatorVersionIsThisBuild) {
  uint32_t creator = 0, major = 0, minor = 0;
  // The text starts out filled to show that the call replaces it.
  String build("old");
  EXPECT_TRUE(f_get_creator_version(creator, major, minor, build));
  EXPECT_EQ(creator, 202u);
  EXPECT_EQ(major, 2u);
  EXPECT_EQ(minor, 9u);
  EXPECT_EQ(to_std(build), "1217-5c3e0f1");
  EXPECT_EQ(build.get_encoding(), String::ENC_UTF8);
}

}  // namespace
