// bookdump css against an independent reading of the same sheets
// (tests/oracles/css_rules.py, over tinycss2): for every rule whose
// selectors are single simple compounds, the selectors, the declarations
// (name, value with blanks collapsed, !important) and their order numbers
// must be what the CSS engine keeps. Sheets: the fixture book under
// tests/data/converter/css/oracle and every sheet of the sample books
// (../shared/corpus/epub; a missing corpus fails the test).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;
using testsupport::run_command;

struct Rule {
  std::string selectors;
  std::vector<std::string> declarations;  // "NAME\tVALUE\tORDER\tIMPORTANT"
};

std::string collapse(std::string text) {
  for (char& c : text)
    if (c == '\'') c = '"';
  std::string out;
  bool blank = false;
  for (const char c : text) {
    const bool is_blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
    if (is_blank) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  for (const char c : line) {
    if (c == '\t') {
      fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  fields.push_back(field);
  return fields;
}

// Rules from "rule" and "decl" lines; engine lines carry the rule number.
std::vector<Rule> read_rules(const std::string& out, bool engine) {
  std::vector<Rule> rules;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> f = split(line);
    const size_t base = engine ? 1 : 0;
    if (f[0] == "rule" && f.size() == base + 2) {
      rules.push_back({f[base + 1], {}});
    } else if (f[0] == "decl" && f.size() == base + 5 && !rules.empty()) {
      rules.back().declarations.push_back(f[base + 1] + "\t" + collapse(f[base + 2]) + "\t" +
                                          f[base + 3] + "\t" + f[base + 4]);
    }
  }
  return rules;
}

// Compares one sheet, read with root as the current (book) folder; gives
// the number of rules compared.
size_t compare_sheet(const std::string& root, const std::string& sheet) {
  const testsupport::CommandRun oracle =
      run_command(quoted(PYTHON3_EXECUTABLE) + " " +
                  quoted(std::string(ORACLES_DIR) + "/css_rules.py") + " rules " + quoted(sheet));
  EXPECT_EQ(oracle.status, 0) << sheet;
  const testsupport::CommandRun engine = run_command(
      "cd " + quoted(root) + " && " + quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") +
      " css " + quoted(sheet));
  EXPECT_EQ(engine.status, 0) << sheet;
  const std::vector<Rule> expected = read_rules(oracle.out, false);
  const std::vector<Rule> kept = read_rules(engine.out, true);
  size_t at = 0;
  for (const Rule& rule : expected) {
    while (at < kept.size() && kept[at].selectors != rule.selectors) ++at;
    if (at == kept.size()) {
      ADD_FAILURE() << sheet << ": the engine has no rule " << rule.selectors;
      break;
    }
    EXPECT_EQ(kept[at].declarations, rule.declarations) << sheet << ": " << rule.selectors;
    ++at;
  }
  return expected.size();
}

TEST(CssRulesOracle, FixtureSheets) {
  const std::string root = std::string(TEST_DATA_DIR) + "/converter/css/oracle";
  size_t compared = 0;
  for (const char* sheet : {"book.css", "parts/base.css", "parts/fonts.css"})
    compared += compare_sheet(root, root + "/" + sheet);
  EXPECT_GE(compared, 25u);
}

TEST(CssRulesOracle, SampleBookSheets) {
  const std::string corpus = std::string(CORPUS_DIR) + "/epub";
  std::vector<std::string> books;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(corpus, ignored))
    if (entry.path().extension() == ".epub") books.push_back(entry.path().string());
  ASSERT_FALSE(books.empty()) << "no sample books (*.epub) in " << corpus;
  char folder[] = "/tmp/css-oracle-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  size_t sheets = 0;
  size_t compared = 0;
  for (const std::string& book : books) {
    const std::string root =
        std::string(folder) + "/" + std::filesystem::path(book).stem().string();
    const testsupport::CommandRun unpack = run_command(
        quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/css_rules.py") +
        " unpack " + quoted(book) + " " + quoted(root));
    ASSERT_EQ(unpack.status, 0) << book;
    std::istringstream paths(unpack.out);
    for (std::string sheet; std::getline(paths, sheet);) {
      if (sheet.empty()) continue;
      ++sheets;
      compared += compare_sheet(root, sheet);
    }
  }
  std::filesystem::remove_all(folder, ignored);
  EXPECT_GE(sheets, 20u);
  EXPECT_GE(compared, 200u);
}

}  // namespace
