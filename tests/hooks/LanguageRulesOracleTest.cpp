// The line-breaking, hanging, collapsing and Chinese punctuation rules of
// every kind of language options against the rules as the independent
// table tests/oracles/language_rules.py writes them down, for every code
// point the rules name and its two neighbours.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "hooks/CJKLanguageOptions.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

std::string row(const char* kind, LanguageOptions& options, int cp) {
  const UChar unit = static_cast<UChar>(cp);
  int punctuation = 0, western = 0;
  if (options.isChinese()) {
    bool flag = false;
    punctuation = ChineseLanguageOptions::isPunctuation(cp, flag);
    western = flag;
  }
  char line[64];
  std::snprintf(line, sizeof line, "%s %04X %d %d %d %d %d %d", kind, cp,
                options.canStartLine(unit), options.canEndLine(unit),
                options.isHangingPunctuation(unit), options.characterCollapsibility(cp),
                punctuation, western);
  return line;
}

TEST(LanguageRulesOracle, EveryNamedCodePointAndItsNeighbours) {
  const testsupport::CommandRun oracle = testsupport::run_command(
      testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
      testsupport::quoted(std::string(ORACLES_DIR) + "/language_rules.py"));
  ASSERT_EQ(oracle.status, 0);
  std::map<std::string, std::unique_ptr<LanguageOptions>> kinds;
  kinds["neutral"] = std::make_unique<LanguageOptions>("");
  kinds["english"] = std::make_unique<EnglishLanguageOptions>("en");
  kinds["japanese"] = std::make_unique<JapaneseLanguageOptions>("ja");
  kinds["chinese"] = std::make_unique<ChineseLanguageOptions>("zh");
  std::istringstream lines(oracle.out);
  std::string want;
  int rows = 0, differing = 0;
  while (std::getline(lines, want)) {
    std::istringstream fields(want);
    std::string kind, hex;
    fields >> kind >> hex;
    ASSERT_TRUE(kinds.count(kind)) << want;
    const std::string got = row(kind.c_str(), *kinds[kind], std::stoi(hex, nullptr, 16));
    ++rows;
    if (got != want && ++differing <= 20) ADD_FAILURE() << "want " << want << "\ngot  " << got;
  }
  EXPECT_EQ(differing, 0);
  // Four kinds of a few hundred code points each.
  EXPECT_GT(rows, 4 * 200);
}

}  // namespace
