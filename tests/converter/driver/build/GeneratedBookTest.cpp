// Generated EPUB books (tests/oracles/epub_fixture.py) converted by the
// program: the message lines of a book with many files, the landmarks as
// guide items, and file names outside ASCII.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "converter/driver/build/PackageBuildSupport.h"

namespace {

using namespace buildtest;

// Writes the fixture book: epub_fixture.py ARGS... (each argument quoted).
bool make_book(const std::vector<std::string>& args) {
  std::string command =
      quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/epub_fixture.py");
  for (const std::string& a : args) command += " " + quoted(a);
  return run_command(command + " 2>&1").status == 0;
}

// The printed lines, with the random name of the unpack folder replaced by
// WORK and line ends cut.
std::vector<std::string> message_lines(const std::string& out) {
  static const std::regex work("/tavo-[A-Za-z0-9]{6}");
  std::vector<std::string> lines;
  for (std::string line : lines_of(std::regex_replace(out, work, "/WORK"))) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Every message line whose code is code, with the line that follows it.
std::vector<std::string> messages_of(const std::vector<std::string>& lines,
                                     const std::string& code) {
  std::vector<std::string> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(code + ":") == std::string::npos) continue;
    out.push_back(lines[i] + (i + 1 < lines.size() ? "\n" + lines[i + 1] : ""));
  }
  return out;
}

// 150 chapters parsed by the build's threads while the name table fills
// and is recycled: every message names what its caller registered, and ten
// runs print the same lines.
TEST(GeneratedBookMessages, ManyFilesNameTheirOwnTagsSheetsAndLinks) {
  Scratch scratch;
  ASSERT_FALSE(scratch.path().empty());
  const std::string epub = scratch.path() + "/many.epub";
  ASSERT_TRUE(make_book({"many", epub, "150"}));
  const Conversion first = convert(epub, "many.tavo");
  ASSERT_TRUE(first.status == 0 || first.status == 1) << first.out;
  const std::vector<std::string> lines = message_lines(first.out);

  const std::string file_line =
      R"(\n      in file: /tmp/WORK/OEBPS/c[0-9]+\.xhtml     line: 0000002)";
  const std::string sheet = R"(/tmp/WORK/OEBPS/s[0-9]+\.css)";
  struct Row {
    const char* code;
    std::string pattern;  // the message and the line after it
    size_t count;         // limited warnings share one budget of 50
  };
  const Row rows[] = {
      {"W29004",
       "Warning\\(inputpreprocessor\\):W29004: Forcefully closed opened Tag: <b>" + file_line, 25},
      {"W29007", "Warning\\(inputpreprocessor\\):W29007: Rejected unknown tag: <frob>" + file_line,
       25},
      {"W28001",
       "Warning\\(htmlprocessor\\):W28001: .* Removing the CSS property: 'max-width' in file: " +
           sheet + "\n.*",
       150},
      {"W14001",
       R"(Warning\(tavogen\):W14001: Hyperlink not resolved:  c[0-9]+\.xhtml#nowhere\n.*)", 150},
      {"I1046",
       R"(Info\(tavogen\):I1046: Found UNICODE range: (Basic Latin U\+0020-U\+007E|)"
       R"(Greek and Coptic U\+0370-U\+03FF)\n.*)",
       2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    const std::vector<std::string> found = messages_of(lines, row.code);
    EXPECT_EQ(found.size(), row.count);
    const std::regex pattern(row.pattern);
    for (const std::string& m : found) EXPECT_TRUE(std::regex_match(m, pattern)) << m;
  }
  // Chapter k's sheet and its link to chapter k + 1 are named in order.
  const std::vector<std::string> sheets = messages_of(lines, "W28001");
  for (size_t k = 1; k <= sheets.size(); ++k)
    EXPECT_NE(sheets[k - 1].find("/s" + std::to_string(k) + ".css\n"), std::string::npos)
        << sheets[k - 1];

  for (int run = 2; run <= 10; ++run) {
    const Conversion again = convert(epub, "many.tavo");
    EXPECT_EQ(message_lines(again.out), lines) << "run " << run;
  }
}

}  // namespace
