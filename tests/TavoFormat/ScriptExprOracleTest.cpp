// Book-script expressions in the subset the language shares with
// ECMAScript give the same value line as node (tests/oracles/jsexpr.js),
// under TZ=UTC and TZ=Europe/Paris, run straight and paused.
#include <gtest/gtest.h>

#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/Error.h"
#include "ScriptRunSupport.h"
#include "support/PinnedTimeZoneTest.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

using scripttest::ScriptRunner;

// Each entry is a small program whose last value is compared. An entry must stay on one line,
// because the entries are sent to node separated by line feeds and the answers are matched by
// position. Rows that depend on the local zone belong in local_expressions instead.
const char* const kExpressions[] = {
    "1 + 2 * 3",
    "7 % 3",
    "10 / 4",
    "2 - 5",
    "-3 * 2",
    "1.5 + 2.25",
    "0.1 + 0.2",
    "1 / 3",
    "2 / 0",
    "-2 / 0",
    "123456789 * 1000",
    "3 > 2",
    "2 >= 3",
    "'abc' < 'abd'",
    "'abd' <= 'abc'",
    "'2' < 10",
    "1 == 1.0",
    "'a' == 'a'",
    "'a' + 1",
    "'x' + 1.5",
    "1 + 2 + 'z'",
    "typeof 1",
    "typeof 1.5",
    "typeof 'a'",
    "typeof true",
    "typeof Math",
    "function twice(a) { return a * 2 } twice(21)",
    "function Point(v) { this.v = v } new Point(7).v",
    "function nothing() { return } typeof nothing()",
    "function fact(n) { if (n < 2) return 1; return n * fact(n - 1) } fact(12)",
    "eval('1+2')",
    "eval('6*7')",
    "Math.abs(-4.5)",
    "Math.floor(-1.5)",
    "Math.ceil(1.2)",
    "Math.sqrt(2)",
    "Math.pow(2, 10)",
    "Math.max(3, 8)",
    "Math.min(3, 8)",
    "Math.round(2.4)",
    "Math.round(-2.6)",
    "Math.round(2.5)",
    "Math.sin(1)",
    "Math.cos(2)",
    "Math.tan(0.5)",
    "Math.atan2(1, 2)",
    "Math.exp(1)",
    "Math.log(10)",
    "Math.asin(0.5)",
    "Math.PI",
    "Math.E * 2",
    "Math.SQRT2",
    "Math.LN10",
    "parseInt('42')",
    "parseInt('ff', 16)",
    "parseInt('101', 2)",
    "parseInt('zz', 36)",
    "parseInt('12abc')",
    "parseInt('  -7')",
    "parseInt('0x1A')",
    "parseInt('777', 8)",
    "parseFloat('3.5e2xyz')",
    "parseFloat('-.5')",
    "parseFloat('  12.25  ')",
    "parseFloat('abc')",
    "isNaN('abc')",
    "isFinite('12')",
    "isNaN(1)",
    "'abcdef'.substring(4, 1)",
    "'abcdef'.slice(-2)",
    "'abcdef'.slice(1, 3)",
    "'abcabc'.lastIndexOf('c')",
    "'abc'.indexOf('b')",
    "'abcabc'.indexOf('c', 3)",
    "'hello'.charAt(1)",
    "'hello'.charCodeAt(1)",
    "'Hello'.toUpperCase()",
    "'Hello'.toLowerCase()",
    "'aaa'.replace('a', 'b')",
    "String.fromCharCode(72, 105)",
    "'abc'.length",
    "new String('abcd').length",
    "String(5)",
    "Date.UTC(2000, 0, 2)",
    "Date.UTC(2020, 6, 4, 12, 30, 15, 250)",
    "new Date(0).getUTCFullYear()",
    "new Date(Date.UTC(2020, 6, 4, 12)).getUTCHours()",
    "new Date(86400000).getUTCDay()",
    "new Date(1e12).getUTCMinutes()",
    "new Date(1e12).getTime()",
    "new Date(1e12).valueOf()",
};

// Local-time rows, in a month whose zone offset is the one in force now
// (the script takes the offset of the moment, node that of the date).
std::vector<std::string> local_expressions() {
  // Reads the zone of the process, so the wanted zone has to be set before this function is
  // called.
  const time_t now = std::time(nullptr);
  tm parts{};
  localtime_r(&now, &parts);
  // Months count from 0, so "6" is July and "0" is January. In Paris during summer time July is
  // chosen, and both sides use two hours; a January date would then differ by one hour. Taking
  // July for summer time suits zones north of the equator.
  const std::string month = parts.tm_isdst > 0 ? "6" : "0";
  // The rows built from Date.UTC at 23 hours cross midnight in Paris: on July 15 the local time is
  // already 1 o'clock on the 16th, so a missing offset shows in both the day and the hour.
  return {
      "new Date(2000, " + month + ", 15).getDate()",
      "new Date(2000, " + month + ", 15, 10, 30).getHours()",
      "new Date(2000, " + month + ", 15, 10, 30).getMinutes()",
      "new Date(2000, " + month + ", 1).getMonth()",
      "new Date(2000, " + month + ", 1).getDay()",
      "new Date(2001, " + month + ", 20, 23, 59, 58).getSeconds()",
      "new Date(Date.UTC(2000, " + month + ", 15, 23)).getDate()",
      "new Date(Date.UTC(2000, " + month + ", 15, 23)).getHours()",
      "new Date(2000, " + month + ", 15).getTime()",
  };
}

// Runs each expression through node and through the script engine and compares the printed value
// lines, in a zone that the base class lets the test pin.
class ScriptExprOracle : public PinnedTimeZoneTest {
 protected:
  void compare(const char* zone) {
    if (!testsupport::tool_available("node")) GTEST_SKIP() << "node is not installed";
    // The zone comes first because both the choice of the month and the script engine depend on
    // it. Node is a separate process and gets the same zone through TZ on its command line.
    set_zone(zone);
    std::vector<std::string> lines(std::begin(kExpressions), std::end(kExpressions));
    for (const std::string& line : local_expressions()) lines.push_back(line);
    std::string input;
    for (const std::string& line : lines) input += line + "\n";
    const auto run = testsupport::run_with_input(
        "TZ=" + std::string(zone) + " node '" + ORACLES_DIR + "/jsexpr.js'", input);
    std::vector<std::string> expected;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    // If node stopped early or printed an extra line, every later answer would be matched to the
    // wrong expression. The check also keeps the index below inside expected.
    ASSERT_EQ(expected.size(), lines.size());
    ScriptRunner runner;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(runner.run(lines[i]), expected[i]) << lines[i];
      // The same line is run again with pauses and has to give the same answer, so stopping and
      // resuming must not change a value.
      EXPECT_EQ(runner.run(lines[i], true), expected[i]) << "paused: " << lines[i];
    }
  }
};

// UTC has no summer time, so the local rows use January here.
TEST_F(ScriptExprOracle, SameValuesAsNodeInUtc) {
  compare("UTC");
}

TEST_F(ScriptExprOracle, SameValuesAsNodeInParis) {
  // The converter's build has no local time.
  if (kgConverterBuild) GTEST_SKIP() << "no local time in the converter's build";
  compare("Europe/Paris");
}

}  // namespace
