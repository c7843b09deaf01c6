// The script's number texts: number_to_string and parse_string_to_number on
// the edge cases, and against node (tests/oracles/jsnum.js) over random
// doubles of every magnitude and random decimal texts.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "TavoFormat/QLVInterpretHeap.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"
#include "support/TestScale.h"

namespace {

// Number formatting and parsing are checked first against fixed tables, then against a node script
// that receives one input per line and answers with one line each. Doubles travel to node as their
// bit patterns, decimal texts as they are. The random tests use fixed seeds, so a failure can be
// repeated, and are skipped when node is not installed. text_of and number_of also check that the
// conversion itself reports success.
std::string text_of(double x) {
  StrDescriptor out;
  EXPECT_TRUE(QLVInterpretHeap::number_to_string(x, out));
  return out.cpp_str();
}

double number_of(const std::string& text) {
  double x = -1;
  EXPECT_EQ(QLVInterpretHeap::parse_string_to_number(
                StrDescriptor(text.data(), static_cast<uint32_t>(text.size())), x),
            0);
  return x;
}

// At most 15 significant digits are kept: 9.999999999999998 rounds up to "10", and
// 9007199254740993 ends in 0. 1e21 is written out in full, while 1e22 turns to exponent form,
// without a plus sign. A subnormal prints as 0 but keeps its minus, unlike negative zero.
TEST(ScriptNumberText, NumberToString) {
  struct Row {
    double x;
    const char* text;
  } rows[] = {
      {0.5, "0.5"},
      {1.0 / 3, "0.333333333333333"},
      {123.456, "123.456"},
      {4294967296.5, "4294967296.5"},
      {3000000000.0, "3000000000"},
      {1e21, "1000000000000000000000"},
      {1e22, "1e22"},
      {0.000001, "0.000001"},
      {1.5e-7, "1.5e-7"},
      {-2.5, "-2.5"},
      {9.999999999999998, "10"},
      {1e-320, "0"},
      {-1e-320, "-0"},
      {-0.0, "0"},
      {5, "5"},
      {2147483647.0, "2147483647"},
      {2147483648.0, "2147483648"},
      {-2147483649.0, "-2147483649"},
      {9007199254740993.0, "9007199254740990"},
      {1234567890123456789.0, "1234567890123460000"},
      {1.7976931348623157e308, "1.79769313486232e308"},
      {2.2250738585072014e-308, "2.2250738585072e-308"},
      {NAN, "NaN"},
      {INFINITY, "Infinity"},
      {-INFINITY, "-Infinity"},
      {100, "100"},
      {0.1, "0.1"},
      {123456789012.5, "123456789012.5"},
  };
  for (const Row& row : rows) EXPECT_EQ(text_of(row.x), row.text) << row.text;
}

// A comma serves as the decimal point, so "1,000" is 1. Blanks may follow the sign, and blank text
// or a lone minus gives 0. Trailing letters, a hex prefix and the word Infinity give NaN.
TEST(ScriptNumberText, ParseStringToNumber) {
  struct Row {
    const char* text;
    double x;
  } rows[] = {
      {" 12 ", 12},  {"- \t5", -5}, {"1,5", 1.5}, {"1,000", 1},      {"12abc", NAN}, {"", 0},
      {"   ", 0},    {"-", 0},      {" + 7 ", 7}, {"0x10", NAN},     {"1e3", 1000},  {".5", 0.5},
      {"-.5", -0.5}, {"1.", 1},     {".", NAN},   {"Infinity", NAN},
  };
  for (const Row& row : rows) {
    const double x = number_of(row.text);
    // NaN equals nothing, itself included, so it needs its own check.
    if (std::isnan(row.x)) {
      EXPECT_TRUE(std::isnan(x)) << row.text;
    } else {
      EXPECT_EQ(x, row.x) << row.text;
    }
  }
  // -0 compares equal to 0; the sign bit is the way to tell them apart.
  EXPECT_TRUE(std::signbit(number_of("-0")));
}

// Runs the node oracle over the lines; empty when node is missing.
std::vector<std::string> oracle(const std::string& input) {
  const auto run =
      testsupport::run_with_input("node '" + std::string(ORACLES_DIR) + "/jsnum.js'", input);
  std::vector<std::string> lines;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Sixteen hex digits carry the exact double, where a decimal text could round it: 1.0 becomes
// 3ff0000000000000.
std::string hex_bits(double x) {
  uint64_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  char buffer[20];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(bits));
  return buffer;
}

TEST(ScriptNumberText, AgreesWithNodeOnDoubles) {
  if (!testsupport::tool_available("node")) GTEST_SKIP() << "node is not installed";
  std::mt19937_64 random(20261217);
  std::vector<double> values;
  const int count = test_scale::repetitions(20000);
  for (int i = 0; i < count; ++i) {
    // Random bits spread the values over the full range of exponents, which a uniform range of
    // numbers would not.
    uint64_t bits = random();
    double x = 0;
    std::memcpy(&x, &bits, sizeof x);
    // Dropping NaN patterns can leave fewer values than count, so later sizes are taken from the
    // vector.
    if (!std::isnan(x)) values.push_back(x);
  }
  // Subnormals, signed zero, and integers around 2^31 and 2^53.
  for (uint64_t bits : {1ull, 2ull, 0x000FFFFFFFFFFFFFull, 0x0010000000000000ull})
    values.push_back(std::bit_cast<double>(bits));
  values.push_back(-0.0);
  for (double base : {2147483648.0, 9007199254740992.0})
    for (int k = -3; k <= 3; ++k) values.push_back(base + k);
  // These powers cross both switches between plain and exponent form.
  for (int k = -20; k <= 22; ++k) values.push_back(std::pow(10.0, k) * 1.5);
  std::string input;
  for (double x : values) input += "d " + hex_bits(x) + "\n";
  const std::vector<std::string> expected = oracle(input);
  // Answers are matched by position, so one lost line would shift the rest; the test stops here
  // instead.
  ASSERT_EQ(expected.size(), values.size());
  int mismatches = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    // The count rises for mismatches alone, and the first ten are printed, which keeps a broad
    // failure readable.
    if (text_of(values[i]) != expected[i] && ++mismatches <= 10)
      ADD_FAILURE() << hex_bits(values[i]) << ": " << text_of(values[i]) << " vs " << expected[i];
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(ScriptNumberText, ParseAgreesWithNodeOnDecimalTexts) {
  if (!testsupport::tool_available("node")) GTEST_SKIP() << "node is not installed";
  std::mt19937 random(17);
  std::vector<std::string> texts;
  const int count = test_scale::repetitions(5000);
  for (int i = 0; i < count; ++i) {
    std::string t;
    if (random() % 3 == 0) t += ' ';
    if (random() % 2) t += '-';
    const int digits = 1 + static_cast<int>(random() % 12);
    // The range is -1 to digits. For three digits, 0 to 2 put the point before that digit, while
    // -1 and 3 match no position and leave it out. A text therefore never ends in a point here.
    const int point = static_cast<int>(random() % (digits + 2)) - 1;
    for (int k = 0; k < digits; ++k) {
      if (k == point) t += '.';
      t += static_cast<char>('0' + random() % 10);
    }
    if (random() % 3 == 0) {
      t += random() % 2 ? 'e' : 'E';
      if (random() % 2) t += random() % 2 ? '-' : '+';
      t += std::to_string(random() % 100);
    }
    if (random() % 4 == 0) t += "  ";
    texts.push_back(t);
  }
  std::string input;
  for (const std::string& t : texts) input += "s " + t + "\n";
  const std::vector<std::string> expected = oracle(input);
  ASSERT_EQ(expected.size(), texts.size());
  // The parsed number is formatted again before the comparison, so this covers both directions; a
  // parsing error too small to change 15 digits would not show.
  for (size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(text_of(number_of(texts[i])), expected[i]) << "'" << texts[i] << "'";
}

}  // namespace
