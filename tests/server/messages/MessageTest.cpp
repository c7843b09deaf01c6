// The message function's levels, prefixes and threshold, the hex dump and
// the cipher of log strings against tests/oracles/tea.py.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "server/messages/FolioLensMessage.h"
#include "server/messages/LogCipher.h"
#include "server/messages/MemoryHooks.h"
#include "server/settings/FolioLensSettings.h"
#include "support/CapturedStdout.h"
#include "support/RunCommand.h"
#include "support/TestPaths.h"

namespace {

// Sets the message level for one scope. The level is shared by the whole process, so the
// destructor puts the old one back even when an ASSERT leaves the test early.
class Threshold {
 public:
  // The old level is read in the initialiser list, before the body overwrites it.
  explicit Threshold(int level) : saved_(foliolens_message_get_level()) {
    foliolens_message_set_level(level);
  }
  ~Threshold() { foliolens_message_set_level(saved_); }

 private:
  int saved_;
};

TEST(FolioLensMessage, LevelsPrefixesAndThreshold) {
  struct Case {
    int threshold;
    int level;
    const char* expected;  // empty: nothing printed
  };
  const Case cases[] = {
      {3, 0, "fn: \33[41mx 7\33[0m\n"},
      {3, 1, "fn: \33[31mx 7\33[0m\n"},
      {3, 2, "fn: \33[33mx 7\33[0m\n"},
      {3, 3, "fn: \33[32mx 7\33[0m\n"},
      {3, 4, ""},
      {3, 9, ""},
      {3, -5, "fn: \33[41mx 7\33[0m\n"},
      {4, 4, "fn: x 7\33[0m\n"},
      {4, 12, "fn: x 7\33[0m\n"},
      {0, 1, ""},
      {0, 0, "fn: \33[41mx 7\33[0m\n"},
  };
  // A message prints when its level is at or below the threshold. Levels outside 0 to 4 act as the
  // nearest end: -5 prints in the colours of 0, and 12 prints like 4 once the threshold is 4.
  // Level 4 has no opening colour code but still ends with the reset code.
  for (const Case& c : cases) {
    // Lives for one iteration, so every case starts from the level found before the test.
    Threshold threshold(c.threshold);
    EXPECT_EQ(testsupport::captured_stdout([&] { foliolens_message(c.level, "fn", "x %d", 7); }),
              c.expected)
        << "threshold " << c.threshold << " level " << c.level;
  }
}

TEST(FolioLensMessage, SetLevelClamps) {
  const int saved = foliolens_message_get_level();
  const std::pair<int, int> cases[] = {{9, 4}, {-1, 0}, {3, 3}, {0, 0}, {4, 4}, {5, 4}};
  // Covers both ends and one step beyond: 5 and 9 are kept as 4, and -1 as 0.
  for (const auto& [given, kept] : cases) {
    foliolens_message_set_level(given);
    EXPECT_EQ(foliolens_message_get_level(), kept) << given;
  }
  // With -1 only level 0 prints.
  foliolens_message_set_level(-1);
  EXPECT_EQ(testsupport::captured_stdout([] { foliolens_message(1, "f", "error"); }), "");
  EXPECT_EQ(testsupport::captured_stdout([] { foliolens_message(0, "f", "fatal"); }),
            "f: \33[41mfatal\33[0m\n");
  foliolens_message_set_level(saved);
}

TEST(FolioLensMessage, TimerPrefixAndSystemLog) {
  Threshold threshold(3);
  // The global timer is shared with the message function: while it is set, each line starts with
  // the seconds in brackets.
  timer = g_timer_new();
  const std::string line =
      testsupport::captured_stdout([] { foliolens_message(2, "fn", "%s", "warned"); });
  g_timer_destroy(timer);
  // Cleared after the destroy, so that the messages below neither use a freed timer nor carry the
  // time prefix.
  timer = nullptr;
  double seconds = -1;
  char rest[64] = {};
  // The time differs from run to run, so the line is taken apart instead of compared whole. The
  // width 63 leaves room in rest for the terminating zero. The scan stops before the newline,
  // which is checked separately below.
  ASSERT_EQ(std::sscanf(line.c_str(), "[%lf]%63[^\n]", &seconds, rest), 2) << line;
  EXPECT_GE(seconds, 0.0);
  EXPECT_EQ(std::string(rest), "fn: \33[33mwarned\33[0m");
  EXPECT_EQ(line.back(), '\n');

  // The notice is itself a message of level 3, visible because the threshold above is 3.
  EXPECT_EQ(testsupport::captured_stdout([] { foliolens_message_2_log(true); }),
            "foliolens_message_2_log: \33[32mNOT A DEVICE BUILD, CAN NOT REDIRECT MESSAGE TO "
            "SYSLOG\33[0m\n");
  // The request is remembered even though this build does not redirect anything.
  EXPECT_TRUE(foliolens_message_log_requested());
  // Messages still go to standard output.
  EXPECT_EQ(testsupport::captured_stdout([] { foliolens_message(1, "f", "still"); }),
            "f: \33[31mstill\33[0m\n");
  foliolens_message_2_log(false);
}

TEST(FolioLensMessage, LongTextIsPrintedWhole) {
  // Long enough to expose truncation by a formatting buffer of a few kilobytes.
  const std::string text(5000, 'q');
  EXPECT_EQ(testsupport::captured_stdout([&] { foliolens_message(1, "f", "%s", text.c_str()); }),
            "f: \33[31m" + text + "\33[0m\n");
}

// 33 is one more than a row of 32, so the dump must break the line once and put a single byte on
// the second row.
TEST(HexDump, ThirtyThreeBytes) {
  uint8_t bytes[33];
  // The values wrap past 255: byte 13 is FB and byte 14 is 02. That covers bytes with the high bit
  // set, which must not be sign-extended, and small ones that need a leading zero.
  for (int i = 0; i < 33; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 0xA0);
  char address[16];
  // The header shows only the low 32 bits of the address, so a 64-bit pointer is cut the same way
  // here.
  std::snprintf(address, sizeof address, "0x%08x",
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(bytes)));
  const std::string arrows(28, '>'), back(28, '<');
  std::string expected = "\33[30;1;47m" + arrows + " HEX DUMP OF " + address + " for 0033 Bytes " +
                         arrows + "\33[0m\n";
  for (int i = 0; i < 33; ++i) {
    char value[8];
    std::snprintf(value, sizeof value, "%02X ", bytes[i]);
    expected += value;
    // The break comes after the 32nd byte only; the closing banner follows the 33rd on the same
    // line.
    if (i == 31) expected += "\n";
  }
  expected +=
      "\33[30;1;47m" + back + " HEX DUMP OF " + address + " for 0033 Bytes " + back + "\33[0m\n";
  EXPECT_EQ(testsupport::captured_stdout([&] { hexDump(bytes, 33); }), expected);
  EXPECT_EQ(testsupport::captured_stdout([] { hexDump(nullptr, 3); }), "");
}

std::string hexWord(uint32_t w) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", w);
  return text;
}

std::string hexBytes(const std::string& bytes) {
  std::string out;
  // Read as unsigned char because a negative char would widen to something like ffffffc3 instead
  // of c3.
  for (unsigned char c : bytes) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", c);
    out += two;
  }
  return out;
}

// Runs tea.py over the cases; one output line per case.
std::vector<std::string> teaOracle(const std::string& cases) {
  const auto run =
      testsupport::run_with_input(testsupport::quoted(PYTHON3_EXECUTABLE) + " " +
                                      testsupport::quoted(std::string(ORACLES_DIR) + "/tea.py"),
                                  cases);
  // ASSERT cannot be used in a function that returns a value, so a failed script is recorded here
  // and the caller's comparison still runs.
  EXPECT_EQ(run.status, 0);
  return testsupport::split_lines(run.out);
}

TEST(LogCipher, TeaAgainstOracleAndPublishedVector) {
  // The published vector: zero key, zero block.
  uint32_t zero[2] = {0, 0};
  const uint32_t zeroKey[4] = {0, 0, 0, 0};
  // Encrypts the two words in place.
  encrypt(zero, zeroKey);
  EXPECT_EQ(zero[0], 0x41ea3a0au);
  EXPECT_EQ(zero[1], 0x94baa940u);

  const uint32_t vectors[][6] = {
      {0, 0, 0, 0, 0, 0},
      {0x00010203, 0x04050607, 0x08090a0b, 0x0c0d0e0f, 0x01234567, 0x89abcdef},
      {0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff},
      {0xdeadbeef, 0x01020304, 0x9e3779b9, 0x7fffffff, 0x80000000, 0x00000001},
      {0x12345678, 0x9abcdef0, 0x0fedcba9, 0x87654321, 0, 0xffffffff},
  };
  std::string cases;
  std::vector<std::string> ours;
  // Each row holds four key words followed by the two words of the block, the order in which they
  // are written to the script.
  for (const auto& v : vectors) {
    cases += "block";
    for (uint32_t w : v) cases += " " + hexWord(w);
    cases += "\n";
    uint32_t block[2] = {v[4], v[5]};
    // The row itself serves as the key, of which the first four words are used; the block is a
    // copy, so the table stays unchanged.
    encrypt(block, v);
    ours.push_back(hexWord(block[0]) + " " + hexWord(block[1]));
  }
  EXPECT_EQ(teaOracle(cases), ours);
}

TEST(LogCipher, LogStringsAgainstOracle) {
  const std::string key = folioLensSettings().logStringKey;
  // The cipher takes a 128-bit key, which is 16 characters.
  ASSERT_EQ(key.size(), 16u);
  const std::string texts[] = {
      "seven77",          "eight888",         "", "a", "/books/some book.qxj3",
      "sixteen chars!!!", "\xc3\xa9t\xc3\xa9"};
  std::string cases;
  std::vector<std::string> ours;
  for (const std::string& text : texts) {
    // An empty text adds no field at all, so its line ends after the key.
    cases += "text " + hexBytes(key) + (text.empty() ? "" : " " + hexBytes(text)) + "\n";
    char* out = encryptLogString(text.c_str());
    ASSERT_NE(out, nullptr);
    // Copies the characters into a std::string, so the returned buffer can be freed right away.
    ours.push_back(out);
    g_free(out);
  }
  EXPECT_EQ(teaOracle(cases), ours);
  // 7 characters fill one block, 8 need two: 8 and 16 bytes in Base64.
  EXPECT_EQ(ours[0].size(), 12u);
  // Base64 turns every started group of 3 bytes into 4 characters: 8 bytes make 3 groups and 12
  // characters, 16 bytes make 6 groups and 24.
  EXPECT_EQ(ours[1].size(), 24u);
  EXPECT_EQ(encryptLogString(nullptr), nullptr);
}

TEST(LogCipher, KeyIsTheSetting) {
  FolioLensSettings& settings = folioLensSettings();
  const std::string saved = settings.logStringKey;
  char* before = encryptLogString("same text");
  // Changes the shared settings object, so the next call must pick up the new key without any
  // reset. The replacement also has 16 characters.
  settings.logStringKey = "another key 16ch";
  char* after = encryptLogString("same text");
  // Restored before the check, so the other tests see the old key whatever the outcome.
  settings.logStringKey = saved;
  EXPECT_STRNE(before, after);
  g_free(before);
  g_free(after);
}

TEST(MemoryHooks, NeverShort) {
  // Starts at a nonzero value to show that the function writes 0 itself, and well above the 7
  // passed with it, which still counts as under the limit.
  int used = 1234;
  EXPECT_TRUE(isMemoryUnderLimit(7, used));
  EXPECT_EQ(used, 0);
  EXPECT_TRUE(canAllocateMoreMemory());
}

}  // namespace
