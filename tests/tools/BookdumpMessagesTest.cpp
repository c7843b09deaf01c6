// The one form of bookdump's failures: exit code 1 and one line on standard
// error, "bookdump SUBCOMMAND: FILE: what is wrong", for every subcommand
// that reads a file, whatever is wrong with the file; and the wording of the
// reasons that name a number or a place.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

namespace fs = std::filesystem;
using testsupport::quoted;
using testsupport::run_command;

const std::string kBookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";

// A folder of inputs that no subcommand can read.
class BookdumpMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "bookdump-messages-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directory(dir_ / "folder");
    write("empty", "");
    // Neither a record database nor markup: binary bytes without "<".
    std::string garbage;
    for (int i = 0; i < 300; ++i) garbage.push_back(static_cast<char>((i * 151 + 7) % 256 | 0x80));
    write("garbage", garbage);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& name, const std::string& bytes) {
    FILE* f = std::fopen((dir_ / name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Runs bookdump with the words (each quoted); standard error only.
  testsupport::CommandRun run(const std::vector<std::string>& words,
                              const std::string& stdin_path = "") {
    std::string command = quoted(kBookdump);
    for (const std::string& w : words) command += " " + quoted(w);
    if (!stdin_path.empty()) command += " < " + quoted(stdin_path);
    return run_command(command + " 2>&1 >/dev/null");
  }

  fs::path dir_;
};

// One line, "bookdump SUBCOMMAND: FILE: " and then the reason.
void expect_one_line(const testsupport::CommandRun& r, const std::string& head,
                     const std::string& reason) {
  EXPECT_EQ(r.status, 1) << head;
  ASSERT_FALSE(r.out.empty()) << head;
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
  EXPECT_EQ(r.out.rfind(head, 0), 0u) << r.out;
  EXPECT_NE(r.out.find(reason), std::string::npos) << r.out;
}

TEST_F(BookdumpMessagesTest, EverySubcommandReadingAFileFailsInTheCommonForm) {
  const struct {
    const char* file;
    const char* reason;  // a part of the reason
  } inputs[] = {
      {"missing", "no such file"},
      {"folder", "is a directory"},
      {"empty", "the file is empty"},
  };
  for (const char* subcommand : {"pdb", "exth", "text", "xmltext", "sax"}) {
    for (const auto& input : inputs) {
      SCOPED_TRACE(std::string(subcommand) + " " + input.file);
      const std::string file = path(input.file);
      expect_one_line(run({subcommand, file}),
                      "bookdump " + std::string(subcommand) + ": " + file + ": ", input.reason);
    }
  }
  // Garbage: what each reader makes of it, with the framework's number
  // and its meaning.
  const struct {
    const char* subcommand;
    const char* reason;
  } garbage[] = {
      {"pdb",
       "not a record database (or not a book): its header does not describe one "
       "(open error 10)"},
      {"exth", "(open error 10)"},
      {"text", "(open error 10)"},
      {"xmltext", "not markup: no element found"},
      {"sax", "not well-formed: "},
  };
  for (const auto& g : garbage) {
    SCOPED_TRACE(g.subcommand);
    expect_one_line(run({g.subcommand, path("garbage")}),
                    "bookdump " + std::string(g.subcommand) + ": " + path("garbage") + ": ",
                    g.reason);
  }
}

// The subcommands that read standard input call it so.
TEST_F(BookdumpMessagesTest, StandardInputThatCannotBeReadIsNamed) {
  expect_one_line(run({"md5"}, path("folder")), "bookdump md5: standard input: ", "cannot be read");
  expect_one_line(run({"conv", "1252", "65001"}, path("folder")),
                  "bookdump conv: standard input: ", "cannot be read");
}

// conv names the first character or byte that does not convert, and where.
TEST_F(BookdumpMessagesTest, ConvNamesWhatDoesNotConvertAndWhere) {
  const struct {
    std::string input;
    const char* from;
    const char* to;
    const char* reason;
  } cases[] = {
      {"caf\xC3\xA9 \xE4\xB8\x80 x", "65001", "1252",
       "character U+4E00 (bytes E4 B8 80) at byte offset 6 has no place in code page 1252"},
      {"a\xF0\x9F\x98\x80", "65001", "1252",
       "character U+1F600 (bytes F0 9F 98 80) at byte offset 1 has no place in code page 1252"},
      {std::string("ab\xFF") + "cd", "65001", "1252",
       "byte FF at byte offset 2 is not a character of code page 65001"},
      {"ab\xE4\xB8", "65001", "1252",
       "bytes E4 B8 at byte offset 2: a character of code page 65001 cut off by the end of the "
       "input"},
      {"abc", "65002", "65001",
       "byte 63 at byte offset 2: a character of code page 65002 cut off by the end of the input"},
      // Past the first block of the stream, and cut by its end: the offset
      // is in the whole input.
      {std::string((1u << 20) + 3, 'a') + "\xE4\xB8\x80", "65001", "1252",
       "character U+4E00 (bytes E4 B8 80) at byte offset 1048579 has no place in code page 1252"},
  };
  for (const auto& c : cases) {
    write("input", c.input);
    expect_one_line(run({"conv", c.from, c.to}, path("input")),
                    "bookdump conv: standard input: ", c.reason);
  }
}

// sax: what the parser leaves to its handler is checked as other readers do.
TEST_F(BookdumpMessagesTest, SaxRefusesMarkupThatIsNotWellFormed) {
  const struct {
    const char* markup;
    const char* reason;
  } cases[] = {
      {"<a><b>x</a>", "not well-formed: end tag </a> where </b> was due"},
      {"<a>x", "not well-formed: the file ends inside <a>"},
      {"<a/><b/>", "not well-formed: a second document element <b>"},
      {"<a/>tail", "not well-formed: text outside the document element"},
      {"words", "not well-formed: text outside the document element"},
      {"</a>", "not well-formed: end tag </a> without a start tag"},
      {"<a x=\"1></a>", "(parse error 3)"},
  };
  for (const auto& c : cases) {
    write("doc.xml", c.markup);
    expect_one_line(run({"sax", path("doc.xml")}), "bookdump sax: " + path("doc.xml") + ": ",
                    c.reason);
  }
}

}  // namespace
