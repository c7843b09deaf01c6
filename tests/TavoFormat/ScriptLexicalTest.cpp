// The script engine's lexical helpers: escaping and unescaping, the integer
// and real number readers, trim_to_number and the powers of ten.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TavoFormat/QLVJavaScript.h"

namespace {

// Tables of inputs and expected outputs exercise the engine's static text and number helpers, with
// no heap and no running script. The small functions here turn a std::string into the descriptor,
// byte pointer and length that the helpers take. The readers report success through their return
// value and the number through output arguments, so a row's number is compared after its success
// flag.
StrDescriptor d(const std::string& s) {
  return StrDescriptor(s.data(), static_cast<uint32_t>(s.size()));
}
// The pointer borrows the string's storage, so the string must outlive its use.
const unsigned char* bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}
uint32_t len(const std::string& s) {
  return static_cast<uint32_t>(s.size());
}

TEST(ScriptLexical, EscapeAndUnescape) {
  struct Row {
    std::string plain;
    std::string escaped;
  } rows[] = {
      {"plain", "plain"},
      {"it's", "it\\'s"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"back\\slash", "back\\\\slash"},
      {"two\r\nlines", "two\\r\\nlines"},
      {"", ""},
  };
  // Each row makes a round trip: the escaped text must match, and unescaping it must give the
  // plain text back. A line end becomes the four characters \r\n and returns as two bytes.
  for (const Row& row : rows) {
    StrDescriptor out;
    ASSERT_TRUE(QLVJavaScript::escape(d(row.plain), out));
    EXPECT_EQ(out.cpp_str(), row.escaped);
    StrDescriptor back;
    ASSERT_TRUE(QLVJavaScript::unescape(out, back));
    EXPECT_EQ(back.cpp_str(), row.plain);
  }
  // Text needing no escape is shared, not copied.
  const StrDescriptor plain = d("nothing to do");
  StrDescriptor out;
  ASSERT_TRUE(QLVJavaScript::escape(plain, out));
  // Equal block pointers prove the sharing; comparing the texts would pass for a copy too.
  EXPECT_EQ(out.get_block(), plain.get_block());
  // Unescaping alone: an unknown escape keeps the letter, a final
  // backslash disappears.
  struct Alone {
    std::string in;
    std::string out;
  } alone[] = {{"\\t", "t"}, {"a\\qb", "aqb"}, {"end\\", "end"}, {"\\?", "?"}, {"\\'", "'"}};
  for (const Alone& row : alone) {
    StrDescriptor result;
    ASSERT_TRUE(QLVJavaScript::unescape(d(row.in), result));
    EXPECT_EQ(result.cpp_str(), row.out) << row.in;
  }
}

// The number arrives in one of two outputs: NaN in big says that the 32-bit value holds it,
// otherwise big does. The choice follows the count of significant digits, not the size: 1234567890
// would fit 32 bits, but its ten digits exceed the nine allowed in base 10. Leading zeros do not
// count, so 0000000001 is small. Base 0 takes the base from the prefix.
TEST(ScriptLexical, IntegerReader) {
  struct Row {
    std::string text;
    uint32_t base;
    bool ok;
    bool small;  // fits the 32-bit value (big is NaN)
    double value;
  } rows[] = {
      {"123456789", 10, true, true, 123456789},
      {"1234567890", 10, true, false, 1234567890},
      {"0000000001", 10, true, true, 1},
      {"000", 10, true, true, 0},
      {"12345678901234567890", 10, true, false, 12345678901234567890.0},
      {"0x10", 0, true, true, 16},
      {"0X1f", 16, true, true, 31},
      {"010", 0, true, true, 8},
      {"7777777777", 8, true, true, 1073741823},
      {"77777777777", 8, true, false, 8589934591.0},
      {"fffffff", 16, true, true, 268435455},
      {"ffffffff", 16, true, false, 4294967295.0},
      {"1111111111111111111111111111111", 2, true, true, 2147483647},
      {"zz", 36, true, true, 1295},
      {"", 10, false, false, 0},
      {"12a", 10, false, false, 0},
      {"0x", 16, false, false, 0},
      {"0x", 0, false, false, 0},
      {"-5", 10, false, false, 0},
      {"9", 8, false, false, 0},
  };
  for (const Row& row : rows) {
    int32_t value = -7;
    double big = 0;
    const bool ok =
        QLVJavaScript::parse_integer_number(bytes(row.text), len(row.text), value, big, row.base);
    ASSERT_EQ(ok, row.ok) << row.text;
    // After a refusal the outputs carry no promise, so they are not compared.
    if (!ok) continue;
    EXPECT_EQ(std::isnan(big), row.small) << row.text;
    EXPECT_EQ(row.small ? value : big, row.value) << row.text;
  }
  int32_t value = 0;
  double big = 0;
  // The last argument decides whether a small number may use the 32-bit output: 42 arrives in big
  // with false and in value with true. The temporary string lives until the call has returned.
  ASSERT_TRUE(QLVJavaScript::parse_decimal_number(bytes("42"), 2, value, big, false));
  EXPECT_EQ(big, 42);
  ASSERT_TRUE(QLVJavaScript::parse_decimal_number(bytes("42"), 2, value, big, true));
  EXPECT_TRUE(std::isnan(big));
  // Nine decimal digits reach at most 999999999, below 2147483647, while ten can exceed it. For
  // base 16 the multiplier is 16 to the 7th, 268435456, one above fffffff, the largest small value
  // in the table.
  EXPECT_EQ(QLVJavaScript::max_significant_digits(10), 9u);
  EXPECT_EQ(QLVJavaScript::multiplier_for_base(16), 268435456.0);
}

// The whole text must be one number, so 1.2.3 and x1 are refused, as is an exponent without
// digits. A large exponent such as 1e400 overflows to infinity and 1e-400 falls to 0, but the
// ten-digit exponent is refused.
TEST(ScriptLexical, RealReader) {
  struct Row {
    std::string text;
    bool ok;
    double value;
  } rows[] = {
      {"1.5", true, 1.5},         {".5", true, 0.5},        {"5.", true, 5},
      {"1e3", true, 1000},        {"1.5e-7", true, 1.5e-7}, {"2E+2", true, 200},
      {"123.456", true, 123.456}, {"0.1", true, 0.1},       {"1e400", true, INFINITY},
      {"1e-400", true, 0},        {".", false, 0},          {"", false, 0},
      {"1e", false, 0},           {"1e+", false, 0},        {"1.2.3", false, 0},
      {"1e1234567890", false, 0}, {"x1", false, 0},
  };
  for (const Row& row : rows) {
    double value = -1;
    ASSERT_EQ(QLVJavaScript::parse_real_number(bytes(row.text), len(row.text), value), row.ok)
        << row.text;
    if (row.ok) {
      EXPECT_DOUBLE_EQ(value, row.value) << row.text;
    }
  }
}

// The helper narrows the pointer and length to the leading number, skipping blanks before it. A
// given base is obeyed: 0x1A in base 10 stops at x and leaves "0". In real mode the incomplete
// exponent of 1e+ is cut back to "1". Empty text succeeds with length 0.
TEST(ScriptLexical, TrimToNumber) {
  struct Row {
    std::string text;
    bool real;
    uint32_t base_in;
    std::string number;
    uint32_t base_out;
  } rows[] = {
      {"  12abc", false, 0, "12", 10}, {"0x1Azz", false, 0, "0x1A", 16},
      {"010", false, 0, "010", 8},     {"0x1A", false, 10, "0", 10},
      {"-42.5", false, 0, "-42", 10},  {"\t3.5e2xyz", true, 0, "3.5e2", 0},
      {"-.5", true, 0, "-.5", 0},      {"1e+", true, 0, "1", 0},
      {"zz!", false, 36, "zz", 36},    {"", false, 0, "", 10},
  };
  for (const Row& row : rows) {
    // Pointer, length and base are changed by the call, so they are set afresh for each row.
    const unsigned char* p = bytes(row.text);
    uint32_t n = len(row.text);
    uint32_t base = row.base_in;
    ASSERT_TRUE(QLVJavaScript::trim_to_number(p, n, base, row.real));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), n), row.number) << row.text;
    if (!row.real) {
      EXPECT_EQ(base, row.base_out) << row.text;
    }
  }
}

TEST(ScriptLexical, Powers) {
  EXPECT_EQ(f_powint(2, 0), 1);
  EXPECT_EQ(f_powint(2, 10), 1024);
  EXPECT_EQ(f_10powint(0), 1);
  // 1e22 is the largest power of ten a double holds exactly, so strict equality is fair; the next
  // two checks allow for rounding.
  EXPECT_EQ(f_10powint(22), 1e22);
  EXPECT_DOUBLE_EQ(f_10powint(-3), 1e-3);
  EXPECT_DOUBLE_EQ(f_10powint(300), 1e300);
  // 512 is far above the double's limit near 1e308, and -512 is below the smallest subnormal, so
  // the results are infinity and 0.
  EXPECT_TRUE(std::isinf(f_10powint(512)));
  EXPECT_EQ(f_10powint(-512), 0);
}

}  // namespace
