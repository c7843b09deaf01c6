// bookdump styles against a browser's cascade (tests/oracles/css_winners.py
// over headless Chromium): on fixtures kept to where the engine's cascade
// is CSS 2.1's (one-compound selectors, one sheet and inline styles,
// !important, order, elements matched directly, nothing inherited but
// defaults), the declaration the browser's computed value names is the one
// the engine's style holds, for colours, font weight and style, text
// alignment and decoration, vertical alignment and margins.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using testsupport::quoted;
using testsupport::run_command;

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

// The engine's field and value for a declared winner ("-": none won).
std::pair<std::string, std::string> expected_field(const std::string& property,
                                                   const std::string& winner) {
  auto keyword = [&winner](std::initializer_list<std::pair<const char*, const char*>> map) {
    if (winner == "-") return std::string("-");
    for (const auto& [word, value] : map)
      if (winner == word) return std::string(value);
    return "?" + winner;
  };
  if (property == "color") return {"colour", winner};
  if (property == "background-color") return {"background-colour", winner};
  if (property == "font-weight") return {"font-weight", keyword({{"bold", "1"}, {"normal", "-"}})};
  if (property == "font-style") return {"font-style", keyword({{"italic", "1"}, {"normal", "-"}})};
  if (property == "text-decoration")
    return {"text-decoration",
            keyword({{"underline", "1"}, {"overline", "2"}, {"line-through", "3"}, {"none", "-"}})};
  if (property.rfind("margin-", 0) == 0) {
    std::string value = winner;
    if (value.size() > 2 && value.compare(value.size() - 2, 2, "px") == 0)
      value.resize(value.size() - 2);
    return {property, value};
  }
  return {property, winner};
}

std::string chromium() {
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (::access(path, X_OK) == 0) return path;
  return std::string();
}

TEST(CssWinnersOracle, BrowserAndEngineNameTheSameWinners) {
  const std::string browser = chromium();
  ASSERT_FALSE(browser.empty()) << "Chromium is missing (scripts/install-deps installs it)";
  const std::string folder = std::string(TEST_DATA_DIR) + "/converter/css/winners";
  size_t compared = 0;
  for (const char* fixture : {"cascade.html", "classes.html"}) {
    const testsupport::CommandRun oracle = run_command(
        quoted(PYTHON3_EXECUTABLE) + " " + quoted(std::string(ORACLES_DIR) + "/css_winners.py") +
        " " + quoted(browser) + " " + quoted(folder + "/" + fixture) + " 2>/dev/null");
    ASSERT_EQ(oracle.status, 0) << fixture;
    const testsupport::CommandRun engine = run_command(
        "cd " + quoted(folder) + " && " +
        quoted(std::string(TOOLS_BIN_DIR) + "/bookdump/bookdump") + " styles -v8 " + fixture);
    ASSERT_EQ(engine.status, 0) << fixture;
    // id -> field -> value
    std::map<std::string, std::map<std::string, std::string>> styles;
    std::istringstream engine_lines(engine.out);
    for (std::string line; std::getline(engine_lines, line);) {
      const std::vector<std::string> f = split(line);
      if (f[0] != "style" || f.size() < 4) continue;
      for (size_t i = 4; i < f.size(); ++i) {
        const size_t eq = f[i].find('=');
        styles[f[3]][f[i].substr(0, eq)] = f[i].substr(eq + 1);
      }
    }
    std::istringstream oracle_lines(oracle.out);
    for (std::string line; std::getline(oracle_lines, line);) {
      const std::vector<std::string> f = split(line);
      if (f.size() != 4 || f[0] != "winner") continue;
      ASSERT_NE(f[3], "?") << fixture << ": " << line;
      const auto [field, value] = expected_field(f[2], f[3]);
      const auto& fields = styles[f[1]];
      const auto found = fields.find(field);
      const std::string actual = found == fields.end() ? "-" : found->second;
      EXPECT_EQ(actual, value) << fixture << ": element " << f[1] << ", " << f[2];
      ++compared;
    }
  }
  EXPECT_GE(compared, 150u);
}

}  // namespace
