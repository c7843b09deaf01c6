// Golden runs of the tomeforge program: for each command line, the exact
// standard output (tests/data/converter/cli/<case>.out, "@DIR@" standing for
// the run's folder and "@MANUAL_HOST@" for the manual's host), the exit code,
// the builder the input reaches and the output path handed to it. Every
// file of the run's folder keeps its bytes: the program never writes over
// its sources.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "PlatformTestSupport.h"
#include "support/TestPaths.h"

namespace {

using cli_test::real_path;
using platform_test::read_file;
using platform_test::ScratchFolder;
using platform_test::write_file;

struct CliCase {
  const char* name;
  std::vector<std::string> args;
  // Made in the run's folder before the run: "name" a file (its content
  // names it), "name/" a folder, "link->target" a symbolic link.
  std::vector<std::string> files;
  int exit_code;
  const char* builder;  // "" when no builder is reached
  const char* output;   // output path relative to the run's folder; "" none
};

const std::vector<CliCase>& cases() {
  static const std::vector<CliCase> kCases = {
      {"no_arguments", {}, {}, 0, "", ""},
      {"locale_fr_package", {"-locale", "fr", "x.opf"}, {"x.opf"}, 2, "opf", "x.tavo"},
      {"locale_alone", {"-LOCALE", "EN"}, {}, 0, "", ""},
      {"locale_ru_alone", {"-locale", "ru"}, {}, 0, "", ""},
      {"locale_de_epub",
       {"-locale", "de", "-c0", "book.epub"},
       {"book.epub"},
       2,
       "epub",
       "book.tavo"},
      {"locale_de_missing", {"-locale", "de", "missing.epub"}, {}, 2, "", ""},
      {"locale_unknown", {"-locale", "xx", "book.epub"}, {"book.epub"}, 2, "", ""},
      {"locale_without_value", {"book.epub", "-locale"}, {"book.epub"}, 2, "", ""},
      {"locale_twice",
       {"-locale", "en", "book.epub", "-locale", "xx"},
       {"book.epub"},
       2,
       "epub",
       "book.tavo"},
      {"mixed_case_options", {"-LOCALE", "fr", "-Gif", "x.opf"}, {"x.opf"}, 2, "opf", "x.tavo"},
      {"output_with_folder", {"-o", "a/b", "x.opf"}, {"x.opf"}, 2, "", ""},
      {"output_name_missing", {"x.opf", "-o"}, {"x.opf"}, 2, "", ""},
      {"output_name_is_option", {"-o", "-c1", "x.opf"}, {"x.opf"}, 2, "", ""},
      {"output_name_empty", {"-o", "", "x.opf"}, {"x.opf"}, 2, "", ""},
      {"output_name_given",
       {"-o", "out.tavo", "story.epub"},
       {"story.epub"},
       2,
       "epub",
       "out.tavo"},
      {"output_name_without_extension", {"x.opf", "-o", "plain"}, {"x.opf"}, 2, "opf", "plain"},
      {"output_is_input", {"-o", "x.opf", "x.opf"}, {"x.opf"}, 2, "", ""},
      {"output_is_link_to_input",
       {"x.opf", "-o", "link.opf"},
       {"x.opf", "link.opf->x.opf"},
       2,
       "",
       ""},
      {"missing_input", {"missing.opf"}, {}, 2, "", ""},
      {"no_input", {"-gif"}, {}, 2, "", ""},
      {"folder_input", {"my.story"}, {"my.story/"}, 2, "archive", "my..tavo"},
      {"folder_named_package", {"x.opf"}, {"x.opf/"}, 2, "opf", "x..tavo"},
      {"package_input", {"book.opf"}, {"book.opf"}, 2, "opf", "book.tavo"},
      {"htm_input", {"page.htm"}, {"page.htm"}, 2, "html", "page.tavo"},
      {"html_input", {"page.html"}, {"page.html"}, 2, "html", "page.tavo"},
      {"xhtml_input", {"page.xhtml"}, {"page.xhtml"}, 2, "html", "page.tavo"},
      // An xht file is no markup source: its text is taken as it is.
      {"xht_input", {"index.XHT"}, {"index.XHT"}, 1, "html", "index.tavo"},
      {"epub_input", {"book.epub"}, {"book.epub"}, 2, "epub", "book.tavo"},
      {"epub_upper_case_input", {"BOOK.EPUB"}, {"BOOK.EPUB"}, 2, "epub", "BOOK.tavo"},
      {"zip_input", {"a.tar.zip"}, {"a.tar.zip"}, 2, "archive", "a.tar.tavo"},
      {"css_input", {"style.css"}, {"style.css"}, 0, "css", ""},
      {"css_upper_case_input", {"STYLE.CSS"}, {"STYLE.CSS"}, 0, "css", ""},
      {"fb2_input", {"story.fb2"}, {"story.fb2"}, 2, "", ""},
      {"text_input", {"notes.txt"}, {"notes.txt"}, 2, "", ""},
      {"release_notes", {"-gif", "-releasenotes", "-bogus"}, {}, 0, "", ""},
      {"option_messages",
       {"-c0", "-c2", "-western", "-verbose", "-c1", "x.opf"},
       {"x.opf"},
       2,
       "opf",
       "x.tavo"},
      {"repeated_option", {"-gif", "x.opf", "-gif"}, {"x.opf"}, 2, "opf", "x.tavo"},
      {"unsupported_argument", {"-unknown", "x.opf"}, {"x.opf"}, 2, "", ""},
      {"last_input_wins", {"a.opf", "b.opf"}, {"b.opf"}, 2, "opf", "b.tavo"},
  };
  return kCases;
}

void make_files(const std::string& folder, const std::vector<std::string>& files) {
  for (const std::string& f : files) {
    const size_t arrow = f.find("->");
    if (arrow != std::string::npos) {
      std::filesystem::create_symlink(f.substr(arrow + 2), folder + "/" + f.substr(0, arrow));
    } else if (!f.empty() && f.back() == '/') {
      std::filesystem::create_directories(folder + "/" + f);
    } else {
      write_file(folder + "/" + f, "source " + f + "\n");
    }
  }
}

// Every file made for the run still holds its own bytes.
void expect_sources_kept(const std::string& folder, const std::vector<std::string>& files) {
  for (const std::string& f : files) {
    if (f.find("->") != std::string::npos || f.back() == '/') continue;
    EXPECT_EQ(read_file(folder + "/" + f), "source " + f + "\n") << f;
  }
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string golden(const char* name, const std::string& folder) {
  const std::string path = std::string(TEST_DATA_DIR) + "/converter/cli/" + name + ".out";
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
  std::string text = replace_all(read_file(path), "@DIR@", folder);
  return replace_all(text, "@MANUAL_HOST@", TOMEFORGE_MANUAL_HOST);
}

TEST(CommandLineGolden, ProgramPrintsExactlyTheGoldenOutput) {
  for (const CliCase& c : cases()) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string folder = real_path(scratch.path());
    make_files(folder, c.files);
    const cli_test::ProgramRun run = cli_test::run_program(TOMEFORGE_PROGRAM, folder, c.args);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.out, golden(c.name, folder));
    expect_sources_kept(folder, c.files);
    // Only the style-sheet check writes its rules beside the input.
    EXPECT_EQ(std::filesystem::exists(folder + "/dump.css"), std::string(c.builder) == "css");
  }
}

// The same command lines in this process, with builders that record their
// call: the input reaches the builder of its kind with the output path.
TEST(CommandLineGolden, InputReachesItsBuilderWithTheOutputPath) {
  for (const CliCase& c : cases()) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string folder = real_path(scratch.path());
    make_files(folder, c.files);
    // Builders that succeed: the exit code is then the builder's.
    const cli_test::InProcessRun run = cli_test::run_in_process(folder, c.args, 0);
    EXPECT_EQ(run.call.builder, c.builder);
    const bool built = c.builder[0] != '\0';
    EXPECT_EQ(run.exit_code, built ? 0 : c.exit_code);
    const std::string output = c.output[0] != '\0' ? folder + "/" + c.output : "";
    EXPECT_EQ(run.call.output_path, output);
    expect_sources_kept(folder, c.files);
  }
}

// The alternative codes "cn" and "jp" print what "zh" and "ja" print.
TEST(CommandLineGolden, AlternativeLocaleCodesPrintTheSameTexts) {
  const struct {
    const char* code;
    const char* alternative;
    const char* usage;  // the start of the first usage line
  } kCases[] = {
      {"zh", "cn", "使用规则 : tomeforge ["},
      {"ja", "jp", "使用量: tomeforge ["},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.code);
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string folder = real_path(scratch.path());
    const cli_test::ProgramRun main =
        cli_test::run_program(TOMEFORGE_PROGRAM, folder, {"-locale", c.code});
    const cli_test::ProgramRun alternative =
        cli_test::run_program(TOMEFORGE_PROGRAM, folder, {"-locale", c.alternative});
    EXPECT_EQ(main.exit_code, 0);
    EXPECT_EQ(alternative.exit_code, 0);
    EXPECT_EQ(main.out, alternative.out);
    EXPECT_NE(main.out.find(c.usage), std::string::npos);
  }
}

}  // namespace
