// "bookdump gen" scripts: each build's messages and result, and what the
// record-0 reader (tests/oracles/record0.py) and "bookdump index" find in
// the book it generated.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "GeneratorTestSupport.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using gentest::ScratchDir;

using testsupport::run_command;

const std::string kBookdump = std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump";
const std::string kOracle = std::string(ORACLES_DIR) + "/record0.py";

struct GenRun {
  int result = -1;
  // Warnings and errors as "KIND CODE PARAM...", infos left out.
  std::vector<std::string> messages;
  std::string book;
};

// Writes the script (lines joined by line feeds, fields by tabs) beside
// the book's files and runs it.
GenRun run_gen(const ScratchDir& dir, const std::vector<std::string>& script, bool version8) {
  std::string text;
  for (const std::string& l : script) text += l + "\n";
  gentest::write_file(dir.file("script.txt"), text);
  GenRun run;
  run.book = dir.file("out.book");
  // The converter's work files in the scratch folder, not on a synced disk.
  const testsupport::CommandRun command = run_command(
      "TMPDIR=" + testsupport::quoted(dir.path()) + " " + testsupport::quoted(kBookdump) + " gen " +
      (version8 ? "-v8 " : "") + testsupport::quoted(dir.file("script.txt")) + " " +
      testsupport::quoted(run.book));
  std::istringstream lines(command.out);
  std::string l;
  while (std::getline(lines, l)) {
    std::vector<std::string> f;
    std::istringstream in(l);
    std::string field;
    while (std::getline(in, field, '\t')) f.push_back(field);
    if (f.size() == 2 && f[0] == "result") run.result = std::stoi(f[1]);
    if (f.size() >= 3 && f[0] == "message" && f[1] != "info") {
      std::string m = f[1] + " " + f[2];
      for (size_t i = 3; i < f.size(); ++i) m += " " + f[i];
      run.messages.push_back(m);
    }
  }
  return run;
}

std::vector<std::string> oracle_lines(const std::string& book, const std::string& kind) {
  const testsupport::CommandRun run =
      run_command(testsupport::quoted(PYTHON3_EXECUTABLE) + " " + testsupport::quoted(kOracle) +
                  " " + testsupport::quoted(book));
  std::vector<std::string> out;
  std::istringstream lines(run.out);
  std::string l;
  while (std::getline(lines, l))
    if (l.compare(0, kind.size() + 1, kind + " ") == 0) out.push_back(l);
  return out;
}

std::string oracle_field(const std::string& book, uint32_t offset) {
  for (const std::string& l : oracle_lines(book, "field"))
    if (l.compare(0, 6 + std::to_string(offset).size() + 1,
                  "field " + std::to_string(offset) + " ") == 0)
      return l.substr(l.rfind(' ') + 1);
  return "";
}

std::string index_dump(const std::string& book, const std::string& record) {
  return run_command(testsupport::quoted(kBookdump) + " index " + testsupport::quoted(book) + " " +
                     record)
      .out;
}

std::string tab(std::initializer_list<std::string> fields) {
  std::string out;
  for (const std::string& f : fields) out += (out.empty() ? "" : "\t") + f;
  return out;
}

// Messages of parse-time edge cases, as a table of scripts.
TEST(BookdumpGen, MessagesAndResults) {
  struct Case {
    const char* name;
    bool version8;
    std::vector<std::string> script;
    std::vector<std::string> messages;
    int result;
  };
  const std::string body = tab({"text", "<p>x</p>"});
  const Case cases[] = {
      {"plain", false, {tab({"title", "T"}), tab({"file", "ch1.html"}), body}, {}, 0},
      {"no title", false, {tab({"file", "ch1.html"}), body}, {"error 21011"}, 2},
      {"duplicate id",
       false,
       {tab({"title", "T"}), body, tab({"anchor", "ch1.html#x", "0", "0", "1", "5"}),
        tab({"anchor", "ch1.html#x", "0", "0", "2", "6"})},
       {"warning 14212 ch1.html x"},
       1},
      {"external anchor twice",
       false,
       {tab({"title", "T"}), body, tab({"extanchor", "intro"}), tab({"extanchor", "intro"})},
       {"warning 14220 script intro"},
       1},
      {"guide without title or type",
       true,
       {tab({"title", "T"}), body, tab({"guide", "", "toc", "a.html"}),
        tab({"guide", "Toc", "", "a.html"})},
       {"warning 14021", "warning 14022"},
       1},
      {"guide type twice",
       true,
       {tab({"title", "T"}), tab({"file", "ch1.html"}), body,
        tab({"guide", "One", "text", "ch1.html"}), tab({"guide", "Two", "text", "ch1.html"})},
       {"warning 14023 text"},
       1},
      {"start reading unresolved",
       false,
       {tab({"title", "T"}), body, tab({"start", "ch9.html#nowhere"})},
       {"warning 14003"},
       1},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const GenRun run = run_gen(dir, c.script, c.version8);
    EXPECT_EQ(run.result, c.result) << c.name;
    // The cover warning (no cover) is the media collection's, in every run.
    std::vector<std::string> messages;
    for (const std::string& m : run.messages)
      if (m != "warning 14016") messages.push_back(m);
    EXPECT_EQ(messages, c.messages) << c.name;
    EXPECT_EQ(gentest::file_exists(run.book), c.result != 2) << c.name;
  }
}

// A frameset that may not be crossed breaks at its start and just before
// its end; an external anchor lands in the external-anchor index at its
// position.
TEST(BookdumpGen, BreaksAndExternalAnchorsReachTheBook) {
  ScratchDir dir;
  const GenRun run = run_gen(
      dir,
      {tab({"title", "T"}), tab({"file", "ch1.html"}), tab({"text", "<p>Hello</p>"}),  // 0..12
       tab({"frameset", "no", "yes"}), tab({"text", "<p>in frame</p>"}),
       tab({"endframeset"}),  // at 27
       tab({"extanchor", "intro"}), tab({"text", "<p>after</p>"})},
      false);
  ASSERT_EQ(run.result, 0);
  // Breaks are kept in steps of 8: the start rounded up, the end down.
  EXPECT_EQ(oracle_lines(run.book, "break"),
            (std::vector<std::string>{"break 1 16", "break 1 24"}));
  const std::string external = oracle_field(run.book, 68);
  ASSERT_NE(external, "4294967295");
  EXPECT_NE(index_dump(run.book, external).find("intro 1=27"), std::string::npos)
      << index_dump(run.book, external);
}

// The version-8 guide becomes "$GUIDE" entries named by type.
TEST(BookdumpGen, GuideIndexOfVersion8) {
  ScratchDir dir;
  const GenRun run =
      run_gen(dir,
              {tab({"title", "T"}), tab({"file", "ch1.html"}), tab({"text", "<p>x</p>"}),
               tab({"guide", "Contents", "toc", "ch1.html"}),
               tab({"guide", "Lost", "text", "missing.html"})},
              true);
  ASSERT_EQ(run.result, 0);
  const std::string guide = oracle_field(run.book, 260);
  ASSERT_NE(guide, "4294967295");
  const std::string dump = index_dump(run.book, guide);
  EXPECT_NE(dump.find("toc 1="), std::string::npos) << dump;
  EXPECT_EQ(dump.find("text "), std::string::npos) << dump;
}

// A start-reading reference that resolves becomes EXTH 116 with its
// position; a version-7 book is closed once.
TEST(BookdumpGen, StartReadingPosition) {
  ScratchDir dir;
  const GenRun run = run_gen(
      dir,
      {tab({"title", "T"}), tab({"file", "ch1.html"}), tab({"text", "<p>front</p>"}),
       tab({"file", "ch2.html"}), tab({"text", "<p>start here</p>"}), tab({"start", "ch2.html"})},
      false);
  ASSERT_EQ(run.result, 0);
  EXPECT_EQ(oracle_lines(run.book, "exth 116"), std::vector<std::string>{"exth 116 4 0x0000000c"});
  const std::string text =
      run_command(testsupport::quoted(kBookdump) + " text " + testsupport::quoted(run.book)).out;
  EXPECT_EQ(text, "<p>front</p><p>start here</p></body></html>");
}

}  // namespace
